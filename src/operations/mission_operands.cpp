/*
 * Turns the ids a script passes into agents, objects and teams of the running mission, or null
 * when there is no mission or no such entry; a bad agent or object id also reports a script error.
 */
#include "operations/mission_operands.h"

#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "mission/objects/mission_object.h"
#include "script/interpreter/script_errors.h"

namespace zyn::operations {

mission::Mission* running_mission()
{
    return mission::mission_holder().has_mission() ? mission::mission() : nullptr;
}

mission::Agent* get_agent_operand(int32_t id)
{
    mission::Mission* m = running_mission();
    if (m && m->is_live_agent(id))
        return &m->get_agent(id);
    script::report_script_error("Invalid Agent ID: %d", id);
    return nullptr;
}

mission::MissionObject* get_instance_operand(int32_t id)
{
    mission::Mission* m = running_mission();
    if (m && m->is_live_mission_object(id))
        return &m->get_mission_object(id);
    script::report_script_error("Invalid Scene_prop Instance ID: %d", id);
    return nullptr;
}

// Sets m before the checks, so a caller can have a mission and still get null. With two teams,
// team 2 is refused.
mission::Team* get_team_operand(mission::Mission*& m, int32_t team)
{
    m = running_mission();
    if (!script::check_group_id(team) || !m || team >= m->team_count())
        return nullptr;
    return &m->get_team(team);
}

}  // namespace zyn::operations
