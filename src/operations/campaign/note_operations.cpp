// The notes the player reads about troops, factions, parties, quests and
// info pages as scripts write them into the record's string slots (which
// the savegame keeps with the record): a note slot from a string or, in a
// dialogue, from the line just said (its speaker's name first), stamped as
// current or not; whether the notes window lists the record; the tableau
// shown with its notes. The record's id and the tableau are checked first
// (a failed check reports its error and changes nothing); a slot outside
// the record's 16 is ignored.

#include "campaign/dialogue/dialogue_state.h"
#include "campaign/factions/faction.h"
#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/quests/quest.h"
#include "operations/checks/id_checks.h"
#include "operations/operand_values.h"
#include "operations/operation_families.h"
#include "script/interpreter/script_errors.h"
#include "script/records/troop.h"

namespace zyn::operations {

namespace {

// The records that hold notes.
enum class NoteOwner { troop, faction, party, quest, info_page };

// A note whose stamp is below 0 never counts as current.
constexpr int32_t kUnstampedNote = -1;

// The context word of a dialogue's condition and consequence blocks.
constexpr int32_t kDialogueContext = 4;

bool check_owner_id(NoteOwner owner, int32_t id)
{
    switch (owner) {
    case NoteOwner::troop:
        return script::check_troop_id(id);
    case NoteOwner::faction:
        return script::check_faction_id(id);
    case NoteOwner::party:
        return check_party_id(id);
    case NoteOwner::quest:
        return script::check_quest_id(id);
    case NoteOwner::info_page:
        return script::check_info_page_id(id);
    }
    return false;
}

// The notes of an existing record; null for a record kind the campaign has none of.
script::StringSlots* notes_of(campaign::Game& game, NoteOwner owner, int32_t id)
{
    switch (owner) {
    case NoteOwner::troop:
        return &script::get_troop(id).string_slots;
    case NoteOwner::faction: {
        campaign::Faction* faction = game.find_faction(id);
        return faction ? &faction->string_slots : nullptr;
    }
    case NoteOwner::party: {
        campaign::Party* party = game.get_party(id);
        return party ? &party->string_slots : nullptr;
    }
    case NoteOwner::quest: {
        campaign::Quest* quest = game.find_quest(id);
        return quest ? &quest->string_slots : nullptr;
    }
    case NoteOwner::info_page:
        return id < static_cast<int32_t>(game.info_page_notes.size()) ? &game.info_page_notes[static_cast<size_t>(id)]
                                                                      : nullptr;
    }
    return nullptr;
}

// The notes of the record op0 names, after its check; null when it fails.
script::StringSlots* checked_notes(const script::OperationCall& call, NoteOwner owner)
{
    campaign::Game* game = campaign::game();
    if (!game || !check_owner_id(owner, call.ints[0]))
        return nullptr;
    return notes_of(*game, owner, call.ints[0]);
}

bool is_note_slot(int64_t slot) { return slot >= 0 && slot < script::StringSlots::kCount; }

int32_t note_stamp(int64_t stamped) { return stamped != 0 ? campaign::game()->note_stamp : kUnstampedNote; }

template <NoteOwner Owner>
void set_tableau(script::OperationCall& call)
{
    campaign::Game* game = campaign::game();
    if (!game || !check_owner_id(Owner, call.ints[0]) || !script::check_tableau_id(call.ints[1]))
        return;
    if (script::StringSlots* notes = notes_of(*game, Owner, call.ints[0]))
        notes->tail = call.ints[1];
}

template <NoteOwner Owner>
void set_notes_visible(script::OperationCall& call)
{
    if (script::StringSlots* notes = checked_notes(call, Owner))
        notes->flag = call.values[1] != 0;
}

// "<speaker>: <line>" for the line said last, while the next one is said.
core::EngineString dialogue_note_text()
{
    const campaign::DialogueState& dialogue = campaign::dialogue_state();
    core::EngineString text;
    const int32_t speaker = dialogue.current_speaker();
    if (speaker >= 0 && speaker < script::troop_count())
        text = script::get_troop(speaker).get_name();
    text.append_cstr(": ");
    text.append(dialogue.current_text());
    return text;
}

template <NoteOwner Owner>
void set_note_from_dialogue(script::OperationCall& call)
{
    if (call.trigger_code != kDialogueContext)
        return;
    script::StringSlots* notes = checked_notes(call, Owner);
    if (!notes || !is_note_slot(call.values[1]))
        return;
    const auto slot = static_cast<size_t>(call.values[1]);
    notes->strings[slot] = dialogue_note_text();
    notes->values[slot] = note_stamp(call.values[2]);
}

template <NoteOwner Owner>
void set_note(script::OperationCall& call)
{
    if (!check_string_operand(call, 2))
        return;
    script::StringSlots* notes = checked_notes(call, Owner);
    if (!notes || !is_note_slot(call.values[1]))
        return;
    const auto slot = static_cast<size_t>(call.values[1]);
    notes->strings[slot] = get_expanded_string_operand(call, 2);
    notes->values[slot] = note_stamp(call.values[3]);
}

constexpr OperationEntry kNoteOperationsTable[] = {
    {script::kOpSetInfoPageTableau, set_tableau<NoteOwner::info_page>},
    {script::kOpSetInfoPageNoteFromDialogue, set_note_from_dialogue<NoteOwner::info_page>},
    {script::kOpSetInfoPageNote, set_note<NoteOwner::info_page>},
    {script::kOpSetTroopNotesVisible, set_notes_visible<NoteOwner::troop>},
    {script::kOpSetFactionNotesVisible, set_notes_visible<NoteOwner::faction>},
    {script::kOpSetPartyNotesVisible, set_notes_visible<NoteOwner::party>},
    {script::kOpSetQuestNotesVisible, set_notes_visible<NoteOwner::quest>},
    {script::kOpSetTroopTableau, set_tableau<NoteOwner::troop>},
    {script::kOpSetFactionTableau, set_tableau<NoteOwner::faction>},
    {script::kOpSetPartyTableau, set_tableau<NoteOwner::party>},
    {script::kOpSetQuestTableau, set_tableau<NoteOwner::quest>},
    {script::kOpSetQuestNoteFromDialogue, set_note_from_dialogue<NoteOwner::quest>},
    {script::kOpSetQuestNote, set_note<NoteOwner::quest>},
    {script::kOpSetTroopNoteFromDialogue, set_note_from_dialogue<NoteOwner::troop>},
    {script::kOpSetFactionNoteFromDialogue, set_note_from_dialogue<NoteOwner::faction>},
    {script::kOpSetPartyNoteFromDialogue, set_note_from_dialogue<NoteOwner::party>},
    {script::kOpSetTroopNote, set_note<NoteOwner::troop>},
    {script::kOpSetFactionNote, set_note<NoteOwner::faction>},
    {script::kOpSetPartyNote, set_note<NoteOwner::party>},
};
static_assert(entries_match(kNoteOperationsTable, kNoteOpcodes));

}  // namespace

std::span<const OperationEntry> note_operations() { return kNoteOperationsTable; }

}  // namespace zyn::operations
