/*
 * Builds DDS files in memory and makes the simple images that go into them. write_dds checks an
 * image against its own size and level count, fills a fixed header by byte offset and appends the
 * surfaces. The two image makers are independent of it: they fill a single face level by level,
 * largest first, one with a flat or checked pattern and the other with a soft spot. Failure is
 * reported by an empty string or an empty image, so callers have to test the result.
 */
#include "dds_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gfx/dds_file.h"
#include "platform/gfx/pixel_codec.h"
#include "platform/gfx/pixel_format.h"

namespace {

constexpr uint32_t kFlagCaps = 0x1, kFlagHeight = 0x2, kFlagWidth = 0x4, kFlagPixelFormat = 0x1000;
constexpr uint32_t kFlagMipCount = 0x20000;
constexpr uint32_t kCapsTexture = 0x1000, kCapsComplex = 0x8, kCapsMipmap = 0x400000;
constexpr uint32_t kCaps2CubeAllFaces = 0x200 | 0xFC00;

// Writes in the machine's own byte order, which matches DDS on little-endian machines. The string
// must already reach offset + 4, since nothing here makes it grow.
void put32(std::string& out, size_t offset, uint32_t value) { std::memcpy(out.data() + offset, &value, 4); }

}  // namespace

std::string write_dds(const zyn::platform::Image& image)
{
    using namespace zyn::platform;
    DdsPixelFormat pixel;
    // The surface count is settled before the loops below index by face and level: six faces of 3
    // levels need exactly 18 surfaces.
    if (!dds_pixel_format_of(image.format, pixel) || image.levels == 0 ||
        image.surfaces.size() != static_cast<size_t>(image.face_count()) * image.levels)
        return {};
    // Starting from zero bytes means the header fields not set below, such as the reserved ones,
    // are written as 0.
    std::string out(kDdsHeaderBytes, '\0');
    put32(out, 0, kDdsMagic);
    // The header's size as DDS counts it, without the 4 bytes of the magic number before it.
    put32(out, 4, 124);
    put32(out, 8, kFlagCaps | kFlagHeight | kFlagWidth | kFlagPixelFormat | (image.levels > 1 ? kFlagMipCount : 0));
    put32(out, 12, image.height());
    put32(out, 16, image.width());
    put32(out, 20, static_cast<uint32_t>(format_level_bytes(image.format, image.width(), image.height())));
    put32(out, 28, image.levels);
    // The size of the pixel format block, which starts at this offset and runs through the four
    // masks.
    put32(out, 76, 32);
    put32(out, 80, pixel.flags);
    put32(out, 84, pixel.four_cc);
    put32(out, 88, pixel.bits);
    for (size_t i = 0; i < 4; ++i)
        put32(out, 92 + 4 * i, pixel.masks[i]);
    put32(out, 108,
          kCapsTexture | (image.levels > 1 || image.cube ? kCapsComplex : 0) | (image.levels > 1 ? kCapsMipmap : 0));
    put32(out, 112, image.cube ? kCaps2CubeAllFaces : 0);
    // DDS stores the whole mip chain of one face before the next face begins, so the face loop has
    // to be the outer one.
    for (uint32_t face = 0; face < image.face_count(); ++face) {
        for (uint32_t level = 0; level < image.levels; ++level) {
            const ImageLevel& surface = image.level(face, level);
            // The header promises these sizes and the file has no offsets to individual surfaces,
            // so one surface of the wrong length would shift all data after it. A mismatch drops
            // everything built so far.
            if (surface.width != mip_edge(image.width(), level) || surface.height != mip_edge(image.height(), level) ||
                surface.bytes.size() != format_level_bytes(image.format, surface.width, surface.height))
                return {};
            out.append(reinterpret_cast<const char*>(surface.bytes.data()), surface.bytes.size());
        }
    }
    return out;
}

namespace {

// Keeps the top 5, 6 and 5 bits of red, green and blue and drops alpha: 0xFFFF8040 gives 31, 32
// and 8, packed as 0xFC08.
uint16_t to_565(uint32_t argb)
{
    return static_cast<uint16_t>((((argb >> 19) & 31) << 11) | (((argb >> 10) & 63) << 5) | ((argb >> 3) & 31));
}

// One 4 x 4 block of one colour: the colour part (both end points the
// colour, every index 0) after, for DXT3 and DXT5, an alpha part of the
// colour's alpha.
void put_solid_block(zyn::platform::PixelFormat format, uint32_t argb, uint8_t* block)
{
    using zyn::platform::PixelFormat;
    uint8_t* colour = block;
    const auto alpha = static_cast<uint8_t>(argb >> 24);
    if (format == PixelFormat::dxt3 || format == PixelFormat::dxt2) {
        // Each byte holds two pixels, and multiplying by 0x11 copies the 4-bit value into both
        // halves: alpha 0x80 becomes 8, then 0x88.
        std::memset(block, (alpha >> 4) * 0x11, 8);  // 4-bit alpha of every pixel
        colour = block + 8;
    } else if (format == PixelFormat::dxt5 || format == PixelFormat::dxt4) {
        std::memset(block, 0, 8);
        block[0] = block[1] = alpha;  // both end points the alpha, every index 0
        colour = block + 8;
    }
    const uint16_t c = to_565(argb);
    std::memcpy(colour, &c, 2);
    // Equal end points put a DXT1 block into its three-colour mode, where index 3 would be
    // transparent black. Index 0 still means the first end point, so the block stays solid.
    std::memcpy(colour + 2, &c, 2);
    std::memset(colour + 4, 0, 4);
}

}  // namespace

