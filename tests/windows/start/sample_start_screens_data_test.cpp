// The Sample's data for the start screens: every button of the main and
// escape menus and every save slot's panel laid out on the screen without
// overlapping another, the save window's buttons, the loading screen's
// hints in each of the game's languages, and a text in both languages for
// every key the start screens show.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/files/key_value_text.h"
#include "support/source_dir.h"

namespace zyn::windows {

namespace {

// The first corner is the lower left and the second the upper right, both in screen coordinates.
// The name is only used in failure messages.
struct LaidOutRect {
    std::string what;
    float x0, y0, x1, y1;
};

// The file is read from the source tree, so the test checks the data as it is kept there. If it
// can't be loaded, the failure is recorded and the lookups that follow fail one by one as well.
core::KeyValueMap sample_game_variables()
{
    core::KeyValueMap variables;
    EXPECT_TRUE(core::load_key_value_text(
        core::EngineString((test_support::source_dir() + "/game/Modules/Sample/game_variables.txt").c_str()),
        variables));
    return variables;
}

// A missing key is recorded as a failure without ending the test, so one run names every missing
// key. The -100 returned for it lies far off the screen. Text that does not start with a number
// makes std::stof throw.
float variable(const core::KeyValueMap& variables, const std::string& key)
{
    const auto found = variables.find(core::EngineString(key.c_str()));
    EXPECT_NE(found, variables.end()) << key;
    return found == variables.end() ? -100.0f : std::stof(found->second.c_str());
}

LaidOutRect layout_rect(const core::KeyValueMap& variables, const std::string& prefix)
{
    const float x = variable(variables, prefix + "_position_x");
    const float y = variable(variables, prefix + "_position_y");
    return {prefix, x, y, x + variable(variables, prefix + "_size_x"), y + variable(variables, prefix + "_size_y")};
}

// Each rectangle lies on the screen (x 0..1, y 0..0.75) and overlaps no other.
void expect_apart_on_screen(const std::vector<LaidOutRect>& rects)
{
    for (size_t i = 0; i < rects.size(); ++i) {
        const LaidOutRect& a = rects[i];
        // The last two comparisons also reject a rectangle with a zero or negative size, which
        // could otherwise lie on the screen and overlap nothing.
        EXPECT_TRUE(a.x0 >= 0.0f && a.x1 <= 1.0f && a.y0 >= 0.0f && a.y1 <= 0.75f && a.x0 < a.x1 && a.y0 < a.y1)
            << a.what << " (" << a.x0 << ", " << a.y0 << ") - (" << a.x1 << ", " << a.y1 << ")";
        // Starting after i compares each pair once and never a rectangle with itself; the main
        // menu's eleven rectangles make 55 pairs.
        for (size_t j = i + 1; j < rects.size(); ++j) {
            const LaidOutRect& b = rects[j];
            // Two rectangles are apart when one ends before the other begins on at least one axis.
            // Touching edges are allowed, so one ending at x 0.3 and another starting at 0.3 pass.
            const bool apart = a.x1 <= b.x0 || b.x1 <= a.x0 || a.y1 <= b.y0 || b.y1 <= a.y0;
            EXPECT_TRUE(apart) << a.what << " overlaps " << b.what;
        }
    }
}

// The keys of a language file ("key|text" lines).
std::set<std::string> language_keys(const std::string& relative)
{
    std::ifstream in(test_support::source_dir() + "/" + relative);
    EXPECT_TRUE(in.good()) << relative;
    std::set<std::string> keys;
    std::string line;
    while (std::getline(in, line)) {
        const size_t bar = line.find('|');
        // A key without a text does not count: in "ui_ok|" the bar is at 5 and the size is 6, so
        // nothing follows it. A line without a bar is passed over too.
        if (bar != std::string::npos && bar + 1 < line.size())
            keys.insert(line.substr(0, bar));
    }
    return keys;
}

// The keys of the three files are merged, so it does not matter to the test which of them holds a
// given text.
std::set<std::string> language_folder_keys(const std::string& folder)
{
    std::set<std::string> keys;
    for (const char* file : {"ui_start.csv", "ui_loading.csv", "ui_dialogs.csv"}) {
        const std::set<std::string> some = language_keys(folder + "/" + file);
        keys.insert(some.begin(), some.end());
    }
    return keys;
}

}  // namespace

TEST(SampleStartScreensDataTest, TheMenusButtonsLieOnTheScreenApart)
{
    const core::KeyValueMap variables = sample_game_variables();
    std::vector<LaidOutRect> main_menu;
    for (const char* button : {"tutorial_button", "start_new_game_button", "resume_game_button", "multiplayer_button",
                               "custom_battle_button", "options_button", "credits_button", "quit_button"})
        main_menu.push_back(layout_rect(variables, std::string("initial_") + button));
    main_menu.push_back(layout_rect(variables, "initial_game_logo"));
    main_menu.push_back(layout_rect(variables, "initial_version_info"));
    main_menu.push_back(layout_rect(variables, "initial_module_version_info"));
    expect_apart_on_screen(main_menu);

    // Each screen gets a list of its own, since rectangles of different screens are never shown
    // together and may share the same place.
    std::vector<LaidOutRect> escape;
    for (const char* button :
         {"return_button", "options_button", "save_button", "save_as_button", "save_exit_button", "exit_button"})
        escape.push_back(layout_rect(variables, std::string("escape_") + button));
    escape.push_back(layout_rect(variables, "escape_game_logo"));
    expect_apart_on_screen(escape);
    // With a single rectangle there is no pair to compare, so this checks only that the logo lies
    // on the screen.
    expect_apart_on_screen({layout_rect(variables, "loading_game_logo")});
}

TEST(SampleStartScreensDataTest, TheNineSavePanelsAndTheSaveButtonsLieOnTheScreenApart)
{
    const core::KeyValueMap variables = sample_game_variables();
    constexpr float kPanelAspect = 1.5544f;  // the restore panel's width to its height
    constexpr float kShortButtonAspect = 3.0f;
    // The layout gives only a height for panels and buttons. Their widths follow from the fixed
    // proportions above, which have to match the shapes that are drawn or the overlap check means
    // nothing.
    const float height = variable(variables, "save_b_save_size_y");
    std::vector<LaidOutRect> rects;
    for (int slot = 0; slot < 9; ++slot) {
        // The slots fill three columns from left to right and then go down a row: slot 5 is column
        // 2 of row 1. The row's step is subtracted because y grows upwards.
        const float x = static_cast<float>(slot % 3) * variable(variables, "save_b_save_x_a") +
                        variable(variables, "save_b_save_x");
        const float y = variable(variables, "save_b_save_y") -
                        static_cast<float>(slot / 3) * variable(variables, "save_b_save_y_a");
        rects.push_back({"slot " + std::to_string(slot), x, y, x + height * kPanelAspect, y + height});
    }
    for (const char* button : {"save_b_done", "save_b_cancel", "save_b_delete"}) {
        const std::string prefix = button;
        const float x = variable(variables, prefix + "_x");
        const float y = variable(variables, prefix + "_y");
        // A height of 0.04 makes a button 0.12 wide.
        const float h = variable(variables, prefix + "_h");
        rects.push_back({prefix, x, y, x + h * kShortButtonAspect, y + h});
    }
    expect_apart_on_screen(rects);
    // The panel's three texts lie inside it, the name above the date above the error.
    const float name_y = variable(variables, "save_t_name_y");
    const float info_y = variable(variables, "save_t_info_y");
    const float error_y = variable(variables, "save_t_error_y");
    // The heights of the texts are measured from the panel's lower edge, which is why they are
    // compared with its height and with 0. The strict comparisons keep two texts from sharing a
    // line.
    EXPECT_TRUE(height > name_y && name_y > info_y && info_y > error_y && error_y >= 0.0f);
}

TEST(SampleStartScreensDataTest, EveryTextOfTheStartScreensAndEveryHintHasBothLanguages)
{
    const char* const keys[] = {"ui_start_tutorial",
                                "ui_start_a_new_game",
                                "ui_restore_a_saved_game",
                                "ui_multiplayer",
                                "ui_custom_battle",
                                "ui_options",
                                "ui_credits",
                                "ui_exit_to_windows",
                                "ui_version_value",
                                "ui_return_to_game",
                                "ui_save_and_exit",
                                "ui_save",
                                "ui_save_as",
                                "ui_quit_without_saving",
                                "ui_game_saved",
                                "ui_creating_game",
                                "ui_loading_setting_data",
                                "ui_loading_savegame_file",
                                "ui_loading_map_file",
                                "ui_initializing_map",
                                "ui_launching_game",
                                "ui_finished",
                                "ui_player",
                                "ui_hint",
                                "ui_day_datedisplay",
                                "ui_empty_slot",
                                "ui_restore",
                                "ui_cancel",
                                "ui_delete",
                                "ui_set_save_file_name",
                                "ui_confirm_delete_game",
                                "ui_error_removing_file",
                                "ui_ok",
                                "ui_yes",
                                "ui_no"};
    std::ifstream module_ini(test_support::source_dir() + "/game/Modules/Sample/module.ini");
    std::stringstream ini;
    ini << module_ini.rdbuf();
    // The search needs exactly this spelling, with one space on each side of the sign, and the 12
    // added below is its length. An unreadable file gives an empty text and stops at the assertion
    // after it.
    const size_t at = ini.str().find("num_hints = ");
    ASSERT_NE(at, std::string::npos);
    const int hints = std::stoi(ini.str().substr(at + 12));
    EXPECT_GE(hints, 2);
    for (const char* language : {"en", "de"}) {
        const std::set<std::string> engine = language_folder_keys(std::string("game/languages/") + language);
        for (const char* key : keys)
            EXPECT_TRUE(engine.contains(key)) << language << ": " << key;
        const std::set<std::string> module = language_keys(std::string("game/Modules/Sample/languages/") + language +
                                                           "/sample_hints.csv");
        // Hints are numbered from 1 up to and including the count, so raising num_hints without
        // adding the text in both languages fails here.
        for (int n = 1; n <= hints; ++n)
            EXPECT_TRUE(module.contains("hint_" + std::to_string(n))) << language << ": hint " << n;
    }
}

}  // namespace zyn::windows
