// The Sample's panel presentation as the program runs it: read from the
// shipped module files and driven through the program's wiring (both
// operation sets, the script host), headless. Its load trigger builds the
// title, the two buttons, the slider and its value text; a click on the
// greeting button changes the title, the slider's change reaches the
// module's global variable and its text, and the closing button ends it by
// time. The debug console's command queues it as the game's next screen,
// and the main menu's presentation shows the same panel.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "app/program_wiring.h"
#include "campaign/game.h"
#include "core/context/game_context.h"
#include "core/log/log.h"
#include "script/interpreter/script_context.h"
#include "script/loading/module_record_files.h"
#include "script/loading/module_script_files.h"
#include "script/records/presentation_kind.h"
#include "support/log_capture.h"
#include "support/seam_guard.h"
#include "support/source_dir.h"
#include "support/temp_home.h"
#include "support/test_statements.h"
#include "ui/ui_flags.h"
#include "ui/widget.h"
#include "ui/widget_container.h"
#include "ui/window_stack/presentation.h"
#include "windows/console_commands.h"

namespace zyn::app {

namespace {

// The panel's global variables, numbered in the order the Sample's scripts declare them.
constexpr int64_t kPanelVolumeGlobal = 15;
// Its overlays in the order its load trigger makes them.
enum PanelOverlay : int32_t { kTitle, kGreet, kClose, kSlider, kVolumeText, kPanelOverlayCount };

// Starts the presentation in a host of the screen's size and plays the
// panel through it: its overlays, the greeting, the slider and the close.
void play_the_panel(int32_t id, const test_support::LogCapture& log)
{
    ui::WidgetContainer host{core::EngineString("host")};
    host.set_extent(core::Vec2(1.0f, 0.75f));
    ui::Presentation presentation;
    presentation.start(host, id);
    ASSERT_EQ(presentation.overlay_count(), kPanelOverlayCount);
    auto text_of = [&](int32_t overlay) { return std::string(presentation.get_overlay(overlay)->get_text().c_str()); };
    EXPECT_EQ(text_of(kTitle), "The Sample Panel");
    EXPECT_EQ(text_of(kGreet), "Greet");
    EXPECT_EQ(text_of(kClose), "Close");
    EXPECT_EQ(presentation.get_overlay(kSlider)->get_kind(), 2);
    EXPECT_EQ(text_of(kVolumeText), "Volume: 0");
    EXPECT_EQ(presentation.get_overlay(kTitle)->color & 0xFFFFFF, 0xFFFFFFu) << "the script colours its texts";
    EXPECT_GT(presentation.duration, 1000.0f) << "it stays until closed";

    presentation.get_overlay(kGreet)->raise_event(ui::kEventActivated);
    presentation.update();
    EXPECT_EQ(text_of(kTitle), "Hello from the panel!");

    ui::Widget& slider = *presentation.get_overlay(kSlider);
    slider.set_float_value(42.7f);
    slider.raise_event(ui::kEventActivated);
    presentation.update();
    EXPECT_EQ(script::script_context().get_global_variable(kPanelVolumeGlobal), 42);
    EXPECT_EQ(text_of(kVolumeText), "Volume: 42");

    presentation.get_overlay(kClose)->raise_event(ui::kEventActivated);
    presentation.update();
    EXPECT_EQ(presentation.duration, 0.0f) << "its window ends it by time";
    EXPECT_FALSE(log.logged("SCRIPT ERROR")) << "every operation of the panel is known";
    presentation.stop();
    EXPECT_TRUE(script::set_global_variable(kPanelVolumeGlobal, 0));
}

// The console's presentation and the main menu's show the same panel
// through the module's shared scripts.
TEST(SamplePanelWiringTest, ThePanelAnswersItsButtonsAndSliderThroughTheProgramsOperations)
{
    test_support::TempHome home;
    test_support::LogCapture log(home.path());
    ASSERT_TRUE(core::open_log());
    test_support::AllSeamsGuard restore;
    wire_program();
    test_support::reset_script_machine();
    const core::EngineString module((test_support::source_dir() + "/game/Modules/Sample/").c_str());
    ASSERT_GT(script::load_strings_file(module), 0);
    ASSERT_GT(script::load_scripts_file(module), 0);
    ASSERT_GT(script::load_presentations_file(module), 0);

    campaign::set_game(std::make_unique<campaign::Game>());
    core::GameContext context;
    windows::run_console_command(context, "presentation prsnt_sample_panel");
    ASSERT_FALSE(campaign::game()->screen_stack.empty());
    const int32_t panel = campaign::game()->screen_stack.back().id;
    EXPECT_EQ(campaign::game()->screen_stack.back().kind, 15);
    ASSERT_EQ(script::find_presentation(panel)->name, core::EngineString("prsnt_sample_panel"));
    {
        SCOPED_TRACE("prsnt_sample_panel");
        play_the_panel(panel, log);
    }
    const int32_t main_menu = script::builtin_presentation_id(script::kPrsntGameStart);
    ASSERT_GE(main_menu, 0) << "the Sample has a main menu presentation";
    {
        SCOPED_TRACE("prsnt_game_start");
        play_the_panel(main_menu, log);
    }

    campaign::set_game(nullptr);
    script::clear_presentations();
    // No module strings or scripts are left behind: empty files read over them.
    std::ofstream(home.path() + "/strings.txt") << "stringsfile version 1\n0\n";
    std::ofstream(home.path() + "/scripts.txt") << "scriptsfile version 1\n0\n";
    const core::EngineString empty_module((home.path() + "/").c_str());
    EXPECT_EQ(script::load_strings_file(empty_module), 0);
    EXPECT_EQ(script::load_scripts_file(empty_module), 0);
    test_support::reset_script_machine();
}

}  // namespace

}  // namespace zyn::app
