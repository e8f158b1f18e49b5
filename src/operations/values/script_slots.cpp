// The script slots that every kind of record carries: troops, parties,
// factions, scenes, party templates, agents, quests, item kinds, players,
// teams and scene prop instances. Each family of eleven opcodes sets, reads
// or compares one slot of the record its owner operand names, after that
// operand's check and a check of the slot index; a read of a slot never
// written gives 0, and a write grows the record's slots to hold it.

#include <cstdint>
#include <optional>
#include <vector>

#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/party_templates/party_template.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "mission/network/network_players.h"
#include "mission/objects/mission_object.h"
#include "mission/teams/team_relations.h"
#include "operations/checks/id_checks.h"
#include "operations/mission/mission_operands.h"
#include "operations/operation_families.h"
#include "operations/values/record_slots.h"
#include "scene/sites/site.h"
#include "scene/sites/site_table.h"
#include "script/interpreter/script_errors.h"
#include "script/items/item_kind.h"
#include "script/records/slot_array.h"
#include "script/records/troop.h"

namespace zyn::operations {

namespace {

// Slot indexes below this bound; a larger one is refused before any memory is claimed.
constexpr int64_t kSlotIndexEnd = int64_t{1} << 20;

using SlotOwner = SlotRecordKind;

// Where one owner keeps its slots: a slot array, a plain vector or a
// network player's slots, which live in the session's peer table.
class OwnerSlots {
public:
    // A default handle has both pointers null and player -1, the state found() reports as no
    // owner. find_owner_slots returns it for each failed check or missing record.
    OwnerSlots() = default;
    // The handle only borrows: the pointer leads into the record itself, so a write through it
    // changes the record, and the handle must not outlive that record.
    explicit OwnerSlots(script::SlotArray& array) : m_array(&array) {}
    explicit OwnerSlots(std::vector<int64_t>& values) : m_values(&values) {}
    // Expects an id that has already passed check_player_id; a negative one would make a handle
    // that found() rejects.
    static OwnerSlots of_player(int32_t player)
    {
        OwnerSlots slots;
        slots.m_player = player;
        return slots;
    }

    // Player 0 is a valid owner, so the test is m_player >= 0 and the unset value is -1.
    [[nodiscard]] bool found() const { return m_array || m_values || m_player >= 0; }

    // Call only when found() is true: an empty handle falls through both pointer tests and would
    // ask the peer table for player -1.
    [[nodiscard]] int64_t get(int32_t index) const
    {
        if (m_array)
            return m_array->get(index);
        // Reading past the end gives 0 without growing the vector: with 3 values held, index 5
        // returns 0 and the size stays 3.
        if (m_values)
            return static_cast<size_t>(index) < m_values->size() ? (*m_values)[static_cast<size_t>(index)] : 0;
        return mission::network_players().player_slot(m_player, index);
    }

