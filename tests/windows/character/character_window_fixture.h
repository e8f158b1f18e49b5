/*
 * Builds the world the character and statistics window tests run in and takes it down again. SetUp
 * fills global tables in a fixed order: skills, troops, layout variables, language, windows, then
 * the game, while copies of the variables and language wait in members for TearDown. A test
 * usually changes the troop or settings first, calls open() to switch windows, clicks through the
 * harness, and reads back the troop record, the widgets or opened(). The accessors look everything
 * up in those globals, so they hold only between SetUp and TearDown.
 */
#pragma once
// The character and statistics windows' tests: a small troop table (the
// player, a hero, a soldier), skills with their governing attributes, a
// fresh Game, the Sample module's layout variables, the real character,
// statistics, message and selection windows in their slots and a stand-in
// that notes its opening in every other slot; the windows driven through
// the real window stack and UI manager by the window harness, with clicks
// at the widgets' middles.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "campaign/flow/game_flow.h"
#include "campaign/game.h"
#include "config/application_settings.h"
#include "config/campaign_settings.h"
#include "config/game_variables.h"
#include "core/files/key_value_text.h"
#include "core/files/text_file_reader.h"
#include "core/text/language_table.h"
#include "platform/input/input_queue.h"
#include "script/interpreter/script.h"
#include "script/record_fixture.h"
#include "script/records/skill.h"
#include "script/records/troop.h"
#include "support/settings_guard.h"
#include "support/source_dir.h"
#include "support/temp_home.h"
#include "support/window_harness.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget.h"
#include "ui/widgets/image_button.h"
#include "ui/window_stack/window_stack.h"
#include "windows/character/character_window.h"
#include "windows/character/stats_window.h"
#include "windows/dialogs/message_window.h"
#include "windows/dialogs/selection_window.h"
#include "windows/presentations/presentation_windows_fixture.h"

namespace zyn::windows {

// The troop ids double as indexes into the names array in SetUp, so the order Player, Hero,
// Soldier has to match; the hero test there is `i <= kCharacterTestHero`.
constexpr int32_t kCharacterTestPlayer = 0;
constexpr int32_t kCharacterTestHero = 1;
constexpr int32_t kCharacterTestSoldier = 2;
constexpr int32_t kCharacterTestTroops = 3;
// Used as the window to return to. Tests look for this id in opened(), so its slot must keep a
// StandInWindow; a real window there would note nothing.
constexpr int32_t kCharacterTestMenu = 18;
// Skills of the table: 0 and 1 governed by intelligence, 2 by strength;
// 3 hidden; the rest not in the module.
constexpr int32_t kCharacterTestVisibleSkills = 3;

class CharacterWindowTest : public script::RecordTest {
protected:
    // The base SetUp runs first and the records are loaded before the windows and the game that
    // use them.
    void SetUp() override
    {
        RecordTest::SetUp();
        core::TextFileReader no_scripts;
        open_text(no_scripts, "scriptsfile version 1\n0\n");
        script::read_scripts(no_scripts);
        auto& skills = script::skills();
        // Every slot is first marked as absent, so a skill left by an earlier test cannot show up
        // as a row. The loop below assigns flags afresh for ids 0 to 3, which also drops the mark.
        for (int32_t id = 0; id < script::kSkillCount; ++id) {
            skills[static_cast<size_t>(id)] = script::Skill{};
            skills[static_cast<size_t>(id)].flags = script::kSkillFlagNotInFile;
        }
        const char* skill_names[] = {"Trade", "Tactics", "Power Strike", "Secret"};
        const int32_t governing[] = {script::kAttributeIntelligence, script::kAttributeIntelligence,
                                     script::kAttributeStrength, script::kAttributeStrength};
        for (int32_t id = 0; id < 4; ++id) {
            script::Skill& skill = skills[static_cast<size_t>(id)];
            skill.name = skill_names[id];
            skill.id.assign_standard_string("skl_test_" + std::to_string(id));
            skill.description = "Helps.";
            skill.max_level = 10;
            // The governing attribute is stored in the flags themselves; 0x100 is added for id 3
            // alone, the skill the tests expect to have no row.
            skill.flags = governing[id] | (id == 3 ? 0x100 : 0);
        }
        const char* names[kCharacterTestTroops] = {"Player", "Hero", "Soldier"};
        std::string records;
        for (int32_t i = 0; i < kCharacterTestTroops; ++i) {
            script::TroopText text;
            text.id = "trp_" + std::string(names[i]);
            text.name = names[i];
            text.plural = std::string(names[i]) + "s";
            text.flags = i <= kCharacterTestHero ? script::kTroopFlagHero : 0;
            records += text.text();
        }
        // The count must equal the number of records joined in the text, three here.
        load_troops(records, kCharacterTestTroops);
        script::Troop& player = script::get_troop(kCharacterTestPlayer);
        // Strength comes first and agility second: the tests start from 9 and 6 and expect 10 and
        // 7 after one click each.
        player.attributes = {9, 6, 7, 5};
        player.hit_points = 40.0f;
        player.attribute_points = 2;
        player.skill_points = 2;
        player.proficiency_points = 6;
        player.proficiencies = {30.0f, 20.0f, 20.0f, 15.0f, 15.0f, 15.0f, 0.0f};

        // Copied before the clear, so TearDown can put the earlier variables back; the clear
        // leaves just what the Sample file defines.
        m_saved_variables = config::game_variables();
        config::game_variables().clear();
        ASSERT_TRUE(core::load_key_value_text(
            core::EngineString((test_support::source_dir() + "/game/Modules/Sample/game_variables.txt").c_str()),
            config::game_variables()));
        m_saved_language = core::language_table();
        // The tests compare literal English texts such as "Weapon points: 11", so the language is
        // fixed here rather than inherited.
        core::language_table().set_language_code(core::EngineString("en"));
        core::language_table().load_language_files(core::EngineString((test_support::source_dir() + "/game/").c_str()));
        ui::WindowStack& stack = ui::window_stack();
        for (int32_t id = 0; id < ui::kWindowIdCount; ++id)
            stack.register_window(id, std::make_unique<StandInWindow>(id, openings));
        stack.register_window(ui::WindowId::message, std::make_unique<MessageWindow>());
        stack.register_window(ui::WindowId::selection, std::make_unique<SelectionWindow>());
        stack.register_window(ui::WindowId::character, std::make_unique<CharacterWindow>());
        stack.register_window(ui::WindowId::character_export, std::make_unique<StatsWindow>());
        // The face window is not built yet: creation goes on past its empty slot.
        stack.register_window(ui::WindowId::face_generator, nullptr);

        campaign::set_game(std::make_unique<campaign::Game>());
        campaign::game()->player_troop = kCharacterTestPlayer;
        campaign::game_flow().reset();
        // Off by default for the tests, or a tutorial message would cover the character window
        // during creation; the tutorial's own test turns it back on.
        config::settings::campaign.bSkipTutorial = true;
    }
    void TearDown() override
    {
        ui::WindowStack& stack = ui::window_stack();
        // The open windows are popped before their objects are deleted and before the game goes
        // away, so none is left on the stack pointing at something gone.
        while (!stack.ids().empty())
            stack.pop();
        stack.delete_game_windows();
        campaign::set_game(nullptr);
        campaign::game_flow().reset();
        config::game_variables() = m_saved_variables;
        core::language_table() = m_saved_language;
        RecordTest::TearDown();
    }

