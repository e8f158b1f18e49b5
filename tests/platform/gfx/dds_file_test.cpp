/*
 * Checks the DDS reader by a round trip: counting_image builds pixels with a known pattern,
 * write_dds turns them into a file in memory, and read() hands that to read_dds. The results are
 * compared surface by surface, first for whole files and then with the largest levels skipped. The
 * damaged files start from one good file and change a header field or the length, so each refusal
 * has a known cause.
 */
#include "platform/gfx/dds_file.h"

#include <cstring>

#include <gtest/gtest.h>

#include "dds_writer.h"
#include "platform/gfx/pixel_format.h"

namespace zyn::platform {

namespace {

using platform::Image;
using platform::PixelFormat;

// A compressed image whose blocks count up, so every byte tells where it came from.
Image counting_image(PixelFormat format, uint32_t width, uint32_t height, uint32_t levels, bool cube = false)
{
    // The format, level count and cube flag are set before the loops, because face_count() is
    // asked of the image itself.
    Image image;
    image.format = format;
    image.levels = levels;
    image.cube = cube;
    // Runs on across levels and faces instead of starting again, so swapped surfaces differ. For
    // an 8 x 8 dxt1 image the first level takes 32 bytes, 1 to 32, and the next starts at 33.
    // After 255 it wraps to 0 and the pattern repeats every 256 bytes.
    uint8_t next = 1;
    // All levels of one face come before the next face, so a surface's index is face * levels +
    // level.
    for (uint32_t face = 0; face < image.face_count(); ++face) {
        for (uint32_t level = 0; level < levels; ++level) {
            platform::ImageLevel surface{platform::mip_edge(width, level), platform::mip_edge(height, level), {}};
            // The size comes from the format, since compressed formats store whole 4 x 4 blocks: a
            // 1 x 1 dxt1 level still takes 8 bytes.
            surface.bytes.resize(platform::format_level_bytes(format, surface.width, surface.height));
            for (uint8_t& byte : surface.bytes)
                byte = next++;
            image.surfaces.push_back(std::move(surface));
        }
    }
    return image;
}

// skip is the number of largest levels to leave out; 0 reads the whole file.
bool read(const std::string& file, uint32_t skip, Image& out, std::string& error)
{
    return platform::read_dds(reinterpret_cast<const uint8_t*>(file.data()), file.size(), skip, out, error);
}

// The offset counts from the start of the file, the 4-byte magic included, and offset + 4 must lie
// within the string, as nothing is checked here. The value is copied in the machine's byte order,
// which has to be little-endian to match DDS.
void put32(std::string& file, size_t offset, uint32_t value) { std::memcpy(file.data() + offset, &value, 4); }

}  // namespace

TEST(DdsFile, EveryFormatReadsBackLevelForLevel)
{
    struct Case {
        PixelFormat format;
        uint32_t width, height, levels;
        bool cube;
    };
    // Many sizes are not square or not multiples of the block size, and several run down to 1 x 1.
    // 3 x 5 gives 1 x 2 and then 1 x 1: halves are rounded down and an edge does not fall below 1.
    // The last two cases are cube maps.
    const Case cases[] = {
        {PixelFormat::dxt1, 16, 8, 5, false},
        {PixelFormat::dxt3, 8, 8, 4, false},
        {PixelFormat::dxt5, 4, 4, 3, false},
        {PixelFormat::a8r8g8b8, 32, 16, 6, false},
        {PixelFormat::x8r8g8b8, 3, 5, 3, false},
        {PixelFormat::a8b8g8r8, 2, 2, 1, false},
        {PixelFormat::r8g8b8, 7, 3, 1, false},
        {PixelFormat::r5g6b5, 4, 4, 3, false},
        {PixelFormat::a1r5g5b5, 4, 2, 1, false},
        {PixelFormat::x1r5g5b5, 4, 2, 1, false},
        {PixelFormat::a4r4g4b4, 2, 4, 1, false},
        {PixelFormat::a8, 8, 8, 1, false},
        {PixelFormat::l8, 8, 8, 4, false},
        {PixelFormat::a8l8, 8, 8, 1, false},
        {PixelFormat::l16, 2, 2, 1, false},
        {PixelFormat::r16f, 4, 4, 1, false},
        {PixelFormat::a16b16g16r16f, 2, 2, 2, false},
        {PixelFormat::r32f, 2, 2, 1, false},
        {PixelFormat::a8r8g8b8, 8, 8, 4, true},
        {PixelFormat::dxt1, 8, 8, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::d3d_format_name(c.format));
        const Image written = counting_image(c.format, c.width, c.height, c.levels, c.cube);
        const std::string file = write_dds(written);
        ASSERT_FALSE(file.empty());
        Image read_back;
        std::string error;
        ASSERT_TRUE(read(file, 0, read_back, error)) << error;
        EXPECT_EQ(read_back.format, c.format);
        EXPECT_EQ(read_back.cube, c.cube);
        // The counts must match before the loop below may index both lists.
        ASSERT_EQ(read_back.levels, c.levels);
        ASSERT_EQ(read_back.surfaces.size(), written.surfaces.size());
        for (size_t i = 0; i < written.surfaces.size(); ++i) {
            EXPECT_EQ(read_back.surfaces[i].width, written.surfaces[i].width);
            EXPECT_EQ(read_back.surfaces[i].height, written.surfaces[i].height);
            EXPECT_EQ(read_back.surfaces[i].bytes, written.surfaces[i].bytes);
        }
    }
}

// The skip count is held to the last level, so at least one always remains. With 7 levels from 64
// x 32, skipping 2 leaves 5 and a width of 64 / 4 = 16, while 6, 7 and 31 all leave the 1 x 1
// level.
TEST(DdsFile, SkippedLevelsLeaveTheSmallerOnesAndNeverTheLast)
{
    const Image written = counting_image(PixelFormat::dxt5, 64, 32, 7);
    const std::string file = write_dds(written);
    struct Case {
        uint32_t skip, levels, width;
    };
    for (const Case& c : {Case{0, 7, 64}, Case{2, 5, 16}, Case{6, 1, 1}, Case{7, 1, 1}, Case{31, 1, 1}}) {
        Image image;
        std::string error;
        ASSERT_TRUE(read(file, c.skip, image, error)) << error;
        EXPECT_EQ(image.levels, c.levels) << c.skip;
        EXPECT_EQ(image.width(), c.width) << c.skip;
        // 7 - levels is the index of the first level kept: 7 - 5 = 2 for a skip of 2, and 7 - 1 =
        // 6 for a skip of 31. Comparing bytes shows that the reader moved past the skipped pixels
        // and did not just change the sizes.
        EXPECT_EQ(image.surfaces[0].bytes, written.surfaces[7 - c.levels].bytes) << c.skip;
    }
}

TEST(DdsFile, DamagedFilesAreRefusedWithAReason)
{
    // An 8 x 8 image has exactly four levels, 8, 4, 2 and 1, so the good file already holds a full
    // chain.
    const std::string good = write_dds(counting_image(PixelFormat::dxt1, 8, 8, 4));
    struct Case {
        const char* what;
        std::string file;
        const char* reason;
    };
    std::string wrong_magic = good;
    wrong_magic[0] = 'X';
    std::string huge = good;
    // Offset 16 is the width. It has to be refused from the header alone, before a size is
    // computed or memory is taken for it.
    put32(huge, 16, 0x7FFFFFFF);
    std::string too_many_levels = good;
    // Offset 28 is the mip count; 9 is more than the four levels that 8 x 8 allows.
    put32(too_many_levels, 28, 9);
    std::string unknown_format = good;
    // Offset 84 is the four-character code in the pixel format block.
    put32(unknown_format, 84, platform::make_four_cc('A', 'T', 'I', '2'));
    std::string volume = good;
    // Offset 112 holds the flags that mark volumes and cube maps.
    put32(volume, 112, 0x200000);
    std::string half_cube = good;
    // The cube flag together with the flag of one face; the reader wants all six faces.
    put32(half_cube, 112, 0x200 | 0x400);
    // Each reason is a part of the expected message, not the whole. The magic and header together
    // take 128 bytes, so a file cut at 100 is refused before any field is judged, with the same
    // reason as a wrong magic.
    const Case cases[] = {
        {"empty", std::string(), "not a DDS file"},
        {"header cut", good.substr(0, 100), "not a DDS file"},
        {"wrong magic", wrong_magic, "not a DDS file"},
        {"huge width", huge, "out of range"},
        {"mip count past the size", too_many_levels, "mip count"},
        {"pixels cut", good.substr(0, good.size() - 1), "cut short"},
        {"unknown four-character code", unknown_format, "unsupported pixel format"},
        {"volume", volume, "volume"},
        {"cube with one face", half_cube, "cube map"},
    };
    for (const Case& c : cases) {
        Image image;
        std::string error;
        EXPECT_FALSE(read(c.file, 0, image, error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

}  // namespace zyn::platform
