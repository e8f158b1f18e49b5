/*
 * Reads DDS files held in memory into an Image and describes pixel formats in DDS header terms for
 * a writer. read_dds relies on read_dds_header to check the fields and work out how many bytes the
 * file must hold, compares that with the real size, and then copies the levels out. format_of and
 * dds_pixel_format_of search the same two tables in opposite directions, so an entry in either
 * table serves reading and writing alike. Nothing is kept between calls.
 */
#include "platform/gfx/dds_file.h"

#include <cstring>

#include "platform/gfx/pixel_format.h"

namespace zyn::platform {
namespace {

constexpr uint32_t kFlagMipCount = 0x20000;
constexpr uint32_t kPixelAlphaBits = 0x1;
constexpr uint32_t kPixelAlphaOnly = 0x2;
constexpr uint32_t kPixelFourCc = 0x4;
constexpr uint32_t kPixelRgb = 0x40;
constexpr uint32_t kPixelLuminance = 0x20000;
constexpr uint32_t kCaps2CubeMap = 0x200;
constexpr uint32_t kCaps2AllFaces = 0xFC00;
constexpr uint32_t kCaps2Volume = 0x200000;

// Copies through memcpy because a field may sit at an address not aligned for uint32_t. The bytes
// are taken in host order, which matches the file's little-endian layout on a little-endian
// machine. There is no bounds check, so the caller must know that offset + 4 bytes exist.
uint32_t read32(const uint8_t* data, size_t offset)
{
    uint32_t value;
    std::memcpy(&value, data + offset, 4);
    return value;
}

struct MaskedFormat {
    PixelFormat format;
    uint32_t flags;  // kPixelRgb, kPixelLuminance or kPixelAlphaOnly, with kPixelAlphaBits when it has alpha
    uint32_t bits;
    uint32_t masks[4];
};

// The masked layouts in the order a reader matches them.
constexpr MaskedFormat kMaskedFormats[] = {
    {PixelFormat::a8r8g8b8, kPixelRgb | kPixelAlphaBits, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}},
    {PixelFormat::x8r8g8b8, kPixelRgb, 32, {0xFF0000, 0xFF00, 0xFF, 0}},
    {PixelFormat::a8b8g8r8, kPixelRgb | kPixelAlphaBits, 32, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}},
    {PixelFormat::x8b8g8r8, kPixelRgb, 32, {0xFF, 0xFF00, 0xFF0000, 0}},
    {PixelFormat::a2b10g10r10, kPixelRgb | kPixelAlphaBits, 32, {0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000}},
    {PixelFormat::a2r10g10b10, kPixelRgb | kPixelAlphaBits, 32, {0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000}},
    {PixelFormat::g16r16, kPixelRgb, 32, {0xFFFF, 0xFFFF0000, 0, 0}},
    {PixelFormat::r8g8b8, kPixelRgb, 24, {0xFF0000, 0xFF00, 0xFF, 0}},
    {PixelFormat::r5g6b5, kPixelRgb, 16, {0xF800, 0x7E0, 0x1F, 0}},
    {PixelFormat::a1r5g5b5, kPixelRgb | kPixelAlphaBits, 16, {0x7C00, 0x3E0, 0x1F, 0x8000}},
    {PixelFormat::x1r5g5b5, kPixelRgb, 16, {0x7C00, 0x3E0, 0x1F, 0}},
    {PixelFormat::a4r4g4b4, kPixelRgb | kPixelAlphaBits, 16, {0xF00, 0xF0, 0xF, 0xF000}},
    {PixelFormat::x4r4g4b4, kPixelRgb, 16, {0xF00, 0xF0, 0xF, 0}},
    {PixelFormat::a8l8, kPixelLuminance | kPixelAlphaBits, 16, {0xFF, 0, 0, 0xFF00}},
    {PixelFormat::l16, kPixelLuminance, 16, {0xFFFF, 0, 0, 0}},
    {PixelFormat::l8, kPixelLuminance, 8, {0xFF, 0, 0, 0}},
    {PixelFormat::a8, kPixelAlphaOnly, 8, {0, 0, 0, 0xFF}},
};

