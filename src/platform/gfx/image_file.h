#pragma once
// Image files: DDS through our own reader, PNG, JPEG, TGA and BMP through
// stb_image; saving through stb_image_write. The file-format numbers are
// those of the original effect library's image-file formats.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/image.h"

namespace platform {

enum class ImageFileFormat : uint32_t { bmp = 0, jpg = 1, tga = 2, png = 3, dds = 4 };

// Decodes a whole file held in memory. DDS files keep their format and mip
// chain (less `skip_levels` levels); the others come as one level of
// A8R8G8B8, or X8R8G8B8 when the file has no alpha. False with the reason.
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

}  // namespace platform
