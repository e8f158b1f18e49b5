// The character window through the real window stack and UI manager: the
// "+" buttons spend points into the troop (agility also gives weapon
// points), Reset puts back exactly what the troop was, the "+" of a skill
// hides when the governing attribute is too low, the name box renames the
// player, and character creation asks the saving policy and keeps Done
// disabled until every point but five weapon points is spent and a name given.

#include <gtest/gtest.h>

#include "windows/character/character_window_fixture.h"
#include "ui/widgets/focus_widget.h"

namespace zyn::windows {

namespace {

// Turns a skill id into its row in the window's parallel widget arrays. The result is -1 for a
// skill without a row; callers that index with it must ask for a listed skill, as a cast to size_t
// would make -1 enormous.
int32_t skill_row(const CharacterWindow& window, int32_t skill)
{
    for (int32_t j = 0; j < window.visible_count; ++j) {
        if (window.visible_skills[static_cast<size_t>(j)] == skill)
            return j;
    }
    return -1;
}

}  // namespace

// Four skills are in the table and three get rows. A larger y is higher on the screen, so the
// descending comparisons mean that row 0 stands on top.
TEST_F(CharacterWindowTest, HiddenSkillsGetNoRowAndTheFirstSkillIsOnTop)
{
    CharacterWindow& character = open();
    ASSERT_EQ(character.visible_count, kCharacterTestVisibleSkills);
    EXPECT_EQ(skill_row(character, 3), -1) << "the hidden skill";
    EXPECT_EQ(text_of(character.skill_labels[0]), "Trade");
    EXPECT_GT(character.skill_labels[0]->position.y, character.skill_labels[1]->position.y);
    EXPECT_GT(character.skill_labels[1]->position.y, character.skill_labels[2]->position.y);
}

// Traced from the fixture's values: agility 6 becomes 7, attribute points go from 2 to 1, weapon
// points from 6 to 11. The strength click then takes the last attribute point, 9 becomes 10, and
// the weapon points stay at 11.
TEST_F(CharacterWindowTest, RaisingAgilityTakesAnAttributePointAndGivesFiveWeaponPoints)
{
    CharacterWindow& character = open();
    ASSERT_TRUE(usable(character.attribute_buttons[script::kAttributeAgility]));
    click(character.attribute_buttons[script::kAttributeAgility]);
    EXPECT_EQ(player().get_attribute(script::kAttributeAgility), 7);
    EXPECT_EQ(player().attribute_points, 1);
    EXPECT_EQ(player().proficiency_points, 11);
    EXPECT_EQ(text_of(character.point_texts[2]), "Weapon points: 11");
    EXPECT_EQ(text_of(character.attribute_labels[script::kAttributeAgility]), "AGI: 7");

    click(character.attribute_buttons[script::kAttributeStrength]);
    EXPECT_EQ(player().get_attribute(script::kAttributeStrength), 10);
    EXPECT_EQ(player().proficiency_points, 11) << "only agility gives weapon points";
    EXPECT_EQ(player().attribute_points, 0);
    // The buttons' visibility is checked after another frame, once the window has had a chance to
    // react to the spent point.
    harness.frame();
    EXPECT_FALSE(shown(character.attribute_buttons[0])) << "no attribute points left";
}

TEST_F(CharacterWindowTest, ResetAfterSpendingRestoresTheTroopExactlyAndHidesItself)
{
    script::Troop& troop = player();
    // Level 1 is set before the copy, so a reset that merely zeroed the skills would fail the
    // comparison.
    troop.set_skill_level(2, 1);
    // A copy, whereas `troop` refers to the live record that the clicks change; a reference here
    // would compare the record with itself.
    const script::Troop before = troop;
    CharacterWindow& character = open();
    harness.frame();
    EXPECT_FALSE(shown(character.reset_button));

    click(character.attribute_buttons[script::kAttributeStrength]);
    click(character.skill_buttons[static_cast<size_t>(skill_row(character, 2))]);
    click(character.proficiency_buttons[0]);
    // These asserts prove that all three clicks spent something; otherwise the comparisons after
    // the reset would pass with nothing to undo. The weapon point cost and gain are deliberately
    // left open by using less-than and greater-than.
    ASSERT_EQ(troop.get_skill_level(2), 2);
    ASSERT_LT(troop.proficiency_points, 6);
    ASSERT_GT(troop.get_proficiency(0), 30.0f);
    harness.frame();
    ASSERT_TRUE(usable(character.reset_button));

    click(character.reset_button);
    harness.frame();
    EXPECT_EQ(troop.attribute_points, before.attribute_points);
    EXPECT_EQ(troop.skill_points, before.skill_points);
    EXPECT_EQ(troop.proficiency_points, before.proficiency_points);
    EXPECT_EQ(troop.attributes, before.attributes);
    EXPECT_EQ(troop.skills, before.skills);
    EXPECT_EQ(troop.proficiencies, before.proficiencies);
    EXPECT_EQ(troop.hit_points, before.hit_points);
    EXPECT_FALSE(shown(character.reset_button));
    EXPECT_EQ(text_of(character.attribute_labels[0]), "STR: 9");
}

// The button shows while the level is below the attribute divided by the setting, rounded down.
// With 12 and 4 the limit is 3, so level 2 may rise and level 3 may not; with 8 and 3 the limit is
// 2; a setting of 0 counts as 1, giving a limit of 2 for attribute 2.
TEST_F(CharacterWindowTest, ASkillsPlusNeedsEnoughOfItsGoverningAttribute)
{
    struct Case {
        int32_t per_level;
        int32_t attribute;
        int32_t level;
        bool plus;
    };
    const Case cases[] = {
        {4, 12, 3, false},                                      // 12 / 4 = 3 levels: no fourth
        {4, 12, 2, true},  {3, 12, 3, true}, {3, 8, 2, false},  // 8 / 3 = 2
        {0, 2, 1, true},                                        // a factor below 1 counts as 1
    };
    for (const Case& c : cases) {
        // The setting, attribute and level are all written before open(), so each case is judged
        // by a newly opened window.
        config::settings::campaign.iAttributeRequiredPerSkillLevel = c.per_level;
        player().attributes[script::kAttributeStrength] = c.attribute;
        player().set_skill_level(2, c.level);
        CharacterWindow& character = open();
        EXPECT_EQ(shown(character.skill_buttons[static_cast<size_t>(skill_row(character, 2))]), c.plus)
            << c.per_level << " " << c.attribute << " " << c.level;
    }
}

// The warning compares the attribute with 3 x (level + 1) whatever the setting says. The setting
// is 4 here to tell the two apart: by 4 the next level would need 16 and strength 12 would warn,
// but by 3 it needs exactly 12 and does not.
TEST_F(CharacterWindowTest, HoveringASkillExplainsItAndWarnsOnlyByTheFactorThree)
{
    config::settings::campaign.iAttributeRequiredPerSkillLevel = 4;
    player().attributes[script::kAttributeStrength] = 12;
    player().set_skill_level(2, 3);
    CharacterWindow& character = open();
    const int32_t row = skill_row(character, 2);
    ui::Widget* label = character.skill_labels[static_cast<size_t>(row)];
    // The mouse moves over the label without a click, and two frames pass before the explanation
    // is checked.
    harness.move_mouse(label->position + (label->extent_min + label->extent_max) * 0.5f);
    harness.frame();
    harness.frame();
    EXPECT_EQ(character.explained, row);
    EXPECT_EQ(character.explained_kind, kExplainSkill);
    EXPECT_FALSE(shown(character.explanation_warning)) << "3 x (3 + 1) does not exceed 12";

    player().attributes[script::kAttributeStrength] = 11;
    // The attribute was changed directly in the record, so the explanation is refreshed by hand;
    // the hovered row is still the one explained, and 12 now exceeds 11.
    character.refresh_explanation();
    EXPECT_TRUE(shown(character.explanation_warning));
    EXPECT_EQ(text_of(character.explanation_warning), "Not enough Strength to learn this skill.");
}

TEST_F(CharacterWindowTest, TheNameBoxRenamesThePlayerCharacter)
{
    CharacterWindow& character = open();
    // Outside creation the click keeps the existing name, and the typed letter is added to its
    // end: "Player" becomes "PlayerX".
    click(character.name_box);
    type("X");
    type("\r");  // Enter gives the focus up
    harness.frame();
    EXPECT_STREQ(player().name.c_str(), "PlayerX");
    EXPECT_EQ(player().renamed, 1);
}

// Six is one above the five weapon points that may remain unspent, and the attribute and skill
// points are zero, so the weapon points alone hold Done back once a name is given.
TEST_F(CharacterWindowTest, CreationKeepsDoneDisabledWithSixWeaponPointsLeft)
{
    // With option 0 no saving question comes up, so the window goes straight to creating; the
    // empty name is what brings up the hint text.
    game().character_option = 0;
    player().name.clear();
    player().attribute_points = 0;
    player().skill_points = 0;
    player().proficiency_points = 6;
    CharacterWindow& character = open(kCharacterTestPlayer, true, 0);
    ASSERT_EQ(character.creation, kCharacterCreating);
    // Focusing the box wipes the hint, which is why the name typed below is "Ylva" alone and not
    // the hint with letters added.
    EXPECT_TRUE(character.name_box->clear_on_focus);
    EXPECT_EQ(text_of(character.name_box), "Enter name here...");
    EXPECT_TRUE(character.stats_button->is_hidden());
    click(character.name_box);
    type("Ylva\r");
    EXPECT_STREQ(player().name.c_str(), "Ylva");
    harness.frame();
    EXPECT_TRUE(character.done_button->is_disabled()) << "named, but six weapon points left";

    ASSERT_TRUE(usable(character.proficiency_buttons[0]));
    click(character.proficiency_buttons[0]);
    // At most 5 rather than exactly 5, as the test does not fix how many points one click takes.
    ASSERT_LE(player().proficiency_points, 5);
    harness.frame();
    EXPECT_FALSE(character.done_button->is_disabled());

    openings.clear();
    click(character.done_button);
    EXPECT_EQ(character.creation, kCharacterNotCreating);
    EXPECT_EQ(opened(), (std::vector<int32_t>{kCharacterTestMenu})) << "no face window: on to what follows";
}

// Five weapon points may be kept, so in the first case the hint is all that holds Done back, and a
// click on the box removes it without anything being typed. A single attribute or skill point left
// keeps Done disabled even after that click.
TEST_F(CharacterWindowTest, CreationWithFivePointsLeftWaitsForTheFirstClickOnTheNameHint)
{
    struct Case {
        int32_t attribute_points;
        int32_t skill_points;
        bool enabled_after_click;
    };
    const Case cases[] = {{0, 0, true}, {1, 0, false}, {0, 1, false}};
    for (const Case& c : cases) {
        game().character_option = 0;
        // The name is emptied in each pass so that the hint shows again, since the troop and the
        // window are shared by all cases.
        player().name.clear();
        player().attribute_points = c.attribute_points;
        player().skill_points = c.skill_points;
        player().proficiency_points = 5;
        CharacterWindow& character = open(kCharacterTestPlayer, true, 0);
        harness.frame();
        EXPECT_TRUE(character.done_button->is_disabled()) << "the hint still shows";
        click(character.name_box);
        harness.frame();
        EXPECT_EQ(!character.done_button->is_disabled(), c.enabled_after_click)
            << c.attribute_points << " " << c.skill_points;
    }
}

// The button's index is the answer stored: option 0 gives save_anytime 0 and option 1 gives 1.
// Creation stays pending while the selection window is on top and starts once the answer is in.
TEST_F(CharacterWindowTest, CreationAsksTheSavingPolicyAndKeepsTheAnswer)
{
    struct Case {
        int32_t option;
        int32_t save_anytime;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}}) {
        game().character_option = 1;
        // 7 is neither answer, so both cases prove that the value was really written.
        game().save_anytime = 7;
        CharacterWindow& character = open(kCharacterTestPlayer, true, 0);
        ASSERT_EQ(top_window(), ui::window_slot(ui::WindowId::selection));
        EXPECT_EQ(character.creation, kCharacterCreationPending);
        ASSERT_NE(selection().option_buttons[static_cast<size_t>(c.option)], nullptr);
        click(selection().option_buttons[static_cast<size_t>(c.option)]);
        harness.frame();
        EXPECT_EQ(game().save_anytime, c.save_anytime);
        EXPECT_EQ(character.creation, kCharacterCreating);
        EXPECT_EQ(top_window(), ui::window_slot(ui::WindowId::character));
    }
}

