/*
 * Moves agent state to and from numbered fields. On the sending side take_agent_fields writes the
 * values into an array indexed by field number, limited to what their encodings hold. On the
 * receiving side apply_agent_field picks the target by field number: the three item ranges first,
 * then the single fields. Slots, item kinds and teams pass through helpers that check them before
 * the agent is touched. Both sides rely on the same field numbers and the same conversions, so a
 * change to one needs its match in the other.
 */
#include "network/replication/agent_replicated_fields.h"

#include <algorithm>
#include <cmath>

#include "core/log/log.h"
#include "mission/agent/agent.h"
#include "mission/teams/team_relations.h"
#include "script/items/item_kind.h"

namespace zyn::network {
namespace {

constexpr int32_t kHorseClass = 2;
constexpr uint32_t kTravellingFlagBits = 0xFFu;  // the movement flags' low byte travels
// The ranges of the fields' encodings (value + bias in so many bits): a
// value outside is sent as the nearest end rather than wrapped.
constexpr int32_t kLargestHealth = (1 << 11) - 2;
// The clamps below start at -1, so this range runs from -1 to 16382: 16384 values, exactly what 14
// bits hold. Health and team follow the same pattern with 11 and 8 bits.
constexpr int32_t kLargestItemKind = (1 << 14) - 2;
constexpr int32_t kLargestTeam = (1 << 8) - 2;

// Field 20 in the range that starts at 18 is slot 2.
int32_t item_slot_of(int32_t field, int32_t first) { return field - first; }

bool is_in_fields(int32_t field, int32_t first) { return field >= first && field < first + kReplicatedItemSlots; }

// A hand wields the slot the server names: hand 0 first puts its meshes
// back, then the wielded items are refreshed. The same slot again (the
// client applies a field anew every few seconds) leaves the hands alone, so
// a swing in progress is not reset.
void wield_from_server(mission::Agent& agent, int32_t hand, int32_t slot)
{
    // -1 is let through beside the real slots. The check comes first so that a bad number leaves
    // both hands as they were.
    if (slot < -1 || slot >= mission::kWeaponSlotCount) {
        core::log_message("Synchronization error: agent %d wields slot %d in hand %d", agent.id(), slot, hand);
        return;
    }
    if (agent.wielded[static_cast<size_t>(hand)] == slot)
        return;
    if (hand == 0)
        agent.reset_weapon_mesh_state();
    agent.set_wielded_slot(hand, slot);
    agent.refresh_wielded_items();
}

void set_kind_from_server(mission::Agent& agent, int32_t slot, int32_t kind)
{
    // -1 is no kind to look up, so it skips the search and is set as it is.
    if (kind != -1 && script::find_item_kind(kind) == nullptr) {
        core::log_message("Synchronization error: agent %d holds item kind %d in slot %d", agent.id(), kind, slot);
        return;
    }
    agent.set_item_slot_kind(slot, kind);
}

void set_team_from_server(mission::Agent& agent, int32_t team)
{
    // -1 is accepted without being a relation team, as take_agent_fields can send it.
    if (team != -1 && !mission::is_relation_team(team)) {
        core::log_message("Synchronization error: agent %d joins team %d", agent.id(), team);
        return;
    }
    agent.set_team(team);
}

}  // namespace

void take_agent_fields(const mission::Agent& agent, int32_t* fields)
{
    // The byte travels signed: flags 0xF0 become -16, and the mask in apply_agent_field turns that
    // back into 0xF0.
    fields[kMovementFlagsField] = static_cast<int8_t>(agent.movement_flags & kTravellingFlagBits);
    fields[kWeaponHandField] = agent.wielded[0];
    fields[kWeaponHandField + 1] = agent.wielded[1];
    // The value sent is the health ceiling, not a current health reading; 3000 would go out as
    // 2046.
    fields[kHealthField] = std::clamp(agent.health_ceiling, -1, kLargestHealth);
    for (int32_t slot = 0; slot < kReplicatedItemSlots; ++slot) {
        const script::ItemSlot& item = agent.items[static_cast<size_t>(slot)];
        // The cast keeps all 32 bits, and the receiving side casts back to unsigned, so the word
        // arrives unchanged even when it shows as negative here.
        fields[kFirstItemDataField + slot] = static_cast<int32_t>(item.word);
        fields[kFirstItemKindField + slot] = std::clamp(item.kind, -1, kLargestItemKind);
        fields[kFirstItemModeField + slot] = agent.alternate_mode[static_cast<size_t>(slot)] != 0 ? 1 : 0;
    }
    fields[kTeamField] = std::clamp(agent.team, -1, kLargestTeam);
    fields[kCrouchingField] = agent.crouching != 0 ? 1 : 0;
}

void prefetch_agent_fields(const mission::Agent& agent)
{
    // Each on a line of its own or sharing one, from the state at the
    // agent's start to the health near its end.
    const void* const members[] = {&agent.status,
                                   &agent.crouching,
                                   &agent.local_speed,
                                   &agent.movement_flags,
                                   &agent.wielded,
                                   &agent.items.front(),
                                   &agent.items[kReplicatedItemSlots - 1],
                                   &agent.alternate_mode,
                                   &agent.health_ceiling};
    // A prefetch is only a hint and does not fault. If take_agent_fields comes to read other
    // members, this list should follow, or those reads may wait on memory.
    for (const void* member : members)
        __builtin_prefetch(member);
}

bool accepts_value_again(const mission::Agent& agent, int32_t field)
{
    // Only the position can be refused, and only for a human with a mount; every other field may
    // be applied again.
    return field != kCellOffsetField || !(agent.is_human() && agent.has_mount());
}

void apply_agent_field(mission::Agent& agent, int32_t field, const ReplicatedAgentValue& value)
{
    // The item fields 14 to 25 are dealt with before the switch, so its cases need only the single
    // fields.
    if (is_in_fields(field, kFirstItemDataField)) {
        agent.set_item_slot_data(item_slot_of(field, kFirstItemDataField), static_cast<uint32_t>(value.integer));
        return;
    }
    if (is_in_fields(field, kFirstItemKindField)) {
        set_kind_from_server(agent, item_slot_of(field, kFirstItemKindField), value.integer);
        return;
    }
    if (is_in_fields(field, kFirstItemModeField)) {
        agent.set_alternate_mode(item_slot_of(field, kFirstItemModeField), value.integer != 0 ? 1 : 0);
        return;
    }
    switch (field) {
    case kCellOffsetField:
        agent.apply_network_position(value.vector);
        break;
    case kHorseHeadingField:
        // Heading and speed are taken only by agents that accept the horse action class; for
        // others the value is dropped silently.
        if (agent.accepts_action_class(kHorseClass))
            agent.apply_network_heading(value.number);
        break;
    case kHorseSpeedField:
        // A NaN or infinity stored here would spread into whatever is computed from the speed, so
        // the old speed is kept instead.
        if (agent.accepts_action_class(kHorseClass) && std::isfinite(value.number))
            agent.local_speed[1] = value.number;
        break;
    case kMovementFlagsField:
        // Only the low byte is replaced; the upper 24 bits are the client's own. Flags 0x1234 with
        // a received -16 become 0x12F0.
        agent.movement_flags = (agent.movement_flags & ~kTravellingFlagBits) |
                               (static_cast<uint32_t>(value.integer) & kTravellingFlagBits);
        break;
    case kLowerActionField:
        agent.apply_network_action(mission::kLowerChannel, value.integer);
        break;
    case kUpperActionField:
        agent.apply_network_action(mission::kUpperChannel, value.integer);
        break;
    case kLookYawField:
        if (agent.is_human())
            agent.look.set_yaw(value.number);
        break;
    case kLookZField:
        if (agent.is_human())
            agent.apply_network_look_z(value.number);
        break;
    // The two hands have neighbouring fields, so 8 gives hand 0 and 9 gives hand 1.
    case kWeaponHandField:
    case kWeaponHandField + 1:
        wield_from_server(agent, field - kWeaponHandField, value.integer);
        break;
    case kHealthField:
        agent.set_health(static_cast<float>(value.integer));
        break;
    case kTeamField:
        set_team_from_server(agent, value.integer);
        break;
    case kCrouchingField:
        agent.crouching = value.integer != 0 ? 1 : 0;
        break;
    default:
        break;  // states this engine keeps no value for
    }
}

}  // namespace zyn::network
