#include "mission/agent/agent_pending_steps.h"

#include "mission/agent/agent.h"
#include "mission/agent/combat/hit.h"

namespace zyn::mission {

void play_agent_sound(Agent& agent, int32_t sound, float pitch_spread, bool send_to_peers)
{
    agent.play_sound(send_to_peers, sound, sound, pitch_spread);
}

void play_agent_voice(Agent& agent, int32_t voice, bool send_to_peers) { agent.play_voice(send_to_peers, voice); }

void mark_agent_blood(Agent& agent, const core::Vec3& point, float strength, uint32_t colour)
{
    (void)agent, (void)point, (void)strength, (void)colour;
}

void apply_agent_armour(Agent& agent, Hit& hit) { agent.apply_armour(hit); }


bool can_reach_used_prop(const Agent& agent)
{
    (void)agent;
    return true;
}

void end_prop_use(Agent& agent) { agent.used_prop = -1; }

void update_agent_rider_twist(Agent& agent, float dt) { (void)agent.update_rider_twist(dt); }

void apply_agent_order_commands(Agent& agent) { (void)agent; }

void update_agent_aim_spread(Agent& agent) { agent.update_aim_spread(); }

int32_t joined_server_version() { return 0; }

}  // namespace zyn::mission
