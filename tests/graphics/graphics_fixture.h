#pragma once
// A graphics manager on the headless device and window, with recording fakes
// installed in the seams it calls (the game loop, the renderer, the screen
// UI, the player's ping and the script error report), a frame timer driven by
// the test, the log in a temporary home, and the seams and settings restored
// afterwards.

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
#include "core/current_module.h"
#include "graphics/frame_queries.h"
#include "graphics/game_loop.h"
#include "graphics/graphics_manager.h"
#include "graphics/renderer_hooks.h"
#include "graphics/screen_ui.h"
#include "platform/gfx/headless_graphics.h"
#include "platform/window/window.h"
#include "support/log_capture.h"
#include "support/seam_guard.h"
#include "support/settings_guard.h"
#include "support/temp_home.h"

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
// last frame's seconds and the last character; a frame may ask to quit.
class RecordingGameLoop final : public GameLoop {
public:
    void start_up() override { ++start_ups; }
    void run_game_frame(float seconds) override;
    void shut_down() override { ++shut_downs; }
    void hand_character(int32_t character) override { last_char = character; }

    std::atomic<int32_t> start_ups{0};
    std::atomic<int32_t> shut_downs{0};
    int32_t game_frames = 0;
    float frame_seconds = 0.0f;  // of the last game frame
    int32_t last_char = -1;
    bool quit_in_next_frame = false;
};

// Records every device-object call; counts the frame's calls instead, so a
// long run keeps a short record. Its view copies count the render thread's
// hand-overs, and those made outside one (on the main thread, or with the
// next frame already let go).
class RecordingRenderer final : public RendererHooks {
public:
    explicit RecordingRenderer(CallRecord& record) : m_record(record) {}
    void init_after_create() override { m_record.add("init_after_create"); }
    void check_format_support() override { m_record.add("check_format_support"); }
    void compute_post_effect_flags() override { m_record.add("compute_post_effect_flags"); }
    void apply_post_effect_state() override;
    void create_effect_state_manager() override { m_record.add("create_effect_state_manager"); }
    void load_main_effect() override;
    void create_vertex_declarations() override { m_record.add("create_vertex_declarations"); }
    void load_textures() override { m_record.add("load_textures"); }
    void link_material_objects() override { m_record.add("link_material_objects"); }
    void resolve_shader_techniques() override { m_record.add("resolve_shader_techniques"); }
    void resolve_texture_shaders() override { m_record.add("resolve_texture_shaders"); }
    void resolve_material_shaders() override { m_record.add("resolve_material_shaders"); }
    void load_post_effect_shaders() override { m_record.add("load_post_effect_shaders"); }
    void restore_gpu_buffers() override { m_record.add("restore_gpu_buffers"); }
    void recreate_render_target_textures() override { m_record.add("recreate_render_target_textures"); }
    void free_unused_render_targets(bool all) override { m_record.add(all ? "free_unused_render_targets all" : "free_unused_render_targets"); }
    void release_shadow_map_readback() override { m_record.add("release_shadow_map_readback"); }
    void release_gpu_buffers() override { m_record.add("release_gpu_buffers"); }
    void free_render_state_objects() override { m_record.add("free_render_state_objects"); }
    void release_default_pool_textures(bool also) override { m_record.add(also ? "release_default_pool_textures also" : "release_default_pool_textures"); }
    void effects_on_lost_device() override { m_record.add("effects_on_lost_device"); }
    void effects_on_reset_device() override { m_record.add("effects_on_reset_device"); }
    void release_all_textures() override { m_record.add("release_all_textures"); }
    void release_renderer_device_objects() override { m_record.add("release_renderer_device_objects"); }
    void release_effect_state_manager_and_main_effect() override { m_record.add("release_effect_state_manager_and_main_effect"); }
    void reset_render_lists() override { ++render_lists_reset; }
    void copy_frame_views() override;
    bool render_frame() override;
    [[nodiscard]] int32_t clear_target_counter() const override { return 0; }
    void count_presented_frame() override { ++presented; }
    void load_texture(Texture*) override { m_record.add("load_texture"); }
    void create_texture_device_resources(Texture*) override { m_record.add("create_texture_device_resources"); }
    void release_texture(Texture*) override { m_record.add("release_texture"); }
    bool save_screenshot(const EngineString&, int32_t) override { return false; }
    bool set_main_effect_parameter(const RenderCall& call) override;
    void stop_texture_loader() override { m_record.add("stop_texture_loader"); }

