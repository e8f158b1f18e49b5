/*
 * Starts the airborne timer on the mission clock at construction.
 */
#include "mission/agent/agent_script_values.h"

#include "core/tasks/game_clock.h"

namespace zyn::mission {

AgentScriptValues::AgentScriptValues() { airborne_timer.init(core::kMissionClock); }

}  // namespace zyn::mission
