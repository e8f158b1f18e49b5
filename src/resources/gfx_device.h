#pragma once
// What the resource side reads of the device code below it: the graphics
// device (null while there is none), whether it is the extended kind
// (textures then live in the default pool), whether it is lost (device
// objects are then not made), whether HDR rendering is on, and the render
// thread's queue and locks.

#include <cstdint>

namespace zyn::platform {
class GraphicsDevice;
}

namespace zyn::resources {

class Texture;

[[nodiscard]] platform::GraphicsDevice* gfx_device();
[[nodiscard]] bool gfx_device_is_extended();
[[nodiscard]] bool gfx_device_lost();
[[nodiscard]] bool hdr_rendering_on();

// The render thread: whether it runs the device work, and the render calls
// that hand texture work to it.
[[nodiscard]] bool threaded_renderer();
void queue_texture_render_call(int32_t kind, Texture* texture);
constexpr int32_t kTextureCallLoad = 1;
constexpr int32_t kTextureCallCreate = 2;
constexpr int32_t kTextureCallRelease = 3;

// Holds the frame lock (the one around the frame being built and the
// render thread's copy of it) for a scope; nothing without the threaded
// renderer. Taken after the render-thread lock when both are held.
class FrameLockScope {
public:
    FrameLockScope();
    ~FrameLockScope();
    FrameLockScope(const FrameLockScope&) = delete;
    FrameLockScope& operator=(const FrameLockScope&) = delete;

private:
    bool m_locked;
};

// Holds the render-thread lock for a scope while the game thread is inside
// its frame (leaving and retaking the frame lock so the lock order holds);
// nothing without the threaded renderer.
class RenderThreadPause {
public:
    RenderThreadPause();
    ~RenderThreadPause();
    RenderThreadPause(const RenderThreadPause&) = delete;
    RenderThreadPause& operator=(const RenderThreadPause&) = delete;

private:
    bool m_locked;
};

}  // namespace zyn::resources
