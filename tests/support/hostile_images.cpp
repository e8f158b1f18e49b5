#include "support/hostile_images.h"

namespace zyn::test_support {

namespace {

void put_le(std::string& bytes, uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void put_be(std::string& bytes, uint32_t value, int count)
{
    for (int i = count - 1; i >= 0; --i)
        bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

std::string tga_with_header(uint16_t width, uint16_t height, bool run_length, size_t body_bytes)
{
    std::string bytes;
    bytes.push_back(0);  // no id
    bytes.push_back(0);  // no colour map
    bytes.push_back(static_cast<char>(run_length ? 10 : 2));
    bytes.append(5, '\0');  // colour-map fields, unused
    put_le(bytes, 0, 2);    // x origin
    put_le(bytes, 0, 2);    // y origin
    put_le(bytes, width, 2);
    put_le(bytes, height, 2);
    bytes.push_back(32);    // bits per pixel
    bytes.push_back(0x28);  // 8 alpha bits, top-left origin
    bytes.append(body_bytes, '\x7F');
    return bytes;
}

std::string png_with_header(uint32_t width, uint32_t height)
{
    std::string bytes("\x89PNG\r\n\x1A\n", 8);
    put_be(bytes, 13, 4);
    bytes += "IHDR";
    put_be(bytes, width, 4);
    put_be(bytes, height, 4);
    bytes += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA, no interlace
    put_be(bytes, 0, 4);                              // CRC (not checked by the decoder)
    put_be(bytes, 0, 4);
    bytes += "IEND";
    put_be(bytes, 0, 4);
    return bytes;
}

std::string jpeg_with_header(uint16_t width, uint16_t height)
{
    std::string bytes("\xFF\xD8\xFF\xC0", 4);
    put_be(bytes, 17, 2);  // frame header length
    bytes.push_back(8);    // precision
    put_be(bytes, height, 2);
    put_be(bytes, width, 2);
    bytes.push_back(3);
    for (char component = 1; component <= 3; ++component)
        bytes += std::string{component, '\x11', '\0'};
    return bytes;
}

std::string bmp_with_header(int32_t width, int32_t height)
{
    std::string bytes = "BM";
    put_le(bytes, 54, 4);  // file size as declared
    put_le(bytes, 0, 4);
    put_le(bytes, 54, 4);  // pixel offset
    put_le(bytes, 40, 4);  // info header size
    put_le(bytes, static_cast<uint32_t>(width), 4);
    put_le(bytes, static_cast<uint32_t>(height), 4);
    put_le(bytes, 1, 2);   // planes
    put_le(bytes, 32, 2);  // bits per pixel
    put_le(bytes, 0, 4);   // no compression
    bytes.append(20, '\0');
    return bytes;
}

}  // namespace zyn::test_support
