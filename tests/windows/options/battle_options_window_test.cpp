// The battle and campaign tabs through the real window stack and UI
// manager: every row shows its setting when the tab opens and writes the
// player's change back at once (a click on the row's arrow, box, list or
// slider); the captions of the sliders, the battle size counted from the
// module's least to its most, the corpses and ragdolls turning the preset
// to custom and following a preset, the fields of view held still while a
// server locks them, the difficulty rating following the rows that weigh
// on it, and Done writing the [Battle] values to the configuration file.

#include "windows/options/battle_options_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "campaign/game.h"
#include "config/config_files.h"
#include "config/config_keys.h"
#include "platform/fs/file_system.h"
#include "ui/widgets/arrow_selector.h"
#include "ui/widgets/check_box.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/number_box.h"
#include "ui/widgets/slider.h"
#include "windows/options/campaign_options_window.h"
#include "windows/options/options_tabs_fixture.h"

namespace zyn::windows {

namespace {

namespace bo = config::settings;

class BattleOptionsWindowTest : public OptionsTabsTest {
protected:
    // The stack and the opening helpers work with plain slot numbers, so the window id is
    // converted once here.
    static constexpr int32_t kCampaignTab = ui::window_slot(ui::WindowId::campaign_options);

    void SetUp() override
    {
        OptionsTabsTest::SetUp();
        ui::WindowStack& stack = ui::window_stack();
        // Registered after the base has set up the stack, so that the real tabs hold these two
        // slots.
        stack.register_window(ui::WindowId::battle_options, std::make_unique<BattleOptionsWindow>());
        stack.register_window(ui::WindowId::campaign_options, std::make_unique<CampaignOptionsWindow>());
    }
    void TearDown() override
    {
        // Only tests that look at the difficulty rating set a Game; it is cleared here for all of
        // them before the base takes down the rest.
        campaign::set_game(nullptr);
        OptionsTabsTest::TearDown();
    }
    // Tests set a value first and open the tab afterwards, because a row takes its setting when
    // the tab opens.
    BattleOptionsWindow& open_battle() { return open_tab<BattleOptionsWindow>(kBattleTab, kEscapeMenu); }
    CampaignOptionsWindow& open_campaign() { return open_tab<CampaignOptionsWindow>(kCampaignTab, kEscapeMenu); }
    // The row's control, scrolled into the panel.
    ui::Widget& battle_control(BattleOptionsWindow& tab, const char* name)
    {
        BattleOptionControl* control = tab.find_control(name);
        // An ASSERT cannot stand in a function that returns a value, so a missing row is reported
        // here and another widget is returned in its place. Where the caller then casts to a
        // different kind of control, the reference cast throws and ends the test.
        EXPECT_NE(control, nullptr) << name;
        if (!control)
            return *tab.frame.done_button;
        // A row outside the visible part of the panel could not be hit by a click, so it is
        // scrolled in first.
        scroll_into_view(tab.frame, *control->control);
        return *control->control;
    }
    // The slider moved to that share of its track by a click.
    void click_slider_at(ui::Widget& slider, float share)
    {
        // The height is set so that a click at half of it falls inside the slider; the width is
        // kept, since the share is taken from it.
        slider.set_extent(core::Vec2(slider.extent_max.x, kDrawnControlHeight));
        // A share of 0.8 clicks at four fifths of the width and at half the height.
        harness.click(slider.position + core::Vec2(slider.extent_max.x * share, slider.extent_max.y * 0.5f));
    }
    [[nodiscard]] static std::string value_text_of(BattleOptionsWindow& tab, const char* name)
    {
        const BattleOptionControl* control = tab.find_control(name);
        // "(none)" stands both for an unknown row and for a row without a caption, so either one
        // fails a comparison with a number.
        return control && control->value_text ? control->value_text->get_text().c_str() : "(none)";
    }

private:
    // These guards cover four settings groups that the case tables below write through pointers or
    // that the campaign tab changes.
    test_support::SettingsGuard<bo::BattleAiSettings> m_battle_ai{bo::battle_ai};
    test_support::SettingsGuard<bo::CampaignAiSettings> m_campaign_ai{bo::campaign_ai};
    test_support::SettingsGuard<bo::PhysicsSettings> m_physics{bo::physics};
    test_support::SettingsGuard<bo::MessagesSettings> m_messages{bo::messages};
};

// Every setting of the tab, each with a value other than its default.
struct BattleChoiceCase {
    const char* control;
    // Points at the live setting, so one loop can set it before the tab opens and read what the
    // row wrote afterwards.
    int32_t* setting;
    // The number of entries the selector must offer; it has to be 3 or more, as the test starts at
    // 1 and steps to 2 before it wraps.
    int32_t choices;
};

// A new selector row of the tab needs only a line here to be checked for its start value, its step
// and its wrap.
const BattleChoiceCase kBattleSelectorCases[] = {
    {"defend_dir_control_button", &bo::battle.iDefendControl, 4},
    {"defend_dir_control_mounted_button", &bo::battle.iMountedDefendControl, 4},
    {"attack_dir_control_button", &bo::battle.iAttackControl, 4},
    {"attack_dir_control_mounted_button", &bo::battle.iMountedAttackControl, 4},
    {"lance_control_button", &bo::battle.iLanceControl, 3},
    {"combat_ai_button", &bo::battle_ai.iReduceBattleAi, 3},
    {"combat_speed_button", &bo::battle.iCombatSpeed, 5},
    {"banner_mode_button", &bo::battle.iBannerMode, 4},
    {"banner_outline_mode_button", &bo::battle.iBannerOutlineMode, 4},
};

struct BattleCheckCase {
    const char* control;
    // The live flag, which the test starts from both false and true.
    bool* setting;
};

// The rows draw on three settings groups, physics, battle and messages, though they share one tab.
const BattleCheckCase kBattleCheckCases[] = {
    {"ragdoll_soak", &bo::physics.bRagdollSoak},
    {"ragdoll_soak_apply_force", &bo::physics.bRagdollSoakApplyForce},
    {"attack_dir", &bo::battle.bShowAttackDirection},
    {"reticule", &bo::battle.bShowReticle},
    {"dynamic_banner_transparency", &bo::battle.bDynamicBannerTransparency},
    {"show_damage", &bo::messages.bShowDamage},
    {"show_shot_difficulty", &bo::messages.bShowShotDifficulty},
    {"show_casualties", &bo::messages.bShowCasualties},
    {"show_experience", &bo::messages.bShowExperienceGain},
    {"show_proficiency", &bo::messages.bShowProficiencyGain},
    {"dismount_horse_on_use", &bo::battle.bDismountHorseOnUse},
};

struct BattleSliderCase {
    const char* control;
    float* setting;
    // The ends of the slider's range are checked exactly, so a changed range in the tab must be
    // changed here too.
    float low;
    float high;
    bool whole;  // the setting keeps the whole part only
};

// The battle size runs to 10 on the slider, although its caption reaches the module's most at a
// setting of 1. Only the two fields of view drop their fraction when stored.
const BattleSliderCase kBattleSliderCases[] = {
    {"first_person_field_of_view_slider", &bo::battle.fFirstPersonFieldOfView, 55.0f, 100.0f, true},
    {"third_person_field_of_view_slider", &bo::battle.fThirdPersonFieldOfView, 55.0f, 100.0f, true},
    {"combat_difficulty_slider", &bo::battle.fDamageToSelf, 0.1f, 1.0f, false},
    {"friend_combat_difficulty_slider", &bo::battle.fDamageToFriends, 0.1f, 1.0f, false},
    {"battle_size_slider", &bo::battle.fBattleSize, 0.0f, 10.0f, false},
    {"blood_amount_slider", &bo::battle.fBloodMultiplier, 1.0f, 3.0f, false},
};

}  // namespace

TEST_F(BattleOptionsWindowTest, TheTabHoldsTwentyNineRowsInTheirOrderAllInsideThePanelsContent)
{
    BattleOptionsWindow& tab = open_battle();
    // An ASSERT, because front() and back() below are undefined on an empty list.
    ASSERT_EQ(tab.controls.size(), 29u);
    EXPECT_STREQ(tab.controls.front().row->control_name, "first_person_field_of_view_slider");
    EXPECT_STREQ(tab.controls.back().row->control_name, "dismount_horse_on_use");
    // The first row gives its label's height and the last its control's, which works because the
    // two parts of a row lie level. Heights grow upwards, so the first is the larger, and 29 rows
    // lie 28 steps apart from end to end.
    const float first = tab.controls.front().label->relative_position.y;
    const float last = tab.controls.back().control->relative_position.y;
    EXPECT_NEAR(first - last, 28 * OptionsFrame::kRowStep, 1e-4f);
    // The lowest row too lies in the content, where scrolling reaches it.
    EXPECT_GE(last, 0.0f);
}

TEST_F(BattleOptionsWindowTest, EachSelectorShowsItsSettingAndItsRightArrowWritesTheNextChoice)
{
    for (const BattleChoiceCase& c : kBattleSelectorCases) {
        *c.setting = 1;
        // Opened again for each case, so that the row picks up the 1 just written.
        BattleOptionsWindow& tab = open_battle();
        // The cast to a reference throws when the row holds another kind of control, which fails
        // the test.
        auto& selector = dynamic_cast<ui::ArrowSelector&>(battle_control(tab, c.control));
        EXPECT_EQ(selector.items.size(), static_cast<size_t>(c.choices)) << c.control;
        EXPECT_EQ(selector.get_int_value(), 1) << c.control;
        ASSERT_NE(selector.right_arrow, nullptr);
        // One click goes from 1 to 2, and the setting must hold it at once, without Done.
        click(*selector.right_arrow);
        EXPECT_EQ(*c.setting, 2) << c.control;
        // Past the last choice the selector comes round to the first.
        for (int32_t i = 2; i < c.choices; ++i)
            click(*selector.right_arrow);
        // The loop clicks choices - 2 times: with 4 choices the setting goes 2, 3, 0; with 3
        // choices a single click goes from 2 to 0.
        EXPECT_EQ(*c.setting, 0) << c.control;
    }
}

TEST_F(BattleOptionsWindowTest, EachCheckBoxShowsItsSettingAndAClickWritesItTheOtherWay)
{
    for (const BattleCheckCase& c : kBattleCheckCases) {
        // Starting from both values shows that the box reads its setting, not a fixed default, and
        // that a click works in both directions.
        for (const bool start : {false, true}) {
            *c.setting = start;
            BattleOptionsWindow& tab = open_battle();
            ui::Widget& box = battle_control(tab, c.control);
            EXPECT_EQ(box.get_bool_value(), start) << c.control;
            // Just one click per opening, so the setting must end as the opposite of the start.
            click_box(box);
            EXPECT_EQ(*c.setting, !start) << c.control;
        }
    }
}

TEST_F(BattleOptionsWindowTest, EachSliderShowsItsSettingInItsRangeAndAClickWritesTheValue)
{
    for (const BattleSliderCase& c : kBattleSliderCases) {
        *c.setting = c.low + (c.high - c.low) * 0.25f;
        // The setting now lies a quarter into the range: 55 + 45 * 0.25 = 66.25 for a field of
        // view, 0.1 + 0.9 * 0.25 = 0.325 for a damage share.
        BattleOptionsWindow& tab = open_battle();
        auto& slider = dynamic_cast<ui::Slider&>(battle_control(tab, c.control));
        EXPECT_FLOAT_EQ(slider.float_min, c.low) << c.control;
        EXPECT_FLOAT_EQ(slider.float_max, c.high) << c.control;
        // Even the fields of view show the fraction they were given, here 66.25; it is lost only
        // when the player moves the slider.
        EXPECT_FLOAT_EQ(slider.get_float_value(), *c.setting) << c.control;
        click_slider_at(slider, 0.8f);
        const float value = slider.get_float_value();
        // The click aims at 0.8 of the width, but the check asks only for the upper half, so it
        // does not depend on how exactly the track maps a click to a value.
        EXPECT_GT(value, c.low + (c.high - c.low) * 0.5f) << c.control;
        // For the whole-number rows the slider keeps its fraction while the setting drops it: a
        // slider at 91.6 stores 91.
        EXPECT_FLOAT_EQ(*c.setting, c.whole ? std::floor(value) : value) << c.control;
    }
}

TEST_F(BattleOptionsWindowTest, TheHorseCameraListWritesTheChosenWay)
{
    // The setting is the index of the list's entry, so 1 must show as the second one.
    bo::battle.iHorseCameraMode = 1;
    BattleOptionsWindow& tab = open_battle();
    auto& combo = dynamic_cast<ui::ComboBox&>(battle_control(tab, "turn_camera_with_horse_button"));
    // An ASSERT, as items[3] is read two lines further down.
    ASSERT_EQ(combo.items.size(), 4u);
    EXPECT_EQ(combo.get_int_value(), 1);
    EXPECT_EQ(std::string(combo.items[3].c_str()), "Always");
    // The list closes on the entry "Always", and its index 3 goes straight into the setting.
    choose_item(combo, 3);
    EXPECT_EQ(bo::battle.iHorseCameraMode, 3);
}

TEST_F(BattleOptionsWindowTest, TheSliderCaptionsShowWholeDegreesPercentagesAndTheBattleSize)
{
    // One case sets all three captions at once: a field of view, a damage share, and a battle size
    // with the module's bounds.
    struct Case {
        const char* what;
        float first_view;
        float damage;
        float size;
        int32_t size_min;
        int32_t size_max;
        const char* view_text;
        const char* damage_text;
        const char* size_text;
    };
    // The size is least + share * (most - least), rounded: 30 + 0.5 * 120 = 90; 30 + 0.5 * 1 =
    // 30.5 shows 30; 30 + 0.75 * 1 = 30.75 shows 31; 40 + 0.3422 * 260 = 128.97 shows 129. The
    // field of view is cut, not rounded, so 75.6 shows 75.
    const Case cases[] = {
        {"halfway", 75.6f, 0.25f, 0.5f, 30, 150, "75", "25%", "90"},
        {"an exact half goes down", 55.0f, 1.0f, 0.5f, 30, 31, "55", "100%", "30"},
        {"above a half goes up", 100.0f, 0.1f, 0.75f, 30, 31, "100", "10%", "31"},
        {"the Sample's module", 60.0f, 0.5f, 0.3422f, 40, 300, "60", "50%", "129"},
    };
    for (const Case& c : cases) {
        bo::battle.fFirstPersonFieldOfView = c.first_view;
        bo::battle.fDamageToSelf = c.damage;
        bo::battle.fBattleSize = c.size;
        bo::battle.iBattleSizeMin = c.size_min;
        bo::battle.iBattleSizeMax = c.size_max;
        // The bounds are settings as well and must be in place before the tab opens, since the
        // caption is made from them.
        BattleOptionsWindow& tab = open_battle();
        EXPECT_EQ(value_text_of(tab, "first_person_field_of_view_slider"), c.view_text) << c.what;
        EXPECT_EQ(value_text_of(tab, "combat_difficulty_slider"), c.damage_text) << c.what;
        EXPECT_EQ(value_text_of(tab, "battle_size_slider"), c.size_text) << c.what;
        // The free function must agree with the caption, as later tests use it to work out what a
        // caption should say.
        EXPECT_EQ(battle_size_shown(c.size, c.size_min, c.size_max), std::stoi(c.size_text)) << c.what;
    }
}

TEST_F(BattleOptionsWindowTest, MovingTheBattleSizeSliderRewritesItsCaptionAndTheRating)
{
    // Set before the tab opens, so that there is a campaign for the rating to describe.
    campaign::set_game(std::make_unique<campaign::Game>());
    bo::battle.iBattleSizeMin = 30;
    bo::battle.iBattleSizeMax = 150;
    // At 0 the caption is the module's least, 30, whatever the most is.
    bo::battle.fBattleSize = 0.0f;
    BattleOptionsWindow& tab = open_battle();
    // Copied into a string, because the widget's text is replaced once the slider moves.
    const std::string rating_before = tab.frame.difficulty_text->get_text().c_str();
    auto& slider = dynamic_cast<ui::Slider&>(battle_control(tab, "battle_size_slider"));
    EXPECT_EQ(value_text_of(tab, "battle_size_slider"), "30");
    click_slider_at(slider, 0.5f);
    // Half of a range of 0 to 10 lies well above 1; stopping here keeps a click that missed from
    // being judged by the checks below.
    ASSERT_GT(bo::battle.fBattleSize, 1.0f);
    EXPECT_EQ(value_text_of(tab, "battle_size_slider"),
              std::to_string(battle_size_shown(bo::battle.fBattleSize, 30, 150)));
    EXPECT_NE(tab.frame.difficulty_text->get_text().c_str(), rating_before) << "a larger battle rates harder";
}

TEST_F(BattleOptionsWindowTest, EachRowThatWeighsOnTheDifficultyRefreshesTheRatingAndTheOthersLeaveIt)
{
    campaign::set_game(std::make_unique<campaign::Game>());
    struct Case {
        const char* control;
        // Whether a change in this row must refresh the rating.
        bool rates;
    };
    // The banner mode is the counterexample: its setting changes like the others, but the rating
    // has to stay as it was.
    const Case cases[] = {{"defend_dir_control_button", true}, {"defend_dir_control_mounted_button", true},
                          {"lance_control_button", true},      {"combat_ai_button", true},
                          {"combat_speed_button", true},       {"banner_mode_button", false}};
    for (const Case& c : cases) {
        BattleOptionsWindow& tab = open_battle();
        // A rating out of date, which only a refresh replaces.
        tab.frame.difficulty_text->set_text(core::EngineString("stale"));
        auto& selector = dynamic_cast<ui::ArrowSelector&>(battle_control(tab, c.control));
        click(*selector.right_arrow);
        // The text differs from "stale" exactly when the row refreshed it, so one comparison
        // serves both kinds of row.
        EXPECT_EQ(std::string(tab.frame.difficulty_text->get_text().c_str()) != "stale", c.rates) << c.control;
    }
}

TEST_F(BattleOptionsWindowTest, ChangingTheCorpsesOrRagdollsTurnsThePresetToCustom)
{
    for (const char* name : {"number_of_corpses_button", "number_of_ragdolls_button"}) {
        // Set anew for each of the two boxes, because the first round leaves the preset at 0 and
        // one of the counts raised by one.
        bo::graphics.iPreset = 3;
        bo::battle.iMaxNumCorpses = 50;
        bo::battle.iMaxNumRagdolls = 10;
        BattleOptionsWindow& tab = open_battle();
        // The list's index equals the preset's number; 0 is the custom one.
        ASSERT_EQ(tab.frame.quality_combo->get_int_value(), 3);
        auto& box = dynamic_cast<ui::NumberBox&>(battle_control(tab, name));
        EXPECT_EQ(box.get_int_value(), std::string(name) == "number_of_corpses_button" ? 50 : 10);
        ASSERT_NE(box.up_arrow, nullptr);
        // The arrow adds one: 50 corpses become 51, or 10 ragdolls become 11.
        click(*box.up_arrow);
        EXPECT_EQ(std::string(name) == "number_of_corpses_button" ? bo::battle.iMaxNumCorpses
                                                                  : bo::battle.iMaxNumRagdolls,
                  std::string(name) == "number_of_corpses_button" ? 51 : 11)
            << name;
        // Both the setting and the list at the tab's foot have to change, or the player would see
        // a preset that no longer fits the counts.
        EXPECT_EQ(bo::graphics.iPreset, 0) << name;
        EXPECT_EQ(tab.frame.quality_combo->get_int_value(), 0) << name;
    }
}

TEST_F(BattleOptionsWindowTest, APresetChosenInTheTabSetsTheCorpsesAndRagdollsBoxesAgain)
{
    // The start counts differ from those of preset 4, so boxes that kept their opening values
    // would be noticed.
    bo::graphics.iPreset = 3;
    bo::battle.iMaxNumCorpses = 50;
    bo::battle.iMaxNumRagdolls = 10;
    BattleOptionsWindow& tab = open_battle();
    choose_item(*tab.frame.quality_combo, 4);  // very high: 100 corpses, 50 ragdolls
    ASSERT_EQ(bo::battle.iMaxNumCorpses, 100);
    // The settings alone are not enough: the boxes were filled when the tab opened and have to be
    // set again after the preset changes them.
    EXPECT_EQ(tab.find_control("number_of_corpses_button")->control->get_int_value(), 100);
    EXPECT_EQ(tab.find_control("number_of_ragdolls_button")->control->get_int_value(), 50);
    EXPECT_FALSE(tab.frame.preset_changed) << "read once";
}

TEST_F(BattleOptionsWindowTest, WhileTheServerLocksTheViewBothFieldOfViewSlidersAndCaptionsStandStill)
{
    // Static, so the lambda can read it without a capture while the test switches it between
    // frames.
    static bool locked = true;
    BattleOptionsWindow& tab = open_battle();
    // Stands in for the tab's own question to the server, so the lock can be tested without a
    // session.
    tab.field_of_view_locked = [] { return locked; };
    bo::battle.fFirstPersonFieldOfView = 75.0f;
    // The setting was written after the tab had opened, so the slider is brought to the same value
    // by hand.
    tab.find_control("first_person_field_of_view_slider")->control->set_float_value(75.0f);
    // The lock takes effect in a frame, not at the moment the answer changes; the same holds for
    // the unlocking below.
    harness.frame();
    for (const char* name : {"first_person_field_of_view_slider", "third_person_field_of_view_slider"}) {
        const BattleOptionControl* control = tab.find_control(name);
        EXPECT_TRUE(control->control->is_disabled()) << name;
        EXPECT_TRUE(control->value_text->is_disabled()) << name;
    }
    // A slider of another row shows that the lock is limited to the two fields of view.
    EXPECT_FALSE(tab.find_control("combat_difficulty_slider")->control->is_disabled());
    // On a free slider a click at 0.9 of the width would set a value far above 75, so an unchanged
    // 75 means the click was ignored.
    click_slider_at(*tab.find_control("first_person_field_of_view_slider")->control, 0.9f);
    EXPECT_FLOAT_EQ(bo::battle.fFirstPersonFieldOfView, 75.0f) << "a locked slider cannot be moved";
    locked = false;
    harness.frame();
    EXPECT_FALSE(tab.find_control("first_person_field_of_view_slider")->control->is_disabled());
    // A static outlives the test, so it is put back for a repeated run in the same process.
    locked = true;
}

TEST_F(BattleOptionsWindowTest, WithoutAServerTheFieldOfViewIsNeverLocked)
{
    core::game_context().network_mode = core::NetworkMode::single_player;
    EXPECT_FALSE(server_locks_field_of_view());
    // Being a client is not enough for a lock: with no session present the answer has to be false,
    // too.
    core::game_context().network_mode = core::NetworkMode::client;
    EXPECT_FALSE(server_locks_field_of_view()) << "no session to have locked it";
}

TEST_F(BattleOptionsWindowTest, DoneWritesTheChangedBattleValuesToTheConfigurationFile)
{
    // The player's file as the program reads it at start-up: it holds the keys it sets.
    const std::string path = config::get_user_config_path().c_str();
    // Both keys start with values that one click each will change, and both are present because
    // Done is checked on keys the file already holds.
    ASSERT_TRUE(platform::write_file(path, "[Battle]\niCombatSpeed=2\nbShowReticle=true\n"));
    config::read_config_keys(config::get_user_config_path());
    // Makes sure the file was really read; otherwise the check for 3 at the end would rest on a
    // chance start value.
    ASSERT_EQ(bo::battle.iCombatSpeed, 2);
    BattleOptionsWindow& tab = open_battle();
    // One step of the arrow takes the combat speed from 2 to 3; the box below goes from true to
    // false.
    click(*dynamic_cast<ui::ArrowSelector&>(battle_control(tab, "combat_speed_button")).right_arrow);
    click_box(battle_control(tab, "reticule"));
    click_done(tab.frame);
    harness.frame();
    // Done must lead back to the window the tab was opened from and open nothing else.
    EXPECT_EQ(openings, std::vector<int32_t>{kEscapeMenu});
    const std::optional<std::string> written = platform::read_file(path);
    // Ends the test if the file is missing, as the optional is dereferenced below.
    ASSERT_TRUE(written.has_value());
    // The [Battle] section's lines, whatever ends them.
    std::vector<std::string> battle_lines;
    // Holds the header last met, so that a key of the same name in another section is not taken
    // for one of [Battle].
    std::string section;
    std::istringstream lines(*written);
    for (std::string line; std::getline(lines, line);) {
        // getline cuts at the line feed only, so a carriage return before it would stay and spoil
        // the comparison of whole lines.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A header line changes the section and is not collected itself.
        if (!line.empty() && line.front() == '[')
            section = line;
        else if (section == "[Battle]")
            battle_lines.push_back(line);
    }
    const auto holds = [&](const char* line) {
        // Compares whole lines: "iCombatSpeed=30" would not pass for "iCombatSpeed=3".
        return std::find(battle_lines.begin(), battle_lines.end(), line) != battle_lines.end();
    };
    EXPECT_TRUE(holds("iCombatSpeed=3"));
    EXPECT_TRUE(holds("bShowReticle=false"));
}

TEST_F(BattleOptionsWindowTest, TheCampaignTabWritesTheCampaignAiAndTheRatingAndTheCheatSwitch)
{
    // The rating compared below needs a campaign, so it is set before the tab opens.
    campaign::set_game(std::make_unique<campaign::Game>());
    // Starts in the middle, so that one click on the right arrow reaches 2 without wrapping.
    bo::campaign_ai.iReduceCampaignAi = 1;
    bo::general.bCheatMode = false;
    CampaignOptionsWindow& tab = open_campaign();
    // The selector and the box are used through plain pointers from here on, so the test stops if
    // the layout lacks one.
    ASSERT_NE(tab.campaign_ai_selector, nullptr);
    ASSERT_NE(tab.cheats_check, nullptr);
    EXPECT_EQ(tab.campaign_ai_selector->get_int_value(), 1);
    EXPECT_EQ(std::string(tab.campaign_ai_selector->items[1].c_str()), "Average");
    EXPECT_FALSE(tab.cheats_check->get_bool_value());
    // The check box lies one row below the selector.
    EXPECT_NEAR(tab.campaign_ai_label->position.y - tab.cheats_check->position.y, OptionsFrame::kRowStep, 1e-4f);
    const std::string rating_before = tab.frame.difficulty_text->get_text().c_str();
    click(*tab.campaign_ai_selector->right_arrow);
    // The change is in the setting at once, and the rating is refreshed by the same click.
    EXPECT_EQ(bo::campaign_ai.iReduceCampaignAi, 2);
    EXPECT_NE(tab.frame.difficulty_text->get_text().c_str(), rating_before) << "a weaker AI rates easier";
    // Clicked on and off again, which shows that the switch writes both ways and leaves it off at
    // the end.
    click_box(*tab.cheats_check);
    EXPECT_TRUE(bo::general.bCheatMode);
    click_box(*tab.cheats_check);
    EXPECT_FALSE(bo::general.bCheatMode);
}

}  // namespace zyn::windows
