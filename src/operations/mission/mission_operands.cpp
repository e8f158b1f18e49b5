/*
 * Turns script ids into pointers into the running mission. The agent and instance getters
 * dereference running_mission() untested, so they rely on their id check failing when no mission
 * runs.
 */
#include "operations/mission/mission_operands.h"

#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "mission/objects/mission_object.h"
#include "operations/checks/id_checks.h"

namespace zyn::operations {

mission::Mission* running_mission() { return mission::mission_holder().has_mission() ? mission::mission() : nullptr; }

mission::Agent* get_agent_operand(int32_t id)
{
    return check_agent_id(id) ? &running_mission()->get_agent(id) : nullptr;
}

mission::MissionObject* get_instance_operand(int32_t id)
{
    return check_scene_prop_instance_id(id) ? &running_mission()->get_mission_object(id) : nullptr;
}

mission::Team* get_team_operand(mission::Mission*& m, int32_t team)
{
    // Set before the checks, so the caller gets the mission even when the team is refused.
    m = running_mission();
    if (!check_group_id(team) || !m || team >= m->team_count())
        return nullptr;
    return &m->get_team(team);
}

}  // namespace zyn::operations