// Formats whose enum value is itself the number stored in the four-character-code field. Both
// directions cast between the two, so these enum values have to stay equal to the file's codes.
constexpr PixelFormat kFourCcFormats[] = {
    PixelFormat::dxt1,          PixelFormat::dxt2,         PixelFormat::dxt3,    PixelFormat::dxt4,
    PixelFormat::dxt5,          PixelFormat::a16b16g16r16, PixelFormat::r16f,    PixelFormat::g16r16f,
    PixelFormat::a16b16g16r16f, PixelFormat::r32f,         PixelFormat::g32r32f, PixelFormat::a32b32g32r32f,
};

// The bits that tell colour, luminance and alpha-only layouts apart. kPixelAlphaBits is left out
// because alpha is compared through its mask.
constexpr uint32_t kKindBits = kPixelRgb | kPixelLuminance | kPixelAlphaOnly;

PixelFormat format_of(const DdsPixelFormat& pixel)
{
    // A four-character code takes precedence: the bit count and masks are then ignored, and an
    // unlisted code is unknown rather than tried against the masks.
    if (pixel.flags & kPixelFourCc) {
        for (PixelFormat format : kFourCcFormats) {
            if (pixel.four_cc == static_cast<uint32_t>(format))
                return format;
        }
        return PixelFormat::unknown;
    }
    for (const MaskedFormat& masked : kMaskedFormats) {
        const bool alpha = (masked.flags & kPixelAlphaBits) != 0;
        if ((pixel.flags & masked.flags & kKindBits) == 0 || pixel.bits != masked.bits)
            continue;
        // The alpha mask counts as 0 unless a flag announces alpha. With flags 0x40, 32 bits, the
        // masks of a8r8g8b8 and 0xFF000000 left in the alpha field, alpha_mask is 0, so the
        // a8r8g8b8 entry fails and x8r8g8b8 matches.
        const uint32_t alpha_mask = (pixel.flags & (kPixelAlphaBits | kPixelAlphaOnly)) ? pixel.masks[3] : 0;
        if (pixel.masks[0] == masked.masks[0] && pixel.masks[1] == masked.masks[1] &&
            pixel.masks[2] == masked.masks[2] &&
            alpha_mask == (alpha || masked.flags == kPixelAlphaOnly ? masked.masks[3] : 0))
            return masked.format;
    }
    return PixelFormat::unknown;
}

}  // namespace

bool is_dds_file(const uint8_t* data, size_t size) { return size >= 4 && read32(data, 0) == kDdsMagic; }

// Clears `out` first, so a false return leaves it all zero. A four-character-code format leaves
// bits and masks at 0, and a masked format leaves four_cc at 0.
bool dds_pixel_format_of(PixelFormat format, DdsPixelFormat& out)
{
    out = DdsPixelFormat{};
    for (PixelFormat four_cc : kFourCcFormats) {
        if (four_cc == format) {
            out.flags = kPixelFourCc;
            out.four_cc = static_cast<uint32_t>(format);
            return true;
        }
    }
    for (const MaskedFormat& masked : kMaskedFormats) {
        if (masked.format == format) {
            out.flags = masked.flags;
            out.bits = masked.bits;
            std::memcpy(out.masks, masked.masks, sizeof out.masks);
            return true;
        }
    }
    return false;
}

