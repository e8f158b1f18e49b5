#pragma once
// The OpenGL graphics backend: devices that draw with OpenGL 3.3 core
// (gl_device.h), either on an EGL context without a window (offscreen:
// pictures are read back, nothing is shown) or on the context of the SDL2
// window the device is made for. What the adapter offers (modes, formats,
// capabilities) is the desktop profile of the headless backend cut to the
// formats GL stores, with the display's own modes for a window; format checks answer from
// it, so the engine chooses only what the device can make.

#include <memory>
#include <string>

#include "platform/gfx/graphics_device.h"

namespace zyn::platform {

enum class GlSurfaceKind : uint8_t { offscreen, window };

class GlGraphicsBackend final : public GraphicsBackend {
public:
    explicit GlGraphicsBackend(GlSurfaceKind kind);
    ~GlGraphicsBackend() override;
    [[nodiscard]] bool has_extended_system() const override { return true; }
    std::unique_ptr<GraphicsSystem> create_system(bool extended, GfxResult& result) override;
    // Why the last device creation failed ("" after a success).
    [[nodiscard]] const std::string& last_error() const { return *m_last_error; }

private:
    GlSurfaceKind m_kind;
    std::shared_ptr<std::string> m_last_error;
};

}  // namespace zyn::platform
