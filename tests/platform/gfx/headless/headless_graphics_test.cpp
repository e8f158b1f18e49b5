/*
 * Checks how the headless graphics backend creates devices and how those devices answer presents,
 * losses, resets and misused calls. The fixture makes a window and then an extended system from
 * the backend, and the tests ask that system for devices. The backend is also the control panel:
 * faults and refused formats set on it reach systems and devices made earlier, and the statistics
 * it gathers are what the tests read back. A fault therefore has to be set before the call it is
 * meant to hit.
 */
#include "platform/gfx/headless/headless_graphics.h"
#include "platform/window/window.h"

#include <gtest/gtest.h>

namespace zyn::platform {

namespace {

using platform::GfxResult;
using platform::PixelFormat;

constexpr uint32_t kHardware = platform::kCreateHardwareVertexProcessing;

class HeadlessGraphicsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This is the outer size. The frame of an overlapped window takes 16 by 39 of it, leaving
        // the 800x600 client area that the back buffer and viewport checks count on.
        ASSERT_TRUE(window.create({"c", "t", platform::kStyleOverlappedWindow, {0, 0, 816, 639}}));
        GfxResult result;
        // True asks for an extended system, the kind on which create_device_ex works; the last
        // test makes the plain kind with false.
        system = backend.create_system(true, result);
        ASSERT_TRUE(system);
    }

    // Sets no back buffer size or format, so the device takes them from the window and the
    // desktop. Tests call it again for a reset to get a fresh copy.
    platform::PresentParams windowed_params() const
    {
        platform::PresentParams params;
        params.windowed = true;
        // The method is const, which makes the window's address a pointer to const, while the
        // parameters want a mutable one. The fixture's window itself is not const.
        params.device_window = const_cast<platform::HeadlessWindow*>(&window);
        params.enable_auto_depth_stencil = true;
        params.auto_depth_stencil_format = PixelFormat::d24x8;
        params.back_buffer_count = 1;
        params.presentation_interval = platform::kPresentIntervalImmediate;
        return params;
    }

    // Uses EXPECT because the fatal ASSERT macros only work in functions returning void. A failed
    // creation is reported here and may still return null, so callers that go on should check the
    // pointer.
    std::unique_ptr<platform::GraphicsDevice> create_windowed()
    {
        platform::PresentParams params = windowed_params();
        std::unique_ptr<platform::GraphicsDevice> device;
        EXPECT_EQ(system->create_device_ex(0, platform::DeviceType::hal, &window, kHardware, params, nullptr, device),
                  GfxResult::ok);
        return device;
    }

    // Members are destroyed in reverse order: the system goes first, then the backend it came
    // from, then the window. Devices are locals of the tests and are gone before all three.
    platform::HeadlessWindow window;
    platform::HeadlessGraphicsBackend backend;
    std::unique_ptr<platform::GraphicsSystem> system;
};

}  // namespace

TEST_F(HeadlessGraphicsTest, AWindowedBackBufferFollowsTheClientArea)
{
    auto device = create_windowed();
    ASSERT_TRUE(device);
    platform::SurfaceId surface = 0;
    ASSERT_EQ(device->get_back_buffer(0, surface), GfxResult::ok);
    platform::SurfaceDesc desc;
    ASSERT_EQ(device->get_surface_desc(surface, desc), GfxResult::ok);
    EXPECT_EQ(desc.width, 800u);
    EXPECT_EQ(desc.height, 600u);
    EXPECT_EQ(desc.format, PixelFormat::x8r8g8b8);  // the desktop's
    EXPECT_EQ(device->live_object_count(), 1u);
    device->release_surface(surface);
    // Deliberately one release too many: the id no longer names a live surface, and the device has
    // to record the misuse and carry on.
    device->release_surface(surface);
    EXPECT_EQ(backend.stats().call_errors.size(), 1u);  // the second release
}