// The order on the stack is selection, then message, then the character window again. The tutorial
// appears after the policy answer, and closing it leaves creation running.
TEST_F(CharacterWindowTest, TheTutorialFollowsTheSavingPolicyAnswerOnceUnlessSkipped)
{
    config::settings::campaign.bSkipTutorial = false;
    game().character_option = 1;
    open(kCharacterTestPlayer, true, 0);
    click(selection().option_buttons[1]);
    harness.frame();
    ASSERT_EQ(top_window(), ui::window_slot(ui::WindowId::message));
    EXPECT_EQ(text_of(message().question_label),
              "Spend your attribute, skill and weapon points with the + buttons, then type your name and click Done.");
    click(message().button1);
    EXPECT_EQ(top_window(), ui::window_slot(ui::WindowId::character));
    EXPECT_EQ(window().creation, kCharacterCreating);

    // Opened again while creating: the tutorial does not come back.
    open(kCharacterTestPlayer, false, 0);
    EXPECT_EQ(top_window(), ui::window_slot(ui::WindowId::character));
}

// Both ways out must note the same single opening. The window is opened a second time because Done
// has already closed it, and key 1 is Escape.
TEST_F(CharacterWindowTest, DoneAndEscapeCloseToTheWindowThatOpenedIt)
{
    CharacterWindow& character = open();
    openings.clear();
    click(character.done_button);
    EXPECT_EQ(opened(), (std::vector<int32_t>{kCharacterTestMenu}));

    open();
    openings.clear();
    harness.press_key(1);
    EXPECT_EQ(opened(), (std::vector<int32_t>{kCharacterTestMenu}));
}

