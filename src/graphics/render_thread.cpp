#include "graphics/render_thread.h"

#include "config/application_settings.h"
#include "core/log/log.h"
#include "core/os_helpers.h"
#include "core/tasks/main_thread.h"
#include "graphics/frame_queries.h"
#include "graphics/graphics_manager.h"
#include "graphics/render_device.h"
#include "graphics/renderer_hooks.h"

namespace zyn::graphics {

std::atomic<bool> app_running{true};

namespace {

constexpr size_t kRenderThreadStackBytes = 0x75000;

void append_call(RenderCall&& call)
{
    // Always under the lock: it costs nothing without a render thread, and a
    // writer on another thread (a texture loader) stays safe whatever the mode.
    RenderThread& rt = render_thread();
    rt.calls_lock.lock();
    rt.calls.push_back(std::move(call));
    rt.calls_lock.unlock();
}

bool is_lost_result(platform::GfxResult result)
{
    return result == platform::GfxResult::device_lost || result == platform::GfxResult::device_hung ||
           result == platform::GfxResult::device_removed;
}

// The render thread's hand-over of a frame: the views the main thread queued
// are copied under the buffer lock, after which the main thread may start
// building the next frame while this one is drawn.
void hand_over_frame(RendererHooks& renderer)
{
    RenderThread& rt = render_thread();
    rt.buffer_lock.lock();
    rt.frame_start_event.reset();
    renderer.hand_over_frame();
    rt.buffer_lock.unlock();
    rt.frame_start_event.set();
}

// What the queue does after the renderer ran a call of the kind: work that
// changes effects or textures leaves this pass undrawn; failures are told.
enum class RenderCallFollowUp { none, skip_draw, reset_and_skip_draw, report_screenshot, report_parameter };

RenderCallFollowUp follow_up_of(int32_t kind)
{
    switch (kind) {
    case kRenderCallLoadTexture:
    case kRenderCallCreateTextureObjects:
        return RenderCallFollowUp::none;
    case kRenderCallLoadMainEffect:
    case kRenderCallReleaseTexture:
    case kRenderCallLoadPostEffects:
    case kRenderCallResolveShaderTechniques:
        return RenderCallFollowUp::skip_draw;
    case kRenderCallResolveMaterialShaders:
        return RenderCallFollowUp::reset_and_skip_draw;
    case kRenderCallScreenshot:
        return RenderCallFollowUp::report_screenshot;
    case kRenderCallShaderInt:
    case kRenderCallShaderFloat:
    case kRenderCallShaderVector:
    case kRenderCallShaderMatrix:
        return RenderCallFollowUp::report_parameter;
    default:
        core::fatal_error("Unknown render call: %d", kind);
    }
}

void draw_and_present()
{
    RenderThread& rt = render_thread();
    RenderDevice& rd = render_device();
    RendererHooks& renderer = renderer_hooks();
    GraphicsManager& graphics = graphics_manager();
    graphics.update_screen_aspect();
    const platform::SurfaceDesc& back_buffer = graphics.back_buffer_desc;
    (void)rd.device->set_viewport(platform::Viewport{0, 0, back_buffer.width, back_buffer.height, 0.0f, 1.0f});
    uint32_t clear_flags = platform::kClearZBuffer;
    if (render_thread_mode() && rt.clear_target_draws > 0)
        clear_flags |= platform::kClearTarget;
    (void)rd.device->clear(clear_flags, 0, 1.0f, 0);
    // The hand-over lets the next frame start. Letting it start again once
    // this one is drawn would let the main thread build a frame over the one
    // it built meanwhile, which the render thread has not copied yet: that
    // frame would be thrown away unseen.
    const bool handed_over = !core::is_main_thread();
    if (handed_over)
        hand_over_frame(renderer);
    const bool drawn = renderer.draw_frame();
    // A frame drawn on the main thread was not handed over; the next frame
    // must not wait for it.
    if (!handed_over)
        rt.frame_start_event.set();
    if (!drawn)
        return;
    const platform::GfxResult result = rd.device->present();
    if (is_lost_result(result))
        rd.device_lost = true;
}

}  // namespace

RenderThread& render_thread()
{
    static RenderThread thread;
    return thread;
}

bool render_thread_mode() { return config::settings::threads.bThreadedRenderer; }

void queue_render_call(int32_t kind)
{
    RenderCall call;
    call.kind = kind;
    append_call(std::move(call));
}

void queue_render_call_with_data(int32_t kind, resources::Texture* data)
{
    RenderCall call;
    call.kind = kind;
    call.data = data;
    append_call(std::move(call));
}

void queue_render_call_with_string(int32_t kind, int32_t value, const core::EngineString& text)
{
    RenderCall call;
    call.kind = kind;
    call.value = value;
    call.text = text;
    append_call(std::move(call));
}

void queue_shader_float(float value, const core::EngineString& name)
{
    RenderCall call;
    call.kind = kRenderCallShaderFloat;
    call.float_value = value;
    call.text = name;
    append_call(std::move(call));
}

void queue_shader_vector(float x, float y, float z, float w, const core::EngineString& name)
{
    RenderCall call;
    call.kind = kRenderCallShaderVector;
    call.vector = {x, y, z, w};
    call.text = name;
    append_call(std::move(call));
}

void queue_shader_matrix(const float (&matrix)[16], const core::EngineString& name)
{
    RenderCall call;
    call.kind = kRenderCallShaderMatrix;
    for (int i = 0; i < 16; ++i)
        call.matrix[i] = matrix[i];
    call.text = name;
    append_call(std::move(call));
}

void execute_render_call(const RenderCall& call)
{
    RenderThread& rt = render_thread();
    const RenderCallFollowUp follow_up = follow_up_of(call.kind);
    const bool done = renderer_hooks().run_render_call(call);
    switch (follow_up) {
    case RenderCallFollowUp::none:
        break;
    case RenderCallFollowUp::skip_draw:
        rt.skip_draw = true;
        break;
    case RenderCallFollowUp::reset_and_skip_draw:
        graphics_manager().force_reset = true;
        rt.skip_draw = true;
        break;
    case RenderCallFollowUp::report_screenshot:
        if (!done)
            core::log_warning_once("Failed to take screenshot");
        break;
    case RenderCallFollowUp::report_parameter:
        if (!done)
            script_error_sink().report_script_error(
                core::EngineString::format("Unable to find shader parameter named: %s", call.text.c_str()));
        break;
    }
}

void clear_render_calls() { render_thread().calls.clear(); }

void execute_render_calls(bool skip)
{
    RenderThread& rt = render_thread();
    RenderDevice& rd = render_device();
    if (!rd.device)
        return;
    rt.skip_draw = skip;
    rt.calls_lock.lock();
    // By index and by copy: a call may post further calls, which grow the
    // queue; they run in this pass too.
    for (size_t i = 0; i < rt.calls.size(); ++i) {
        const RenderCall call = rt.calls[i];
        execute_render_call(call);
    }
    clear_render_calls();
    rt.calls_lock.unlock();
    if (rd.device_lost || rt.skip_draw) {
        rt.frame_start_event.set();
        return;
    }
    draw_and_present();
}

void start_render_thread()
{
    if (!render_thread_mode())
        return;
    RenderThread& rt = render_thread();
    rt.frame_start_event.set();
    // The locks are plain recursive mutexes here: the spin counts of [Threads]
    // have nothing to tune on this platform.
    rt.thread_id = -1;
    if (!rt.thread.start(&render_thread_main, kRenderThreadStackBytes))
        core::fatal_error("Failed to start the render thread");
    rt.render_event.set();
    rt.thread_lock.lock();
    rt.thread_lock.unlock();
}

void render_thread_main()
{
    RenderThread& rt = render_thread();
    rt.thread_id = static_cast<int64_t>(platform::current_thread_id());
    core::set_thread_name("DirectX Thread");
    while (app_running) {
        rt.render_event.wait();
        // The close sequence wakes the thread only to let it end.
        if (!app_running)
            break;
        rt.thread_lock.lock();
        execute_render_calls(false);
        rt.thread_lock.unlock();
    }
}

void wait_render_thread_exit()
{
    RenderThread& rt = render_thread();
    if (!rt.thread.joinable())
        return;
    // A thread waiting for its event would never see app_running cleared.
    rt.render_event.set();
    rt.thread.join();
}

void lock_render_thread_in_frame()
{
    if (!render_thread_mode())
        return;
    RenderThread& rt = render_thread();
    rt.buffer_lock.unlock();
    rt.thread_lock.lock();
    rt.buffer_lock.lock();
}

RenderThreadLock::RenderThreadLock() : m_locked(render_thread_mode())
{
    if (m_locked)
        render_thread().thread_lock.lock();
}

RenderThreadLock::~RenderThreadLock()
{
    if (m_locked)
        render_thread().thread_lock.unlock();
}

}  // namespace zyn::graphics
