/*
 * Checks pictures on their way from RGBA pixels to image files and back to decoded images. Most
 * tests save a file in a temporary folder, read its bytes and pass them to the header reader or
 * the decoder; the malformed ones are built in memory from bare headers. The header reader and the
 * decoder have to agree, down to the reason for a refusal. Saving has to leave either the new
 * picture or the old one, and the last test looks at a generated image instead of a file.
 */
#include "platform/gfx/image_file.h"

#include <cstring>

#include <gtest/gtest.h>

#include "dds_writer.h"
#include "platform/fs/file_system.h"
#include "support/failing_writes.h"
#include "support/hostile_images.h"
#include "support/temp_home.h"

namespace zyn::platform {

namespace {

using platform::ImageFileFormat;
using platform::PixelFormat;

// 3 x 2 RGBA pixels with distinct colours and alphas.
std::vector<uint8_t> sample_rgba(bool opaque)
{
    std::vector<uint8_t> rgba;
    // The factors keep every channel within a byte up to i = 5, where the pixel is 200, 50, 90 and
    // alpha 55. Pixel 1 is 40, 170, 22 and 215: the four values differ within each pixel, so
    // swapped channels are noticed.
    for (uint8_t i = 0; i < 6; ++i) {
        rgba.push_back(static_cast<uint8_t>(40 * i));
        rgba.push_back(static_cast<uint8_t>(200 - 30 * i));
        rgba.push_back(static_cast<uint8_t>(17 * i + 5));
        rgba.push_back(opaque ? 255 : static_cast<uint8_t>(255 - 40 * i));
    }
    return rgba;
}

// Returns false with the error left as it was when the file cannot be read; otherwise the result
// and the error are the decoder's.
bool decode_file(const std::string& path, platform::Image& image, std::string& error)
{
    const std::optional<std::string> bytes = platform::read_file(path);
    if (!bytes)
        return false;
    return platform::decode_image(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(), 0, image, error);
}

}  // namespace

TEST(ImageFile, LosslessFilesDecodeToTheirPixelsInDeviceByteOrder)
{
    test_support::TempHome home;
    struct Case {
        ImageFileFormat format;
        const char* name;
    };
    // Both formats keep alpha and exact values, so the translucent sample can be compared byte for
    // byte.
    for (const Case& c : {Case{ImageFileFormat::png, "a.png"}, Case{ImageFileFormat::tga, "a.tga"}}) {
        const std::string path = platform::join_path(home.path(), c.name);
        const std::vector<uint8_t> rgba = sample_rgba(false);
        ASSERT_TRUE(platform::save_rgba_image(path, c.format, 3, 2, rgba));
        platform::Image image;
        std::string error;
        ASSERT_TRUE(decode_file(path, image, error)) << error;
        EXPECT_EQ(image.format, PixelFormat::a8r8g8b8) << c.name;
        ASSERT_EQ(image.levels, 1u);
        EXPECT_EQ(image.width(), 3u);
        EXPECT_EQ(image.height(), 2u);
        // The files were given R, G, B, A and the image holds B, G, R, A, so bytes 0 and 2 trade
        // places. Pixel i is compared with pixel i, which also requires the rows to come back top
        // to bottom whatever order the file stores them in.
        for (size_t i = 0; i < 6; ++i) {
            const uint8_t* px = image.surfaces[0].bytes.data() + 4 * i;
            EXPECT_EQ(px[0], rgba[4 * i + 2]) << c.name << " pixel " << i;  // blue
            EXPECT_EQ(px[1], rgba[4 * i + 1]);
            EXPECT_EQ(px[2], rgba[4 * i]);
            EXPECT_EQ(px[3], rgba[4 * i + 3]);
        }
    }
}

TEST(ImageFile, AJpegHasNoAlphaAndComesCloseToItsPixels)
{
    test_support::TempHome home;
    const std::string path = platform::join_path(home.path(), "a.jpg");
    // One flat colour over 16x16 pixels: without edges the lossy compression has little to
    // distort, so a tolerance of 4 is enough.
    std::vector<uint8_t> rgba(16 * 16 * 4, 0);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = 200;
        rgba[i + 1] = 100;
        rgba[i + 2] = 50;
        rgba[i + 3] = 255;
    }
    ASSERT_TRUE(platform::save_rgba_image(path, ImageFileFormat::jpg, 16, 16, rgba));
    platform::Image image;
    std::string error;
    ASSERT_TRUE(decode_file(path, image, error)) << error;
    EXPECT_EQ(image.format, PixelFormat::x8r8g8b8);
    const uint8_t* px = image.surfaces[0].bytes.data();
    EXPECT_NEAR(px[2], 200, 4);
    EXPECT_NEAR(px[1], 100, 4);
    EXPECT_NEAR(px[0], 50, 4);
    // The format has no alpha, yet its fourth byte is still filled with 255.
    EXPECT_EQ(px[3], 255);
}

