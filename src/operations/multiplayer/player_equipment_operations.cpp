// A multiplayer player's equipment for scripts on the server: what the
// player's agent now carries becomes the player's item choice for the next
// spawn, and the price of the chosen items the player's troop does not
// bring by itself.

#include <algorithm>

#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "operations/checks/id_checks.h"
#include "operations/mission/mission_operands.h"
#include "operations/multiplayer/player_records.h"
#include "operations/operation_families.h"
#include "script/items/item_kind.h"
#include "script/records/troop.h"

namespace zyn::operations {

namespace {

constexpr int32_t kKeptCarriedSlots = 8;  // weapons and armour: item slots 0..7
constexpr int32_t kKeptHorseSlot = script::kEquipmentHorse;

// A carried item worth keeping: present, not handed out by the troop at the
// spawn, of a kind the troop may equip in that slot, and no ammunition
// (which every spawn refills anyway).
bool is_kept_carried_item(const mission::Agent& agent, const script::Troop& troop, int32_t slot)
{
    const script::ItemSlot& item = agent.items[static_cast<size_t>(slot)];
    const script::ItemKind* kind = item.find_kind();
    return kind != nullptr && agent.item_from_troop[static_cast<size_t>(slot)] == 0 && troop.can_equip(item, slot) &&
           !kind->is_ammunition();
}

// The horse the agent rides, when the troop may ride it and no other living
// agent sits on it; -1 otherwise.
int32_t kept_horse_kind(const mission::Mission& m, const mission::Agent& agent, const script::Troop& troop)
{
    if (!m.is_live_agent(agent.mount))
        return -1;
    const mission::Agent& horse = m.get_agent(agent.mount);
    if (horse.horse_item.find_kind() == nullptr)
        return -1;
    const bool ridden_by_another = horse.rider >= 0 && horse.rider != agent.id() && m.is_live_agent(horse.rider) &&
                                   m.get_agent(horse.rider).is_alive();
    if (ridden_by_another || troop.get_skill_level(script::kSkillRiding) < horse.horse_item.get_difficulty())
        return -1;
    return horse.horse_item.kind;
}

// The old choice goes even when no mission or agent is left to keep from.
void keep_agent_equipment(wire::Peer& peer, const mission::Mission* m)
{
    peer.clear_item_choice();
    const script::Troop* troop = script::find_troop(peer.troop);
    if (troop == nullptr || m == nullptr || !m->is_live_agent(peer.agent))
        return;
    const mission::Agent& agent = m->get_agent(peer.agent);
    for (int32_t slot = 0; slot < kKeptCarriedSlots; ++slot)
        if (is_kept_carried_item(agent, *troop, slot))
            (void)peer.set_item_choice(slot, agent.items[static_cast<size_t>(slot)].kind);
    const int32_t horse = kept_horse_kind(*m, agent, *troop);
    if (horse >= 0)
        (void)peer.set_item_choice(kKeptHorseSlot, horse);
}

bool troop_owns_kind(const script::Troop& troop, int32_t kind)
{
    const auto same_kind = [kind](const script::ItemSlot& item) { return item.kind == kind; };
    return std::any_of(troop.equipment.begin(), troop.equipment.end(), same_kind) ||
           std::any_of(troop.inventory.begin(), troop.inventory.end(), same_kind);
}

// Without a troop nothing chosen is the troop's own.
int32_t equipment_value(const wire::Peer& peer)
{
    const script::Troop* troop = script::find_troop(peer.troop);
    int32_t value = 0;
    for (int32_t slot = 0; slot <= kKeptHorseSlot; ++slot) {
        const int32_t kind = peer.item_choice(slot);
        const script::ItemKind* item = script::find_item_kind(kind);
        if (item != nullptr && (troop == nullptr || !troop_owns_kind(*troop, kind)))
            value += item->price;
    }
    return value;
}

void keep_player_agent_equipment(script::OperationCall& call)
{
    if (!on_server_side())
        return;
    const HeldPlayers players;
    if (wire::Peer* peer = players.checked_player(call.ints[0]))
        keep_agent_equipment(*peer, running_mission());
}

void store_player_equipment_value(script::OperationCall& call)
{
    const HeldPlayers players;
    const wire::Peer* peer = players.checked_player(call.ints[1]);
    if (peer == nullptr || !check_agent_id(peer->agent) || !on_server_side())
        return;
    call.store_int(equipment_value(*peer));
}

constexpr OperationEntry kPlayerEquipmentOperationsTable[] = {
    {script::kOpKeepPlayerEquipment, keep_player_agent_equipment},
    {script::kOpStoreEquipmentValue, store_player_equipment_value},
};
static_assert(entries_match(kPlayerEquipmentOperationsTable, kPlayerEquipmentOpcodes));

}  // namespace

std::span<const OperationEntry> player_equipment_operations() { return kPlayerEquipmentOperationsTable; }

}  // namespace zyn::operations
