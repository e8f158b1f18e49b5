// The back buffer saved as a screenshot: a picture file written whole, or,
// when its folder cannot take it, no file at all and a warning that names it.

#include "resources/renderer/screenshot_saving.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "core/text/engine_string.h"
#include "platform/fs/file_system.h"
#include "platform/gfx/image_file.h"
#include "resources/resource_fixture.h"
#include "support/failing_writes.h"

namespace zyn::resources {

namespace {

// [General] iScreenshotFormat
constexpr int32_t kPngFormat = 1;
constexpr int32_t kBmpFormat = 2;  // uncompressed: far past the test's size limit

class ScreenshotSavingTest : public ResourceTest {
protected:
    void SetUp() override
    {
        ResourceTest::SetUp();
        install_device();
        std::filesystem::create_directories(folder());
    }
    [[nodiscard]] std::string folder() const { return game_folder() + "/Screenshots"; }
    [[nodiscard]] std::string path(const char* name = "tv1.png") const { return folder() + "/" + name; }
};

TEST_F(ScreenshotSavingTest, TheBackBufferBecomesAWholePicture)
{
    ASSERT_TRUE(save_back_buffer_now(core::EngineString(path().c_str()), kPngFormat));
    const std::optional<std::string> bytes = platform::read_file(path());
    ASSERT_TRUE(bytes.has_value());
    platform::Image image;
    std::string error;
    ASSERT_TRUE(platform::decode_image(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(), 0, image, error))
        << error;
    EXPECT_GT(image.width(), 0u);
    EXPECT_EQ(test_support::folder_listing(folder()), "tv1.png");
}

TEST_F(ScreenshotSavingTest, AFolderThatCannotTakeThePictureGetsNoFileAndAWarningNamingIt)
{
    for (const test_support::WriteObstacleCase& c : test_support::kWriteObstacles) {
        // The child answers 0 only when the save failed and said so, naming the file.
        const test_support::ChildResult child = test_support::run_where_writes_fail(c.obstacle, folder(), [&] {
            if (save_back_buffer_now(core::EngineString(path("tv1.bmp").c_str()), kBmpFormat))
                return 1;
            const std::string warning = "WARNING: Could not save " + path("tv1.bmp") + ": " + c.reason;
            return logged(warning + "; no file was made") == 1 ? 0 : 2;
        });
        ASSERT_TRUE(child.exited) << test_support::obstacle_name(c.obstacle) << ": " << child.error_output;
        EXPECT_EQ(child.exit_code, 0) << test_support::obstacle_name(c.obstacle)
                                      << " (1: saved, 2: no warning naming the file)";
        EXPECT_EQ(test_support::folder_listing(folder()), "") << test_support::obstacle_name(c.obstacle);
    }
}

}  // namespace

}  // namespace zyn::resources
