#pragma once
// The notes and game log windows' tests: four troops (two of one name), a
// Game with two factions, three quests, two towns and two info pages, the
// notes language's texts, the Sample module's layout variables, the real
// notes and game log windows in their slots and a stand-in noting its
// opening in every other slot; the windows driven through the real window
// stack and UI manager by the window harness.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "campaign/factions/faction.h"
#include "campaign/flow/game_flow.h"
#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/quests/quest.h"
#include "config/campaign_settings.h"
#include "config/game_variables.h"
#include "core/files/key_value_text.h"
#include "core/text/language_table.h"
#include "script/record_fixture.h"
#include "script/records/troop.h"
#include "support/settings_guard.h"
#include "support/source_dir.h"
#include "support/window_harness.h"
#include "ui/widget.h"
#include "ui/widgets/image_button.h"
#include "ui/window_stack/window_stack.h"
#include "windows/notes/game_log_window.h"
#include "windows/notes/note_pages.h"
#include "windows/notes/notes_window.h"

namespace zyn::windows {

// The troop ids are positions in the name list of SetUp, so the two must change together; 0 and 2
// share the name "Archer".
constexpr int32_t kNotesTestArcher = 0;
constexpr int32_t kNotesTestBandit = 1;
constexpr int32_t kNotesTestSecondArcher = 2;
constexpr int32_t kNotesTestCaptain = 3;
constexpr int32_t kNotesTestTroops = 4;
constexpr int32_t kNotesTestQuests = 3;
// The window number that open_notes gives as the one to return to; a recorder stands in its slot,
// so returning there shows up in opened.
constexpr int32_t kNotesTestMap = 6;

class NotesTest : public script::RecordTest {
protected:
    void SetUp() override
    {
        // The base must run first, as the loaders and the home directory used below come from it.
        RecordTest::SetUp();
        load_scripts("0\n");  // no note hooks: the stored notes are the pages
        // A troop's index here is its id, from which its "trp_" string is made as well.
        const char* names[kNotesTestTroops] = {"Archer", "Bandit", "Archer", "Captain"};
        std::string records;
        for (int32_t i = 0; i < kNotesTestTroops; ++i) {
            script::TroopText text;
            text.id = "trp_" + std::to_string(i);
            text.name = names[i];
            text.plural = std::string(names[i]) + "s";
            records += text.text();
        }
        load_troops(records, kNotesTestTroops);
        // Each line is a key and its text around a bar. The space before "(%d days old)" is part
        // of the text and parts the age from the note. Only the roads page gets a text here, so
        // that the rivers page can show its own.
        m_home.write_file("languages/en/notes.csv", "ui_report_is_value_days_old| (%d days old)\n"
                                                    "ui_report_is_current| (current)\n"
                                                    "ui_click_button_to_view_note|Pick a name.\n"
                                                    "ui_this_page_contains_no_information|Nothing here yet.\n"
                                                    "ui_other_pages_that_link_here|Linked from: \n"
                                                    "ui_troops2|Troops\n"
                                                    "ui_quests|Quests\n"
                                                    "ip_roads_text|The roads of {reg1} ways.\n");
        // The code matches the "en" folder written above and is set before the files are loaded.
        core::language_table().set_language_code(core::EngineString("en"));
        core::language_table().load_language_files(core::EngineString((m_home.path() + "/").c_str()));

        // A copy of the global variables, put back in TearDown, so that the Sample's layout does
        // not reach other tests.
        m_saved_variables = config::game_variables();
        config::game_variables().clear();
        // If the file cannot be read, SetUp ends here: googletest skips the test's body but still
        // runs TearDown, which must therefore cope with no Game having been set.
        ASSERT_TRUE(core::load_key_value_text(
            core::EngineString((test_support::source_dir() + "/game/Modules/Sample/game_variables.txt").c_str()),
            config::game_variables()));
        ui::WindowStack& stack = ui::window_stack();
        // Recorders fill every slot first and the two real windows take theirs afterwards; the
        // other way round the recorders would displace them.
        for (int32_t id = 0; id < ui::kWindowIdCount; ++id)
            stack.register_window(id, std::make_unique<test_support::OpeningRecorder>(id, opened));
        stack.register_window(ui::WindowId::notes, std::make_unique<NotesWindow>());
        stack.register_window(ui::WindowId::game_log, std::make_unique<GameLogWindow>());

        campaign::set_game(std::make_unique<campaign::Game>());
        campaign::Game& g = game();
        for (const char* name : {"Kingdom", "Outlaws"}) {
            campaign::Faction& faction = g.factions.emplace_back();
            faction.name = name;
            // Gives "fac_Kingdom" and "fac_Outlaws".
            faction.string_id = core::EngineString("fac_").concat_cstr(name);
        }
        // The markup in the first name lets the tests check that titles and links drop it.
        const char* quests[kNotesTestQuests] = {"Deliver <b>a</b> Letter", "Clear the Road", "Find the Ford"};
        for (int32_t i = 0; i < kNotesTestQuests; ++i) {
            campaign::Quest& quest = g.quests.emplace_back();
            quest.string_id = core::EngineString::format("qst_%d", i);
            quest.name = quest.display_name = quests[i];
        }
        // The tests address these parties as 0 and 1, in the order of creation.
        for (const char* name : {"Westmarch", "Eastford"}) {
            const int32_t id = g.parties.create_party();
            g.get_party(id)->name = name;
            g.get_party(id)->string_id = core::EngineString("p_").concat_cstr(name);
        }
        for (const char* id : {"ip_roads", "ip_rivers"}) {
            campaign::InfoPage& page = g.info_pages.emplace_back();
            page.id = id;
            // Starting at 3 leaves out "ip_", so "ip_roads" is named "roads".
            page.name = core::EngineString(id).substring(3, static_cast<int32_t>(std::strlen(id)));
            page.text = "Own text.";
        }
        // The notes of info pages live in a list beside the pages and share their index, so it is
        // sized once all the pages are there.
        g.info_page_notes.assign(g.info_pages.size(), script::StringSlots());
        // The day against which stamps are aged: a note stamped 3 is 7 days old.
        g.day_count = 10;
        campaign::game_flow().reset();
    }
    void TearDown() override
    {
        ui::WindowStack& stack = ui::window_stack();
        // The stack is emptied and its game windows are deleted while the Game still exists; only
        // then is the Game dropped.
        while (!stack.ids().empty())
            stack.pop();
        stack.delete_game_windows();
        campaign::set_game(nullptr);
        campaign::game_flow().reset();
        config::game_variables() = m_saved_variables;
        RecordTest::TearDown();
    }