    std::atomic<int32_t> render_lists_reset{0};
    std::atomic<int32_t> views_copied{0};
    std::atomic<int32_t> copies_out_of_hand_over{0};
    std::atomic<int32_t> frames_drawn{0};
    std::atomic<int32_t> presented{0};
    std::vector<std::string> effect_parameters{"g_fTime"};  // names the main effect has
    // How many game variables there were when the post-effect state was
    // applied and when the main effect was loaded last.
    int32_t variables_at_post_effect_state = -1;
    int32_t variables_at_main_effect = -1;

private:
    CallRecord& m_record;
};

class RecordingUi final : public ScreenUi {
public:
    explicit RecordingUi(CallRecord& record) : m_record(record) {}
    void submit_frame() override { ++frames_submitted; }
    void display_message(const EngineString& text, uint32_t argb) override;
    void display_localized_message(const char* key, uint32_t argb) override;
    void show_frame_rate(int32_t rate) override { m_record.add("show_frame_rate " + std::to_string(rate)); }
    void draw_ping_graph(const int16_t* samples, int32_t count) override;
    [[nodiscard]] bool cursor_visible() const override { return cursor; }
    void set_cursor_visible_flag(bool visible) override { cursor = visible; }
    void set_cursor_visible(bool visible) override { cursor = visible; }
    [[nodiscard]] bool recentre_cursor() const override { return recentre; }
    void set_composition(const char16_t* text, int32_t count) override;
    void load_mouse_cursor() override { m_record.add("load_mouse_cursor"); }
    void set_screen_size(int32_t width, int32_t height) override;
    void set_aspect_values(float, float, float) override {}
    [[nodiscard]] bool auto_adjust_aspect() const override { return true; }
    [[nodiscard]] bool forced_wide_screen() const override { return false; }

    std::atomic<int32_t> frames_submitted{0};
    std::atomic<bool> cursor{true};
    std::atomic<bool> recentre{false};
    std::u16string composition;
    int32_t screen_width = 0;
    int32_t screen_height = 0;

private:
    CallRecord& m_record;
    std::mutex m_mutex;
};

class RecordingScriptErrors final : public ScriptErrorSink {
public:
    explicit RecordingScriptErrors(CallRecord& record) : m_record(record) {}
    void report_script_error(const EngineString& text) override;

private:
    CallRecord& m_record;
};

class FakePing final : public PlayerPing {
public:
    [[nodiscard]] std::optional<int16_t> local_player_ping() const override { return ping; }
    std::optional<int16_t> ping;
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

    TempHome home;
    std::optional<LogCapture> log;
    CallRecord record;
    RecordingGameLoop game;
    RecordingRenderer renderer{record};
    RecordingUi ui{record};
    RecordingScriptErrors script_errors{record};
    FakePing ping;
    SeamGuard<GameLoop> game_guard{game_loop_seam(), &game};
    SeamGuard<RendererHooks> renderer_guard{renderer_hooks_seam(), &renderer};
    SeamGuard<ScreenUi> ui_guard{screen_ui_seam(), &ui};
    SeamGuard<ScriptErrorSink> script_errors_guard{script_error_sink_seam(), &script_errors};
    SeamGuard<PlayerPing> ping_guard{player_ping_seam(), &ping};
    std::unique_ptr<GraphicsManager> graphics;
    platform::HeadlessGraphicsBackend* backend = nullptr;  // owned by the graphics manager
    platform::HeadlessWindow* window = nullptr;            // owned by the graphics manager

private:
    SettingsGuard<settings::GraphicsSettings> m_graphics{settings::graphics};
    SettingsGuard<settings::GeneralSettings> m_general{settings::general};
    SettingsGuard<settings::ThreadsSettings> m_threads{settings::threads};
    ModuleSelection m_saved_selection;
};
