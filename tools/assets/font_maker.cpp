/*
 * Renders a list of code points through FreeType and turns them into an XML description and a DDS
 * picture that share one layout. make_ui_font runs the steps in a fixed order: render_glyph fills
 * coverage and metrics, pack assigns each glyph its place, and only then can describe and draw
 * read those places. The vector of rendered glyphs is the state handed from step to step. The
 * first failing step ends the run with a reason in the error string.
 */
#include "font_maker.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <tinyxml2.h>

#include <algorithm>
#include <memory>

#include "dds_writer.h"
#include "platform/gfx/image.h"

namespace {

// The engine widens a glyph's box by this much to the left and above.
constexpr int32_t kMarginBefore = 4;
// ... and by this much minus the padding to the right and below.
constexpr int32_t kMarginAfterPlusPadding = 6;
constexpr int32_t kFontScale = 100;    // percent: glyphs at their rendered size
constexpr int32_t kLineSpacing = 100;  // percent of the layout's own line advance

constexpr int32_t kTypographicSigns[] = {
    0x2013, 0x2014,                  // en and em dash
    0x2018, 0x2019, 0x201C, 0x201D,  // single and double quotation marks
    0x201E,                          // the low double quote German opens with
    0x2022, 0x2026, 0x20AC,          // bullet, ellipsis, euro sign
};

// Releases the library on every way out of make_ui_font; the handle stays null if start-up failed.
// Not to be copied, as both copies would release the same handle.
struct FreeTypeLibrary {
    FT_Library handle = nullptr;
    ~FreeTypeLibrary()
    {
        if (handle)
            FT_Done_FreeType(handle);
    }
};

// Has to be declared after the library it came from, so that it is destroyed first:
// FT_Done_FreeType also frees the library's remaining faces, and a later FT_Done_Face would touch
// freed memory.
struct FreeTypeFace {
    FT_Face handle = nullptr;
    ~FreeTypeFace()
    {
        if (handle)
            FT_Done_Face(handle);
    }
};

// One rendered glyph: its coverage and metrics in pixels, and where its ink
// lies in the picture (rows from the top).
struct RenderedGlyph {
    int32_t code = 0;
    int32_t ink_width = 0;
    int32_t ink_height = 0;
    int32_t bearing_x = 0;          // pen to the ink's left edge
    int32_t bearing_y = 0;          // baseline to the ink's top edge, upward
    int32_t advance = 0;            // pen to the next pen
    std::vector<uint8_t> coverage;  // ink_width x ink_height, rows from the top
    // The ink's top-left corner in the picture; pack sets both coordinates, and until then they
    // are 0.
    int32_t x = 0;
    int32_t y = 0;
};

bool render_glyph(FT_Face face, int32_t code, RenderedGlyph& out, std::string& error)
{
    const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(code));
    // FreeType returns index 0 for a character the font does not map. Rendering it would quietly
    // put the font's missing-glyph box into the picture.
    if (index == 0) {
        error = "the font has no glyph for U+" + std::to_string(code);
        return false;
    }
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0) {
        error = "FreeType cannot render U+" + std::to_string(code);
        return false;
    }
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // A glyph without ink, such as the space, has no rows and passes whatever its pixel mode; it
    // still needs its advance.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.rows > 0) {
        error = "FreeType gave U+" + std::to_string(code) + " no grey bitmap";
        return false;
    }
    out.code = code;
    out.ink_width = static_cast<int32_t>(bitmap.width);
    out.ink_height = static_cast<int32_t>(bitmap.rows);
    out.bearing_x = slot->bitmap_left;
    out.bearing_y = slot->bitmap_top;
    // The advance comes in 64ths of a pixel, and adding 32 rounds to the nearest whole one: 680 is
    // 10.625 pixels, and (680 + 32) >> 6 gives 11.
    out.advance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
    // The coverage is copied out because the face has a single glyph slot, which the next
    // FT_Load_Glyph overwrites.
    out.coverage.assign(static_cast<size_t>(out.ink_width) * static_cast<size_t>(out.ink_height), 0);
    for (int32_t row = 0; row < out.ink_height; ++row) {
        // Steps by pitch, not by width, since FreeType may pad its rows; the copy in coverage has
        // no padding.
        const uint8_t* source = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
        std::copy(source, source + out.ink_width, out.coverage.begin() + static_cast<ptrdiff_t>(row) * out.ink_width);
    }
    return true;
}

