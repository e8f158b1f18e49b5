#pragma once
// Image files of a few bytes whose headers declare any size: what a damaged
// or hostile texture file looks like to the readers. Each holds a header the
// decoders accept and only as many pixel bytes as asked for.

#include <cstdint>
#include <string>

namespace zyn::test_support {

// A TGA of 32-bit pixels, plain (type 2) or run-length (type 10), with
// `body_bytes` bytes after the 18-byte header.
std::string tga_with_header(uint16_t width, uint16_t height, bool run_length, size_t body_bytes);
// A PNG holding the signature, an IHDR chunk of 8-bit RGBA and IEND.
std::string png_with_header(uint32_t width, uint32_t height);
// A baseline JPEG holding SOI and a three-component frame header, no scan.
std::string jpeg_with_header(uint16_t width, uint16_t height);
// An uncompressed 32-bit BMP with a 40-byte info header and no pixels.
std::string bmp_with_header(int32_t width, int32_t height);

}  // namespace zyn::test_support
