#pragma once
// Operands that name the running mission's records: agents, mission objects
// and scene prop instances, checked against the mission itself. A bad id
// reports its script error ("Invalid Agent ID: %d", "Invalid Scene_prop
// Instance ID: %d") and the operation then changes nothing.

#include <cstdint>

namespace zyn::mission {
class Agent;
class Mission;
class MissionObject;
struct Team;
}  // namespace zyn::mission

namespace zyn::operations {

// The running mission, or null (no mission is running).
[[nodiscard]] mission::Mission* running_mission();

// The live agent, or null after "Invalid Agent ID: %d".
[[nodiscard]] mission::Agent* get_agent_operand(int32_t id);
// The live mission object, or null after "Invalid Scene_prop Instance ID: %d".
[[nodiscard]] mission::MissionObject* get_instance_operand(int32_t id);
// The team record of a team operand after the group check ("Invalid Group
// ID: %d"), with the running mission in `m`; null when either is missing.
[[nodiscard]] mission::Team* get_team_operand(mission::Mission*& m, int32_t team);

}  // namespace zyn::operations
