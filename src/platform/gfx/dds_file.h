#pragma once
// DDS files: the texture container of the game's and the modules' textures.
// Layout (little-endian):
//
//   offset  size  field
//   0       4     magic "DDS "
//   4       4     header size, 124
//   8       4     flags (0x20000: the mip count below is valid)
//   12      4     height
//   16      4     width
//   20      4     pitch or linear size (not trusted)
//   24      4     depth (volume textures: refused)
//   28      4     mip count
//   32      44    reserved
//   76      4     pixel format size, 32
//   80      4     pixel format flags: 0x1 alpha bits, 0x2 alpha only,
//                 0x4 four-character code, 0x40 RGB, 0x20000 luminance
//   84      4     four-character code ("DXT1" .. "DXT5", or a format number)
//   88      4     bits per pixel
//   92      16    red, green, blue and alpha masks
//   108     4     caps
//   112     4     caps2 (0x200 cube map, 0xFC00 its six faces; 0x200000 volume)
//   116     12    caps3, caps4, reserved
//   128           pixels: for each face (+x, -x, +y, -y, +z, -z), each level
//                 from the largest, rows packed
//
// Formats read: DXT1 to DXT5; A8R8G8B8, X8R8G8B8, A8B8G8R8, X8B8G8R8,
// R8G8B8, R5G6B5, A1R5G5B5, X1R5G5B5, A4R4G4B4, X4R4G4B4, A2B10G10R10,
// A2R10G10B10, G16R16, A8, L8, A8L8, L16 by their masks; the float and
// 16-bit formats by their format numbers.

#include <cstdint>
#include <string>

#include "platform/gfx/image.h"

namespace zyn::platform {

constexpr uint32_t kDdsMagic = 0x20534444;  // "DDS "
constexpr uint32_t kDdsHeaderBytes = 128;   // magic and header
constexpr uint32_t kDdsMaxEdge = kMaxImageEdge;

[[nodiscard]] bool is_dds_file(const uint8_t* data, size_t size);

// What a DDS header says, read without touching the pixels.
struct DdsHeader {
    PixelFormat format = PixelFormat::unknown;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t levels = 1;  // of the mip chain, at least 1
    bool cube = false;
    uint64_t file_bytes = 0;  // header and every face's every level: what the file must hold
};

// Reads and checks the header alone: false with the reason for a damaged or
// unsupported one (a size of 0 or above kDdsMaxEdge, a mip count past the
// size, an unknown format). That the file holds `file_bytes` is left to the
// caller.
bool read_dds_header(const uint8_t* data, size_t size, DdsHeader& out, std::string& error);

// Reads a DDS file from memory, leaving out the first `skip_levels` levels
// of its mip chain (at most all but the last). False with the reason in
// `error` for a damaged or unsupported file; every size and count is
// checked against the data before it is used.
bool read_dds(const uint8_t* data, size_t size, uint32_t skip_levels, Image& out, std::string& error);

// The pixel-format fields (offsets 80 to 107) that describe the format.
struct DdsPixelFormat {
    uint32_t flags = 0;
    uint32_t four_cc = 0;
    uint32_t bits = 0;
    uint32_t masks[4] = {};  // red, green, blue, alpha
};
// The fields that describe the format, for a writer of DDS files; false
// for a format DDS files here cannot hold.
bool dds_pixel_format_of(PixelFormat format, DdsPixelFormat& out);

}  // namespace zyn::platform
