// The application as the graphics manager's loop runs it, through the
// program's wiring: a game frame is the tick and then, in edit mode, the
// reloads by key; the game's exit request ends the loop; typed characters
// reach the tick.

#include "app/application_loop.h"

#include "app/app_fixture.h"
#include "app/program_wiring.h"
#include "config/rendering_settings.h"
#include "graphics/game_loop.h"
#include "graphics/graphics_manager.h"
#include "graphics/render_device.h"
#include "graphics/render_thread.h"
#include "graphics/renderer_hooks.h"
#include "graphics/screen_ui.h"
#include "input/input_state.h"
#include "platform/input/input_queue.h"
#include "platform/window/window.h"
#include "resources/renderer/render_view.h"
#include "resources/renderer/renderer.h"
#include "support/source_dir.h"
#include "support/seam_guard.h"
#include "support/settings_guard.h"
#include "ui/widgets/focus_widget.h"
#include "ui/widget_container.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget_layout.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

#include <algorithm>
#include <string>
#include <vector>

namespace zyn::app {

namespace {

// The renderer calls of an effect recompile, recorded.
class EffectRecorder final : public graphics::RendererHooks {
public:
    bool run_render_call(const graphics::RenderCall& call) override
    {
        switch (call.kind) {
        case graphics::kRenderCallLoadMainEffect:
            calls.emplace_back("load_main_effect");
            break;
        case graphics::kRenderCallResolveShaderTechniques:
            calls.emplace_back("resolve_shader_techniques");
            break;
        case graphics::kRenderCallLoadPostEffects:
            calls.emplace_back("load_post_effect_shaders");
            break;
        default:
            break;
        }
        return true;
    }
    std::vector<std::string> calls;
};

constexpr int32_t kF = 0x21, kM = 0x32, kLeftControl = 0x1D, kRightControl = 0x9D, kRightShift = 0x36;

class ApplicationLoopTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        copy_sample_module("Mod");
        // No module resources are loaded here, so the copy has no skins (their
        // meshes live in the module's resource files).
        write_game_file("Modules/Mod/skins.txt", "skins_file version 1\n0\n");
        make_application();
        wire_program();
        config::settings::threads.bThreadedRenderer = false;
        platform::main_window_input().clear();
        input::input_state().init(platform::main_window_input());
    }
    void TearDown() override
    {
        input::input_state().release_devices();
        platform::main_window_input().clear();
        graphics::clear_render_calls();
        graphics::graphics_manager().quit_requested = false;
        AppFixture::TearDown();
    }

    // Lets go of every key the cases use, then holds `held` for one frame
    // outside edit mode, so the next frame sees them held and not pressed.
    void hold_keys(const std::vector<int32_t>& held)
    {
        const bool edit_mode = config::settings::general.bEditMode;
        config::settings::general.bEditMode = false;
        for (const int32_t key : {kF, kM, kLeftControl, kRightControl, kRightShift})
            platform::main_window_input().push_key(key, false);
        graphics::game_loop().run_game_frame(0.016f);
        for (const int32_t key : held)
            platform::main_window_input().push_key(key, true);
        graphics::game_loop().run_game_frame(0.016f);
        config::settings::general.bEditMode = edit_mode;
    }

    test_support::AllSeamsGuard seams;  // made before the wiring, so the wiring is undone afterwards
    test_support::SettingsGuard<config::settings::ThreadsSettings> m_threads{config::settings::threads};
};

}  // namespace

TEST_F(ApplicationLoopTest, AGameFrameTicksWithItsSecondsAndTheExitRequestEndsTheLoop)
{
    graphics::game_loop().hand_character('q');
    EXPECT_EQ(app->typed_chars, std::vector<int32_t>{'q'});
    app->exit_requested = true;
    graphics::game_loop().run_game_frame(0.25f);
    EXPECT_FLOAT_EQ(static_cast<float>(app->frame_time), 0.25f);
    EXPECT_TRUE(app->typed_chars.empty());  // the tick handed it to the UI
    EXPECT_TRUE(graphics::graphics_manager().quit_requested);
    EXPECT_FALSE(app->exit_requested);
}