// Shelves in code order, each box with its margins.
bool pack(std::vector<RenderedGlyph>& glyphs, const FontMakerSettings& settings, std::string& error)
{
    const int32_t margin_after = kMarginAfterPlusPadding - settings.padding;
    int32_t x = 0, y = 0, shelf_height = 0;
    for (RenderedGlyph& glyph : glyphs) {
        // With padding 2 the margin after is 4, so ink of 10 x 20 takes a box of 18 x 28.
        const int32_t box_width = kMarginBefore + glyph.ink_width + margin_after;
        const int32_t box_height = kMarginBefore + glyph.ink_height + margin_after;
        // Boxes 18 wide fit 28 times into 512 (504 pixels); the 29th starts a new shelf below the
        // tallest box of the current one.
        if (x + box_width > settings.width) {
            x = 0;
            y += shelf_height;
            shelf_height = 0;
        }
        // Tested after the wrap, so a box that is too wide fails even on a fresh shelf. Passing
        // this check is what lets draw copy rows without bounds tests of its own.
        if (box_width > settings.width || y + box_height > settings.height) {
            error = "the glyphs do not fit a picture of " + std::to_string(settings.width) + " x " +
                    std::to_string(settings.height);
            return false;
        }
        glyph.x = x + kMarginBefore;
        glyph.y = y + kMarginBefore;
        x += box_width;
        shelf_height = std::max(shelf_height, box_height);
    }
    return true;
}

std::string describe(const std::vector<RenderedGlyph>& glyphs, const FontMakerSettings& settings)
{
    tinyxml2::XMLDocument document;
    document.InsertEndChild(document.NewDeclaration());
    document.InsertEndChild(
        document.NewComment(" The UI font: DejaVu Sans (Bitstream Vera license), rendered by zyn_font_maker "));
    tinyxml2::XMLElement* root = document.NewElement("FontData");
    root->SetAttribute("padding", settings.padding);
    root->SetAttribute("width", settings.width);
    root->SetAttribute("height", settings.height);
    root->SetAttribute("font_scale", kFontScale);
    root->SetAttribute("line_spacing", kLineSpacing);
    root->SetAttribute("font_size", settings.cell_pixels);
    document.InsertEndChild(root);
    tinyxml2::XMLElement* details = root->InsertNewChildElement("FontDetails");
    for (const RenderedGlyph& glyph : glyphs) {
        tinyxml2::XMLElement* element = details->InsertNewChildElement("Glyph");
        element->SetAttribute("code", glyph.code);
        element->SetAttribute("u", glyph.x);
        element->SetAttribute("v", glyph.y);
        // These are corners, not sizes: ink 10 wide at column 4 gives w = 14.
        element->SetAttribute("w", glyph.x + glyph.ink_width);
        element->SetAttribute("h", glyph.y + glyph.ink_height);
        element->SetAttribute("preshift", glyph.bearing_x);
        element->SetAttribute("yadjust", glyph.bearing_y);
        // Together with preshift this adds up to the advance: an advance of 12 with a bearing of 1
        // gives 1 and 11.
        element->SetAttribute("postshift", glyph.advance - glyph.bearing_x);
    }
    tinyxml2::XMLPrinter printer;
    document.Print(&printer);
    // The text belongs to the printer, so it is copied into the returned string before the printer
    // goes away.
    return printer.CStr();
}

// Each level the average of 2 x 2 texels of the one above.
zyn::platform::ImageLevel halve(const zyn::platform::ImageLevel& level)
{
    zyn::platform::ImageLevel half;
    half.width = std::max(1u, level.width / 2);
    half.height = std::max(1u, level.height / 2);
    // One byte per texel is assumed here and in the sums below, so this serves single-channel
    // formats such as A8 only.
    half.bytes.resize(static_cast<size_t>(half.width) * half.height);
    for (uint32_t row = 0; row < half.height; ++row) {
        for (uint32_t column = 0; column < half.width; ++column) {
            uint32_t sum = 0;
            for (uint32_t dy = 0; dy < 2; ++dy) {
                for (uint32_t dx = 0; dx < 2; ++dx) {
                    // The clamp matters when a side is already 1: the same texel is then read
                    // twice instead of one past the end. For an odd side above 1 the last column
                    // or row is left out, so 5 columns become 2 made from columns 0 to 3.
                    const uint32_t sx = std::min(level.width - 1, column * 2 + dx);
                    const uint32_t sy = std::min(level.height - 1, row * 2 + dy);
                    sum += level.bytes[static_cast<size_t>(sy) * level.width + sx];
                }
            }
            // Adding 2 rounds to nearest: two full and two empty texels give (510 + 2) / 4 = 128.
            // Four full ones give 255, so the result fits a byte.
            half.bytes[static_cast<size_t>(row) * half.width + column] = static_cast<uint8_t>((sum + 2) / 4);
        }
    }
    return half;
}

