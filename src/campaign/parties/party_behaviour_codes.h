#pragma once
// The behaviour codes of a party on the world map: its standing order
// (`ai_behaviour`, what scripts ordered) and its current behaviour (what it
// does now). The AI may replace the current behaviour by a reaction until
// its next decision; the standing order stays.

#include <cstdint>

namespace zyn::campaign {

constexpr int32_t kBehaviourHold = 0;
constexpr int32_t kBehaviourTravelToParty = 1;  // becomes kBehaviourDone on reaching the party
constexpr int32_t kBehaviourPatrolPoint = 2;    // around the target point
constexpr int32_t kBehaviourPatrolParty = 3;    // around the target party
constexpr int32_t kBehaviourEngage = 4;         // an encounter on contact
constexpr int32_t kBehaviourFlee = 5;
constexpr int32_t kBehaviourTravelToPoint = 6;  // becomes kBehaviourHold at the point
constexpr int32_t kBehaviourInBattle = 7;       // while its map event lasts
constexpr int32_t kBehaviourDone = 8;           // hidden; removed when kPartyRemoveAtBehaviourEnd is set
constexpr int32_t kBehaviourBoardShip = 9;      // the target is a ship map event's id
constexpr int32_t kBehaviourEscort = 10;        // accompanies the target at its follow offset
constexpr int32_t kBehaviourFleeOften = 11;     // flees, deciding ten times as often

}  // namespace zyn::campaign
