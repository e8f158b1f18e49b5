// An agent letting go of its scene entity: when the body becomes a corpse
// or fades (the mission owns it from then on), or when the agent leaves the
// mission altogether.

#include "mission/agent/agent.h"
#include "mission/agent/agent_marker.h"
#include "mission/agent/agent_pending_steps.h"
#include "mission/mission.h"
#include "resources/characters/agent_visual.h"

namespace zyn::mission {

void Agent::forget_entity()
{
    if (mission()->player_agent == id())
        show_armour_meshes();
    entity = nullptr;
    // Every mesh pointer below lived in the entity; the visual's slots,
    // hosted there, own nothing themselves.
    armour_meshes = {};
    body_meshes.clear();
    visual_values = {};
    visual_values2 = {};
    item_meshes = {};
    marker.reset();
    visual.reset();
}

void remove_agent_from_mission(Agent& agent) { mission()->remove_agent(agent.id(), true); }

void fade_out_agent_entity(Agent& agent)
{
    if (!agent.entity)
        return;
    mission()->start_entity_fade(*agent.entity);
    agent.forget_entity();
}

}  // namespace zyn::mission
