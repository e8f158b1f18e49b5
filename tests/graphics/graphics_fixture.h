#pragma once
// A graphics manager on the headless device and window, with recording fakes
// installed in the seams it calls (the game loop, the renderer, the screen
// UI, the player's ping and the script error report), a frame timer driven
// by the test, the log in a temporary home (with its screen messages), and
// the seams and settings restored afterwards.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/application_settings.h"
#include "config/rendering_settings.h"
#include "core/files/current_module.h"
#include "graphics/frame_queries.h"
#include "graphics/game_loop.h"
#include "graphics/graphics_manager.h"
#include "graphics/renderer_hooks.h"
#include "graphics/screen_ui.h"
#include "platform/gfx/headless/headless_graphics.h"
#include "platform/threads/threads.h"
#include "platform/window/window.h"
#include "support/log_capture.h"
#include "support/seam_guard.h"
#include "support/settings_guard.h"
#include "support/temp_home.h"

namespace zyn::graphics {

// The calls the fakes saw, in order; any thread may add.
class CallRecord {
public:
    void add(std::string call);
    [[nodiscard]] std::vector<std::string> calls() const;
    void clear();
    [[nodiscard]] int32_t count(const std::string& call) const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_calls;
};

// The game as the loop sees it: counts start-ups and shutdowns, keeps the
// last frame's seconds, whether the render thread's frame read as whole
// during it, and the last character; a frame may ask to quit.
class RecordingGameLoop final : public GameLoop {
public:
    void start_up() override { ++start_ups; }
    void run_game_frame(float seconds) override;
    void shut_down() override { ++shut_downs; }
    void hand_character(int32_t character) override { last_char = character; }

    std::atomic<int32_t> start_ups{0};
    std::atomic<int32_t> shut_downs{0};
    int32_t game_frames = 0;
    float frame_seconds = 0.0f;            // of the last game frame
    bool frame_built_during_frame = true;  // render_thread().frame_built, seen in the last game frame
    int32_t last_char = -1;
    bool quit_in_next_frame = false;
};

// Records every device event and render call; counts the frame's hand-overs
// and draws instead, so a long run keeps a short record. Its hand-overs
// count the render thread's, and those made outside one (on the main
// thread, or in the middle of the main thread's building of the frame).
class RecordingRenderer final : public RendererHooks {
public:
    explicit RecordingRenderer(CallRecord& record) : m_record(record) {}
    // Recorded as "device_created", "device_restored", "device_reset_begins",
    // "device_releasing", "device_lost", "device_reset", "device_reset failed"
    // and "device_deleted".
    void handle_device_event(DeviceEvent event) override;
    void hand_over_frame() override;
    bool draw_frame() override;
    // Records the call by the name of what it asks; a screenshot fails, an
    // effect parameter is found when effect_parameters names it.
    bool run_render_call(const RenderCall& call) override;

    std::atomic<int32_t> views_copied{0};
    std::atomic<int32_t> copies_out_of_hand_over{0};
    std::atomic<int32_t> frames_drawn{0};
    std::vector<std::string> effect_parameters{"g_fTime"};  // names the main effect has
    // When set, the draw of a frame the main thread built (and a render
    // call) sets draw_started (call_started) and then waits for the gate: a
    // render thread held where the test wants it. The frames built are
    // counted in `frames_submitted` (set before the render thread starts).
    const std::atomic<int32_t>* frames_submitted = nullptr;
    std::atomic<platform::Event*> draw_gate{nullptr};
    platform::Event draw_started{true};
    std::atomic<platform::Event*> call_gate{nullptr};
    platform::Event call_started{true};

private:
    CallRecord& m_record;
    int32_t m_frames_handed_over = 0;  // of the render thread only
};

class RecordingUi final : public ScreenUi {
public:
    explicit RecordingUi(CallRecord& record) : m_record(record) {}
    void submit_frame() override { ++frames_submitted; }
    void show_frame_rate(int32_t rate) override { m_record.add("show_frame_rate " + std::to_string(rate)); }
    void draw_ping_graph(const int16_t* samples, int32_t count) override;

    std::atomic<int32_t> frames_submitted{0};

private:
    CallRecord& m_record;
};

class RecordingScriptErrors final : public ScriptErrorSink {
public:
    explicit RecordingScriptErrors(CallRecord& record) : m_record(record) {}
    void report_script_error(const core::EngineString& text) override;

private:
    CallRecord& m_record;
};

// The frame timer's counter, one tick a millisecond, moved by the test.
extern std::atomic<int64_t> g_fake_counter;

class GraphicsFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the graphics system and the window, then runs start (device
    // created, game unpaused).
    void start_manager(platform::HeadlessGraphicsProfile profile = platform::headless_desktop_profile());
    // Moves the frame timer's counter on.
    static void advance_ms(int64_t ms) { g_fake_counter += ms; }
    // The log lines without their time prefix; closes the log.
    std::vector<std::string> logged() { return log->file_lines(); }
    [[nodiscard]] platform::HeadlessGraphicsStats device_stats() const { return backend->stats(); }

    test_support::TempHome home;
    std::optional<test_support::LogCapture> log;
    CallRecord record;
    RecordingGameLoop game;
    RecordingRenderer renderer{record};
    RecordingUi ui{record};
    RecordingScriptErrors script_errors{record};
    test_support::SeamGuard<GameLoop> game_guard{game_loop_seam(), &game};
    test_support::SeamGuard<RendererHooks> renderer_guard{renderer_hooks_seam(), &renderer};
    test_support::SeamGuard<ScreenUi> ui_guard{screen_ui_seam(), &ui};
    test_support::SeamGuard<ScriptErrorSink> script_errors_guard{script_error_sink_seam(), &script_errors};
    std::unique_ptr<GraphicsManager> graphics;
    platform::HeadlessGraphicsBackend* backend = nullptr;  // owned by the graphics manager
    platform::HeadlessWindow* window = nullptr;            // owned by the graphics manager

private:
    test_support::SettingsGuard<config::settings::GraphicsSettings> m_graphics{config::settings::graphics};
    test_support::SettingsGuard<config::settings::GeneralSettings> m_general{config::settings::general};
    test_support::SettingsGuard<config::settings::ThreadsSettings> m_threads{config::settings::threads};
    core::ModuleSelection m_saved_selection;
};

}  // namespace zyn::graphics
