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

void move_attached_props(Agent& agent) { (void)agent; }

void move_agent_sound_channels(Agent& agent) { (void)agent; }

void release_finished_actions(Agent& agent) { (void)agent; }

void play_agent_voice(Agent& agent, int32_t voice, bool send_to_peers) { (void)agent, (void)voice, (void)send_to_peers; }

void fire_sequence_event(Agent& agent, int32_t channel, int32_t action, int32_t event, uint32_t sequence_flags)
{
    (void)agent, (void)channel, (void)action, (void)event, (void)sequence_flags;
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

void remove_agent_from_mission(Agent& agent) { (void)agent; }

void fade_out_agent_entity(Agent& agent) { (void)agent; }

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

void update_agent_rider_twist(Agent& agent, float dt) { (void)agent.update_rider_twist(dt); }

void apply_agent_order_commands(Agent& agent) { (void)agent; }

void update_agent_aim_spread(Agent& agent) { agent.update_aim_spread(); }

void replicate_agent_look(const Agent& agent) { (void)agent; }

int32_t joined_server_version() { return 0; }

}  // namespace zyn::mission
