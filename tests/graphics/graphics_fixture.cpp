#include "graphics/graphics_fixture.h"

#include <algorithm>
#include <cstdlib>

#include "config/config_store.h"
#include "config/game_variables.h"
#include "config/module_settings.h"
#include "core/log/log.h"
#include "core/tasks/main_thread.h"
#include "graphics/frame_timer.h"
#include "graphics/render_device.h"
#include "graphics/render_thread.h"
#include "input/input_state.h"
#include "platform/fs/file_system.h"

namespace zyn::graphics {

std::atomic<int64_t> g_fake_counter{0};

namespace {

int64_t fake_frame_counter() { return g_fake_counter.load(); }
void no_sleep(uint32_t) {}

}  // namespace

void CallRecord::add(std::string call)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.push_back(std::move(call));
}

std::vector<std::string> CallRecord::calls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
}

void CallRecord::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.clear();
}

int32_t CallRecord::count(const std::string& call) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int32_t>(std::count(m_calls.begin(), m_calls.end(), call));
}

void RecordingGameLoop::run_game_frame(float seconds)
{
    ++game_frames;
    frame_seconds = seconds;
    frame_built_during_frame = render_thread().frame_built;
    if (quit_in_next_frame) {
        graphics_manager().quit_requested = true;
        quit_in_next_frame = false;
    }
}

void RecordingRenderer::handle_device_event(DeviceEvent event)
{
    struct Name {
        DeviceEvent event;
        const char* name;
    };
    static constexpr Name kNames[] = {
        {DeviceEvent::created, "device_created"},
        {DeviceEvent::restored, "device_restored"},
        {DeviceEvent::reset_begins, "device_reset_begins"},
        {DeviceEvent::releasing, "device_releasing"},
        {DeviceEvent::lost, "device_lost"},
        {DeviceEvent::reset, "device_reset"},
        {DeviceEvent::reset_failed, "device_reset failed"},
        {DeviceEvent::deleted, "device_deleted"},
    };
    for (const Name& n : kNames) {
        if (n.event == event) {
            m_record.add(n.name);
            return;
        }
    }
    m_record.add("device event " + std::to_string(static_cast<int>(event)));
}

void RecordingRenderer::hand_over_frame()
{
    ++views_copied;
    // The render thread copies under the buffer lock, which the main thread
    // holds for the whole of building a frame, so the frame it copies is
    // whole. The frame-start event tells nothing here: a frame that hands
    // nothing over (no time elapsed) lets the next one start at once, and
    // that set may land while the render thread copies the frame before;
    // the next frame then still waits for the buffer lock.
    if (core::is_main_thread() || !render_thread().frame_built)
        ++copies_out_of_hand_over;
    if (frames_submitted)
        m_frames_handed_over = *frames_submitted;
}

bool RecordingRenderer::draw_frame()
{
    // The render thread's first pass may draw before any frame was built.
    platform::Event* gate = draw_gate;
    if (gate && m_frames_handed_over > 0) {
        draw_started.set();
        gate->wait();
    }
    ++frames_drawn;
    return true;
}

bool RecordingRenderer::run_render_call(const RenderCall& call)
{
    if (platform::Event* gate = call_gate) {
        call_started.set();
        gate->wait();
    }
    struct Name {
        int32_t kind;
        const char* name;
    };
    static constexpr Name kNames[] = {
        {kRenderCallLoadMainEffect, "load_main_effect"},
        {kRenderCallLoadTexture, "load_texture"},
        {kRenderCallCreateTextureObjects, "create_texture_device_resources"},
        {kRenderCallReleaseTexture, "release_texture"},
        {kRenderCallLoadPostEffects, "load_post_effect_shaders"},
        {kRenderCallResolveShaderTechniques, "resolve_shader_techniques"},
        {kRenderCallResolveMaterialShaders, "resolve_material_shaders"},
    };
    for (const Name& n : kNames) {
        if (n.kind == call.kind) {
            m_record.add(n.name);
            return true;
        }
    }
    if (call.kind == kRenderCallScreenshot)
        return false;
    const std::string name = call.text.c_str();
    if (std::find(effect_parameters.begin(), effect_parameters.end(), name) == effect_parameters.end())
        return false;
    m_record.add("effect parameter " + name);
    return true;
}

void RecordingUi::draw_ping_graph(const int16_t* samples, int32_t count)
{
    std::string text = "ping graph";
    for (int32_t i = 0; i < count; ++i)
        text += " " + std::to_string(samples[i]);
    m_record.add(text);
}

void RecordingScriptErrors::report_script_error(const core::EngineString& text)
{
    m_record.add(std::string("script error ") + text.c_str());
}

void GraphicsFixture::SetUp()
{
    m_saved_selection = core::module_selection();
    core::module_selection() = core::ModuleSelection();
    config::settings::threads.bThreadedRenderer = false;
    config::settings::graphics.bOnDemandTextures = false;
    config::settings::general.iMaxFrameRate = 0;  // no busy wait on a counter that only the test moves

    unsetenv("ZYN2_FRAMES");
    // The program's folder is the working folder, as the application makes it.
    ASSERT_TRUE(platform::set_working_folder(home.path()));
    log.emplace(home.path());
    ASSERT_TRUE(core::open_log());

    g_fake_counter = 1000000;
    set_frame_timer_counter(&fake_frame_counter);
    init_frame_timer();
    frame_timer_state().frequency = 1000;
    // A fresh timer, stopped as the program's starts out.
    frame_timer(FrameTimerCommand::reset);
    frame_timer(FrameTimerCommand::stop);
    app_running = true;

    graphics = std::make_unique<GraphicsManager>();
    graphics->set_sleep_function(&no_sleep);
    auto owned_backend = std::make_unique<platform::HeadlessGraphicsBackend>();
    backend = owned_backend.get();
    graphics->set_graphics_backend(std::move(owned_backend));
}

void GraphicsFixture::start_manager(platform::HeadlessGraphicsProfile profile)
{
    auto owned_backend = std::make_unique<platform::HeadlessGraphicsBackend>(std::move(profile));
    backend = owned_backend.get();
    graphics->set_graphics_backend(std::move(owned_backend));
    graphics->create_direct3d();
    graphics->start_fullscreen = !config::settings::graphics.bWindowed;
    auto owned_window = std::make_unique<platform::HeadlessWindow>();
    window = owned_window.get();
    ASSERT_TRUE(graphics->create_window(std::move(owned_window)));
    graphics->start();
}

void GraphicsFixture::TearDown()
{
    app_running = false;
    wait_render_thread_exit();
    config::settings::threads.bThreadedRenderer = false;
    if (graphics)
        graphics->release_device();
    RenderDevice& rd = render_device();
    rd.device.reset();
    rd.direct3d.reset();
    rd.device_lost = false;
    rd.device_is_ex = false;
    rd.post_effect_flags = 0;
    clear_render_calls();
    graphics.reset();
    app_running = true;
    log.reset();
    set_frame_timer_counter(nullptr);
    // Device creation made the input devices and read the game variables.
    input::input_state().release_devices();
    config::game_variables().clear();
    config::module_settings().clear();
    core::module_selection() = m_saved_selection;
}

}  // namespace zyn::graphics
