#pragma once
// The renderer as the graphics manager and the render-call queue reach it:
// the device's events, the render thread's hand-over and draw of a frame,
// and the render calls. The renderer implements this and the program's
// wiring installs it. The default keeps nothing on the device and draws
// nothing. What else the renderer does around a frame it reads from plain
// values the graphics library keeps (render_thread.h: whether the frame is
// whole, whether the next draws clear the colour target), and the game's
// frame empties its queue of views itself.

#include <cstdint>

namespace zyn::core {
template <class Interface>
class Seam;
}  // namespace zyn::core

namespace zyn::graphics {

struct RenderCall;

// The steps of the device's life, in the order the graphics manager goes
// through them around every device operation: created, restored, then for
// each reset reset_begins, releasing, lost and reset (or reset_failed) and
// restored again, and at the end releasing and deleted.
enum class DeviceEvent : uint8_t {
    created,       // a device was created: the effects, declarations, textures and shaders
    restored,      // after creation and after every successful reset: the device's
                   // capabilities, the GPU buffers and the render-target textures
    reset_begins,  // a reset begins (before anything is released): unused render targets go
    releasing,     // before a reset or a release: what lives in the device's default pool
    lost,          // just before the device is reset: the effects let go of it
    reset,         // the reset succeeded: the effects take the device again
    reset_failed,  // a reset failed for the first time: every default-pool texture goes, unmanaged ones too
    deleted,       // before the device itself goes: every texture and the renderer's own objects
};

class RendererHooks {
public:
    virtual ~RendererHooks() = default;

    // One step of the device's life. The steps are one stream, not separate
    // requests: the renderer is the one owner of what lives on the device
    // and follows the device from step to step, answering each with the
    // fixed release or restore it needs and nothing back; the graphics
    // manager only tells it where the device now is.
    virtual void handle_device_event(DeviceEvent event) {}

    // On the render thread, under the render-buffer lock: copies the views
    // the main thread queued for the frame, so that the main thread may build
    // the next frame while this one is drawn.
    virtual void hand_over_frame() {}
    // Draws the frame's views; true when something was drawn and is presented.
    virtual bool draw_frame() { return false; }

    // Runs one render call; false when it failed (a screenshot not saved, a
    // main-effect parameter the effect lacks). The caller reports failures.
    virtual bool run_render_call(const RenderCall& call) { return false; }
};

core::Seam<RendererHooks>& renderer_hooks_seam();
RendererHooks& renderer_hooks();
void set_renderer_hooks(RendererHooks* hooks);  // null restores the default

}  // namespace zyn::graphics
