// The notes of troops, factions, parties, quests and info pages through the
// real script machine on the small campaign: a note from a string or from
// the dialogue line just said, stamped current or not, the notes-visible
// flags and the tableaux, with bad ids, tableaux and slots refused.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "campaign/dialogue/dialogue_state.h"
#include "campaign/factions/faction.h"
#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/quests/quest.h"
#include "core/files/text_file_reader.h"
#include "operations/campaign/campaign_scenario_fixture.h"
#include "script/interpreter/opcodes.h"
#include "script/interpreter/script_host.h"
#include "script/interpreter/script_interpreter.h"
#include "script/loading/module_file_frame.h"
#include "script/records/string_slots.h"
#include "script/records/troop.h"
#include "support/test_statements.h"

namespace zyn::operations {
namespace {

// Drives the note statements for five kinds of record from one table, kOwners, whose rows pair a
// record id with its opcodes and its bad-id report. Each test loops over the table, runs a
// statement, and looks at the record's StringSlots through notes(), where strings hold the text,
// values the stamps, flag the visibility and tail the tableau. SetUp must give the record counts
// and the game's vectors matching sizes, since ids are judged by the first and notes are read from
// the second.
enum class NoteOwner { troop, faction, party, quest, info_page };

// The context word under which a from-dialogue statement writes its note; under word 0 the same
// statement changes nothing.
constexpr int32_t kDialogueContext = 4;
// Installed as the game's note stamp, so a note marked current must carry 7 in its slot's value.
constexpr int32_t kStamp = 7;
constexpr int64_t kText = 2;  // string register
// Past the end of each table used here. The reports in kOwners spell out the number, so the two
// have to change together.
constexpr int32_t kNoId = 99;
// What a slot's value holds when the note was written without asking for the current stamp.
constexpr int32_t kUnstamped = -1;

struct Owner {
    NoteOwner owner;
    int32_t id;
    uint32_t set_note;
    uint32_t note_from_dialogue;  // 0: none
    uint32_t set_visible;         // 0: none
    uint32_t set_tableau;
    const char* bad_id_report;
};

// The ids must name records that exist in the small campaign, because notes() follows the lookups
// without checking them. Quest 1 and info page 1 are the last of the two that SetUp makes.
const Owner kOwners[] = {
    {NoteOwner::troop, 3, script::kOpSetTroopNote, script::kOpSetTroopNoteFromDialogue, script::kOpSetTroopNotesVisible,
     script::kOpSetTroopTableau, "Invalid Troop ID: 99"},
    {NoteOwner::faction, 2, script::kOpSetFactionNote, script::kOpSetFactionNoteFromDialogue,
     script::kOpSetFactionNotesVisible, script::kOpSetFactionTableau, "Invalid Faction ID: 99"},
    {NoteOwner::party, 3, script::kOpSetPartyNote, script::kOpSetPartyNoteFromDialogue, script::kOpSetPartyNotesVisible,
     script::kOpSetPartyTableau, "Invalid Party ID: 99"},
    {NoteOwner::quest, 1, script::kOpSetQuestNote, script::kOpSetQuestNoteFromDialogue, script::kOpSetQuestNotesVisible,
     script::kOpSetQuestTableau, "Invalid Quest ID: 99"},
    {NoteOwner::info_page, 1, script::kOpSetInfoPageNote, script::kOpSetInfoPageNoteFromDialogue, 0,
     script::kOpSetInfoPageTableau, "Invalid Info_page ID: 99"},
};

class NoteOperationsTest : public CampaignScenarioTest {
protected:
    void SetUp() override
    {
        CampaignScenarioTest::SetUp();
        script::ScriptRecordCounts& counts = script::script_record_counts();
        counts.factions = kFactionCount;
        counts.quests = 2;
        counts.info_pages = 2;
        // Three tableaux make 2 the last good id and 3 the first refused.
        counts.tableau_materials = 3;
        // Sized to the quest count above, so that an id which passes the range check also has a
        // record.
        game().quests.resize(2);
        game().info_page_notes.resize(2);
        game().note_stamp = kStamp;
        // Register 1 feeds the {reg1} in the text below, so the stored note should read "day 12".
        context().registers[1] = 12;
        context().string_registers[kText] = "Seen near the ford on day {reg1}";
    }
    void TearDown() override
    {
        script::ScriptRecordCounts& counts = script::script_record_counts();
        // The counts outlive the fixture; zero keeps later tests from seeing records that are
        // gone.
        counts.factions = counts.quests = counts.info_pages = counts.tableau_materials = 0;
        CampaignScenarioTest::TearDown();
    }
    // Runs the statement in the context word.
    bool run_in(int32_t context_word, uint32_t opcode, std::initializer_list<int64_t> operands)
    {
        const script::Statement statement = test_support::make_statement(opcode, operands);
        return script::execute_operation(statement, m_locals, context_word, false);
    }
    // The record's notes, where the savegame finds them.
    static const script::StringSlots& notes(const Owner& o)
    {
        campaign::Game& g = game();
        switch (o.owner) {
        case NoteOwner::troop:
            return script::get_troop(o.id).string_slots;
        case NoteOwner::faction:
            return g.find_faction(o.id)->string_slots;
        case NoteOwner::party:
            return g.get_party(o.id)->string_slots;
        case NoteOwner::quest:
            return g.find_quest(o.id)->string_slots;
        case NoteOwner::info_page:
            // Info pages have no record of their own; leaving the switch leads to the game's
            // vector of notes, indexed by page id.
            break;
        }
        return g.info_page_notes[static_cast<size_t>(o.id)];
    }
    // Looks at the texts alone, so a stamp, flag or tableau does not count as a note.
    static bool has_no_text(const script::StringSlots& slots)
    {
        for (const core::EngineString& text : slots.strings)
            if (!text.empty())
                return false;
        return true;
    }
};

TEST_F(NoteOperationsTest, ANoteFromAStringIsStampedCurrentOnlyWhenAsked)
{
    for (const Owner& o : kOwners) {
        // Two slots are written with the same text, 3 with the stamp asked for and 15, the last
        // slot, without, so the stamps can be compared.
        EXPECT_TRUE(run(o.set_note, {o.id, 3, kText, 1}));
        EXPECT_TRUE(run(o.set_note, {o.id, 15, kText, 0}));
        // The note holds the expanded text, with 12 in place of {reg1}, not the template from the
        // string register.
        EXPECT_STREQ(notes(o).strings[3].c_str(), "Seen near the ford on day 12") << static_cast<int32_t>(o.owner);
        EXPECT_EQ(notes(o).values[3], kStamp);
        EXPECT_EQ(notes(o).values[15], kUnstamped);
        EXPECT_TRUE(notes(o).strings[0].empty());
    }
}

TEST_F(NoteOperationsTest, ADialogueNoteTakesTheSpeakerAndTheLineOnlyInADialogue)
{
    // The companion has said its line: the dialogue keeps it with its speaker.
    core::TextFileReader reader;
    // A file with a single sentence; its underscores stand for spaces, as the note expected below
    // shows.
    ASSERT_TRUE(reader.open(
        m_home.write_file("conversation.txt", "dialogsfile version 1\n1\ndlga_dawn 4095 0\n0\nWe_ride_at_dawn. 6\n0\n")
            .c_str()));
    const int32_t version = script::read_file_header(reader);
    ASSERT_EQ(campaign::dialogue_state().read_sentences(reader, version), 1);
    ASSERT_EQ(campaign::dialogue_state().start(kCompanion, -1, -1, 0, true), 1);
    // The sentence table is emptied once the line is said, so the notes below must come from what
    // the dialogue state kept.
    campaign::dialogue_state().clear_sentences();
    for (const Owner& o : kOwners) {
        // Has to come first: once the dialogue run has filled slot 2, an empty record could no
        // longer be shown.
        EXPECT_TRUE(run_in(0, o.note_from_dialogue, {o.id, 2, 1}));
        EXPECT_TRUE(has_no_text(notes(o))) << "outside a dialogue nothing is written";
        EXPECT_TRUE(run_in(kDialogueContext, o.note_from_dialogue, {o.id, 2, 1}));
        EXPECT_STREQ(notes(o).strings[2].c_str(), "companion: We ride at dawn.") << static_cast<int32_t>(o.owner);
        EXPECT_EQ(notes(o).values[2], kStamp);
        // Writing the same slot again without the stamp must replace the 7 with -1, not leave the
        // old stamp standing.
        EXPECT_TRUE(run_in(kDialogueContext, o.note_from_dialogue, {o.id, 2, 0}));
        EXPECT_EQ(notes(o).values[2], kUnstamped);
    }
}

TEST_F(NoteOperationsTest, ASlotOutsideTheSixteenChangesNothing)
{
    for (const Owner& o : kOwners) {
        // Valid slots are 0 to 15. The low 32 bits of 1 << 32 are zero, so a slot cut to 32 bits
        // before the check would land in slot 0.
        for (const int64_t slot : {int64_t{16}, int64_t{-1}, int64_t{1} << 32}) {
            EXPECT_TRUE(run(o.set_note, {o.id, slot, kText, 1}));
            EXPECT_TRUE(run_in(kDialogueContext, o.note_from_dialogue, {o.id, slot, 1}));
        }
        EXPECT_TRUE(has_no_text(notes(o))) << static_cast<int32_t>(o.owner);
    }
}

TEST_F(NoteOperationsTest, ABadRecordIdIsReportedAndWritesNoNotes)
{
    for (const Owner& o : kOwners) {
        // Three statements per owner, each with the context word it needs; the dialogue one runs
        // in a dialogue so that the bad id alone can stop it.
        for (const auto& [opcode, context_word, operands] :
             {std::tuple{o.set_note, 0, std::vector<int64_t>{kNoId, 1, kText, 1}},
              std::tuple{o.note_from_dialogue, kDialogueContext, std::vector<int64_t>{kNoId, 1, 1}},
              std::tuple{o.set_tableau, 0, std::vector<int64_t>{kNoId, 1}}}) {
            // Each opcode must make its own report, so the line logged by the one before is
            // removed.
            clear_log();
            const script::Statement statement = test_support::to_statement(
                test_support::TestStatement{opcode, operands});
            EXPECT_TRUE(script::execute_operation(statement, m_locals, context_word, false));
            EXPECT_TRUE(logged(o.bad_id_report)) << opcode;
        }
    }
    clear_log();
    // Here the troop is good and the string register is not: the report names the register and the
    // troop gets no text.
    EXPECT_TRUE(run(script::kOpSetTroopNote, {kSoldier, 1, 128, 1}));
    EXPECT_TRUE(logged("Invalid String Register ID: 128"));
    EXPECT_TRUE(has_no_text(script::get_troop(kSoldier).string_slots));
}

TEST_F(NoteOperationsTest, TheNotesWindowListsARecordByItsFullSixtyFourBitValue)
{
    for (const Owner& o : kOwners) {
        // Info pages have no statement for visibility, marked by opcode 0 in their row.
        if (o.set_visible == 0)
            continue;
        // The low 32 bits of 1 << 40 are zero, so the flag is set only if the test for zero uses
        // the whole operand.
        EXPECT_TRUE(run(o.set_visible, {o.id, int64_t{1} << 40}));
        EXPECT_TRUE(notes(o).flag) << "a value beyond 32 bits is not zero";
        EXPECT_TRUE(run(o.set_visible, {o.id, 0}));
        EXPECT_FALSE(notes(o).flag);
        clear_log();
        EXPECT_TRUE(run(o.set_visible, {kNoId, 1}));
        EXPECT_TRUE(logged(o.bad_id_report));
    }
}

TEST_F(NoteOperationsTest, ARecordShowsTheTableauGivenAndABadTableauIsRefused)
{
    for (const Owner& o : kOwners) {
        EXPECT_TRUE(run(o.set_tableau, {o.id, 2}));
        EXPECT_EQ(notes(o).tail, 2);
        clear_log();
        // Equal to the count of three, so just past the end; the 2 stored before must survive the
        // refusal.
        EXPECT_TRUE(run(o.set_tableau, {o.id, 3}));
        EXPECT_TRUE(logged("Invalid Tableau ID: 3"));
        EXPECT_EQ(notes(o).tail, 2);
    }
}

}  // namespace
}  // namespace zyn::operations
