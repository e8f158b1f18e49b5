// What the OpenGL device really draws, read back from its back buffer.

#include "gl_output/gl_device_fixture.h"
#include "platform/gfx/gl_context.h"
#include "platform/gfx/gl_device.h"

#include <utility>

using namespace platform;

namespace {

constexpr uint32_t kGrey = 0xFF404040;

}  // namespace

using GlDeviceTest = GlDeviceFixture;

TEST_F(GlDeviceTest, ClearFillsTheViewportOnly)
{
    ASSERT_EQ(device->clear(kClearTarget | kClearZBuffer, kGrey, 1.0f, 0), GfxResult::ok);
    ASSERT_EQ(device->set_viewport(Viewport{8, 16, 24, 8, 0.0f, 1.0f}), GfxResult::ok);
    ASSERT_EQ(device->clear(kClearTarget, kRed, 1.0f, 0), GfxResult::ok);
    read_back_buffer();
    struct Case {
        uint32_t x, y, color;
    };
    // The viewport's top left is 8, 16 counted from the top of the picture.
    const Case cases[] = {{8, 16, kRed}, {31, 23, kRed}, {7, 16, kGrey}, {8, 15, kGrey}, {32, 23, kGrey},
                          {8, 24, kGrey}, {0, 0, kGrey}, {63, 63, kGrey}};
    for (const Case& c : cases)
        EXPECT_TRUE(colors_near(c.color, pixel(c.x, c.y))) << "at " << c.x << ", " << c.y;
}

// A 2 x 2 texture over the whole picture: its first row is at the top and
// its first column at the left, as the original device showed it.
TEST_F(GlDeviceTest, TexturedQuadShowsTheTextureUpright)
{
    std::vector<uint8_t> bytes;
    for (uint32_t color : {kRed, kGreen, kBlue, kWhite})
        push_argb(bytes, color);
    const TextureId texture = make_texture(PixelFormat::a8r8g8b8, 2, 2, bytes);
    ASSERT_EQ(device->clear(kClearTarget | kClearZBuffer, 0, 1.0f, 0), GfxResult::ok);
    ASSERT_EQ(device->begin_scene(), GfxResult::ok);
    ASSERT_EQ(device->set_texture(0, texture), GfxResult::ok);
    use_quad_layout();
    draw_quad(-1, -1, 1, 1, 0.5f, kWhite);
    ASSERT_EQ(device->end_scene(), GfxResult::ok);
    ASSERT_EQ(device->present(), GfxResult::ok);
    read_back_buffer();
    EXPECT_TRUE(colors_near(kRed, pixel(10, 10)));
    EXPECT_TRUE(colors_near(kGreen, pixel(54, 10)));
    EXPECT_TRUE(colors_near(kBlue, pixel(10, 54)));
    EXPECT_TRUE(colors_near(kWhite, pixel(54, 54)));
    device->release_texture(texture);
}

// The presentation intervals as vertical blanks a show waits for; offscreen
// nothing waits, whatever the interval.
TEST(GlSwapInterval, FollowsThePresentationInterval)
{
    const std::pair<uint32_t, int32_t> cases[] = {
        {kPresentIntervalDefault, 1}, {kPresentIntervalOne, 1},  {kPresentIntervalTwo, 2},
        {kPresentIntervalThree, 3},   {kPresentIntervalFour, 4}, {kPresentIntervalImmediate, 0},
    };
    for (const auto& [interval, frames] : cases)
        EXPECT_EQ(gl_swap_interval(interval), frames) << interval;
}

TEST_F(GlDeviceTest, OffscreenDeviceWaitsForNoVerticalBlank)
{
    auto* gl = dynamic_cast<GlDevice*>(device.get());
    ASSERT_NE(gl, nullptr);
    EXPECT_EQ(gl->swap_interval(), 0);
}
