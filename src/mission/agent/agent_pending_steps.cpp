#include "mission/agent/agent_pending_steps.h"

#include "mission/agent/agent.h"
#include "mission/agent/hit.h"

namespace zyn::mission {

void resolve_agent_contacts(Agent& agent, AgentContactStep& step) { (void)agent, (void)step; }

scene::Entity* find_face_entity(const resources::FaceBody* face)
{
    (void)face;
    return nullptr;
}

void touch_scene_prop(Agent& agent, int32_t object, bool standing, const core::Vec4& at, const core::Vec4& normal)
{
    (void)agent, (void)object, (void)standing, (void)at, (void)normal;
}

void play_agent_sound(Agent& agent, int32_t sound, float pitch_spread, bool send_to_peers)
{
    (void)agent, (void)sound, (void)pitch_spread, (void)send_to_peers;
}

void play_agent_voice(Agent& agent, int32_t voice, bool send_to_peers) { (void)agent, (void)voice, (void)send_to_peers; }

void fire_sequence_event(Agent& agent, int32_t channel, int32_t action, int32_t event, uint32_t sequence_flags)
{
    (void)agent, (void)channel, (void)action, (void)event, (void)sequence_flags;
}

void apply_agent_armour(Agent& agent, Hit& hit) { agent.apply_armour(hit); }

void remove_agent_from_mission(Agent& agent) { (void)agent; }

void fade_out_agent_entity(Agent& agent) { (void)agent; }

bool can_reach_used_prop(const Agent& agent)
{
    (void)agent;
    return true;
}

void end_prop_use(Agent& agent) { agent.used_prop = -1; }

void update_agent_rider_twist(Agent& agent, float dt) { (void)agent, (void)dt; }

void apply_agent_order_commands(Agent& agent) { (void)agent; }

void update_agent_aim_spread(Agent& agent) { (void)agent; }

int32_t joined_server_version() { return 0; }

}  // namespace zyn::mission
