/*
 * Gives device tests their common start. SetUp creates the window, then the test calls
 * make_device, which fills system and device; before that call both are null. Tests can later ask
 * for fresh parameters to reset the device and read the backend's error count to check refused
 * calls.
 */
#pragma once
// A headless backend with one windowed device (800 x 600, D24S8 depth),
// extended or plain, and the device's own class for looking at what it holds.

#include <memory>

#include <gtest/gtest.h>

#include "platform/gfx/headless/headless_device.h"
#include "platform/gfx/headless/headless_graphics.h"
#include "platform/window/window.h"

namespace zyn::platform {

class HeadlessDeviceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running without a window.
        ASSERT_TRUE(window.create({"c", "t", platform::kStyleOverlappedWindow, {0, 0, 816, 639}}));
    }

    platform::PresentParams windowed_params()
    {
        platform::PresentParams params;
        params.windowed = true;
        params.device_window = &window;
        params.enable_auto_depth_stencil = true;
        params.auto_depth_stencil_format = platform::PixelFormat::d24s8;
        params.back_buffer_count = 1;
        return params;
    }

    // Makes the device; extended or plain.
    platform::HeadlessDevice& make_device(bool extended = true)
    {
        // The checks here are EXPECT because the function returns a value, and gtest's ASSERT
        // works only in functions returning void.
        platform::GfxResult result;
        system = backend.create_system(extended, result);
        EXPECT_TRUE(system);
        platform::PresentParams params = windowed_params();
        const uint32_t flags = platform::kCreateHardwareVertexProcessing;
        if (extended)
            EXPECT_EQ(system->create_device_ex(0, platform::DeviceType::hal, &window, flags, params, nullptr, device),
                      platform::GfxResult::ok);
        else
            EXPECT_EQ(system->create_device(0, platform::DeviceType::hal, &window, flags, params, device),
                      platform::GfxResult::ok);
        // The fixture keeps ownership, so the reference is good only while device holds this
        // object.
        return static_cast<platform::HeadlessDevice&>(*device);
    }

    size_t call_errors() const { return backend.stats().call_errors.size(); }

    // Members are destroyed in reverse order: the device goes first, then the system, the backend
    // and the window it was made for. Keep this order when adding members.
    platform::HeadlessWindow window;
    platform::HeadlessGraphicsBackend backend;
    std::unique_ptr<platform::GraphicsSystem> system;
    std::unique_ptr<platform::GraphicsDevice> device;
};

}  // namespace zyn::platform
