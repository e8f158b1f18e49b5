#pragma once
// The game folder's UI font: a glyph picture and its description, rendered
// from a TrueType font through FreeType.
//
// The description (Data/font_data.xml) is the engine's font format: the
// root element carries padding, width, height, font_scale, line_spacing and
// font_size; its child FontDetails holds one element per glyph with code,
// u, v, w, h, preshift, yadjust and postshift, all whole pixels. u and v are
// the column and row of the glyph's ink box's top-left corner, w and h those
// of its bottom-right corner (exclusive), rows counted from the top of the
// picture; preshift is the pen's distance to the ink's left edge, yadjust the
// ink top's height above the baseline and postshift the distance from the
// ink's left edge to the next pen position. The engine widens every box by 4
// pixels to the left and top and by 6 - padding to the right and bottom, so
// each box keeps that much empty space around its ink.
//
// The picture (Textures/ui_font.dds) is an A8 texture of coverage, stored
// top row first, with a short mip chain. The engine's glyph texture
// coordinates run upward from the picture's bottom, as the device samples
// a texture.

#include <cstdint>
#include <string>
#include <vector>

struct FontMakerSettings {
    int32_t em_pixels = 32;    // FreeType's pixel size of the em square
    int32_t cell_pixels = 40;  // the description's font_size: the nominal cell the layout scales by
    int32_t padding = 2;       // the description's padding: 6 - 2 leaves 4 pixels right and below
    int32_t width = 512;       // picture size in pixels
    int32_t height = 512;
    int32_t levels = 3;  // mip levels; the 4-pixel margins stay empty down to the last
};

// The code points the game folder's languages (English and German) need:
// printable ASCII, Latin-1's signs and letters, and the typographic dashes,
// quotes, bullet, ellipsis and euro sign (the last ones above 511, which the
// engine keeps in its map of extra glyphs).
const std::vector<int32_t>& ui_font_code_points();

struct MadeFont {
    std::string description;  // font_data.xml
    std::string picture;      // ui_font.dds
};

// Renders the code points of the TrueType file; false with the reason in
// `error` when the file does not open, a code point has no glyph in it or
// the glyphs do not fit the picture.
[[nodiscard]] bool make_ui_font(const std::string& font_file, const std::vector<int32_t>& code_points,
                                const FontMakerSettings& settings, MadeFont& made, std::string& error);

// Where the engine reads them, below the game folder.
constexpr const char* kFontDescriptionPath = "Data/font_data.xml";
constexpr const char* kFontPicturePath = "Textures/ui_font.dds";
// Debian's DejaVu Sans (fonts-dejavu-core).
constexpr const char* kDefaultFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
