// The notes pages' texts: a record's notes joined by empty lines with the
// age of each stored report, an info page's own text, the quests that link
// to a page (once per note that does), which records each kind lists, and
// the list's order by name, where equal names are never swapped.

#include "windows/notes/note_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/context/game_context.h"
#include "windows/notes/notes_fixture.h"

namespace zyn::windows {

namespace {

using NotePagesTest = NotesTest;

// Copies the text into a std::string while the temporary page is still alive, so the expectations
// compare characters and not pointers.
std::string page_text_of(int32_t kind, int32_t id) { return build_note_page(kind, id).text.c_str(); }

// The fixture sets the day to 10, and each stamp is measured against it: 3 gives 10 - 3 = 7 days
// old, 10 is today, 12 lies ahead and still reads as current, and -1 adds no age at all.
TEST_F(NotePagesTest, NotesAreJoinedByAnEmptyLineEachStoredReportWithItsAge)
{
    note(kNotePageTroop, kNotesTestCaptain, 0, "Rode in.", 3);
    note(kNotePageTroop, kNotesTestCaptain, 3, "Left at dawn.", 10);
    note(kNotePageTroop, kNotesTestCaptain, 7, "Expected back.", 12);
    note(kNotePageTroop, kNotesTestCaptain, 15, "Unstamped.", -1);
    const NotePage page = build_note_page(kNotePageTroop, kNotesTestCaptain);
    // The page counts as listed because note() sets the record's flag along with the text.
    EXPECT_TRUE(page.listed);
    EXPECT_EQ(std::string(page.title.c_str()), "Captain");
    EXPECT_EQ(std::string(page.text.c_str()), "Rode in. (7 days old)\n\n"
                                              "Left at dawn. (current)\n\n"
                                              "Expected back. (current)\n\n"
                                              "Unstamped.");
}

TEST_F(NotePagesTest, AModuleHookThatAnswersGivesTheNotesWithoutAges)
{
    // Without the hook this note would show as "Stored." with an age of 10 - 2 = 8 days; neither
    // its text nor its age may appear below.
    note(kNotePageFaction, 1, 0, "Stored.", 2);
    load_scripts("1\ngame_get_faction_note 0\n" + script::block_text({{test_support::kTestSetResult, {1}}}));
    // The hook's answer is read from string register 0, which the script itself leaves alone, so
    // it is filled here beforehand.
    core::game_context().script.string_registers[0] = "From the hook.";
    const std::string text = page_text_of(kNotePageFaction, 1);
    std::string expected = "From the hook.";
    // The hook answers alike for whichever slot is asked, so the text comes back once per slot,
    // kCount times in all, with an empty line between two.
    for (int32_t slot = 1; slot < script::StringSlots::kCount; ++slot)
        expected += "\n\nFrom the hook.";
    EXPECT_EQ(text, expected);
}

TEST_F(NotePagesTest, AnInfoPageWithoutNotesShowsItsOwnTextWithTokens)
{
    // Register 1 fills the {reg1} token of ip_roads_text. Page 0 takes that language text over its
    // own "Own text."; page 1 has no ip_rivers_text in the fixture's file and so falls back to its
    // own.
    core::game_context().script.registers[1] = 4;
    EXPECT_EQ(page_text_of(kNotePageInfo, 0), "The roads of 4 ways.") << "the language's <id>_text";
    EXPECT_EQ(page_text_of(kNotePageInfo, 1), "Own text.");
    // Slot 2 is written while slot 0 stays empty, so the page's own text still leads and the note
    // follows it.
    note(kNotePageInfo, 1, 2, "A ford upstream.");
    EXPECT_EQ(page_text_of(kNotePageInfo, 1), "Own text.\n\nA ford upstream.") << "its text stands for note 0";
    note(kNotePageInfo, 1, 0, "Fords.");
    EXPECT_EQ(page_text_of(kNotePageInfo, 1), "Fords.\n\nA ford upstream.") << "until note 0 is written";
    // The fixture names a page by its id without the "ip_" prefix, so "ip_rivers" is titled
    // "rivers".
    EXPECT_EQ(std::string(build_note_page(kNotePageInfo, 1).title.c_str()), "rivers");
}

// Quest 0 mentions the troop in two notes and is listed twice; quest 1
// mentions it but the page links to quest 1 already; quest 2 mentions it
// but is neither started nor listed.
TEST_F(NotePagesTest, QuestsLinkingToAPageFollowItOncePerNote)
{
    // This note links to quest 1, which is why quest 1 stays out of the "Linked from" line
    // although its own note mentions the troop.
    note(kNotePageTroop, kNotesTestBandit, 0, "Wanted, see <qst=1>Clear the Road</>.");
    note(kNotePageQuest, 0, 0, "Find <trp=1>the bandit</>.");
    note(kNotePageQuest, 0, 4, "The <trp=1>bandit</> fled.");
    note(kNotePageQuest, 1, 0, "Chase <trp=1>him</>.");
    // Written straight into the slot, not through note(), so the quest's flag stays unset and the
    // mention alone does not make it link.
    game().find_quest(2)->string_slots.strings[0] = "Ask <trp=1>him</>.";
    // The quest's name holds bold markup, yet the link reads "Deliver a Letter" without it.
    EXPECT_EQ(page_text_of(kNotePageTroop, kNotesTestBandit), "Wanted, see <qst=1>Clear the Road</>.\n\nLinked from: "
                                                              "<qst=0>Deliver a Letter</>, <qst=0>Deliver a Letter</>");

    // Started quests link too; a page with no notes says so first.
    game().find_quest(2)->status = 0x100;
    // Only the flag is set, so the captain is listed with no notes and his page starts with the
    // "Nothing here yet." text.
    list(kNotePageTroop, kNotesTestCaptain);
    game().find_quest(2)->string_slots.strings[1] = "Report to <trp=3>the captain</>.";
    EXPECT_EQ(page_text_of(kNotePageTroop, kNotesTestCaptain),
              "Nothing here yet.\n\nLinked from: <qst=2>Find the Ford</>");
    EXPECT_EQ(page_text_of(kNotePageTroop, kNotesTestArcher), "Pick a name.") << "not listed: no links searched";
}

TEST_F(NotePagesTest, EachKindListsWhatItsFlagsOrItsNotesSay)
{
    // Has both the flag and a note, so the bandit appears in either mode.
    note(kNotePageTroop, kNotesTestBandit, 0, "Seen.");
    // Writing through the slots directly leaves the flag unset: the archer has a note but shows
    // only when the list goes by notes.
    auto* archer = const_cast<script::StringSlots*>(note_slots(kNotePageTroop, kNotesTestArcher));
    archer->strings[5] = "Unflagged note.";
    // The opposite case, a flag without a note: the captain shows only when the list goes by
    // flags.
    list(kNotePageTroop, kNotesTestCaptain);
    // Quest 1 is started but has no note, so it is listed in the first mode and missing in the
    // automatic one.
    game().find_quest(1)->status = 0x100;
    struct Case {
        const char* what;
        bool automatic;
        int32_t kind;
        std::vector<int32_t> listed;
    } cases[] = {
        {"troops by their flags", false, kNotePageTroop, {kNotesTestBandit, kNotesTestCaptain}},
        {"troops by their notes", true, kNotePageTroop, {kNotesTestArcher, kNotesTestBandit}},
        {"started quests", false, kNotePageQuest, {1}},
        {"quests without notes", true, kNotePageQuest, {}},
        {"info pages always", false, kNotePageInfo, {0, 1}},
        {"no kind", false, 9, {}},
    };
    for (const Case& c : cases) {
        config::settings::campaign.bAutoCreateNoteIndices = c.automatic;
        EXPECT_EQ(collect_note_entries(c.kind), c.listed) << c.what;
    }
}

// Bandit, Bandit, Archer: the exchange sort puts the Archer first and
// leaves the two Bandits swapped, as it swaps only a greater name.
TEST_F(NotePagesTest, TheListIsSortedByNameAndEqualNamesAreNeverSwapped)
{
    // Troop 0 becomes a second Bandit and troop 2 the only Archer, so the order by name no longer
    // agrees with the order by id.
    script::get_troop(kNotesTestArcher).name = "Bandit";
    script::get_troop(kNotesTestSecondArcher).name = "Archer";
    struct Case {
        std::vector<int32_t> ids;
        // For {2, 3, 0, 1} the Captain first changes places with troop 0, giving {2, 0, 3, 1},
        // then with troop 1, giving {2, 0, 1, 3}. A stable sort would give {2, 0, 1} for the first
        // case, where {2, 1, 0} is expected.
        std::vector<int32_t> sorted;
    } cases[] = {
        {{0, 1, 2}, {2, 1, 0}},
        {{2, 3, 0, 1}, {2, 0, 1, 3}},
        {{3}, {3}},
        {{}, {}},
    };
    for (Case& c : cases) {
        sort_note_entries(c.ids, kNotePageTroop);
        EXPECT_EQ(c.ids, c.sorted);
    }
    // The last argument is the id of the entry being shown: troop 1 stands as plain text between
    // two links.
    EXPECT_EQ(std::string(note_list_text({2, 1, 0}, kNotePageTroop, 1).c_str()),
              "<trp=2>Archer</>\nBandit\n<trp=0>Bandit</>")
        << "the shown entry is no link, and no line feed ends the list";
}

TEST_F(NotePagesTest, PagesThatAreNotListedOrOfNoKindShowTheHintOrNothing)
{
    // Quest 0 exists but has no flag, while quest 40 lies beyond the fixture's three; both give
    // the same hint, and an unknown kind gives no text at all.
    const struct {
        const char* what;
        int32_t kind;
        int32_t id;
        const char* text;
    } cases[] = {
        {"the empty page", kNotePageEmpty, 0, "Pick a name."},
        {"an unlisted quest", kNotePageQuest, 0, "Pick a name."},
        {"a quest out of range", kNotePageQuest, 40, "Pick a name."},
        {"no kind", -1, -1, ""},
    };
    for (const auto& c : cases) {
        const NotePage page = build_note_page(c.kind, c.id);
        EXPECT_EQ(std::string(page.text.c_str()), c.text) << c.what;
        EXPECT_TRUE(page.title.empty()) << c.what;
        EXPECT_FALSE(page.listed) << c.what;
    }
    // The note also flags the quest, without which the title would stay empty as in the cases
    // above.
    note(kNotePageQuest, 0, 1, "A <b>bold</b> quest.");
    EXPECT_EQ(std::string(build_note_page(kNotePageQuest, 0).title.c_str()), "Deliver a Letter")
        << "a quest's markup is no part of its title";
}

}  // namespace

}  // namespace zyn::windows
