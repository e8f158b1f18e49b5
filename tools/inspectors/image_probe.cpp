// zyn_image_probe: what the end-to-end tests read of a picture file (the
// image files the engine reads, and X window dumps as xwd writes them).
//   zyn_image_probe <file> size           prints "<width>x<height>"
//   zyn_image_probe <file> pixel <x> <y>  prints the pixel as "rrggbb" (x, y from the top left)
//   zyn_image_probe <file> bright <x0> <y0> <x1> <y1> [level]
//                                         prints how many pixels of the rectangle [x0, x1) x [y0, y1)
//                                         are near white (every channel at least 200): drawn text;
//                                         with a level, how many have a channel at least that bright
//                                         (text in a light colour of its own)
//   zyn_image_probe <file> differ <other> <x0> <y0> <x1> <y1> <level>
//                                         prints how many pixels of the rectangle differ from the
//                                         other picture's (of the same size) by more than the level
//                                         in some channel
// Exits 1 with the reason on stderr when the file cannot be read or the
// point lies outside the picture.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/fs/file_system.h"
#include "platform/gfx/image_file.h"

namespace {

int usage()
{
    std::fprintf(stderr, "usage: zyn_image_probe <file> size | pixel <x> <y> | bright <x0> <y0> <x1> <y1> [level] "
                         "| differ <other> <x0> <y0> <x1> <y1> <level>\n");
    return 2;
}

uint32_t big_endian(const uint8_t* p)
{
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// An X window dump of 24 or 32 bits per pixel in Z format:
//   0   25 big-endian 32-bit header fields: header size, version 7, format 2,
//       depth, width, height, x offset, byte order (0 least significant byte
//       first), bitmap unit, bit order, pad, bits per pixel, bytes per line,
//       visual class, red, green and blue masks, bits per rgb, colour-map
//       entries, colour count, window width, height, x, y, border width
//   header size   colour count x 12 bytes of colours
//   then          height rows of bytes-per-line bytes
bool decode_window_dump(const std::string& file, zyn::platform::Image& out)
{
    constexpr size_t kFields = 25;
    if (file.size() < kFields * 4)
        return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
    uint32_t field[kFields];
    for (size_t i = 0; i < kFields; ++i)
        field[i] = big_endian(bytes + i * 4);
    const uint32_t header = field[0], width = field[4], height = field[5], lsb_first = field[7] == 0;
    const uint32_t bits = field[11], row_bytes = field[12], colours = field[19];
    if (field[1] != 7 || field[2] != 2 || (bits != 24 && bits != 32) || width == 0 || height == 0 || width > 16384 ||
        height > 16384 || row_bytes < width * (bits / 8))
        return false;
    const uint64_t start = uint64_t{header} + uint64_t{colours} * 12;
    if (start + uint64_t{row_bytes} * height > file.size())
        return false;
    const uint32_t masks[3] = {field[14], field[15], field[16]};
    zyn::platform::ImageLevel level{width, height, std::vector<uint8_t>(size_t{width} * height * 4)};
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* p = bytes + start + uint64_t{y} * row_bytes + uint64_t{x} * (bits / 8);
            uint32_t value = 0;
            for (uint32_t b = 0; b < bits / 8; ++b)
                value |= uint32_t{p[lsb_first ? b : bits / 8 - 1 - b]} << (8 * b);
            uint8_t* target = level.bytes.data() + (size_t{y} * width + x) * 4;
            for (int c = 0; c < 3; ++c) {
                const uint32_t mask = masks[c];
                const int shift = mask ? __builtin_ctz(mask) : 0;
                const uint32_t top = mask >> shift;
                const uint32_t channel = top ? ((value & mask) >> shift) * 255 / top : 0;
                target[2 - c] = static_cast<uint8_t>(channel);  // blue, green, red
            }
            target[3] = 0xFF;
        }
    }
    out.format = zyn::platform::PixelFormat::x8r8g8b8;
    out.levels = 1;
    out.surfaces = {std::move(level)};
    return true;
}

constexpr uint8_t kBrightChannel = 200;

// A8R8G8B8 and X8R8G8B8 lie in memory as blue, green, red, alpha.
const uint8_t* pixel_at(const zyn::platform::ImageLevel& level, long x, long y)
{
    return level.bytes.data() + (static_cast<size_t>(y) * level.width + static_cast<size_t>(x)) * 4;
}

bool whole_number(const char* text, long& out)
{
    char* end = nullptr;
    out = std::strtol(text, &end, 10);
    return *text != '\0' && *end == '\0';
}