// Characters typed into the window between two frames (fast typing, an
// input method's commit) all reach the focused text box in the next frame,
// in order, through the window procedure and the application's tick; a
// character beyond 16 bits comes as a surrogate pair and goes in whole.
TEST_F(ApplicationLoopTest, EveryCharacterTypedBetweenFramesReachesTheFocusedBoxInOrder)
{
    platform::HeadlessWindow window;
    ASSERT_TRUE(window.create({"c", "t", platform::kStyleOverlappedWindow, {0, 0, 1000, 750}}));
    struct Case {
        std::u16string typed;
        std::string expected;
    };
    const Case cases[] = {
        {u"Ann", "Ann"},
        {u"ab\bc\u00e9", "ac\xC3\xA9"},
        {u"x\U0001F600y", "x\xF0\x9F\x98\x80y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        ui::ui_manager().reset();
        zyn::ui::ScreenRoot& root = zyn::ui::create_screen_root(core::EngineString("typing"), false);
        auto owned = std::make_unique<zyn::ui::TextBox>();
        owned->text_scale = core::Vec2(0.02f, 0.02f);
        auto& box = static_cast<zyn::ui::TextBox&>(root.add_child(std::move(owned)));
        box.set_position(core::Vec2(0.1f, 0.3f));
        box.set_width(0.3f);
        box.take_focus();
        window.type_text(c.typed);
        platform::WindowMessage message;
        while (window.peek_message(message))
            graphics::graphics_manager().main_window_proc(message);
        graphics::game_loop().run_game_frame(0.016f);
        EXPECT_EQ(std::string(box.get_text().c_str()), c.expected);
    }
    ui::ui_manager().reset();
}

TEST_F(ApplicationLoopTest, EditModeReloadsByKey)
{
    config::settings::general.bEditMode = true;
    EffectRecorder renderer;
    test_support::SeamGuard<graphics::RendererHooks> renderer_guard(graphics::renderer_hooks_seam(), &renderer);
    const std::vector<std::string> effects = {"load_main_effect", "resolve_shader_techniques",
                                              "load_post_effect_shaders"};
    struct Case {
        std::vector<int32_t> held;     // down this frame and the one before
        std::vector<int32_t> pressed;  // down this frame only
        std::vector<std::string> renderer_calls;
        const char* message;    // shown by the UI (its message log); null for none
        const char* data_line;  // a line that the data loaders log; null for none
    };
    const Case cases[] = {
        {{kLeftControl}, {kF}, effects, "Effect file recompiled.", nullptr},
        {{kLeftControl}, {kF, kM}, effects, "Effect file recompiled.", nullptr},
        {{kRightControl, kRightShift}, {kM}, {}, "Animation data restored.", nullptr},
        // The reloaded module's first post effect differs from the one in
        // force (none was loaded before), so the post-effect shaders follow.
        {{kRightControl}, {kM}, {"load_post_effect_shaders"}, "Module data restored.", "Loading item modifiers..."},
        {{kRightShift}, {kM}, {}, nullptr, nullptr},
        {{kLeftControl, kF}, {}, {}, nullptr, nullptr},  // held, not newly pressed
    };
    ui::UiManager& ui = ui::ui_manager();
    const bool messages_were_enabled = ui.messages_enabled;
    const std::deque<core::EngineString> saved_log = ui.message_log;
    ui.messages_enabled = true;
    for (const Case& c : cases) {
        hold_keys(c.held);
        renderer.calls.clear();
        ui.message_log.clear();
        ASSERT_TRUE(core::open_log());
        for (const int32_t key : c.pressed)
            platform::main_window_input().push_key(key, true);
        graphics::game_loop().run_game_frame(0.016f);
        EXPECT_EQ(renderer.calls, c.renderer_calls);
        for (const char* line : {"Effect file recompiled.", "Animation data restored.", "Module data restored."}) {
            const bool expected = c.message != nullptr && std::string(c.message) == line;
            const core::EngineString entry = core::EngineString("<c=-1>").concat_cstr(line);
            const bool shown = std::find(ui.message_log.begin(), ui.message_log.end(), entry) != ui.message_log.end();
            EXPECT_EQ(shown, expected) << line;
        }
        if (c.data_line) {
            EXPECT_NE(log_text().find(c.data_line), std::string::npos) << log_text();
        }
    }
    ui.messages_enabled = messages_were_enabled;
    ui.message_log = saved_log;
}

// The screen the graphics manager sets up reaches the UI as plain values,
// through the program's wiring: a window the user resizes resets the
// device, and the next game frame's UI lays out for the new back buffer and
// reads the mouse in its pixels; a window twice as wide as 4:3 takes the
// wide-screen layout.
TEST_F(ApplicationLoopTest, AResizedWindowsNewBackBufferReachesTheUisLayoutAndMouse)
{
    // The renderer's effects, which the device's creation loads.
    for (const char* file : {"tv_2a.fxo", "tv_2b.fxo", "earlyZ.fxo", "PostFx.fx"})
        std::filesystem::copy_file(std::filesystem::path(test_support::source_dir()) / "game" / file,
                                   std::filesystem::path(game) / file);
    test_support::SettingsGuard<config::settings::GraphicsSettings> graphics_settings{config::settings::graphics};
    config::settings::graphics.bWindowed = true;
    graphics::GraphicsManager graphics;  // the current manager while it lives
    graphics.set_sleep_function([](uint32_t) {});
    graphics.create_direct3d();  // on the headless device
    auto owned_window = std::make_unique<platform::HeadlessWindow>();
    platform::HeadlessWindow& window = *owned_window;
    ASSERT_TRUE(graphics.create_window(std::move(owned_window)));
    graphics.choose_device_settings();
    graphics.create_device();
    ui::UiManager& ui = ui::ui_manager();
    ui.reset();  // a new screen: the aspect layout as [Graphics] bAutoAdjustAspectRatio says
    struct Case {
        int32_t width;  // the client area the user drags the window to, in pixels
        int32_t height;
        int32_t cursor_x;  // where the mouse then moves, in client pixels
        int32_t cursor_y;
        core::Vec2 mouse;  // the UI's mouse position: x 0..1 from the left, y 0..0.75 from the bottom
        bool wide;
    };
    const Case cases[] = {
        {800, 600, 400, 150, core::Vec2(0.5f, 0.5625f), false},
        {1600, 600, 400, 300, core::Vec2(0.25f, 0.375f), true},
        {1024, 768, 256, 0, core::Vec2(0.25f, 0.75f), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        window.user_resize(c.width, c.height);
        platform::WindowMessage message;
        while (window.peek_message(message))
            graphics.main_window_proc(message);
        ASSERT_EQ(graphics.back_buffer_desc.width, static_cast<uint32_t>(c.width));
        ASSERT_EQ(graphics.back_buffer_desc.height, static_cast<uint32_t>(c.height));
        graphics.main_window_proc(
            {platform::WindowMessageKind::mouse_move, 0, (int64_t{c.cursor_y} << 16) | c.cursor_x, 0});
        graphics::game_loop().run_game_frame(0.016f);
        graphics::screen_ui().submit_frame();
        const platform::Viewport& viewport = ui.get_ui_view().viewport;
        EXPECT_EQ(viewport.width, static_cast<uint32_t>(c.width));
        EXPECT_EQ(viewport.height, static_cast<uint32_t>(c.height));
        EXPECT_FLOAT_EQ(ui.mouse_position.x, c.mouse.x);
        EXPECT_FLOAT_EQ(ui.mouse_position.y, c.mouse.y);
        EXPECT_EQ(ui.is_aspect_adjusted(), c.wide);
    }
    resources::renderer().clear_render_lists();
    graphics.release_device();
    graphics::RenderDevice& rd = graphics::render_device();
    rd.direct3d.reset();
    rd.post_effect_flags = 0;
    graphics::render_thread().clear_target_draws = 0;
    ui.reset();
}

TEST_F(ApplicationLoopTest, WithARenderThreadTheEffectRecompileIsQueued)
{
    config::settings::general.bEditMode = true;
    config::settings::threads.bThreadedRenderer = true;
    hold_keys({kLeftControl});
    platform::main_window_input().push_key(kF, true);
    graphics::game_loop().run_game_frame(0.016f);
    std::vector<int32_t> kinds;
    for (const graphics::RenderCall& call : graphics::render_thread().calls)
        kinds.push_back(call.kind);
    EXPECT_EQ(kinds,
              (std::vector<int32_t>{graphics::kRenderCallLoadMainEffect, graphics::kRenderCallResolveShaderTechniques,
                                    graphics::kRenderCallLoadPostEffects}));
}

}  // namespace zyn::app
