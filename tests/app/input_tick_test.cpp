// The application tick reads the input once per frame, after the UI's input
// step, so game keys see the frame's presses, and so do the program's own
// dialogs, as the shell registers them, in the top window's frame update.

#include "app/application.h"
#include "app/program_wiring.h"
#include "core/files/current_module.h"
#include "core/text/engine_string.h"
#include "graphics/render_thread.h"
#include "graphics/renderer_hooks.h"
#include "input/game_keys.h"
#include "input/input_state.h"
#include "platform/input/input_queue.h"
#include "config/application_settings.h"
#include "core/text/language_table.h"
#include "support/log_capture.h"
#include "support/seam_guard.h"
#include "support/settings_guard.h"
#include "support/temp_home.h"
#include "ui/manager/ui_manager.h"
#include "ui/window_stack/window_stack.h"
#include "windows/dialogs/message_window.h"
#include "windows/dialogs/selection_window.h"
#include "windows/game_windows.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace zyn::app {

namespace {

// The renderer's save of the back buffer, recorded.
class SavingRenderer final : public graphics::RendererHooks {
public:
    bool run_render_call(const graphics::RenderCall& call) override
    {
        if (call.kind != graphics::kRenderCallScreenshot)
            return true;
        saves.push_back(std::string(call.text.c_str()) + " " + std::to_string(call.value));
        return true;
    }
    std::vector<std::string> saves;
};

class InputTickTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("ZYN2_HOME", home.path().c_str(), 1);
        app = std::make_unique<Application>();
        set_application(app.get());
        saved_selection = core::module_selection();
        core::module_selection().module_path = core::EngineString((home.path() + "/module/").c_str());
        platform::main_window_input().clear();
        input::input_state().init(platform::main_window_input());
        input::clear_game_keys();
        input::define_game_keys();
    }
    void TearDown() override
    {
        input::input_state().release_devices();
        input::clear_game_keys();
        core::module_selection() = saved_selection;
        set_application(nullptr);
        app.reset();
        unsetenv("ZYN2_HOME");
    }

    void tick()
    {
        app->frame_time = 0.05;
        app->tick();
    }

    test_support::TempHome home;
    core::ModuleSelection saved_selection;
    std::unique_ptr<Application> app;
};

TEST_F(InputTickTest, EachTickPollsTheMainWindowsInput)
{
    platform::main_window_input().push_key(57, true);  // Space: Jump
    tick();
    EXPECT_TRUE(input::is_game_key_pressed(5));
    tick();
    EXPECT_FALSE(input::is_game_key_pressed(5));
    EXPECT_TRUE(input::is_game_key_down(5));
    platform::main_window_input().push_key(57, false);
    tick();
    EXPECT_TRUE(input::is_game_key_released(5));
}

TEST_F(InputTickTest, TheBufferedMotionTheUiReadsBeforeThePollIsSmoothedIn)
{
    // The UI's input step reads the frame's buffered motion and writes it
    // for the poll, which adds the immediate motion of the same frame.
    input::input_state().buffered_mouse_dx = 12;  // a stale value from an earlier frame
    input::input_state().buffered_mouse_dy = 0;
    platform::main_window_input().push_mouse_motion(3, 0);
    tick();
    EXPECT_EQ(input::input_state().buffered_mouse_dx, 3);
    EXPECT_FLOAT_EQ(input::input_state().smoothed_mouse_x, 6.0f);
}

// The screenshot key reaches the renderer's save through the tick's hotkeys,
// once per press.
TEST_F(InputTickTest, PrintScreenSavesTheBackBufferOncePerPress)
{
    SavingRenderer renderer;
    test_support::SeamGuard<graphics::RendererHooks> renderer_guard(graphics::renderer_hooks_seam(), &renderer);
    constexpr int32_t kPrintScreen = 0xB7;
    platform::main_window_input().push_key(kPrintScreen, true);
    tick();
    tick();
    platform::main_window_input().push_key(kPrintScreen, false);
    tick();
    ASSERT_EQ(renderer.saves.size(), 1u);
    EXPECT_NE(renderer.saves[0].find("tv1.png 1"), std::string::npos) << renderer.saves[0];
}