std::string draw(const std::vector<RenderedGlyph>& glyphs, const FontMakerSettings& settings)
{
    zyn::platform::ImageLevel top;
    top.width = static_cast<uint32_t>(settings.width);
    top.height = static_cast<uint32_t>(settings.height);
    // Texels outside the ink stay at zero coverage, which is what keeps the margins empty.
    top.bytes.assign(static_cast<size_t>(top.width) * top.height, 0);
    for (const RenderedGlyph& glyph : glyphs) {
        for (int32_t row = 0; row < glyph.ink_height; ++row) {
            const size_t stored_row = static_cast<size_t>(glyph.y + row);
            const uint8_t* source = glyph.coverage.data() + static_cast<size_t>(row) * glyph.ink_width;
            std::copy(source, source + glyph.ink_width,
                      top.bytes.begin() + static_cast<ptrdiff_t>(stored_row * top.width) + glyph.x);
        }
    }
    zyn::platform::Image image;
    image.format = zyn::platform::PixelFormat::a8;
    image.levels = static_cast<uint32_t>(settings.levels);
    image.surfaces.push_back(std::move(top));
    // Each level is made from the one just added, so 512 x 512 with 3 levels ends at 128 x 128.
    // halve returns a finished value before push_back can move the vector's storage.
    for (int32_t level = 1; level < settings.levels; ++level)
        image.surfaces.push_back(halve(image.surfaces.back()));
    return write_dds(image);
}

}  // namespace

const std::vector<int32_t>& ui_font_code_points()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The list has 95 + 96 + 10 = 201 entries in ascending order, leaving out the control
    // codes 0x7F to 0x9F.
    static const std::vector<int32_t> codes = [] {
        std::vector<int32_t> list;
        for (int32_t code = 0x20; code <= 0x7E; ++code)
            list.push_back(code);
        for (int32_t code = 0xA0; code <= 0xFF; ++code)
            list.push_back(code);
        list.insert(list.end(), std::begin(kTypographicSigns), std::end(kTypographicSigns));
        return list;
    }();
    return codes;
}

bool make_ui_font(const std::string& font_file, const std::vector<int32_t>& code_points,
                  const FontMakerSettings& settings, MadeFont& made, std::string& error)
{
    FreeTypeLibrary library;
    if (FT_Init_FreeType(&library.handle) != 0) {
        error = "FreeType does not start";
        return false;
    }
    FreeTypeFace face;
    if (FT_New_Face(library.handle, font_file.c_str(), 0, &face.handle) != 0) {
        error = "cannot open the font " + font_file;
        return false;
    }
    // A width of 0 tells FreeType to use the height for both directions.
    if (FT_Set_Pixel_Sizes(face.handle, 0, static_cast<FT_UInt>(settings.em_pixels)) != 0) {
        error = "the font " + font_file + " has no size of " + std::to_string(settings.em_pixels) + " pixels";
        return false;
    }
    // One entry per code point in the caller's order; a code point listed twice is rendered,
    // packed and described twice.
    std::vector<RenderedGlyph> glyphs(code_points.size());
    for (size_t i = 0; i < code_points.size(); ++i) {
        if (!render_glyph(face.handle, code_points[i], glyphs[i], error))
            return false;
    }
    if (!pack(glyphs, settings, error))
        return false;
    made.description = describe(glyphs, settings);
    made.picture = draw(glyphs, settings);
    // write_dds returns nothing for a bad image, for example when settings.levels is 0. The
    // description is already set by then, so made is only meaningful when the function returns
    // true.
    if (made.picture.empty()) {
        error = "the picture cannot be written as DDS";
        return false;
    }
    return true;
}