    // It is const because the handle itself stays the same; only the storage it points to changes.
    // The same precondition as for get() holds, and the index must be bounded beforehand, since it
    // decides how far a vector grows.
    void set(int32_t index, int64_t value) const
    {
        if (m_array) {
            m_array->set(index, value);
        } else if (m_values) {
            // Growth fills the gap with zeros, so slots skipped over still read as never written:
            // writing index 5 to a vector of 3 makes it 6 long, with 0 at 3 and 4.
            if (static_cast<size_t>(index) >= m_values->size())
                m_values->resize(static_cast<size_t>(index) + 1, 0);
            (*m_values)[static_cast<size_t>(index)] = value;
        } else {
            mission::network_players().set_player_slot(m_player, index, value);
        }
    }

private:
    // At most one of these three is set, and get() and set() test them in this order, with the
    // player as the last resort.
    script::SlotArray* m_array = nullptr;
    std::vector<int64_t>* m_values = nullptr;
    int32_t m_player = -1;
};

// The type of record->slots selects the OwnerSlots constructor, so records that hold a SlotArray
// and records that hold a plain vector share this path. A null record becomes an empty handle,
// which spares callers a test of their own.
template <typename Record>
OwnerSlots slots_of(Record* record)
{
    return record ? OwnerSlots(record->slots) : OwnerSlots();
}

// The slots of the owner `id` names, after the owner's check (which
// reports a bad id, except for a team: 0..7 is tested silently); none when
// the check fails or the record is not there.
OwnerSlots find_owner_slots(SlotOwner owner, int32_t id)
{
    // This may be null. The cases that need it test it after the id check, so a bad id is still
    // reported when no game exists.
    campaign::Game* game = campaign::game();
    switch (owner) {
    case SlotOwner::troop:
        return script::check_troop_id(id) ? slots_of(script::find_troop(id)) : OwnerSlots();
    case SlotOwner::party:
        return check_party_id(id) && game ? slots_of(game->get_party(id)) : OwnerSlots();
    case SlotOwner::faction:
        return script::check_faction_id(id) && game ? slots_of(game->find_faction(id)) : OwnerSlots();
    case SlotOwner::site:
        return script::check_scene_id(id) ? slots_of(scene::find_site(id)) : OwnerSlots();
    case SlotOwner::party_template: {
        // The size test guards the indexing separately from the id check. The handle then points
        // into an element of this vector, so the table must not be resized while the handle is in
        // use.
        std::vector<campaign::PartyTemplate>& templates = campaign::party_templates();
        const bool known = script::check_party_template_id(id) && static_cast<size_t>(id) < templates.size();
        return known ? OwnerSlots(templates[static_cast<size_t>(id)].slots) : OwnerSlots();
    }
    case SlotOwner::agent:
        return slots_of(get_agent_operand(id));
    case SlotOwner::quest:
        return script::check_quest_id(id) && game ? slots_of(game->find_quest(id)) : OwnerSlots();
    case SlotOwner::item_kind:
        return script::check_item_kind_id(id) ? slots_of(script::find_item_kind(id)) : OwnerSlots();
    case SlotOwner::player:
        return check_player_id(id) ? OwnerSlots::of_player(id) : OwnerSlots();
    case SlotOwner::team: {
        // Teams have slots only while a mission runs. The range test has to come before
        // get_team_relations, which receives the raw id.
        mission::Mission* m = running_mission();
        if (!m || id < 0 || id >= mission::kRelationTeamCount)
            return OwnerSlots();
        return OwnerSlots(m->get_team_relations(id).slots);
    }
    case SlotOwner::prop_instance:
        return slots_of(get_instance_operand(id));
    }
    // Reached only if owner holds a value that is no enumerator, as each case above returns.
    return OwnerSlots();
}

// Players' and teams' slots keep 32-bit values.
constexpr bool keeps_32_bits(SlotOwner owner) { return owner == SlotOwner::player || owner == SlotOwner::team; }

// Tested at 64 bits, before any narrowing: 4,294,967,301 cut to 32 bits would become 5 and pass
// for a real slot.
[[nodiscard]] bool is_slot_index(int64_t index) { return index >= 0 && index < kSlotIndexEnd; }

// The owner of operand `owner_operand` and the slot index after it; false
// when either fails.
bool find_slot(const script::OperationCall& call, SlotOwner owner, int32_t owner_operand, OwnerSlots& slots,
               int32_t& index)
{
    // The owner is looked up first, so its error is reported even when the index is bad too. On
    // failure the index is left unchanged.
    slots = find_owner_slots(owner, call.ints[owner_operand]);
    if (!slots.found() || !is_slot_index(call.values[owner_operand + 1]))
        return false;
    // Lossless, because the accepted index is below 1,048,576.
    index = static_cast<int32_t>(call.values[owner_operand + 1]);
    return true;
}

// Operands are owner, index, value. If the lookup fails nothing is written. For 32-bit owners the
// value comes from ints[2] and is widened with its sign, so -1 stays -1.
template <SlotOwner owner>
void set_slot(script::OperationCall& call)
{
    OwnerSlots slots;
    int32_t index = 0;
    if (!find_slot(call, owner, 0, slots, index))
        return;
    slots.set(index, keeps_32_bits(owner) ? static_cast<int64_t>(call.ints[2]) : call.values[2]);
}

// Operand 0 is the destination, which moves the owner to operand 1 and the index to operand 2. A
// failed lookup still stores 0, so a script cannot tell it from a slot never written.
template <SlotOwner owner>
void store_slot(script::OperationCall& call)
{
    OwnerSlots slots;
    int32_t index = 0;
    call.store(find_slot(call, owner, 1, slots, index) ? slots.get(index) : 0);
}

// The && keeps get() from running on an empty handle and makes a failed lookup false. A slot never
// written does equal 0, while a missing owner equals nothing.
template <SlotOwner owner>
void slot_equals(script::OperationCall& call)
{
    OwnerSlots slots;
    int32_t index = 0;
    call.condition = find_slot(call, owner, 0, slots, index) && slots.get(index) == call.values[2];
}

// A failed lookup is false whatever the threshold, whereas a slot never written counts as 0 and so
// passes a threshold of -5.
template <SlotOwner owner>
void slot_is_at_least(script::OperationCall& call)
{
    OwnerSlots slots;
    int32_t index = 0;
    call.condition = find_slot(call, owner, 0, slots, index) && slots.get(index) >= call.values[2];
}

// Each row fixes the owner at compile time, so all handlers share one signature. A new kind of
// record needs a case in find_owner_slots and a row in each of the four groups: set, store, equals
// and at least.
constexpr OperationEntry kScriptSlotsTable[] = {
    {script::kOpSetTroopSlot, set_slot<SlotOwner::troop>},
    {script::kOpSetPartySlot, set_slot<SlotOwner::party>},
    {script::kOpSetFactionSlot, set_slot<SlotOwner::faction>},
    {script::kOpSetSceneSlot, set_slot<SlotOwner::site>},
    {script::kOpSetPartyTemplateSlot, set_slot<SlotOwner::party_template>},
    {script::kOpSetAgentSlot, set_slot<SlotOwner::agent>},
    {script::kOpSetQuestSlot, set_slot<SlotOwner::quest>},
    {script::kOpSetItemKindSlot, set_slot<SlotOwner::item_kind>},
    {script::kOpSetPlayerSlot, set_slot<SlotOwner::player>},
    {script::kOpSetTeamSlot, set_slot<SlotOwner::team>},
    {script::kOpSetPropInstanceSlot, set_slot<SlotOwner::prop_instance>},
    {script::kOpStoreTroopSlot, store_slot<SlotOwner::troop>},
    {script::kOpStorePartySlot, store_slot<SlotOwner::party>},
    {script::kOpStoreFactionSlot, store_slot<SlotOwner::faction>},
    {script::kOpStoreSceneSlot, store_slot<SlotOwner::site>},
    {script::kOpStorePartyTemplateSlot, store_slot<SlotOwner::party_template>},
    {script::kOpStoreAgentSlot, store_slot<SlotOwner::agent>},
    {script::kOpStoreQuestSlot, store_slot<SlotOwner::quest>},
    {script::kOpStoreItemKindSlot, store_slot<SlotOwner::item_kind>},
    {script::kOpStorePlayerSlot, store_slot<SlotOwner::player>},
    {script::kOpStoreTeamSlot, store_slot<SlotOwner::team>},
    {script::kOpStorePropInstanceSlot, store_slot<SlotOwner::prop_instance>},
    {script::kOpTroopSlotEquals, slot_equals<SlotOwner::troop>},
    {script::kOpPartySlotEquals, slot_equals<SlotOwner::party>},
    {script::kOpFactionSlotEquals, slot_equals<SlotOwner::faction>},
    {script::kOpSceneSlotEquals, slot_equals<SlotOwner::site>},
    {script::kOpPartyTemplateSlotEquals, slot_equals<SlotOwner::party_template>},
    {script::kOpAgentSlotEquals, slot_equals<SlotOwner::agent>},
    {script::kOpQuestSlotEquals, slot_equals<SlotOwner::quest>},
    {script::kOpItemKindSlotEquals, slot_equals<SlotOwner::item_kind>},
    {script::kOpPlayerSlotEquals, slot_equals<SlotOwner::player>},
    {script::kOpTeamSlotEquals, slot_equals<SlotOwner::team>},
    {script::kOpPropInstanceSlotEquals, slot_equals<SlotOwner::prop_instance>},
    {script::kOpTroopSlotIsAtLeast, slot_is_at_least<SlotOwner::troop>},
    {script::kOpPartySlotIsAtLeast, slot_is_at_least<SlotOwner::party>},
    {script::kOpFactionSlotIsAtLeast, slot_is_at_least<SlotOwner::faction>},
    {script::kOpSceneSlotIsAtLeast, slot_is_at_least<SlotOwner::site>},
    {script::kOpPartyTemplateSlotIsAtLeast, slot_is_at_least<SlotOwner::party_template>},
    {script::kOpAgentSlotIsAtLeast, slot_is_at_least<SlotOwner::agent>},
    {script::kOpQuestSlotIsAtLeast, slot_is_at_least<SlotOwner::quest>},
    {script::kOpItemKindSlotIsAtLeast, slot_is_at_least<SlotOwner::item_kind>},
    {script::kOpPlayerSlotIsAtLeast, slot_is_at_least<SlotOwner::player>},
    {script::kOpTeamSlotIsAtLeast, slot_is_at_least<SlotOwner::team>},
    {script::kOpPropInstanceSlotIsAtLeast, slot_is_at_least<SlotOwner::prop_instance>},
};
// Stops the build when the table and the opcode list disagree.
static_assert(entries_match(kScriptSlotsTable, kSlotOpcodes));

}  // namespace

// Uses the same owner lookup and index bound as the operations, but keeps failure apart from a
// stored 0, which store_slot does not.
std::optional<int64_t> read_record_slot(SlotRecordKind kind, int32_t id, int64_t slot)
{
    const OwnerSlots slots = find_owner_slots(static_cast<SlotOwner>(kind), id);
    if (!slots.found() || !is_slot_index(slot))
        return std::nullopt;
    return slots.get(static_cast<int32_t>(slot));
}

// The span views a constant table with static storage, so it stays valid for the whole run.
std::span<const OperationEntry> slot_operations() { return kScriptSlotsTable; }

}  // namespace zyn::operations
