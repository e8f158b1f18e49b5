#pragma once
// What the three text layouts share: the decoded code points, the scales
// and the shrink-to-fit pass, line breaking at words, alignment, tab stops,
// glyph quads clipped to the bounds, the line advance and the extent; and
// the inline icons of message lines and rich texts. Used by
// text_layout.cpp, message_text_layout.cpp and rich_text_layout.cpp only.

#include <cstdint>
#include <vector>

#include "core/math/vec2.h"
#include "ui/text/ui_font.h"

namespace zyn::resources {
class Mesh;
class MetaMesh;
}  // namespace zyn::resources

namespace zyn::ui {

constexpr int32_t kLineFeed = 10;
constexpr int32_t kTabCode = 9;
constexpr int32_t kSpaceCode = 32;

struct LineRange {
    int32_t start = 0;
    int32_t end = 0;     // exclusive
    float width = 0.0f;  // screen units, trailing blanks and the margin included
};

// One layout from start to end. Decodes into one buffer of kMaxDecodedChars
// code points per thread: layouts never nest.
class LayoutPass {
public:
    LayoutPass(const UiFont& font, const core::EngineString& text, core::Vec2 char_size, float baseline_y, float left,
               float right, uint32_t flags);

    [[nodiscard]] bool has_more_lines() const { return m_next < count; }
    // Forms the next line and sets the pen where its alignment starts it.
    LineRange begin_line();
    // The pen's right end counts toward the width; the baseline moves down.
    void end_line();
    void advance_tab();
    // A line feed (skipped) or a tab (the pen to the next stop): true when
    // the code point was one of them.
    bool skip_or_tab(int32_t code);
    // The glyph's quad (clipped to the bounds) in the colour; the pen advances.
    void place_glyph(resources::Mesh& mesh, int32_t code, uint32_t argb, float depth);
    // The top of the current line (without the wide-lines factor).
    [[nodiscard]] float line_top() const;
    // (width, height); the whole available width with centred wrapping text.
    [[nodiscard]] core::Vec2 extent() const;

    const int32_t* codes = nullptr;
    int32_t count = 0;
    float pen_x = 0.0f;
    float y = 0.0f;  // the current line's baseline

private:
    const UiFont& m_font;
    core::Vec2 m_char_size;
    float m_baseline_y = 0.0f;
    float m_left = 0.0f;
    float m_right = 0.0f;
    uint32_t m_flags = 0;
    float m_hscale = 0.0f;
    float m_vscale = 0.0f;
    float m_margin = 0.0f;
    float m_quarter_margin = 0.0f;
    float m_shift = 0.0f;
    float m_total = 0.0f;
    float m_line_x0 = 0.0f;  // the line's starting pen in texture units
    float m_max_right = 0.0f;
    int32_t m_next = 0;
};

// The text mesh's normals once a layout has placed its glyphs: a mesh that
// held nothing before has only glyph quads, whose normals place_glyph wrote
// already; one that held more has them all computed again.
void finish_text_normals(resources::Mesh& mesh, bool started_empty);

// The number of a tag's text from `from` up to '>' or `end` (low byte of
// each code point), in the base its prefix gives (0x hexadecimal, 0 octal);
// `after` receives the index of the '>' (or end).
uint32_t parse_tag_number(const int32_t* codes, int32_t from, int32_t end, int32_t& after);

// Whether an icon tag "<img=" starts at i (the caller made sure that five
// code points follow '<').
bool starts_icon_tag(const int32_t* codes, int32_t i);

// An inline icon found while laying out: where its left edge and baseline lie.
struct IconRecord {
    float x = 0.0f;
    float y = 0.0f;
    resources::Mesh* mesh = nullptr;  // a resource mesh
};

// The screen width an icon takes: its mesh's width times the icon scale.
float icon_advance(const resources::Mesh& mesh, float icon_scale);
// Makes the holder's first level `fixed_meshes` meshes (already there)
// followed by one copy of each icon's mesh, unless it already is exactly
// that; then places each icon mesh at its record, scaled by icon_scale.
void place_icons(resources::MetaMesh& holder, size_t fixed_meshes, const std::vector<IconRecord>& icons,
                 float icon_scale);
// The mesh an icon tag names, spaces read as '_', with the resource
// manager's fallbacks; null when there is no mesh at all.
resources::Mesh* find_icon_mesh(const int32_t* codes, int32_t from, int32_t end);

}  // namespace zyn::ui
