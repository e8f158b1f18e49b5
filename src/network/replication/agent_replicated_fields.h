#pragma once
// The agent's replicated values on both ends: what a server reads of each
// live agent at the refresh (its movement flags, the wielded slots, its
// health, the first four item slots' kinds, data words and modes, its team
// and whether it crouches), and how a client applies each field the server
// sends to its own agent of that id.
//
// What a server sends is outside input: a slot past the weapon slots, an
// item kind the module does not hold or a team that is no relation team is
// logged and changes nothing.

#include <cstdint>

#include "network/session/agent_snapshot.h"

namespace zyn::mission {
class Agent;
}

namespace zyn::network {

// Agent fields by number.
constexpr int32_t kCellOffsetField = 0;
constexpr int32_t kHorseHeadingField = 1;
constexpr int32_t kHorseSpeedField = 2;
constexpr int32_t kMovementFlagsField = 3;
constexpr int32_t kLowerActionField = 4;
constexpr int32_t kUpperActionField = 5;
constexpr int32_t kLookYawField = 6;
constexpr int32_t kLookZField = 7;
constexpr int32_t kWeaponHandField = 8;  // the slot hand 0 wields; 9 hand 1's
constexpr int32_t kHealthField = 13;
constexpr int32_t kFirstItemDataField = 14;  // 14..17 the data words of weapon slots 0..3
constexpr int32_t kFirstItemKindField = 18;  // 18..21 their item kinds
constexpr int32_t kFirstItemModeField = 22;  // 22..25 their mode bits
constexpr int32_t kTeamField = 27;
constexpr int32_t kCrouchingField = 28;
constexpr int32_t kReplicatedItemSlots = 4;

// Server: the agent's whole-number fields 3 and 8..28 into fields (by field
// number); those the engine keeps no state for are left as they are.
void take_agent_fields(const mission::Agent& agent, int32_t* fields);
// Asks the caches for the agent's members that take_agent_fields and the
// server's snapshot of the agent read, a few agents ahead of them: the
// mission's update has long pushed them out; changes nothing.
void prefetch_agent_fields(const mission::Agent& agent);

// Client: the field's value applied to the agent.
void apply_agent_field(mission::Agent& agent, int32_t field, const ReplicatedAgentValue& value);

// Client: whether a value the server has not sent for a while is applied to
// the agent again. A rider's place is his horse's: the server stops
// stamping it while he rides, so the last one he got is an old one.
[[nodiscard]] bool accepts_value_again(const mission::Agent& agent, int32_t field);

}  // namespace zyn::network
