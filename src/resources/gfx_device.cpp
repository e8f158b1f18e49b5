/*
 * Forwards the resource side's questions to the render device's current state and wraps two
 * render-thread locks in scope objects. Each scope reads the thread mode once, on construction, so
 * its destructor unlocks exactly what was locked even if the mode changes in between.
 */
#include "resources/gfx_device.h"

#include "graphics/render_device.h"
#include "graphics/render_thread.h"

namespace zyn::resources {

platform::GraphicsDevice* gfx_device() { return graphics::render_device().device.get(); }

bool gfx_device_is_extended() { return graphics::render_device().device_is_ex; }

bool gfx_device_lost() { return graphics::render_device().device_lost; }

bool hdr_rendering_on() { return (graphics::render_device().post_effect_flags & graphics::kPostEffectHdr) != 0; }

bool threaded_renderer() { return graphics::render_thread_mode(); }

void queue_texture_render_call(int32_t kind, Texture* texture) { graphics::queue_render_call_with_data(kind, texture); }

RenderThreadPause::RenderThreadPause() : m_locked(graphics::render_thread_mode())
{
    if (m_locked)
        graphics::lock_render_thread_in_frame();
}

RenderThreadPause::~RenderThreadPause()
{
    // Only thread_lock is released here; buffer_lock is left as it is.
    if (m_locked)
        graphics::render_thread().thread_lock.unlock();
}

FrameLockScope::FrameLockScope() : m_locked(graphics::render_thread_mode())
{
    if (m_locked)
        graphics::render_thread().buffer_lock.lock();
}

FrameLockScope::~FrameLockScope()
{
    if (m_locked)
        graphics::render_thread().buffer_lock.unlock();
}

}  // namespace zyn::resources