TEST_F(CharacterWindowTest, StatisticsOpensTheStatisticsWindowReturningHere)
{
    CharacterWindow& character = open();
    click(character.stats_button);
    // Both windows here are real ones and note no openings, so the test reads the top of the stack
    // instead of opened().
    EXPECT_EQ(top_window(), ui::window_slot(ui::WindowId::character_export));
    EXPECT_EQ(stats().next_window, ui::window_slot(ui::WindowId::character));
    click(stats().done_button);
    EXPECT_EQ(top_window(), ui::window_slot(ui::WindowId::character));
}

// Each case presses its key twice in the same open window, first with cheats off and then on, so
// the mode has to be read at the key press and not when the window opens.
TEST_F(CharacterWindowTest, CheatKeysNeedCheatModeAndLeftCtrl)
{
    struct Case {
        int32_t key;
        int32_t experience;  // after the key, from 0 at level 1
        int32_t level;
        bool proficiencies_raised;
    };
    const Case cases[] = {
        {0x2D, 1000, 2, false},    // X: 1000 experience
        {0x26, 29999, 14, false},  // L: steps of 29999 until past the next level (one, from 0)
        {0x11, 0, 1, true},        // W: every proficiency raised
    };
    for (const Case& c : cases) {
        player().experience = 0;
        player().level = 1;
        player().proficiencies = {30.0f, 20.0f, 20.0f, 15.0f, 15.0f, 15.0f, 0.0f};
        config::settings::general.bCheatMode = false;
        open();
        // Left Ctrl goes down one frame earlier and stays held through both presses; it is
        // released below so that the next case and the final check do not inherit it.
        platform::main_window_input().push_key(0x1D, true);
        harness.frame();
        harness.press_key(c.key);
        EXPECT_EQ(player().experience, 0) << "no cheat mode, key " << c.key;
        config::settings::general.bCheatMode = true;
        harness.press_key(c.key);
        platform::main_window_input().push_key(0x1D, false);
        harness.frame();
        EXPECT_EQ(player().experience, c.experience) << c.key;
        EXPECT_EQ(player().level, c.level) << c.key;
        // The comparison is between two booleans, so it also fails if X or L raises a proficiency;
        // indexes 0 and 3 start from different values, 30 and 15.
        EXPECT_EQ(player().get_proficiency(0) > 30.0f, c.proficiencies_raised) << c.key;
        EXPECT_EQ(player().get_proficiency(3) > 15.0f, c.proficiencies_raised) << c.key;
    }
    // Without Ctrl nothing happens.
    player().experience = 0;
    // Cheat mode is still on from the last case, so the missing Ctrl is the one reason for nothing
    // to happen.
    open();
    harness.press_key(0x2D);
    EXPECT_EQ(player().experience, 0);
}

}  // namespace zyn::windows