zyn::platform::Image make_pattern_image(zyn::platform::PixelFormat format, uint32_t width, uint32_t height,
                                        uint32_t levels, uint32_t first_argb, uint32_t second_argb, uint32_t check_size)
{
    using namespace zyn::platform;
    Image image;
    image.format = format;
    image.levels = levels;
    if (is_block_compressed(format)) {
        // Checks are made of whole blocks: a block takes the colour of its first pixel.
        const uint32_t block_bytes = pixel_format_layout(format).block_bytes;
        for (uint32_t level = 0; level < levels; ++level) {
            ImageLevel surface{mip_edge(width, level), mip_edge(height, level), {}};
            // Rounds up, because a level smaller than a block still takes a whole one: a width of
            // 2 gives (2 + 3) / 4 = 1 column.
            const uint32_t columns = (surface.width + 3) / 4, rows = (surface.height + 3) / 4;
            surface.bytes.resize(static_cast<size_t>(columns) * rows * block_bytes);
            // Checks shrink with the level so the pattern keeps its proportions: 8 pixels become
            // 4, 2, 1 and then stay at 1. The lower limit also keeps the division below from
            // dividing by zero.
            const uint32_t check = check_size == 0 ? 0 : std::max<uint32_t>(check_size >> level, 1);
            for (uint32_t y = 0; y < rows; ++y) {
                for (uint32_t x = 0; x < columns; ++x) {
                    // Block indices are turned into pixels first. With checks of 8, block column 2
                    // starts at pixel 8 and falls in check 1, so in the top row it takes the
                    // second colour.
                    const bool odd = check != 0 && (((4 * x) / check + (4 * y) / check) & 1);
                    put_solid_block(format, odd ? second_argb : first_argb,
                                    surface.bytes.data() + (static_cast<size_t>(y) * columns + x) * block_bytes);
                }
            }
            image.surfaces.push_back(std::move(surface));
        }
        return image;
    }
    const uint32_t size = pixel_format_layout(format).bits_per_pixel / 8;
    uint8_t first[16] = {}, second[16] = {};
    // Both colours are encoded once here and then copied as raw bytes per pixel. Formats of less
    // than one byte per pixel give size 0 and are turned down.
    if (size == 0 || !encode_argb(format, first_argb, first) || !encode_argb(format, second_argb, second))
        return Image{};
    for (uint32_t level = 0; level < levels; ++level) {
        ImageLevel surface{mip_edge(width, level), mip_edge(height, level), {}};
        surface.bytes.resize(static_cast<size_t>(surface.width) * surface.height * size);
        const uint32_t check = check_size == 0 ? 0 : std::max<uint32_t>(check_size >> level, 1);
        for (uint32_t y = 0; y < surface.height; ++y) {
            for (uint32_t x = 0; x < surface.width; ++x) {
                const bool odd = check != 0 && ((x / check + y / check) & 1);
                std::memcpy(surface.bytes.data() + (static_cast<size_t>(y) * surface.width + x) * size,
                            odd ? second : first, size);
            }
        }
        image.surfaces.push_back(std::move(surface));
    }
    return image;
}

zyn::platform::Image make_spot_image(zyn::platform::PixelFormat format, uint32_t width, uint32_t height,
                                     uint32_t levels, uint32_t centre_argb, uint32_t edge_argb)
{
    using namespace zyn::platform;
    const uint32_t size = pixel_format_layout(format).bits_per_pixel / 8;
    uint8_t probe[16] = {};
    // A trial encode turns down an unsupported format before any work, which is why the pixel loop
    // can ignore encode_argb's result.
    if (is_block_compressed(format) || size == 0 || !encode_argb(format, centre_argb, probe))
        return Image{};
    Image image;
    image.format = format;
    image.levels = levels;
    for (uint32_t level = 0; level < levels; ++level) {
        ImageLevel surface{mip_edge(width, level), mip_edge(height, level), {}};
        surface.bytes.resize(static_cast<size_t>(surface.width) * surface.height * size);
        // Each axis is scaled by its own half, so in an image that is not square the spot becomes
        // an ellipse touching all four sides. A 1 x 1 level has its only pixel at distance 0 and
        // takes the centre colour.
        const float half_width = 0.5f * static_cast<float>(surface.width);
        const float half_height = 0.5f * static_cast<float>(surface.height);
        for (uint32_t y = 0; y < surface.height; ++y) {
            for (uint32_t x = 0; x < surface.width; ++x) {
                // Pixel centres, -1 .. 1 across the image.
                const float u = (static_cast<float>(x) + 0.5f - half_width) / half_width;
                const float v = (static_cast<float>(y) + 0.5f - half_height) / half_height;
                // Corners lie further out than 1; the clamp gives them weight 0 and thus the plain
                // edge colour. Without it the curve below would rise or fall again past the edge.
                const float t = std::min(std::sqrt(u * u + v * v), 1.0f);
                // Halfway out, t = 0.5 gives 0.25 * 2 = 0.5. The slope is zero at both ends, so no
                // ring shows where the spot meets its surroundings.
                const float weight = (1.0f - t) * (1.0f - t) *
                                     (1.0f + 2.0f * t);  // smooth, 1 at the centre, 0 at the edge
                uint32_t argb = 0;
                for (uint32_t shift = 0; shift < 32; shift += 8) {
                    const float a = static_cast<float>((centre_argb >> shift) & 0xFFu);
                    const float b = static_cast<float>((edge_argb >> shift) & 0xFFu);
                    // Blending from 0 to 255 at weight 0.5 gives 127.5, which lround takes to 128.
                    const auto channel = static_cast<uint32_t>(std::lround(b + (a - b) * weight));
                    argb |= std::min(channel, 255u) << shift;
                }
                (void)encode_argb(format, argb,
                                  surface.bytes.data() + (static_cast<size_t>(y) * surface.width + x) * size);
            }
        }
        image.surfaces.push_back(std::move(surface));
    }
    return image;
}