TEST_F(HeadlessGraphicsTest, ALostDeviceAnswersChecksUntilAResetSucceeds)
{
    auto device = create_windowed();
    // The three settings together script the run: one present gets through and the next loses the
    // device, the first check then answers lost and the following one not reset, and the first
    // reset fails.
    backend.set_lost_state(GfxResult::device_not_reset, 1);
    backend.fail_resets(1);
    backend.lose_device_at_present(1);
    EXPECT_EQ(device->present(), GfxResult::ok);
    EXPECT_EQ(device->present(), GfxResult::device_lost);
    EXPECT_EQ(device->present(), GfxResult::device_lost);
    EXPECT_EQ(device->check_device_state(), GfxResult::device_lost);
    EXPECT_EQ(device->test_cooperative_level(), GfxResult::device_not_reset);
    platform::PresentParams params = windowed_params();
    // A failed reset leaves the device open to another attempt with the same parameters, and the
    // second one brings it back.
    EXPECT_EQ(device->reset(params, nullptr), GfxResult::device_lost);  // the injected failure
    EXPECT_EQ(device->reset(params, nullptr), GfxResult::ok);
    EXPECT_EQ(device->test_cooperative_level(), GfxResult::ok);
    EXPECT_EQ(device->present(), GfxResult::ok);
    const platform::HeadlessGraphicsStats stats = backend.stats();
    // The first and last presents succeeded and the two in between failed; likewise one reset of
    // each kind.
    EXPECT_EQ(stats.presents, 2);
    EXPECT_EQ(stats.failed_presents, 2);
    EXPECT_EQ(stats.resets, 1);
    EXPECT_EQ(stats.failed_resets, 1);
}

TEST_F(HeadlessGraphicsTest, CallsAreCheckedAsARealDeviceWould)
{
    auto device = create_windowed();
    platform::SurfaceId held = 0;
    ASSERT_EQ(device->get_back_buffer(0, held), GfxResult::ok);
    platform::PresentParams params = windowed_params();
    EXPECT_EQ(device->reset(params, nullptr), GfxResult::invalid_call);  // a surface still held
    device->release_surface(held);
    EXPECT_EQ(device->reset(params, nullptr), GfxResult::ok);
    EXPECT_EQ(device->end_scene(), GfxResult::invalid_call);
    EXPECT_EQ(device->begin_scene(), GfxResult::ok);
    // The refused second begin must not close or restart the scene, since the end_scene after it
    // still has to succeed.
    EXPECT_EQ(device->begin_scene(), GfxResult::invalid_call);
    EXPECT_EQ(device->end_scene(), GfxResult::ok);
    EXPECT_EQ(device->set_viewport({0, 0, 801, 600, 0.0f, 1.0f}), GfxResult::invalid_call);
    // One each for the reset with a held surface, the end without a begin, the nested begin and
    // the viewport of 801 on a back buffer 800 wide.
    EXPECT_EQ(backend.stats().call_errors.size(), 4u);
}

