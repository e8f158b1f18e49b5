#pragma once
// Image files: DDS through our own reader, PNG, JPEG, TGA and BMP through
// stb_image; saving through stb_image_write. The file-format numbers are
// those of the original effect library's image-file formats.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/image.h"

namespace zyn::platform {

enum class ImageFileFormat : uint32_t { bmp = 0, jpg = 1, tga = 2, png = 3, dds = 4 };

// What an image file's header says, read without decoding its pixels.
struct ImageHeader {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t levels = 1;  // of a DDS mip chain; 1 for the others
    bool cube = false;
    // The fewest bytes a file of this header holds: all its pixels where they
    // are stored whole (DDS, TGA plain or run-length, BMP without
    // compression), a bit for each 8 x 8 block of a JPEG; 0 for the others
    // (PNG), whose compression the header cannot bound.
    uint64_t min_file_bytes = 0;
};

// Reads the header of a file held in memory and refuses what no image may
// be: an edge of 0 or longer than kMaxImageEdge, or more pixel bytes than
// the file holds. False with the reason; nothing is decoded.
bool read_image_header(const uint8_t* data, size_t size, ImageHeader& out, std::string& error);

// Decodes a whole file held in memory. DDS files keep their format and mip
// chain (less `skip_levels` levels); the others come as one level of
// A8R8G8B8, or X8R8G8B8 when the file has no alpha. The header is read
// first (read_image_header), so a file that cannot be an image is refused
// before anything is allocated for its pixels. False with the reason.
bool decode_image(const uint8_t* data, size_t size, uint32_t skip_levels, Image& out, std::string& error);

// Encodes tightly packed 8-bit RGBA pixels as the bytes of an image file;
// false when the size or the pixels do not make an image. DDS is not a
// format images are saved in.
bool encode_rgba_image(ImageFileFormat format, uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba,
                       std::string& bytes);
// Encodes and writes the file whole or not at all (write_file): a full disk
// leaves no cut image behind. False on failure, with errno set when the
// write failed.
bool save_rgba_image(const std::string& path, ImageFileFormat format, uint32_t width, uint32_t height,
                     const std::vector<uint8_t>& rgba);

}  // namespace zyn::platform