TEST(ImageFile, GarbageIsRefusedWithTheDecodersReason)
{
    const std::string garbage = "this is not an image at all";
    platform::Image image;
    std::string error;
    EXPECT_FALSE(
        platform::decode_image(reinterpret_cast<const uint8_t*>(garbage.data()), garbage.size(), 0, image, error));
    EXPECT_FALSE(error.empty());
}

TEST(ImageFile, TheHeaderGivesTheSizeOfEveryFormat)
{
    test_support::TempHome home;
    struct Case {
        ImageFileFormat format;
        const char* name;
    };
    for (const Case& c : {Case{ImageFileFormat::png, "a.png"}, Case{ImageFileFormat::tga, "a.tga"},
                          Case{ImageFileFormat::bmp, "a.bmp"}, Case{ImageFileFormat::jpg, "a.jpg"}}) {
        const std::string path = platform::join_path(home.path(), c.name);
        ASSERT_TRUE(platform::save_rgba_image(path, c.format, 3, 2, sample_rgba(true)));
        const std::optional<std::string> bytes = platform::read_file(path);
        ASSERT_TRUE(bytes);
        platform::ImageHeader header;
        std::string error;
        ASSERT_TRUE(
            platform::read_image_header(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(), header, error))
            << c.name << ": " << error;
        EXPECT_EQ(header.width, 3u) << c.name;
        EXPECT_EQ(header.height, 2u) << c.name;
        EXPECT_EQ(header.levels, 1u) << c.name;
        // This is a lower bound used to refuse files that are cut short. If it ever exceeded the
        // size of a good file, that file would be refused.
        EXPECT_LE(header.min_file_bytes, bytes->size()) << c.name;
    }
    // For DDS the bound is exact. In blocks of 4x4 pixels and 8 bytes, the levels 16x8, 8x4 and
    // 4x2 take 64, 16 and 8 bytes, which with the 128-byte header makes 216.
    const std::string dds = write_dds(make_pattern_image(PixelFormat::dxt1, 16, 8, 3, 0xFF102030, 0xFF102030, 0));
    platform::ImageHeader header;
    std::string error;
    ASSERT_TRUE(platform::read_image_header(reinterpret_cast<const uint8_t*>(dds.data()), dds.size(), header, error));
    EXPECT_EQ(header.width, 16u);
    EXPECT_EQ(header.height, 8u);
    EXPECT_EQ(header.levels, 3u);
    EXPECT_EQ(header.min_file_bytes, dds.size());
}

// A file of a few bytes can declare any size: it is refused from its header,
// before anything is allocated or decoded for its pixels.
TEST(ImageFile, HeadersNoImageCanHaveAreRefusedBeforeDecoding)
{
    std::string huge_dds = write_dds(make_pattern_image(PixelFormat::a8r8g8b8, 4, 4, 1, 0xFF000000, 0xFF000000, 0));
    // The height and the width in the DDS header. Both become the largest edge allowed, so the
    // size passes the range check and the file fails for its missing pixels: it holds 128 bytes of
    // header and 4 * 4 * 4 = 64 of pixels.
    for (size_t offset : {12, 16}) {
        const uint32_t edge = platform::kMaxImageEdge;
        std::memcpy(huge_dds.data() + offset, &edge, 4);
    }
    struct Case {
        const char* what;
        std::string file;
        const char* reason;
    };
    // The TGA figures start from an 18-byte header, which with 19 more bytes makes 37. Plain
    // pixels need 4096 * 4096 * 4 + 18 = 67108882 bytes. Run-length packets cover at most 128
    // pixels in 5 bytes each, so at least 131072 * 5 + 18 = 655378 are needed.
    const Case cases[] = {
        {"37-byte TGA of 65535 x 65535", test_support::tga_with_header(65535, 65535, false, 19),
         "size 65535x65535 out of range"},
        {"TGA of 4096 x 4096 in 37 bytes", test_support::tga_with_header(4096, 4096, false, 19),
         "pixel data cut short (37 of 67108882 bytes)"},
        {"run-length TGA of 4096 x 4096 in 37 bytes", test_support::tga_with_header(4096, 4096, true, 19),
         "pixel data cut short (37 of 655378 bytes)"},
        {"PNG of 65535 x 65535", test_support::png_with_header(65535, 65535),
         "unknown image type"},  // stb_image refuses it
        {"PNG of 0 x 5", test_support::png_with_header(0, 5), ""},
        {"JPEG of 20000 x 20000", test_support::jpeg_with_header(20000, 20000), "size 20000x20000 out of range"},
        {"JPEG of 4096 x 4096 without a scan", test_support::jpeg_with_header(4096, 4096),
         "pixel data cut short (21 of 32768 bytes)"},
        {"BMP of 4096 x 4096 without pixels", test_support::bmp_with_header(4096, 4096), "pixel data cut short (54 of"},
        {"BMP of 4096 x -40000", test_support::bmp_with_header(4096, -40000), "out of range"},
        {"DDS of the largest size with 64 bytes of pixels", huge_dds, "pixel data cut short (192 of"},
    };
    for (const Case& c : cases) {
        const auto* data = reinterpret_cast<const uint8_t*>(c.file.data());
        platform::ImageHeader header;
        std::string error;
        EXPECT_FALSE(platform::read_image_header(data, c.file.size(), header, error)) << c.what;
        // The reason only has to occur somewhere in the message, which lets some rows leave out
        // the exact total.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        platform::Image image;
        std::string decode_error;
        EXPECT_FALSE(platform::decode_image(data, c.file.size(), 0, image, decode_error)) << c.what;
        // Decoding the same bytes must stop at the same check with the same words, and the image
        // must be left without surfaces.
        EXPECT_EQ(decode_error, error) << c.what;
        EXPECT_TRUE(image.surfaces.empty()) << c.what;
    }
}