// The picture of a file, as 32-bit pixels; false with the reason on stderr.
bool load_picture(const char* path, zyn::platform::Image& image)
{
    const std::optional<std::string> bytes = zyn::platform::read_file(path);
    if (!bytes) {
        std::fprintf(stderr, "%s: cannot be read\n", path);
        return false;
    }
    std::string error;
    const bool decoded = decode_window_dump(*bytes, image) ||
                         zyn::platform::decode_image(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(), 0,
                                                     image, error);
    if (!decoded || (image.format != zyn::platform::PixelFormat::a8r8g8b8 &&
                     image.format != zyn::platform::PixelFormat::x8r8g8b8)) {
        std::fprintf(stderr, "%s: not a picture this reads (%s)\n", path, error.c_str());
        return false;
    }
    return true;
}

// How many pixels of [x0, x1) x [y0, y1) differ between two pictures of
// the same size by more than `level` in some channel; -1 (the reason on
// stderr) when the other picture cannot be read or the sizes differ.
long count_differing(const zyn::platform::ImageLevel& level, const char* other_path, long x0, long y0, long x1, long y1,
                     long threshold)
{
    zyn::platform::Image other;
    if (!load_picture(other_path, other))
        return -1;
    const zyn::platform::ImageLevel& second = other.level(0, 0);
    if (second.width != level.width || second.height != level.height) {
        std::fprintf(stderr, "%s is %ux%u, the picture %ux%u\n", other_path, second.width, second.height, level.width,
                     level.height);
        return -1;
    }
    long differing = 0;
    for (long row = y0; row < y1; ++row) {
        for (long column = x0; column < x1; ++column) {
            const uint8_t* a = pixel_at(level, column, row);
            const uint8_t* b = pixel_at(second, column, row);
            bool differs = false;
            for (int c = 0; c < 3; ++c)
                differs = differs || std::abs(int{a[c]} - int{b[c]}) > threshold;
            differing += differs ? 1 : 0;
        }
    }
    return differing;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return usage();
    zyn::platform::Image image;
    if (!load_picture(argv[1], image))
        return 1;
    const zyn::platform::ImageLevel& level = image.level(0, 0);
    if (std::strcmp(argv[2], "size") == 0 && argc == 3) {
        std::printf("%ux%u\n", level.width, level.height);
        return 0;
    }
    long x = 0, y = 0;
    if (std::strcmp(argv[2], "differ") == 0) {
        long x1 = 0, y1 = 0, threshold = 0;
        if (argc != 9 || !whole_number(argv[4], x) || !whole_number(argv[5], y) || !whole_number(argv[6], x1) ||
            !whole_number(argv[7], y1) || !whole_number(argv[8], threshold))
            return usage();
        if (x < 0 || y < 0 || x1 > static_cast<long>(level.width) || y1 > static_cast<long>(level.height)) {
            std::fprintf(stderr, "%s: the rectangle leaves its %ux%u\n", argv[1], level.width, level.height);
            return 1;
        }
        const long differing = count_differing(level, argv[3], x, y, x1, y1, threshold);
        if (differing < 0)
            return 1;
        std::printf("%ld\n", differing);
        return 0;
    }
    if (std::strcmp(argv[2], "bright") == 0) {
        long x1 = 0, y1 = 0, at_least = -1;
        if ((argc != 7 && argc != 8) || !whole_number(argv[3], x) || !whole_number(argv[4], y) ||
            !whole_number(argv[5], x1) || !whole_number(argv[6], y1) || (argc == 8 && !whole_number(argv[7], at_least)))
            return usage();
        if (x < 0 || y < 0 || x1 > static_cast<long>(level.width) || y1 > static_cast<long>(level.height)) {
            std::fprintf(stderr, "%s: the rectangle leaves its %ux%u\n", argv[1], level.width, level.height);
            return 1;
        }
        long bright = 0;
        for (long row = y; row < y1; ++row) {
            for (long column = x; column < x1; ++column) {
                const uint8_t* p = pixel_at(level, column, row);
                if (at_least >= 0)
                    bright += p[0] >= at_least || p[1] >= at_least || p[2] >= at_least;
                else
                    bright += p[0] >= kBrightChannel && p[1] >= kBrightChannel && p[2] >= kBrightChannel;
            }
        }
        std::printf("%ld\n", bright);
        return 0;
    }
    if (std::strcmp(argv[2], "pixel") != 0 || argc != 5 || !whole_number(argv[3], x) || !whole_number(argv[4], y))
        return usage();
    if (x < 0 || y < 0 || x >= static_cast<long>(level.width) || y >= static_cast<long>(level.height)) {
        std::fprintf(stderr, "%s: (%ld, %ld) lies outside its %ux%u\n", argv[1], x, y, level.width, level.height);
        return 1;
    }
    const uint8_t* pixel = pixel_at(level, x, y);
    std::printf("%02x%02x%02x\n", pixel[2], pixel[1], pixel[0]);
    return 0;
}
