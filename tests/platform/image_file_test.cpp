/*
 * Saves small pictures in several formats, decodes them again and compares the result with the
 * RGBA bytes that went in. Lossless formats must return the exact values in blue, green, red,
 * alpha order, and JPEG only close ones without alpha. Bytes that are no picture must fail with a
 * message. The last test makes writes fail in a child process and requires that the earlier file
 * survives untouched, then repeats the save normally to show that it can be replaced.
 */
#include "platform/gfx/image_file.h"

#include <gtest/gtest.h>

#include "platform/fs/file_system.h"
#include "support/failing_writes.h"
#include "support/temp_home.h"

namespace {

using platform::ImageFileFormat;
using platform::PixelFormat;

// 3 x 2 RGBA pixels with distinct colours and alphas.
std::vector<uint8_t> sample_rgba(bool opaque)
{
    std::vector<uint8_t> rgba;
    // The factors keep each channel within a byte for all six pixels, so nothing wraps: pixel 1 is
    // 40, 170, 22 with alpha 215, and pixel 5 is 200, 50, 90 with alpha 55.
    for (uint8_t i = 0; i < 6; ++i) {
        rgba.push_back(static_cast<uint8_t>(40 * i));
        rgba.push_back(static_cast<uint8_t>(200 - 30 * i));
        rgba.push_back(static_cast<uint8_t>(17 * i + 5));
        rgba.push_back(opaque ? 255 : static_cast<uint8_t>(255 - 40 * i));
    }
    return rgba;
}

bool decode_file(const std::string& path, platform::Image& image, std::string& error)
{
    // A file that cannot be read returns false with the error text left as it was, so an empty
    // message in a failed assertion points to the reading and not to the decoder.
    const std::optional<std::string> bytes = platform::read_file(path);
    if (!bytes)
        return false;
    return platform::decode_image(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(), 0, image, error);
}

}  // namespace

TEST(ImageFile, LosslessFilesDecodeToTheirPixelsInDeviceByteOrder)
{
    TempHome home;
    struct Case {
        ImageFileFormat format;
        const char* name;
    };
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
        for (size_t i = 0; i < 6; ++i) {
            // Pixels are found by 4 * i alone, which relies on rows being packed without padding:
            // pixel 3, the first of the second row, starts at byte 12.
            const uint8_t* px = image.surfaces[0].bytes.data() + 4 * i;
            // Red and blue trade places against the source. Pixel 1 went in as 40, 170, 22, 215
            // and is expected as 22, 170, 40, 215.
            EXPECT_EQ(px[0], rgba[4 * i + 2]) << c.name << " pixel " << i;  // blue
            EXPECT_EQ(px[1], rgba[4 * i + 1]);
            EXPECT_EQ(px[2], rgba[4 * i]);
            EXPECT_EQ(px[3], rgba[4 * i + 3]);
        }
    }
}

TEST(ImageFile, AJpegHasNoAlphaAndComesCloseToItsPixels)
{
    TempHome home;
    const std::string path = platform::join_path(home.path(), "a.jpg");
    // One flat colour over 16 x 16 pixels leaves the lossy compression no edges to blur, so a
    // tolerance of 4 per channel is enough.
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
    // The format has no alpha, yet its fourth byte must still be 255, so code that reads it as
    // alpha sees an opaque pixel.
    EXPECT_EQ(px[3], 255);
}

TEST(ImageFile, GarbageIsRefusedWithTheDecodersReason)
{
    const std::string garbage = "this is not an image at all";
    platform::Image image;
    std::string error;
    EXPECT_FALSE(platform::decode_image(reinterpret_cast<const uint8_t*>(garbage.data()), garbage.size(), 0, image, error));
    EXPECT_FALSE(error.empty());
}

TEST(ImageFile, APictureIsWrittenWholeOrNotAtAll)
{
    // Noise, so that every format's file is far larger than the size limit.
    std::vector<uint8_t> rgba(128 * 128 * 4);
    uint32_t state = 12345;
    for (uint8_t& byte : rgba) {
        // The unsigned product wraps modulo 2^32, which is well defined, so the noise is the same
        // on each run. The top byte is taken because the low bits of such a generator repeat after
        // short periods.
        state = state * 1103515245u + 12345u;
        byte = static_cast<uint8_t>(state >> 24);
    }
    struct Case {
        ImageFileFormat format;
        const char* name;
    };
    for (const Case& c : {Case{ImageFileFormat::png, "a.png"}, Case{ImageFileFormat::bmp, "a.bmp"},
                          Case{ImageFileFormat::tga, "a.tga"}, Case{ImageFileFormat::jpg, "a.jpg"}}) {
        TempHome home;
        const std::string path = home.write_file(c.name, "the old picture");
        // The save runs in the child under the write limit. The lambda turns a claimed success
        // into 1 and a reported failure into 0, so the expected exit code is 0.
        const ChildResult child = run_where_writes_fail(WriteObstacle::size_limit, home.path(), [&] {
            return platform::save_rgba_image(path, c.format, 128, 128, rgba) ? 1 : 0;
        });
        ASSERT_TRUE(child.exited) << c.name << ": " << child.error_output;
        EXPECT_EQ(child.exit_code, 0) << c.name << ": the cut write was reported as done";
        EXPECT_EQ(platform::read_file(path).value_or(""), "the old picture") << c.name;
        // The listing must equal the one file name, so anything left beside the picture fails the
        // test.
        EXPECT_EQ(folder_listing(home.path()), c.name) << c.name << ": a temporary file stayed";

        // The same save without the limit must succeed, which shows that the limit caused the
        // failure above and that an existing file can be overwritten.
        ASSERT_TRUE(platform::save_rgba_image(path, c.format, 128, 128, rgba)) << c.name;
        platform::Image image;
        std::string error;
        ASSERT_TRUE(decode_file(path, image, error)) << c.name << ": " << error;
        EXPECT_EQ(image.width(), 128u) << c.name;
    }
}
