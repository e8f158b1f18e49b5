// Starting and stopping the use of a scene prop (a door, a lever, a ladder,
// a siege tower's ramp). The start runs the prop kind's start trigger
// through the agent's change of prop and sets when the use completes; the
// agent's own step completes it with the kind's use trigger, or ends it
// early when the use key is let go or the prop leaves his reach. The
// player's own use also drives the battle HUD's bar; a server leaves that
// to the client whose agent began.

#include <cstdint>

#include "core/context/game_context.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "mission/network/mission_network.h"
#include "mission/objects/mission_object.h"
#include "script/records/scene_prop_kind.h"

namespace zyn::mission {

namespace {

constexpr int32_t kPropUsedTrigger = -44;  // the kind's trigger when a use completes; a prop without one is not usable
// A scene prop kind's flags word holds the whole seconds of a use in bits 28..35.
constexpr int32_t kUseSecondsShift = 28;
constexpr uint64_t kUseSecondsMask = 0xFF;

// Seconds the agent takes to use the object: the kind's use time over the
// agent's prop-use factor; 0 for an object that is no scene prop of a kind.
float prop_use_seconds(const Mission& m, const Agent& agent, int32_t object_id)
{
    if (!m.is_live_mission_object(object_id))
        return 0.0f;
    const MissionObject& object = m.get_mission_object(object_id);
    if (!object.is_scene_prop() || !object.has_valid_prop_kind())
        return 0.0f;
    const uint64_t whole_seconds = (object.get_kind().flags >> kUseSecondsShift) & kUseSecondsMask;
    return static_cast<float>(whole_seconds) / agent.factors[kFactorPropUseTime];
}

bool is_prop_in_use(const Mission& m, int32_t object_id)
{
    for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
         m.agent_pool.next_live_index(id))
        if (m.get_agent(id).used_prop == object_id)
            return true;
    return false;
}

}  // namespace

void Mission::start_using_scene_prop(int32_t agent_id, int32_t object_id, bool stop)
{
    if (!is_live_mission_object(object_id) || !is_live_agent(agent_id))
        return;
    Agent& agent = get_agent(agent_id);
    if (!agent.is_alive() || !agent.is_human() || !get_mission_object(object_id).kind_has_trigger(kPropUsedTrigger))
        return;
    if (stop) {
        agent.prop_use_timer.reset();
        agent.set_used_scene_prop(-1);
        return;
    }
    const MissionObject& object = get_mission_object(object_id);
    if (object.use_cooldown.get_elapsed_seconds() < 0.0f || !agent.can_reach_scene_prop(object_id) ||
        is_prop_in_use(*this, object_id))
        return;
    agent.prop_use_timer.reset_delayed(prop_use_seconds(*this, agent, object_id));
    agent.set_used_scene_prop(object_id);
    if (agent_id == player_agent) {
        start_player_prop_use(object_id);
    } else if (core::game_context().is_server() && agent.network_player >= 0) {
        MissionEvent used;
        used.kind = MissionEventKind::prop_used;
        used.player = agent.network_player;
        used.agent = agent_id;
        used.object = object_id;
        mission_network().send_event(used);
    }
}

void Mission::start_player_prop_use(int32_t object_id)
{
    if (!prop_use_requested)
        return;
    prop_use_requested = false;
    if (!is_live_agent(player_agent))
        return;
    Agent& agent = get_agent(player_agent);
    agent.set_used_scene_prop(object_id);
    const float seconds = prop_use_seconds(*this, agent, agent.used_prop);
    if (seconds > 0.0f) {
        prop_use_progress = 0.0f;
        prop_use_progress_timer.reset_delayed(seconds);
    }
}

}  // namespace zyn::mission