bool read_dds_header(const uint8_t* data, size_t size, DdsHeader& out, std::string& error)
{
    out = DdsHeader{};
    // The size test has to come first: it stops the reads beside it from running past short data,
    // and it covers the later reads too, the furthest of which ends at offset 116 of the 128
    // bytes.
    if (size < kDdsHeaderBytes || read32(data, 0) != kDdsMagic || read32(data, 4) != 124) {
        error = "not a DDS file or its header is cut short";
        return false;
    }
    const uint32_t flags = read32(data, 8);
    const uint32_t height = read32(data, 12);
    const uint32_t width = read32(data, 16);
    const uint32_t caps2 = read32(data, 112);
    if (width == 0 || height == 0 || width > kDdsMaxEdge || height > kDdsMaxEdge) {
        error = "size " + std::to_string(width) + "x" + std::to_string(height) + " out of range";
        return false;
    }
    if (caps2 & kCaps2Volume) {
        error = "volume textures are not supported";
        return false;
    }
    DdsPixelFormat pixel;
    pixel.flags = read32(data, 80);
    pixel.four_cc = read32(data, 84);
    pixel.bits = read32(data, 88);
    for (int i = 0; i < 4; ++i)
        pixel.masks[i] = read32(data, 92 + 4 * static_cast<size_t>(i));
    const PixelFormat format = format_of(pixel);
    if (format == PixelFormat::unknown) {
        error = "unsupported pixel format";
        return false;
    }
    const bool cube = (caps2 & kCaps2CubeMap) != 0;
    // The size sum below and the copy loop in read_dds count six faces of equal size, so a cube
    // map with fewer faces or unequal edges cannot be laid out.
    if (cube && ((caps2 & kCaps2AllFaces) != kCaps2AllFaces || width != height)) {
        error = "a cube map without all six square faces";
        return false;
    }
    // The count field means something only when its flag is set. A flagged count of 0 is read as
    // one level, which keeps levels at 1 or more, as read_dds needs for its levels - 1.
    uint32_t levels = (flags & kFlagMipCount) ? read32(data, 28) : 1;
    if (levels == 0)
        levels = 1;
    if (levels > full_mip_chain_levels(width, height)) {
        error = "mip count " + std::to_string(levels) + " larger than the size allows";
        return false;
    }
    const uint32_t faces = cube ? kCubeFaceCount : 1;
    // Summed in 64 bits from the checked sizes, not from the file's pitch field. A 4x4 a8r8g8b8
    // texture with three levels needs 64 + 16 + 4 = 84 bytes a face, so 128 + 84 = 212 in all, or
    // 128 + 504 = 632 as a cube map.
    uint64_t needed = kDdsHeaderBytes;
    for (uint32_t level = 0; level < levels; ++level)
        needed += format_level_bytes(format, mip_edge(width, level), mip_edge(height, level)) * faces;
    // Filled in one step after the last check, so a failed call leaves the defaults set at the
    // top.
    out = DdsHeader{format, width, height, levels, cube, needed};
    return true;
}

bool read_dds(const uint8_t* data, size_t size, uint32_t skip_levels, Image& out, std::string& error)
{
    out = Image{};
    DdsHeader header;
    if (!read_dds_header(data, size, header, error))
        return false;
    // This check is what keeps the copies below inside the data, as the loop does not test offset
    // again. Extra bytes after the last level are accepted.
    if (header.file_bytes > size) {
        error = "pixel data cut short (" + std::to_string(size) + " of " + std::to_string(header.file_bytes) +
                " bytes)";
        return false;
    }
    const uint32_t levels = header.levels;
    const uint32_t faces = header.cube ? kCubeFaceCount : 1;
    // At least one level stays: with 5 levels and skip_levels 9, skip becomes 4 and the smallest
    // level is kept.
    const uint32_t skip = skip_levels < levels ? skip_levels : levels - 1;
    out.format = header.format;
    out.cube = header.cube;
    out.levels = levels - skip;
    out.surfaces.reserve(static_cast<size_t>(faces) * out.levels);
    size_t offset = kDdsHeaderBytes;
    for (uint32_t face = 0; face < faces; ++face) {
        // Skipped levels are still walked because their bytes must be added to offset to reach the
        // next level or face. Kept surfaces end up face by face, so level l of face f, counted
        // after skipping, is at f * out.levels + l.
        for (uint32_t level = 0; level < levels; ++level) {
            const uint32_t w = mip_edge(header.width, level), h = mip_edge(header.height, level);
            const size_t bytes = static_cast<size_t>(format_level_bytes(header.format, w, h));
            if (level >= skip)
                out.surfaces.push_back(ImageLevel{w, h, std::vector<uint8_t>(data + offset, data + offset + bytes)});
            offset += bytes;
        }
    }
    return true;
}

}  // namespace zyn::platform