    [[nodiscard]] static campaign::Game& game() { return *campaign::game(); }
    [[nodiscard]] static script::Troop& player() { return script::get_troop(kCharacterTestPlayer); }
    [[nodiscard]] static CharacterWindow& window()
    {
        return *dynamic_cast<CharacterWindow*>(ui::window_stack().window(ui::WindowId::character));
    }
    [[nodiscard]] static StatsWindow& stats()
    {
        return *dynamic_cast<StatsWindow*>(ui::window_stack().window(ui::WindowId::character_export));
    }
    [[nodiscard]] static MessageWindow& message()
    {
        return *dynamic_cast<MessageWindow*>(ui::window_stack().window(ui::WindowId::message));
    }
    [[nodiscard]] static SelectionWindow& selection()
    {
        return *dynamic_cast<SelectionWindow*>(ui::window_stack().window(ui::WindowId::selection));
    }
    // The last id on the stack is the top window; -1 means that nothing is open.
    [[nodiscard]] static int32_t top_window()
    {
        const std::vector<int32_t>& ids = ui::window_stack().ids();
        return ids.empty() ? -1 : ids.back();
    }

    // Opens the character window for the troop from the game menu; `creating`
    // makes it the new campaign's first opening.
    CharacterWindow& open(int32_t troop = kCharacterTestPlayer, bool creating = false, int32_t window_mode = 1)
    {
        // The same window object serves every open() of a test, so the fields are set before the
        // switch and the following frame lets the window update its widgets.
        CharacterWindow& character = window();
        character.mode = window_mode;
        character.subject = troop;
        character.next_window = kCharacterTestMenu;
        // Without `creating` the stage is left as it was, which lets a test reopen the window in
        // the middle of a creation.
        if (creating)
            character.stage = kCharacterCreationStage;
        harness.switch_to(ui::WindowId::character);
        harness.frame();
        return character;
    }
    void click(const ui::Widget* widget)
    {
        // A failed ASSERT here leaves this helper but not the calling test, which goes on without
        // the click.
        ASSERT_NE(widget, nullptr);
        // The extents are relative to the position: at position 0.5 with extents 0 and 0.2 the
        // click lands at 0.6.
        harness.click(widget->position + (widget->extent_min + widget->extent_max) * 0.5f);
    }
    // Stricter than shown(): a disabled widget is still shown but not usable. A null widget is
    // neither.
    static bool usable(const ui::Widget* widget)
    {
        return widget && (widget->state & (ui::Widget::kHiddenState | ui::Widget::kDisabledState)) == 0;
    }
    static bool shown(const ui::Widget* widget) { return widget && !widget->is_hidden(); }
    static std::string text_of(const ui::Widget* widget) { return widget ? widget->text.c_str() : "<none>"; }
    // Types the text into whatever holds the focus, a character a frame.
    void type(const std::string& text)
    {
        // The cast keeps bytes above 127 positive; as a signed char, 0xFF would become -1, the
        // value handed over afterwards to say that no character is waiting.
        for (const char c : text) {
            ui::ui_manager().hand_character(static_cast<unsigned char>(c));
            harness.frame();
            ui::ui_manager().hand_character(-1);
        }
    }

    // The ids of the stand-in windows opened so far, in order.
    [[nodiscard]] std::vector<int32_t> opened() const
    {
        std::vector<int32_t> ids;
        for (const Opening& opening : openings)
            ids.push_back(opening.id);
        return ids;
    }

    // Grows from SetUp on, so a test clears it just before the action whose openings it wants to
    // check.
    std::vector<Opening> openings;
    test_support::TempHome home;
    test_support::WindowHarness harness;
    // Both guards are constructed with the fixture, before SetUp or a test writes to the settings
    // they cover.
    test_support::SettingsGuard<config::settings::CampaignSettings> campaign_settings{config::settings::campaign};
    test_support::SettingsGuard<config::settings::GeneralSettings> general_settings{config::settings::general};

private:
    core::KeyValueMap m_saved_variables;
    core::LanguageTable m_saved_language;
};

}  // namespace zyn::windows