// In edit mode Ctrl+Shift+V reads the settings, the texts and the skyboxes
// again, each step logged in order; outside edit mode, without both
// modifiers or in a frame that takes a screenshot, nothing is reloaded.
TEST_F(InputTickTest, EditModesCtrlShiftVReloadsTheSettingsInItsOrder)
{
    SavingRenderer renderer;
    test_support::SeamGuard<graphics::RendererHooks> renderer_guard(graphics::renderer_hooks_seam(), &renderer);
    test_support::SettingsGuard<config::settings::GeneralSettings> general{config::settings::general};
    test_support::SettingsGuard<core::LanguageTable> language{core::language_table()};
    home.write_file("Data/skyboxes.txt", "0\n");
    constexpr int32_t kV = 0x2F, kLeftCtrl = 0x1D, kRightShift = 0x36, kPrintScreen = 0xB7;
    const std::vector<std::string> steps = {"Loading settings...", "Initializing language...",
                                            "Loading language files...", "Loading skyboxes..."};
    struct Case {
        const char* what;
        bool edit_mode;
        std::vector<int32_t> held;
        std::vector<int32_t> with_v;  // pressed in V's frame
        bool reloads;
    };
    const Case cases[] = {{"edit mode", true, {kLeftCtrl, kRightShift}, {}, true},
                          {"not in edit mode", false, {kLeftCtrl, kRightShift}, {}, false},
                          {"without Shift", true, {kLeftCtrl}, {}, false},
                          {"with a screenshot", true, {kLeftCtrl, kRightShift}, {kPrintScreen}, false}};
    for (const Case& c : cases) {
        test_support::LogCapture log(home.path());
        ASSERT_TRUE(core::open_log());
        config::settings::general.bEditMode = c.edit_mode;
        for (const int32_t key : c.held)
            platform::main_window_input().push_key(key, true);
        tick();
        platform::main_window_input().push_key(kV, true);
        for (const int32_t key : c.with_v)
            platform::main_window_input().push_key(key, true);
        tick();
        platform::main_window_input().push_key(kV, false);
        for (const int32_t key : c.with_v)
            platform::main_window_input().push_key(key, false);
        for (const int32_t key : c.held)
            platform::main_window_input().push_key(key, false);
        tick();
        std::vector<std::string> logged;
        for (const std::string& line : log.lines()) {
            for (const std::string& step : steps) {
                if (line.size() >= step.size() && line.compare(line.size() - step.size(), step.size(), step) == 0)
                    logged.push_back(step);
            }
        }
        EXPECT_EQ(logged, c.reloads ? steps : std::vector<std::string>{}) << c.what;
    }
}

class DialogsTickTest : public InputTickTest {
protected:
    static constexpr int32_t kEscape = 1;

    void SetUp() override
    {
        InputTickTest::SetUp();
        wire_program();
        windows::build_game_windows();
    }
    void TearDown() override
    {
        ui::window_stack().delete_game_windows();
        ui::ui_manager().reset();
        ui::ui_manager().message_box_open = false;
        InputTickTest::TearDown();
    }

    test_support::AllSeamsGuard seams;
};

// The key reaches the message window's frame update, which writes the
// answer and leaves the stack.
TEST_F(DialogsTickTest, EscapeAnswersTheProgramsQuestionInTheTick)
{
    auto* question = dynamic_cast<windows::MessageWindow*>(ui::window_stack().window(ui::WindowId::message));
    ASSERT_NE(question, nullptr);
    int32_t answer = -1;
    question->setup_yes_no(core::EngineString("Leave?"), core::EngineString("Yes"), core::EngineString("No"), &answer);
    ui::window_stack().push(ui::WindowId::message);
    tick();
    EXPECT_EQ(answer, -1);
    platform::main_window_input().push_key(kEscape, true);
    tick();
    EXPECT_EQ(answer, windows::MessageWindow::kAnswerSecond);
    EXPECT_TRUE(ui::window_stack().ids().empty());
    EXPECT_FALSE(ui::ui_manager().message_box_open);
}

// The selection waits for a click and takes no key.
TEST_F(DialogsTickTest, TheProgramsSelectionTakesNoKey)
{
    auto* chooser = dynamic_cast<windows::SelectionWindow*>(ui::window_stack().window(ui::WindowId::selection));
    ASSERT_NE(chooser, nullptr);
    chooser->setup(core::EngineString("Which?"),
                   std::array<core::EngineString, windows::SelectionWindow::kOptionSlots>{});
    ui::window_stack().push(ui::WindowId::selection);
    platform::main_window_input().push_key(kEscape, true);
    tick();
    EXPECT_EQ(ui::window_stack().ids().size(), 1u);
    EXPECT_EQ(chooser->selected, windows::SelectionWindow::kNoSelection);
}

}  // namespace

}  // namespace zyn::app
