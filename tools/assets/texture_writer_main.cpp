// zyn_texture_writer: makes the game folder's texture files from a list.
//   zyn_texture_writer <list.txt> <game folder>
//
// One file a line (text after '#' ignored):
//   <path below the game folder> <format> <width> <height> <levels>
//   <colour> <second colour> <check size> [cube]
// .dds files take a pixel format name (a8r8g8b8, x8r8g8b8, r5g6b5, a8, l8,
// dxt1, dxt3, dxt5); .png, .tga, .bmp and .jpg files take rgba or rgb and one
// level. Colours are packed ARGB; a check size of 0 makes a solid image,
// the word "spot" instead of a size a round spot of the first colour
// fading to the second at its edge.

#include <cstdio>
#include <sstream>
#include <string>

#include "dds_writer.h"
#include "platform/fs/file_system.h"
#include "platform/gfx/image_file.h"
#include "platform/gfx/pixel_format.h"

namespace {

struct FormatName {
    const char* name;
    zyn::platform::PixelFormat format;
};
constexpr FormatName kFormats[] = {
    {"a8r8g8b8", zyn::platform::PixelFormat::a8r8g8b8},
    {"x8r8g8b8", zyn::platform::PixelFormat::x8r8g8b8},
    {"r5g6b5", zyn::platform::PixelFormat::r5g6b5},
    {"a8", zyn::platform::PixelFormat::a8},
    {"l8", zyn::platform::PixelFormat::l8},
    {"dxt1", zyn::platform::PixelFormat::dxt1},
    {"dxt3", zyn::platform::PixelFormat::dxt3},
    {"dxt5", zyn::platform::PixelFormat::dxt5},
    {"rgba", zyn::platform::PixelFormat::a8b8g8r8},
    {"rgb", zyn::platform::PixelFormat::x8b8g8r8},
};

bool ends_with(const std::string& text, const char* suffix)
{
    const std::string tail(suffix);
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Makes the file the line describes; false with the reason in `error`.
bool make_file(const std::string& line, const std::string& root, std::string& error)
{
    std::istringstream words(line);
    std::string path, format_name, cube;
    uint32_t width = 0, height = 0, levels = 0;
    std::string first_text, second_text, check_text;
    if (!(words >> path >> format_name >> width >> height >> levels >> first_text >> second_text >> check_text)) {
        error = "expected: path format width height levels colour colour check [cube]";
        return false;
    }
    const bool spot = check_text == "spot";
    const uint32_t check = spot ? 0 : static_cast<uint32_t>(std::stoul(check_text, nullptr, 0));
    words >> cube;
    const uint32_t first = static_cast<uint32_t>(std::stoul(first_text, nullptr, 0));
    const uint32_t second = static_cast<uint32_t>(std::stoul(second_text, nullptr, 0));
    zyn::platform::PixelFormat format = zyn::platform::PixelFormat::unknown;
    for (const FormatName& known : kFormats) {
        if (format_name == known.name)
            format = known.format;
    }
    if (format == zyn::platform::PixelFormat::unknown || width == 0 || height == 0 || levels == 0 ||
        levels > zyn::platform::full_mip_chain_levels(width, height)) {
        error = "unknown format or a size and level count that do not fit";
        return false;
    }
    zyn::platform::Image image = spot ? make_spot_image(format, width, height, levels, first, second)
                                      : make_pattern_image(format, width, height, levels, first, second, check);
    if (image.surfaces.empty()) {
        error = "the format cannot hold that pattern";
        return false;
    }
    const std::string target = zyn::platform::join_path(root, path);
    if (!zyn::platform::make_folders(target.substr(0, target.find_last_of('/')))) {
        error = "cannot make the folder of " + target;
        return false;
    }
    if (ends_with(path, ".dds")) {
        if (cube == "cube") {
            const std::vector<zyn::platform::ImageLevel> face = image.surfaces;
            for (uint32_t f = 1; f < zyn::platform::kCubeFaceCount; ++f)
                image.surfaces.insert(image.surfaces.end(), face.begin(), face.end());
            image.cube = true;
        }
        const std::string bytes = write_dds(image);
        if (bytes.empty() || !zyn::platform::write_file(target, bytes)) {
            error = "cannot write " + target;
            return false;
        }
        return true;
    }
    static const std::pair<const char*, zyn::platform::ImageFileFormat> kImageFiles[] = {
        {".png", zyn::platform::ImageFileFormat::png},
        {".tga", zyn::platform::ImageFileFormat::tga},
        {".bmp", zyn::platform::ImageFileFormat::bmp},
        {".jpg", zyn::platform::ImageFileFormat::jpg}};
    for (const auto& [extension, file_format] : kImageFiles) {
        if (!ends_with(path, extension))
            continue;
        if (format != zyn::platform::PixelFormat::a8b8g8r8 && format != zyn::platform::PixelFormat::x8b8g8r8) {
            error = "image files take rgba or rgb";
            return false;
        }
        std::vector<uint8_t>& rgba = image.surfaces[0].bytes;
        if (format == zyn::platform::PixelFormat::x8b8g8r8) {
            for (size_t i = 3; i < rgba.size(); i += 4)
                rgba[i] = 0xFF;
        }
        if (!zyn::platform::save_rgba_image(target, file_format, width, height, rgba)) {
            error = "cannot write " + target;
            return false;
        }
        return true;
    }
    error = "unknown file extension";
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <list.txt> <game folder>\n", argv[0]);
        return 2;
    }
    const std::optional<std::string> text = zyn::platform::read_file(argv[1]);
    if (!text) {
        std::fprintf(stderr, "%s: cannot be read\n", argv[1]);
        return 1;
    }
    std::istringstream lines(*text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (const size_t hash = line.find('#'); hash != std::string::npos)
            line.resize(hash);
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        std::string error;
        if (!make_file(line, argv[2], error)) {
            std::fprintf(stderr, "%s:%d: %s\n", argv[1], number, error.c_str());
            return 1;
        }
    }
    return 0;
}
