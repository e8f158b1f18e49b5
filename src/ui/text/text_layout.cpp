// Plain text layout (UiFont::layout_text) and the pass all layouts share.
// Every widget text, tooltip line and table cell goes through here, so
// nothing is allocated per glyph: code points decode into one buffer and
// quads go straight into the target mesh.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/log/log.h"
#include "resources/meshes/mesh.h"
#include "ui/text/text_layout_pass.h"
#include "ui/ui_flags.h"

namespace zyn::ui {
namespace {

constexpr float kLayoutMeasureSlack = 1.001f;  // measured widths are taken a little wider
constexpr float kLineAdvance = 0.9f;           // of a char height
constexpr float kWideLineFactor = 1.2f;
constexpr float kTabStep = 0.25f;  // tab stops every quarter texture width
constexpr float kWidthSlack = 0.0001f;
constexpr float kHeightSlack = 0.001f;
constexpr uint32_t kTextLayoutOpaque = 0xFF000000;
constexpr int32_t kMaxTagNumberChars = 31;
constexpr size_t kQuadVertices = 4;

bool is_word_end(int32_t c) { return c == kSpaceCode || c == kLineFeed || c == kTabCode; }

}  // namespace

// Decodes the text and settles its scale before any line is begun. The scales turn the font's
// texture units into screen units, and a font with an empty cell gets scale 0, which later
// divisions check for.
LayoutPass::LayoutPass(const UiFont& font, const core::EngineString& text, core::Vec2 char_size, float baseline_y,
                       float left, float right, uint32_t flags)
    : y(baseline_y)
    , m_font(font)
    , m_char_size(char_size)
    , m_baseline_y(baseline_y)
    , m_left(left)
    , m_right(right)
    , m_flags(flags)
    , m_max_right(left)
{
    // One buffer per thread, shared by all passes: a second pass started on the same thread
    // overwrites the codes of the first, so finish one before beginning another.
    thread_local int32_t decoded[core::EngineString::kMaxDecodedChars];
    codes = decoded;
    count = text.decode_utf8(decoded);
    const float available = right - left;
    m_hscale = font.cell_u > 0.0f ? font.scale_factor * char_size.x / font.cell_u : 0.0f;
    m_vscale = font.cell_v > 0.0f ? font.scale_factor * char_size.y / font.cell_v : 0.0f;
    if (flags & kTextOutline) {
        m_margin = 0.5f * char_size.x;
        m_quarter_margin = 0.25f * char_size.x;
    }
    // These texts keep their size; the fitting below is for the others.
    if (flags & (kTextWrap | kTextScaleFromHeight))
        return;
    m_total = font.measure_range(codes, count, 0, count) * kLayoutMeasureSlack * m_hscale + m_margin;
    if (m_total > available && m_total > 0.0f) {
        if (flags & kTextSingleLine) {
            // A single line keeps its size and slides left so that its end stays visible: 0.7 wide
            // in 0.5 gives a shift of 0.2, and place_glyph cuts off the head.
            m_shift = m_total - available;
        } else {
            // Both scales shrink alike to keep the letters' proportions: 1.0 wide in 0.5 halves
            // them. The floor of 0 covers bounds whose right lies before their left.
            const float ratio = std::max(available / m_total, 0.0f);
            m_hscale *= ratio;
            m_vscale *= ratio;
        }
    }
}

// Takes as many whole words as fit, then sets the pen for the alignment. The separator after a
// word belongs to the line, so the next one starts behind it.
LineRange LayoutPass::begin_line()
{
    LineRange line;
    line.start = line.end = m_next;
    if (m_flags & kTextSingleLine) {
        line.end = count;
        line.width = m_total;
    } else {
        const float available = m_right - m_left;
        // The first word is taken even if it is too wide; otherwise the line would stay empty and
        // the callers' loops would never end.
        bool first = true;
        for (int32_t p = line.start;;) {
            int32_t word_end = p;
            while (word_end < count && !is_word_end(codes[word_end]))
                ++word_end;
            bool forced = false;
            if (word_end < count) {
                forced = codes[word_end] == kLineFeed;
                ++word_end;
            }
            // Measured again from the line's start each time, with the trailing separator
            // included.
            const float candidate = m_font.measure_range(codes, count, line.start, word_end) * m_hscale + m_margin;
            if (!first && candidate > available)
                break;
            line.end = word_end;
            line.width = candidate;
            first = false;
            // A line feed ends the line even where more words would fit.
            if (forced || word_end >= count)
                break;
            p = word_end;
        }
    }
    m_next = line.end;

    // kTextFitExtent without wrapping overrides centring and right alignment.
    const bool left_aligned = (!(m_flags & kTextCentred) && !(m_flags & kTextRight)) ||
                              ((m_flags & kTextFitExtent) && !(m_flags & kTextWrap));
    if (left_aligned)
        pen_x = m_left - m_shift + m_quarter_margin;
    else if (m_flags & kTextCentred)
        pen_x = (m_left + m_right) * 0.5f - line.width * 0.5f;
    else
        pen_x = m_right - line.width - m_quarter_margin;
    // The line's start in texture units, the origin advance_tab counts its stops from.
    m_line_x0 = m_hscale != 0.0f ? pen_x / m_hscale : 0.0f;
    return line;
}

void LayoutPass::end_line()
{
    // The widest line so far decides the extent, so this has to run for each line before the
    // extent is read.
    m_max_right = std::max(m_max_right, pen_x + m_quarter_margin);
    const float wide = (m_flags & kTextWideLines) ? kWideLineFactor : 1.0f;
    // Screen y grows upwards, so lines step down. With both font factors at 1, a height of 0.02
    // advances 0.018, or 0.0216 with kTextWideLines.
    y -= m_char_size.y * kLineAdvance * m_font.scale_factor * m_font.line_factor * wide;
}

// The pen, counted in texture units from the line's start, goes to the
// next quarter stop: trunc(4 d) / 4 + tab_factor / 4.
void LayoutPass::advance_tab()
{
    if (m_hscale == 0.0f)
        return;
    const float distance = pen_x / m_hscale - m_line_x0;
    // With tab_factor 1, a pen 0.6 from the line's start goes to trunc(2.4) / 4 + 0.25 = 0.75.
    pen_x = (std::trunc(distance * 4.0f) * kTabStep + m_line_x0 + m_font.tab_factor * kTabStep) * m_hscale;
}

// Returns true for codes that draw nothing, so that callers do not place a glyph for them.
bool LayoutPass::skip_or_tab(int32_t code)
{
    if (code == kTabCode)
        advance_tab();
    return code == kLineFeed || code == kTabCode;
}

void LayoutPass::place_glyph(resources::Mesh& mesh, int32_t code, uint32_t argb, float depth)
{
    const Glyph& glyph = m_font.get_glyph(code);
    const float gx = pen_x + glyph.preshift * m_hscale;
    const float gx2 = gx + (glyph.right_u - glyph.left_u) * m_hscale;
    const float top = y + glyph.yadjust * m_vscale;
    const float bottom = top - (glyph.top_v - glyph.bottom_v) * m_vscale;
    // Faces index vertices in 16 bits: a text longer than a mesh holds is cut.
    const bool room = mesh.get_vertices().size() + kQuadVertices <
                      static_cast<size_t>(resources::kMaxMergedMeshVertices);
    // The pen still moves on for glyphs that are cut here or lie outside the bounds, so the extent
    // covers them too.
    if (!room)
        core::log_warning_once("A text of %d characters is cut where its mesh is full", count);
    if (room && gx2 > m_left && gx < m_right) {
        // Cut at the bounds, the texture rectangle in proportion.
        float x0 = gx, x1 = gx2, u0 = glyph.left_u, u1 = glyph.right_u;
        if (x0 < m_left) {
            // For a glyph from -0.1 to 0.1 with u 0.2 to 0.4 and the left bound at 0, u0 becomes
            // 0.4 - 0.2 * 0.1 / 0.2 = 0.3.
            u0 = glyph.right_u - (glyph.right_u - glyph.left_u) * (gx2 - m_left) / (gx2 - gx);
            x0 = m_left;
        }
        if (x1 > m_right) {
            // Works from the x0 and u0 already cut on the left, so a glyph crossing both bounds
            // comes out right.
            u1 = (glyph.right_u - u0) * (m_right - x0) / (gx2 - x0) + u0;
            x1 = m_right;
        }
        const float uv0[2] = {u0, glyph.bottom_v};
        const float uv1[2] = {u1, glyph.top_v};
        mesh.add_quad_between_with_normals(core::Vec3(x0, bottom, depth), core::Vec3(x1, top, depth), uv0, uv1, argb);
    }
    // Counted from the uncut gx, so cutting a glyph does not shift the ones after it.
    pen_x = gx + glyph.postshift * m_hscale;
}

// Depends on the current y, so call it before end_line moves to the next line.
float LayoutPass::line_top() const
{
    return y + m_char_size.y * kLineAdvance * m_font.scale_factor * m_font.line_factor;
}

core::Vec2 LayoutPass::extent() const
{
    // Centred wrapped text reports the full width of its bounds, whatever its lines measure.
    const bool full_width = (m_flags & kTextCentred) && (m_flags & kTextWrap);
    const float width = full_width ? m_right - m_left : m_max_right - m_left + kWidthSlack;
    // y has already stepped below the last line: two lines of 0.018 give 0.036 + 0.001.
    return {width, m_baseline_y - y + kHeightSlack};
}

// The quads arrive with normals, so a mesh that began empty is just marked as done; one with older
// geometry is computed as a whole.
void finish_text_normals(resources::Mesh& mesh, bool started_empty)
{
    if (started_empty)
        mesh.mark_normals_computed();
    else
        mesh.compute_normals();
}

// Leaves after on the '>' or at end, and the caller's loop steps past it. Characters beyond 31 are
// skipped, not stored.
uint32_t parse_tag_number(const int32_t* codes, int32_t from, int32_t end, int32_t& after)
{
    char digits[kMaxTagNumberChars + 1] = {};
    int32_t length = 0;
    int32_t i = from;
    for (; i < end && codes[i] != '>'; ++i) {
        if (length < kMaxTagNumberChars)
            digits[length++] = static_cast<char>(codes[i] & 0xFF);
    }
    after = i;
    // Base 0 reads both "0xFF8000" and plain decimal, and a leading 0 means octal; text without a
    // number gives 0.
    return static_cast<uint32_t>(std::strtoul(digits, nullptr, 0));
}

core::Vec2 UiFont::layout_text(float baseline_y, core::Vec2& extent, const core::EngineString& text,
                               core::Vec2 char_size, resources::Mesh& mesh, uint32_t color, float left, float right,
                               uint32_t flags, float depth) const
{
    LayoutPass pass(*this, text, char_size, baseline_y, left, right, flags);
    // Has to be read before the first glyph goes into the mesh.
    const bool started_empty = mesh.get_vertices().empty();
    const int32_t* codes = pass.codes;
    uint32_t current = color;  // a colour tag's colour lasts across lines
    while (pass.has_more_lines()) {
        const LineRange line = pass.begin_line();
        for (int32_t i = line.start; i < line.end; ++i) {
            const int32_t c = codes[i];
            if (c == '<' && i + 3 < line.end && codes[i + 1] == 'c' && codes[i + 2] == '=') {
                // The tag's own alpha is dropped: 0x80FF0000 becomes 0xFFFF0000.
                current = (parse_tag_number(codes, i + 3, line.end, i) & 0xFFFFFF) | kTextLayoutOpaque;
                continue;
            }
            if (c == '<' && i + 3 < line.end && codes[i + 1] == '/' && codes[i + 2] == 'c' && codes[i + 3] == '>') {
                // Returns to the caller's colour, not to that of an earlier tag; tags do not nest.
                current = color;
                i += 3;
                continue;
            }
            if (!pass.skip_or_tab(c))
                pass.place_glyph(mesh, c, current, depth);
        }
        pass.end_line();
    }
    finish_text_normals(mesh, started_empty);
    extent = pass.extent();
    return extent;
}

}  // namespace zyn::ui
