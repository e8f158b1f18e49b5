#pragma once
// The renderer as the graphics manager and the render-call queue see it: a
// handful of events. The device events come in a fixed order around every
// device operation; the renderer answers each by releasing or restoring what
// it keeps on the device. The frame events mark where the main thread's
// frame begins and is whole, where the render thread takes it over, and where
// it is drawn. Render calls are handed over as they were queued. The renderer
// implements this and the program's wiring installs it. The default keeps
// nothing on the device and draws nothing.

#include <cstdint>

namespace zyn::core {
template <class Interface>
class Seam;
}  // namespace zyn::core

namespace zyn::graphics {

struct RenderCall;


class RendererHooks {
public:
    virtual ~RendererHooks() = default;

    // The device events.
    // A device was created: the effects, declarations, textures and shaders.
    virtual void device_created() {}
    // After creation and after every successful reset: the device's
    // capabilities, the GPU buffers and the render-target textures.
    virtual void device_restored() {}
    // A reset begins (before anything is released): unused render targets go.
    virtual void device_reset_begins() {}
    // Before a reset or a release: what lives in the device's default pool.
    virtual void device_releasing() {}
    // Just before the device is reset: the effects let go of it.
    virtual void device_lost() {}
    // After the reset: on success the effects take the device again; on its
    // first failure every default-pool texture goes, unmanaged ones too.
    virtual void device_reset(bool succeeded) {}
    // Before the device itself goes: every texture and the renderer's own objects.
    virtual void device_deleted() {}

    // The frame.
    // Before the game frame queues anything: the queue starts empty, and a
    // hand-over takes nothing until frame_built.
    virtual void frame_begins() {}
    // The game frame has queued all its views: until then a hand-over to the
    // render thread (while the main thread pauses it mid-frame) takes none.
    virtual void frame_built() {}
    // On the render thread, under the render-buffer lock: copies the views
    // the main thread queued for the frame, so that the main thread may build
    // the next frame while this one is drawn.
    virtual void hand_over_frame() {}
    // Whether the next draw clears the colour target too (after a change of
    // the back buffer's multisampling, in render-thread mode).
    [[nodiscard]] virtual bool clears_target() const { return false; }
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
