// zyn_image_probe: what the end-to-end tests read of a picture file.
//   zyn_image_probe <file> size           prints "<width>x<height>"
//   zyn_image_probe <file> pixel <x> <y>  prints the pixel as "rrggbb" (x, y from the top left)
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
    std::fprintf(stderr, "usage: zyn_image_probe <file> size | pixel <x> <y>\n");
    return 2;
}

bool whole_number(const char* text, long& out)
{
    char* end = nullptr;
    out = std::strtol(text, &end, 10);
    return *text != '\0' && *end == '\0';
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return usage();
    const std::optional<std::string> bytes = platform::read_file(argv[1]);
    if (!bytes) {
        std::fprintf(stderr, "%s: cannot be read\n", argv[1]);
        return 1;
    }
    platform::Image image;
    std::string error;
    if (!platform::decode_image(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(), 0, image, error) ||
        (image.format != platform::PixelFormat::a8r8g8b8 && image.format != platform::PixelFormat::x8r8g8b8)) {
        std::fprintf(stderr, "%s: not a picture this reads (%s)\n", argv[1], error.c_str());
        return 1;
    }
    const platform::ImageLevel& level = image.level(0, 0);
    if (std::strcmp(argv[2], "size") == 0 && argc == 3) {
        std::printf("%ux%u\n", level.width, level.height);
        return 0;
    }
    long x = 0, y = 0;
    if (std::strcmp(argv[2], "pixel") != 0 || argc != 5 || !whole_number(argv[3], x) || !whole_number(argv[4], y))
        return usage();
    if (x < 0 || y < 0 || x >= static_cast<long>(level.width) || y >= static_cast<long>(level.height)) {
        std::fprintf(stderr, "%s: (%ld, %ld) lies outside its %ux%u\n", argv[1], x, y, level.width, level.height);
        return 1;
    }
    // A8R8G8B8 and X8R8G8B8 lie in memory as blue, green, red, alpha.
    const uint8_t* pixel = level.bytes.data() + (static_cast<size_t>(y) * level.width + static_cast<size_t>(x)) * 4;
    std::printf("%02x%02x%02x\n", pixel[2], pixel[1], pixel[0]);
    return 0;
}
