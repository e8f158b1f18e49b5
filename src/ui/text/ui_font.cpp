// The font object: reading a description, the glyph lookup and measuring;
// and the two fonts of the UI.

#include "ui/text/ui_font.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "config/application_settings.h"
#include "core/files/current_module.h"
#include "core/log/log.h"
#include "core/text/language_table.h"
#include "platform/fs/file_system.h"
#include "ui/text/text_layout_pass.h"

namespace zyn::ui {
namespace {

// The widening of a glyph's pixel box (see ui_font.h).
constexpr int32_t kBoxMarginBefore = 4;
constexpr int32_t kBoxMarginAfter = 6;
constexpr int32_t kDefaultLineSpacing = 100;  // percent
constexpr float kPercent = 0.01f;
constexpr int32_t kTab = 9;
// Added past a quarter stop by measure_range, in fractions of the texture's width like the widths
// it sums, not in screen units.
constexpr float kMeasuredTabStop = 0.4f;

// What a description may say before it is refused: a picture no larger than
// any image the engine reads, cells and percentages that stay finite.
constexpr int64_t kMaxTextureEdge = 16384;
constexpr int64_t kMaxPadding = 256;
constexpr int64_t kMaxFontSize = 4096;
constexpr int64_t kMaxPercent = 10000;
constexpr int64_t kMaxCode = 0x10FFFF;  // the last Unicode code point
constexpr int64_t kMaxShift = 16384;    // pixels of a glyph's bearing or advance

constexpr const char* kDefaultDescription = "Data\\font_data.xml";
constexpr const char* kLanguageFolder = "Data\\languages\\";
constexpr const char* kDescriptionName = "\\font_data.xml";

struct UiFonts {
    std::unique_ptr<UiFont> main;
    std::unique_ptr<UiFont> message;
};

// The static is built on the first call, with both pointers null until load_ui_fonts or
// set_ui_fonts fills them.
UiFonts& ui_fonts()
{
    static UiFonts fonts;
    return fonts;
}

// An integer attribute: nothing when absent; a refusal (logged) when it is
// not a number or lies outside [low, high].
struct IntAttribute {
    // Empty both for an absent and for a refused attribute; only `refused` tells the two apart, so
    // test it before falling back to a default.
    std::optional<int64_t> value;
    bool refused = false;
};

// Both limits are inclusive. `what` only names the kind of element in the log line.
IntAttribute read_int(const tinyxml2::XMLElement& element, const char* name, int64_t low, int64_t high,
                      const char* path, const char* what)
{
    IntAttribute out;
    if (!element.Attribute(name))
        return out;
    int64_t value = 0;
    if (element.QueryInt64Attribute(name, &value) != tinyxml2::XML_SUCCESS || value < low || value > high) {
        core::log_warning("%s: %s %s=\"%s\" refused (expected %lld..%lld)", path, what, name, element.Attribute(name),
                          static_cast<long long>(low), static_cast<long long>(high));
        out.refused = true;
        return out;
    }
    out.value = value;
    return out;
}

// All six attributes are read before refused() is asked, so the log names each bad one and not
// just the first.
struct RootMetrics {
    IntAttribute padding, width, height, font_scale, line_spacing, font_size;
    [[nodiscard]] bool refused() const
    {
        return padding.refused || width.refused || height.refused || font_scale.refused || line_spacing.refused ||
               font_size.refused;
    }
};

std::optional<std::string> read_text_file(const core::EngineString& path)
{
    if (path.empty())
        return std::nullopt;
    return platform::read_file(platform::resolve_path(path.c_str()));
}

}  // namespace

void LinkSpans::clear()
{
    starts.clear();
    ends.clear();
    links.clear();
    kinds.clear();
    ids.clear();
}

// The shortest of the five lists decides, so an index below the result is valid in each of them: 3
// starts with 2 ends gives 2.
int32_t LinkSpans::paired_count() const
{
    return static_cast<int32_t>(std::min({starts.size(), ends.size(), links.size(), kinds.size(), ids.size()}));
}

UiFont::UiFont() = default;

// Tries the candidates in order and stops at the first that is accepted. A refused description
// returns before it writes any member, so the next candidate starts from the same state as the
// first.
void UiFont::load(const core::EngineString& language_path, const core::EngineString& default_path, float scale_setting)
{
    const core::EngineString& module = core::module_selection().module_path;
    const core::EngineString candidates[] = {
        language_path.empty() ? core::EngineString() : module.concat(language_path),
        default_path.empty() ? core::EngineString() : module.concat(default_path),
        language_path,
        default_path,
    };
    for (const core::EngineString& path : candidates) {
        const std::optional<std::string> text = read_text_file(path);
        if (text && read_description(text->data(), text->size(), path.c_str(), scale_setting))
            return;
    }
    core::fatal_error("Unable To Load Font File!");
}

// Works in two stages: the root's attributes are parsed and checked into locals, and only then are
// members overwritten. Keep every `return false` above the first assignment, because load relies
// on a refusal changing nothing.
bool UiFont::read_description(const char* text, size_t length, const char* path, float scale_setting)
{
    tinyxml2::XMLDocument document;
    if (document.Parse(text, length) != tinyxml2::XML_SUCCESS)
        return false;
    const tinyxml2::XMLElement* root = document.FirstChildElement();
    RootMetrics metrics;
    if (root) {
        metrics.padding = read_int(*root, "padding", 0, kMaxPadding, path, "font");
        metrics.width = read_int(*root, "width", 1, kMaxTextureEdge, path, "font");
        metrics.height = read_int(*root, "height", 1, kMaxTextureEdge, path, "font");
        metrics.font_scale = read_int(*root, "font_scale", 1, kMaxPercent, path, "font");
        metrics.line_spacing = read_int(*root, "line_spacing", 1, kMaxPercent, path, "font");
        metrics.font_size = read_int(*root, "font_size", 1, kMaxFontSize, path, "font");
        if (metrics.refused()) {
            core::log_warning("%s: the font description is refused", path);
            return false;
        }
    }

    // Emptied first so that glyphs of an earlier description don't survive in codes the new one
    // lacks.
    glyphs.fill(Glyph());
    extra_glyphs.clear();
    texture_width = texture_height = kDefaultTextureEdge;
    padding = 0;
    cell_pixels = kDefaultCellPixels;
    // A document that parses but holds no element, a lone comment for instance, is accepted with
    // an empty glyph table.
    if (!root)
        return true;
    // Width, height and padding were just reset, so a missing attribute gives the default;
    // font_scale and font_size were not, so theirs keeps the earlier value. The limits checked
    // above make the narrowing casts lossless.
    texture_width = static_cast<int32_t>(metrics.width.value.value_or(texture_width));
    texture_height = static_cast<int32_t>(metrics.height.value.value_or(texture_height));
    padding = static_cast<int32_t>(metrics.padding.value.value_or(padding));
    font_scale = static_cast<int32_t>(metrics.font_scale.value.value_or(font_scale));
    font_size = static_cast<int32_t>(metrics.font_size.value.value_or(font_size));
    const int64_t line_spacing = metrics.line_spacing.value.value_or(kDefaultLineSpacing);
    // Has to follow the assignments above: it derives the cell from font_size and the texture's
    // edges, which are at least 1 and so can be divided by.
    apply_scale(scale_setting);
    line_factor = static_cast<float>(line_spacing) * kPercent;

    const tinyxml2::XMLElement* details = root->FirstChildElement("FontDetails");
    if (!details)
        return true;
    const float w = static_cast<float>(texture_width), h = static_cast<float>(texture_height);
    for (const tinyxml2::XMLElement* element = details->FirstChildElement(); element;
         element = element->NextSiblingElement()) {
        // Skipped without a log line, unlike an element whose numbers are refused.
        if (!element->Attribute("code"))
            continue;
        const IntAttribute code = read_int(*element, "code", 0, kMaxCode, path, "glyph");
        // The picture's own size is the limit here, so the texture edges must be set before the
        // glyphs are read.
        const IntAttribute u = read_int(*element, "u", 0, texture_width, path, "glyph");
        const IntAttribute v = read_int(*element, "v", 0, texture_height, path, "glyph");
        const IntAttribute right = read_int(*element, "w", 0, texture_width, path, "glyph");
        const IntAttribute bottom = read_int(*element, "h", 0, texture_height, path, "glyph");
        const IntAttribute preshift = read_int(*element, "preshift", -kMaxShift, kMaxShift, path, "glyph");
        const IntAttribute yadjust = read_int(*element, "yadjust", -kMaxShift, kMaxShift, path, "glyph");
        const IntAttribute postshift = read_int(*element, "postshift", -kMaxShift, kMaxShift, path, "glyph");
        // One bad number drops this element only. The code then keeps what an earlier element gave
        // it, or the zero glyph.
        if (code.refused || u.refused || v.refused || right.refused || bottom.refused || preshift.refused ||
            yadjust.refused || postshift.refused)
            continue;
        // A field whose attribute is missing stays 0.
        Glyph glyph;
        // Dereferences the optional, so call it only after testing `value`.
        const auto pixels = [](const IntAttribute& a) { return static_cast<float>(*a.value); };
        // With a 512-pixel edge, u=100 gives (100 - 4) / 512 = 0.1875. A glyph at the picture's
        // border gets a slightly negative edge, as the result is not clamped.
        if (u.value)
            glyph.left_u = (pixels(u) - kBoxMarginBefore) / w;
        // Rows count downwards in the file and v runs upwards, hence the subtraction from h: v=100
        // of 512 gives (512 - 100 + 4) / 512 = 0.8125.
        if (v.value)
            glyph.top_v = (h - pixels(v) + kBoxMarginBefore) / h;
        if (right.value)
            glyph.right_u = (pixels(right) - static_cast<float>(padding) + kBoxMarginAfter) / w;
        // Widening downwards lowers v: h=148 of 512 with padding 2 gives (512 - 148 + 2 - 6) / 512
        // = 0.703125.
        if (bottom.value)
            glyph.bottom_v = (h - pixels(bottom) + static_cast<float>(padding) - kBoxMarginAfter) / h;
        // The 4 pixels taken here come back in postshift, so the widened box leaves the advance
        // alone: preshift 2 and postshift 30 become -2 and 34, still 32 pixels together.
        if (preshift.value)
            glyph.preshift = (pixels(preshift) - kBoxMarginBefore) / w;
        // The box's top edge was moved up by 4 pixels, so its height above the baseline grows by
        // as much.
        if (yadjust.value)
            glyph.yadjust = (pixels(yadjust) + kBoxMarginBefore) / h;
        if (postshift.value)
            glyph.postshift = (pixels(postshift) + kBoxMarginBefore) / w;
        const int32_t c = static_cast<int32_t>(*code.value);
        if (c < kDirectGlyphs)
            glyphs[static_cast<size_t>(c)] = glyph;
        else
            extra_glyphs[c] = glyph;
    }
    return true;
}

// Starts from font_size each time, so repeated calls replace the scale and don't compound. A
// larger setting makes the cell smaller and the text larger, since text_width divides by cell_u:
// font_size 100 at setting 2 gives 50 pixels, half the cell and twice the width. Zero, a negative
// number or NaN counts as 1.
void UiFont::apply_scale(float scale_setting)
{
    const float scale = scale_setting > 0.0f ? scale_setting : 1.0f;
    cell_pixels = static_cast<int32_t>(static_cast<float>(font_size) * (1.0f / scale));
    scale_factor = static_cast<float>(font_scale) * kPercent;
    cell_u = static_cast<float>(cell_pixels) / static_cast<float>(texture_width);
    cell_v = static_cast<float>(cell_pixels) / static_cast<float>(texture_height);
}

// Negative codes fail the first test and go to the map, so they never index the array. The
// reference points into this font and must not be kept across a new read_description.
const Glyph& UiFont::get_glyph(int32_t code) const
{
    if (code >= 0 && code < kDirectGlyphs)
        return glyphs[static_cast<size_t>(code)];
    const auto found = extra_glyphs.find(code);
    return found == extra_glyphs.end() ? missing_glyph : found->second;
}

// Starts outside any tag, so a range that begins within one counts the rest of that tag as glyphs.
// A '<' that is never closed hides everything up to the end of the range. Icons add no width here.
float UiFont::measure_range(const int32_t* codes, int32_t count, int32_t from, int32_t to) const
{
    const int32_t end = std::min(to, count);
    float width = 0.0f;
    bool in_tag = false;
    for (int32_t i = from; i < end; ++i) {
        const int32_t c = codes[i];
        if (in_tag) {
            in_tag = c != '>';
            continue;
        }
        if (c == '<') {
            // An icon needs "img=" and at least one more code point within the range.
            if (i + 5 < end && starts_icon_tag(codes, i)) {
                // Stops on the '>' itself, which the outer loop's increment then steps over.
                while (i < end && codes[i] != '>')
                    ++i;
                continue;
            }
            in_tag = true;
            continue;
        }
        if (c == kTab) {
            // Drops back to the last quarter and adds the stop: 0.3 becomes 0.25 + 0.4 = 0.65, and
            // 0.6 becomes 0.5 + 0.4 = 0.9.
            width = std::trunc(width * 4.0f) * 0.25f + kMeasuredTabStop;
            continue;
        }
        const Glyph& glyph = get_glyph(c);
        width += glyph.preshift + glyph.postshift;
    }
    return width;
}

float UiFont::text_width(const core::EngineString& text, core::Vec2 char_size) const
{
    // One buffer per thread, overwritten by each call; it keeps a large array off the stack
    // without threads sharing it.
    thread_local int32_t codes[core::EngineString::kMaxDecodedChars];
    const int32_t count = text.decode_utf8(codes);
    constexpr float kMeasureSlack = 1.001f;
    // Dividing by cell_u turns texture units into cells, and char_size.x is the screen width of
    // one cell. An advance of exactly one cell at char size 0.03 and scale factor 1 gives 0.03,
    // plus the slack of a thousandth.
    return measure_range(codes, count, 0, count) * scale_factor * char_size.x / cell_u * kMeasureSlack;
}

// The font stays owned by ui_fonts(): a pointer kept across load_ui_fonts, set_ui_fonts or
// delete_ui_fonts dangles.
UiFont* main_font() { return ui_fonts().main.get(); }
UiFont* message_font() { return ui_fonts().message.get(); }

// Both fonts read the same description and end up differing in their cell size. Calling it again
// destroys the previous pair.
void load_ui_fonts()
{
    UiFonts& fonts = ui_fonts();
    fonts.main = std::make_unique<UiFont>();
    fonts.message = std::make_unique<UiFont>();
    core::LanguageTable& languages = core::language_table();
    const float tab_factor = languages.get_font_scale();
    fonts.main->tab_factor = tab_factor;
    fonts.message->tab_factor = tab_factor;
    // The language code comes from a file the user may edit: it names one
    // folder or none at all.
    const core::EngineString& language = languages.language();
    // Left empty for a missing or unsuitable language name, which makes load go straight to the
    // default description.
    const core::EngineString language_path =
        language.empty() || !core::is_safe_folder_name(language)
            ? core::EngineString()
            : core::EngineString(kLanguageFolder).concat(language).concat_cstr(kDescriptionName);
    const core::EngineString default_path(kDefaultDescription);
    fonts.main->load(language_path, default_path, config::settings::font.fScale);
    fonts.message->load(language_path, default_path, config::settings::font.fScale);
    // Must come after load, which sets the cell from fScale and would overwrite this one.
    fonts.message->apply_scale(config::settings::font.fMessagesScale);
}

void delete_ui_fonts()
{
    UiFonts& fonts = ui_fonts();
    fonts.main.reset();
    fonts.message.reset();
}

// Takes ownership of both and destroys the fonts installed before; nothing is loaded or rescaled
// here.
void set_ui_fonts(std::unique_ptr<UiFont> main, std::unique_ptr<UiFont> message)
{
    UiFonts& fonts = ui_fonts();
    fonts.main = std::move(main);
    fonts.message = std::move(message);
}

}  // namespace zyn::ui