TEST(ImageFile, APictureIsWrittenWholeOrNotAtAll)
{
    // Noise, so that every format's file is far larger than the size limit.
    std::vector<uint8_t> rgba(128 * 128 * 4);
    // A fixed seed gives the same noise on every run. The unsigned arithmetic wraps by design, and
    // the top byte is taken because the low bits of such a generator repeat after short periods.
    uint32_t state = 12345;
    for (uint8_t& byte : rgba) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<uint8_t>(state >> 24);
    }
    struct Case {
        ImageFileFormat format;
        const char* name;
    };
    for (const Case& c : {Case{ImageFileFormat::png, "a.png"}, Case{ImageFileFormat::bmp, "a.bmp"},
                          Case{ImageFileFormat::tga, "a.tga"}, Case{ImageFileFormat::jpg, "a.jpg"}}) {
        // A new folder for each format, so that the listing below can be compared with a single
        // file name.
        test_support::TempHome home;
        const std::string path = home.write_file(c.name, "the old picture");
        const test_support::ChildResult child =
            test_support::run_where_writes_fail(test_support::WriteObstacle::size_limit, home.path(), [&] {
                // The save runs in a child process, where the size limit cannot touch the test
                // itself. The exit code is 1 if the save claims success, so 0 means the failure
                // was reported.
                return platform::save_rgba_image(path, c.format, 128, 128, rgba) ? 1 : 0;
            });
        ASSERT_TRUE(child.exited) << c.name << ": " << child.error_output;
        EXPECT_EQ(child.exit_code, 0) << c.name << ": the cut write was reported as done";
        EXPECT_EQ(platform::read_file(path).value_or(""), "the old picture") << c.name;
        EXPECT_EQ(test_support::folder_listing(home.path()), c.name) << c.name << ": a temporary file stayed";

        // The same call without the limit replaces the old picture, which shows that the refusal
        // above came from the limit and not from the arguments.
        ASSERT_TRUE(platform::save_rgba_image(path, c.format, 128, 128, rgba)) << c.name;
        platform::Image image;
        std::string error;
        ASSERT_TRUE(decode_file(path, image, error)) << c.name << ": " << error;
        EXPECT_EQ(image.width(), 128u) << c.name;
    }
}

}  // namespace zyn::platform

namespace zyn::platform {

// The blob shadow's spot: darkest in the middle, fading smoothly outwards,
// nothing left at the edge of its circle or in the corners, on every level
// down to 4 x 4; a compressed format cannot hold it and gets no image.
TEST(ImageFile, ASpotImageFadesFromItsCentreToNothingAtItsEdge)
{
    // Four levels from 32x32 give widths of 32, 16, 8 and 4, and each is checked in the same way.
    const Image spot = make_spot_image(PixelFormat::a8r8g8b8, 32, 32, 4, 0xFFFFFFFF, 0x00FFFFFF);
    ASSERT_EQ(spot.surfaces.size(), 4u);
    for (const ImageLevel& level : spot.surfaces) {
        SCOPED_TRACE(level.width);
        // Stored B, G, R, A.
        auto alpha = [&level](uint32_t x, uint32_t y) {
            // The row offset is widened to size_t before it is multiplied. Rows follow each other
            // without padding.
            return level.bytes[(static_cast<size_t>(y) * level.width + x) * 4 + 3];
        };
        // With an even width no pixel lies on the exact centre; this one is half a pixel off it
        // both ways. On the 4x4 level that is already a good part of the radius, so the middle is
        // only asked to reach 150, not 255.
        const uint32_t middle = level.width / 2;
        EXPECT_EQ(alpha(0, 0), 0) << "a corner";
        EXPECT_EQ(alpha(level.width - 1, level.height - 1), 0) << "a corner";
        EXPECT_GE(alpha(middle, middle), 150) << "the middle";
        // Walks from the middle to the right edge and demands a strict drop at every step. On the
        // 4x4 level that is the single pair 2 and 3; the bound keeps x + 1 inside the row.
        for (uint32_t x = middle; x + 1 < level.width; ++x)
            EXPECT_GT(alpha(x, middle), alpha(x + 1, middle)) << "darkest in the middle, at " << x;
    }
    EXPECT_TRUE(make_spot_image(PixelFormat::dxt5, 32, 32, 1, 0xFFFFFFFF, 0x00FFFFFF).surfaces.empty());
}

}  // namespace zyn::platform