    // Valid between SetUp and TearDown only, since it dereferences the current Game without a
    // check.
    [[nodiscard]] static campaign::Game& game() { return *campaign::game(); }
    // A note of a record: text and stamp in the slot.
    static void note(int32_t kind, int32_t id, int32_t slot, const char* text, int32_t stamp = -1)
    {
        // note_slots hands out a read-only view; the cast lets the test write into the record
        // itself.
        auto* notes = const_cast<script::StringSlots*>(note_slots(kind, id));
        // A failed ASSERT leaves this helper only; the calling test carries on with the note
        // unwritten.
        ASSERT_NE(notes, nullptr);
        notes->strings[static_cast<size_t>(slot)] = text;
        notes->values[static_cast<size_t>(slot)] = stamp;
        // The flag is what lists the record, so writing a note lists it too.
        notes->flag = true;
    }
    // Lists a record without giving it a note, for pages that are listed yet empty.
    static void list(int32_t kind, int32_t id)
    {
        auto* notes = const_cast<script::StringSlots*>(note_slots(kind, id));
        ASSERT_NE(notes, nullptr);
        notes->flag = true;
    }
    [[nodiscard]] static NotesWindow& notes_window()
    {
        // The cast yields null if some other window holds the slot, so this relies on the
        // registration in SetUp.
        return *dynamic_cast<NotesWindow*>(ui::window_stack().window(ui::WindowId::notes));
    }
    [[nodiscard]] static GameLogWindow& game_log_window()
    {
        return *dynamic_cast<GameLogWindow*>(ui::window_stack().window(ui::WindowId::game_log));
    }
    // Opens the notes on the page, from the map.
    NotesWindow& open_notes(int32_t kind, int32_t id)
    {
        // Kind and entry must be in the Game before the switch, because the window takes its page
        // from there when it opens.
        game().note_kind = kind;
        game().note_entry = id;
        notes_window().next_window = kNotesTestMap;
        harness.switch_to(ui::WindowId::notes);
        harness.frame();
        return notes_window();
    }
    void click(const ui::Widget* widget)
    {
        ASSERT_NE(widget, nullptr);
        // Aims at the widget's middle: with extents from 0 to 0.2 the click lands 0.1 from its
        // position.
        harness.click(widget->position + (widget->extent_min + widget->extent_max) * 0.5f);
    }
    static bool usable(const ui::Widget* widget)
    {
        // A missing widget counts as not usable, so a test that expects false also passes when the
        // layout lacks the button.
        return widget && (widget->state & (ui::Widget::kHiddenState | ui::Widget::kDisabledState)) == 0;
    }
    static std::string text_of(const ui::Widget* widget) { return widget ? widget->text.c_str() : "<none>"; }

    // Filled by the recorders in the order the windows open; the last entry is the latest.
    std::vector<int32_t> opened;
    test_support::WindowHarness harness;
    // Covers the campaign settings, of which tests change bAutoCreateNoteIndices.
    test_support::SettingsGuard<config::settings::CampaignSettings> m_campaign{config::settings::campaign};

private:
    core::KeyValueMap m_saved_variables;
};

}  // namespace zyn::windows