TEST_F(HeadlessGraphicsTest, CreationParametersAreChecked)
{
    struct Case {
        const char* name;
        bool windowed;
        uint32_t width, height, refresh;
        PixelFormat back_buffer, depth;
        uint32_t interval;
        bool with_mode;  // the extended creation's fullscreen mode
        GfxResult expected;
    };
    // The refused fullscreen rows each change one thing in the first row: the height becomes 721,
    // the mode is left out, or the depth format is swapped. The windowed rows fail for an interval
    // of two refreshes and for passing a mode at all.
    const Case cases[] = {
        {"fullscreen mode", false, 1280, 720, 60, PixelFormat::x8r8g8b8, PixelFormat::d24s8,
         platform::kPresentIntervalOne, true, GfxResult::ok},
        {"16-bit mode", false, 1280, 720, 75, PixelFormat::r5g6b5, PixelFormat::d16,
         platform::kPresentIntervalImmediate, true, GfxResult::ok},
        {"no such mode", false, 1280, 721, 60, PixelFormat::x8r8g8b8, PixelFormat::d24s8, platform::kPresentIntervalOne,
         true, GfxResult::invalid_call},
        {"no mode for the extended device", false, 1280, 720, 60, PixelFormat::x8r8g8b8, PixelFormat::d24s8,
         platform::kPresentIntervalOne, false, GfxResult::invalid_call},
        {"unknown depth", false, 1280, 720, 60, PixelFormat::x8r8g8b8, PixelFormat::d15s1,
         platform::kPresentIntervalOne, true, GfxResult::invalid_call},
        {"window with two refreshes", true, 0, 0, 0, PixelFormat::unknown, PixelFormat::d24s8,
         platform::kPresentIntervalTwo, false, GfxResult::invalid_call},
        {"window with a mode", true, 0, 0, 0, PixelFormat::unknown, PixelFormat::d24s8, platform::kPresentIntervalOne,
         true, GfxResult::invalid_call},
    };
    for (const Case& c : cases) {
        platform::PresentParams params;
        params.windowed = c.windowed;
        params.device_window = &window;
        params.back_buffer_width = c.width;
        params.back_buffer_height = c.height;
        params.back_buffer_format = c.back_buffer;
        params.fullscreen_refresh_rate = c.refresh;
        params.back_buffer_count = 1;
        params.enable_auto_depth_stencil = true;
        params.auto_depth_stencil_format = c.depth;
        params.presentation_interval = c.interval;
        // Built from the same size, rate and format as the parameters, so the two never contradict
        // each other. It is passed on only where the case asks for it.
        const platform::DisplayModeEx mode{24,        c.width,       c.height,
                                           c.refresh, c.back_buffer, platform::kScanlineOrderingProgressive};
        std::unique_ptr<platform::GraphicsDevice> device;
        EXPECT_EQ(system->create_device_ex(0, platform::DeviceType::hal, &window, kHardware, params,
                                           c.with_mode ? &mode : nullptr, device),
                  c.expected)
            << c.name;
        // A refused creation must leave the pointer null, and a successful one must fill it.
        EXPECT_EQ(device != nullptr, c.expected == GfxResult::ok) << c.name;
    }
}

TEST_F(HeadlessGraphicsTest, RefusedFormatsAndFailedCreations)
{
    backend.refuse_format(PixelFormat::r5g6b5);
    EXPECT_EQ(system->adapter_mode_count(0, PixelFormat::r5g6b5), 0u);
    EXPECT_GT(system->adapter_mode_count(0, PixelFormat::x8r8g8b8), 0u);
    EXPECT_NE(system->check_device_type(0, platform::DeviceType::hal, PixelFormat::r5g6b5, PixelFormat::r5g6b5, false),
              GfxResult::ok);
    // The display and back buffer formats may differ in this way: the second only adds an alpha
    // channel.
    EXPECT_EQ(system->check_device_type(0, platform::DeviceType::hal, PixelFormat::x8r8g8b8, PixelFormat::a8r8g8b8,
                                        false),
              GfxResult::ok);
    EXPECT_NE(system->check_device_type(0, platform::DeviceType::sw, PixelFormat::x8r8g8b8, PixelFormat::x8r8g8b8,
                                        true),
              GfxResult::ok);  // the profile has no software device

    // Two failures are armed and the extended creation below uses up one. The plain system's
    // creation succeeds even so, which shows that the last argument confines them to extended
    // devices.
    backend.fail_device_creations(2, GfxResult::device_lost, true);
    platform::PresentParams params = windowed_params();
    std::unique_ptr<platform::GraphicsDevice> device;
    EXPECT_EQ(system->create_device_ex(0, platform::DeviceType::hal, &window, kHardware, params, nullptr, device),
              GfxResult::device_lost);
    GfxResult result;
    auto plain = backend.create_system(false, result);
    EXPECT_EQ(plain->create_device(0, platform::DeviceType::hal, &window, kHardware, params, device), GfxResult::ok);
    EXPECT_FALSE(device->is_extended());
    EXPECT_EQ(plain->create_device_ex(0, platform::DeviceType::hal, &window, kHardware, params, nullptr, device),
              GfxResult::invalid_call);

    // Affects only extended systems; a plain one can still be made, which gives a program
    // something to fall back on.
    backend.fail_system_creation(true);
    EXPECT_FALSE(backend.create_system(true, result));
    EXPECT_TRUE(backend.create_system(false, result));
}

}  // namespace zyn::platform
