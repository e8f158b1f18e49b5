#include "mission/agent/agent_pending_steps.h"

#include "mission/agent/agent.h"
#include "mission/agent/combat/hit.h"

namespace zyn::mission {

void play_agent_sound(Agent& agent, int32_t sound, float pitch_spread, bool send_to_peers)
{
    agent.play_sound(send_to_peers, sound, sound, pitch_spread);
}

void move_attached_props(Agent& agent) { (void)agent; }

void release_finished_actions(Agent& agent) { (void)agent; }

void play_agent_voice(Agent& agent, int32_t voice, bool send_to_peers) { agent.play_voice(send_to_peers, voice); }

void mark_agent_blood(Agent& agent, const core::Vec3& point, float strength, uint32_t colour)
{
    (void)agent, (void)point, (void)strength, (void)colour;
}

void apply_agent_armour(Agent& agent, Hit& hit) { agent.apply_armour(hit); }

void send_agent_fall(const Agent& agent, bool with_action) { (void)agent, (void)with_action; }

void send_agent_cell_step(const Agent& agent, int32_t axis, bool negative) { (void)agent, (void)axis, (void)negative; }

void set_agent_cell_offset(const Agent& agent, const core::Vec3& offset) { (void)agent, (void)offset; }

float run_turn_rate_triggers(const Agent& agent, float cap)
{
    (void)agent;
    return cap;
}

bool can_reach_used_prop(const Agent& agent)
{
    (void)agent;
    return true;
}

void end_prop_use(Agent& agent) { agent.used_prop = -1; }

void complete_prop_use(Agent& agent) { agent.used_prop = -1; }

void think_and_apply_ai_controls(Agent& agent) { (void)agent; }

void apply_agent_pending_hit(Agent& agent) { (void)agent; }

void apply_agent_wield_requests(Agent& agent) { (void)agent; }

void update_agent_rider_twist(Agent& agent, float dt) { (void)agent, (void)dt; }

void apply_agent_order_commands(Agent& agent) { (void)agent; }

void update_agent_aim_spread(Agent& agent) { (void)agent; }

void replicate_agent_look(const Agent& agent) { (void)agent; }

int32_t joined_server_version() { return 0; }

}  // namespace zyn::mission
