#pragma once
// The render thread and its queue of render calls. Work that must run where
// the device is used (texture objects, effect reloads, screenshots, effect
// parameters set by scripts) travels as a render call through one queue. In
// render-thread mode ([Threads] bThreadedRenderer) the "DirectX Thread" runs
// the queue, draws and presents while the main thread builds the next frame;
// without it the main thread runs the queue at the end of each frame.
//
// Hand-over of one frame: the main thread waits for frame_start_event,
// resets it and builds the frame under buffer_lock, then sets render_event.
// The render thread wakes, takes thread_lock, runs the queue and, when it
// draws, copies the frame's views under buffer_lock and sets
// frame_start_event before drawing. A run that does not draw sets
// frame_start_event at once. Lock order: thread_lock, then buffer_lock;
// calls_lock last and never held while taking another.

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "core/text/engine_string.h"
#include "platform/threads/threads.h"

namespace zyn::resources {
class Texture;
}

namespace zyn::graphics {

enum RenderCallKind : int32_t {
    kRenderCallLoadMainEffect = 0,
    kRenderCallLoadTexture = 1,
    kRenderCallCreateTextureObjects = 2,
    kRenderCallReleaseTexture = 3,
    kRenderCallScreenshot = 4,
    kRenderCallLoadPostEffects = 5,
    kRenderCallResolveShaderTechniques = 6,
    kRenderCallResolveMaterialShaders = 7,
    kRenderCallShaderInt = 9,
    kRenderCallShaderFloat = 10,
    kRenderCallShaderVector = 11,
    kRenderCallShaderMatrix = 12,
};

struct RenderCall {
    int32_t kind = 0;
    core::EngineString text;             // effect parameter name or file name
    int32_t value = 0;                   // int parameter or image format
    resources::Texture* data = nullptr;  // kinds 1 to 3
    float float_value = 0.0f;
    std::array<float, 4> vector{};
    std::array<float, 16> matrix{};  // 4 x 4, row by row
};

class RenderThread {
public:
    std::vector<RenderCall> calls;       // in posting order; guarded by calls_lock
    std::atomic<bool> skip_draw{false};  // this run neither draws nor presents
    platform::CriticalSection calls_lock;
    platform::CriticalSection thread_lock;           // the render thread's pass; device work on the main thread
    platform::CriticalSection buffer_lock;           // the frame being built
    platform::Event frame_start_event{true, false};  // manual reset: the next frame may start
    platform::Event render_event{false, false};      // auto reset: wakes the render thread
    std::atomic<int64_t> thread_id{-1};              // −1 while it starts
    platform::Thread thread;
    // False while the main thread builds a game frame: a hand-over meanwhile
    // (the main thread let the render thread run in the middle of the frame)
    // takes none of its views. Under buffer_lock.
    bool frame_built = true;
    // Draws still to come that clear the colour target too, in render-thread
    // mode: the renderer sets it when the back buffer's multisampling
    // changes, and counts it down at each draw. Under thread_lock.
    int32_t clear_target_draws = 0;
};

RenderThread& render_thread();

// Cleared by the close sequence; ends the render thread's and the texture threads' loops.
extern std::atomic<bool> app_running;

// Whether the render thread runs the queue: [Threads] bThreadedRenderer,
// cleared by the application's shutdown.
bool render_thread_mode();

// Writers: any thread.
void queue_render_call(int32_t kind);
void queue_render_call_with_data(int32_t kind, resources::Texture* data);
void queue_render_call_with_string(int32_t kind, int32_t value, const core::EngineString& text);
void queue_shader_float(float value, const core::EngineString& name);
void queue_shader_vector(float x, float y, float z, float w, const core::EngineString& name);
void queue_shader_matrix(const float (&matrix)[16], const core::EngineString& name);

// Runs and clears the queue, then draws and presents unless skipped; does
// nothing (the queue kept) while there is no device.
void execute_render_calls(bool skip);
void execute_render_call(const RenderCall& call);
void clear_render_calls();

// Starts the render thread in render-thread mode; the first frame does not wait.
void start_render_thread();
void render_thread_main();
// Wakes the render thread and waits until it has ended; app_running must be clear.
void wait_render_thread_exit();
// For device work in the middle of a frame: leaves buffer_lock, takes
// thread_lock, takes buffer_lock again. The caller leaves thread_lock.
void lock_render_thread_in_frame();

// Holds thread_lock for a scope in render-thread mode; nothing otherwise.
class RenderThreadLock {
public:
    RenderThreadLock();
    ~RenderThreadLock();
    RenderThreadLock(const RenderThreadLock&) = delete;
    RenderThreadLock& operator=(const RenderThreadLock&) = delete;

private:
    bool m_locked;
};

}  // namespace zyn::graphics
