#pragma once
// UiFont: the metrics of the UI's bitmap font texture (drawn through the
// material "ui_font"): a glyph rectangle and advance per code point, read
// from a font description in XML, and the layouts that turn UTF-8 text into
// textured quads.
//
// The description (Data\font_data.xml, or a language's own):
//   <any padding= width= height= font_scale= line_spacing= font_size=>  integers, each optional
//     <FontDetails>
//       <any code= u= v= w= h= preshift= yadjust= postshift=/>  pixels, one element per glyph
// u, v and w, h are the column and row of a glyph's top-left and
// bottom-right corner, rows counted from the top of the picture. A glyph
// is kept in texture units with y running up from the picture's bottom,
// its box widened by 4 pixels left and above and by 6 - padding right and
// below. Elements without "code" are skipped; a later code replaces an
// earlier one.
//
// Screen units: x 0..1 from the left, y 0..0.75 from the bottom; lines run
// downwards. A char size is the screen width and height of one nominal cell
// of cell_pixels pixels.
//
// Files: ui_font.cpp (loading, measuring), text_layout.cpp (layout_text),
// message_text_layout.cpp (message lines with icons), rich_text_layout.cpp
// (texts with links).

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/math/vec2.h"
#include "core/text/engine_string.h"

namespace zyn::resources {
class Mesh;
class MetaMesh;
}  // namespace zyn::resources

namespace zyn::ui {

// In texture units: x of the texture width, y of its height, y upward.
struct Glyph {
    float left_u = 0.0f;
    float top_v = 0.0f;
    float right_u = 0.0f;
    float bottom_v = 0.0f;
    float preshift = 0.0f;   // from the pen to the box's left edge
    float yadjust = 0.0f;    // the box's top edge above the baseline
    float postshift = 0.0f;  // from the box's left edge to the next pen
};

// Where a link of a rich text lies on one line (relative to the layout's origin).
struct SpanPoint {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// The outputs of a rich-text layout, one entry per span (a link on one line), in step.
struct LinkSpans {
    std::vector<SpanPoint> starts;  // pen x, baseline y, depth
    std::vector<SpanPoint> ends;    // pen x, top of the line, 0
    std::vector<int32_t> links;     // the link's number: spans of a wrapped link share it
    std::vector<int32_t> kinds;     // 1 troop, 2 faction, 3 party, 4 quest, 5 info page, -1 other
    std::vector<int32_t> ids;
    void clear();
    [[nodiscard]] int32_t paired_count() const;  // spans with a start, an end and a link
};

class UiFont {
public:
    static constexpr int32_t kDirectGlyphs = 512;  // codes below have a table entry
    static constexpr int32_t kDefaultCellPixels = 75;
    static constexpr int32_t kDefaultTextureEdge = 512;

    UiFont();

    // Reads the first description that loads and parses of: module folder +
    // language path, module folder + default path, the language path, the
    // default path (an empty path is skipped). None: fatal "Unable To Load
    // Font File!". A description whose sizes are not positive or
    // implausibly large is refused (the next one is tried); a glyph with a
    // code outside Unicode or numbers outside the picture is skipped. Both
    // are logged with the file's path. `scale_setting` is [Font] fScale.
    void load(const core::EngineString& language_path, const core::EngineString& default_path, float scale_setting);
    // Reads one description's text; false (nothing changed) when it does not
    // parse or is refused. `path` names it in the log.
    [[nodiscard]] bool read_description(const char* text, size_t length, const char* path, float scale_setting);
    // cell_pixels = trunc(font_size / scale_setting) and what follows from it
    // (the message font takes [Font] fMessagesScale after each load).
    void apply_scale(float scale_setting);

    // The table entry below 512; the extra glyph or the zero glyph above.
    [[nodiscard]] const Glyph& get_glyph(int32_t code) const;
    // Width in texture-width units of the code points [from, min(to, count)):
    // tags ('<' to '>') add nothing, a tab goes to trunc(4 w) / 4 + 0.4.
    [[nodiscard]] float measure_range(const int32_t* codes, int32_t count, int32_t from, int32_t to) const;
    // Screen width of the whole text on one line at the char size.
    [[nodiscard]] float text_width(const core::EngineString& text, core::Vec2 char_size) const;

    // Lays the text out into the mesh (not cleared first) from the baseline
    // y of its first line between the bounds, with the text flags of
    // ui_flags.h; colour tags <c=number> ... </c> recolour. Writes (width,
    // height) to `extent` and returns it.
    core::Vec2 layout_text(float baseline_y, core::Vec2& extent, const core::EngineString& text, core::Vec2 char_size,
                           resources::Mesh& mesh, uint32_t color, float left, float right, uint32_t flags,
                           float depth) const;
    // A message line: white, left-aligned, always shrunk to fit, with
    // inline icons <img=mesh name>, into the holder's first level (the text
    // mesh first, made when missing, then a copy of each icon's mesh).
    core::Vec2 layout_message_text(float baseline_y, core::Vec2& extent, const core::EngineString& text,
                                   core::Vec2 char_size, resources::MetaMesh& holder, float left, float right,
                                   float depth) const;
    // A text with links (<trp=5>Name</>): laid out as layout_text, links in
    // blue (red: the highlighted one), each link reported as one span per
    // line it occupies; icons, and with `background` colour tags and a
    // background copy of the text. The holder's first level: text mesh,
    // background mesh (with the option), icons.
    core::Vec2 layout_rich_text(float baseline_y, core::Vec2& extent, const core::EngineString& text,
                                core::Vec2 char_size, resources::MetaMesh& holder, float left, float right,
                                uint32_t flags, float depth, int32_t highlighted_link, LinkSpans& spans,
                                bool background) const;

    int32_t texture_width = kDefaultTextureEdge;  // pixels
    int32_t texture_height = kDefaultTextureEdge;
    int32_t padding = 0;                       // pixels
    int32_t cell_pixels = kDefaultCellPixels;  // trunc(font_size / scale setting)
    float cell_u = static_cast<float>(kDefaultCellPixels) / kDefaultTextureEdge;
    float cell_v = static_cast<float>(kDefaultCellPixels) / kDefaultTextureEdge;
    float scale_factor = 1.0f;  // font_scale / 100
    float line_factor = 1.0f;   // line_spacing / 100
    int32_t font_size = 100;    // kept from the previous load when a description lacks it
    int32_t font_scale = 100;
    Glyph missing_glyph;
    std::unordered_map<int32_t, Glyph> extra_glyphs;  // codes of 512 and above
    std::array<Glyph, kDirectGlyphs> glyphs{};
    float tab_factor = 1.0f;  // from the language (0.65 "cns", 0.3 "cnt", 0.5 "ja")
};

// The two fonts of the UI: the main font (widgets, tooltips, tables) and the
// message font (message lines). Made and loaded at start-up, deleted at
// shutdown; null outside that time.
UiFont* main_font();
UiFont* message_font();
// Makes both, sets their tab factors from the language and loads them from
// "Data\languages\<language>\font_data.xml", else "Data\font_data.xml"; the
// message font then takes [Font] fMessagesScale.
void load_ui_fonts();
void delete_ui_fonts();
// Installs fonts made elsewhere (tests); null removes them.
void set_ui_fonts(std::unique_ptr<UiFont> main, std::unique_ptr<UiFont> message);

}  // namespace zyn::ui
