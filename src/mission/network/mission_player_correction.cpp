// The server's correction of the client's own agent: the agent (or the
// horse it rides) is put back to the server's state for a frame the server
// acknowledged, and the frames the client predicted since are stepped again
// from the history ring on top of it. The body is then drawn where it was
// and springs to the corrected place, so the correction does not jump.

#include <cmath>

#include "core/math/math_constants.h"
#include "core/tasks/game_clock.h"
#include "mission/agent/motion/agent_proxy.h"
#include "mission/mission.h"
#include "resources/animation/skeleton_animator.h"
#include "scene/entities/agent_visual_entity.h"
#include "scene/entities/entity.h"

namespace zyn::mission {

namespace {

constexpr int32_t kAnimatorValueChannel = 1;  // the upper body's channel of the skeleton animator
constexpr float kMinReplayedStep = 0.000001f;
constexpr float kTicksPerSecond = 100000.0f;
using core::kPi;
using core::kTwoPi;

// The live state of the body that the replay overwrites and hands back.
struct BodySave {
    uint32_t movement_controls = 0;
    float facing_yaw = 0.0f;
    float control_seconds = 0.0f;
    float kick_cooldown_seconds = 0.0f;
    std::array<float, 2> action_state_values{};
    core::Vec4 position;
    std::array<float, 3> frame_impulse{};
    std::array<int32_t, 4> channel_words{};
    float animator_value = 0.0f;
};

resources::SkeletonAnimator* value_animator(Agent& agent)
{
    resources::SkeletonAnimator* animator = agent.entity ? scene::agent_visual_animator(*agent.entity) : nullptr;
    return animator && animator->channel_count() > kAnimatorValueChannel ? animator : nullptr;
}

float seconds_since(const core::Timer& timer, uint64_t now)
{
    return static_cast<float>(static_cast<int64_t>(now - timer.start)) / kTicksPerSecond;
}

std::array<int32_t, 4> channel_words(const Agent& agent)
{
    const ActionChannel& lower = agent.channels[kLowerChannel];
    return {lower.action, lower.sequence, static_cast<int32_t>(lower.priority_word),
            agent.channels[kUpperChannel].action};
}

void set_channel_words(Agent& agent, const std::array<int32_t, 4>& words)
{
    ActionChannel& lower = agent.channels[kLowerChannel];
    lower.action = words[0];
    lower.sequence = words[1];
    lower.priority_word = static_cast<uint32_t>(words[2]);
    agent.channels[kUpperChannel].action = words[3];
}

std::array<float, 3> unpadded(const core::Vec4& v) { return {v.x, v.y, v.z}; }

float wrapped_half_turn(float angle)
{
    while (angle < -kPi)
        angle += kTwoPi;
    while (angle > kPi)
        angle -= kTwoPi;
    return angle;
}

}  // namespace

void Mission::apply_player_correction(int32_t agent_id, const PlayerCorrection& server)
{
    // Only a live agent with a body and recorded states is corrected.
    if (!is_live_agent(agent_id))
        return;
    Agent& body = get_agent(agent_id);
    if (!body.entity || player_state_ring.count == 0)
        return;
    if (!std::isfinite(server.position.x) || !std::isfinite(server.position.y) || !std::isfinite(server.position.z) ||
        !std::isfinite(server.facing_yaw))
        return;
    const uint64_t now = core::clock_ticks[core::kMissionClock];
    // What the replay must not change is kept aside.
    BodySave save;
    save.movement_controls = body.movement_controls;
    save.facing_yaw = body.facing_yaw;
    save.control_seconds = seconds_since(body.control_timer, now);
    save.kick_cooldown_seconds = seconds_since(body.state_timers[kTimerKickCooldown], now);
    save.action_state_values = body.action_state_values;
    save.position = body.position;
    save.frame_impulse = body.frame_impulse;
    save.channel_words = channel_words(body);
    resources::SkeletonAnimator* animator = value_animator(body);
    if (animator)
        save.animator_value = animator->channel(kAnimatorValueChannel).progress;
    // The recorded state the server acknowledged is the base.
    const int32_t base = find_correction_base(player_state_ring, server.acknowledged, body.kind);
    const PlayerStateRecord& base_entry = player_state_ring.entry(base);
    if (base_entry.body_kind != body.kind)
        return;
    // The body takes the server's state.
    body.position = core::Vec4{server.position.x, server.position.y, server.position.z, server.position.w};
    body.local_speed = server.local_speed;
    body.set_facing_yaw(server.facing_yaw);
    body.grounded = base_entry.grounded;
    body.movement_flags = base_entry.movement_flags;
    body.ground_face = base_entry.ground_face;
    body.entity->frame = base_entry.entity_frame;
    body.entity->moved = true;
    body.push_offset = unpadded(base_entry.push_offset);
    body.velocity = unpadded(base_entry.velocity);
    body.action_state_values = base_entry.action_state_values;
    body.turn_rate = base_entry.turn_rate;
    body.speed_loss = base_entry.speed_loss;
    body.contact_smoothing = base_entry.contact_smoothing;
    body.contact_value = base_entry.contact_value;
    if (body.proxy && body.proxy->character) {
        body.proxy->character->set_velocity({body.velocity[0], body.velocity[1], body.velocity[2]});
        body.proxy->character->set_position({body.position.x, body.position.y, body.position.z});
    }
    // The recorded frames again, from the base to the newest.
    for (int32_t i = base; i < player_state_ring.count; ++i) {
        const PlayerStateRecord& entry = player_state_ring.entry(i);
        if (!(entry.step_time > kMinReplayedStep))
            continue;
        const float dt = entry.step_time;
        body.movement_controls = entry.controls[0];
        body.action_controls = entry.controls[1];
        body.look.direction = entry.look.direction;
        const float yaw = std::atan2(-body.look.direction.x, body.look.direction.y);
        body.look.update_turn_intensity(yaw);
        body.look.yaw = yaw;
        body.frame_impulse = unpadded(entry.frame_impulse);
        body.control_timer.start = now - static_cast<uint64_t>(static_cast<int64_t>(entry.control_elapsed));
        body.state_timers[kTimerKickCooldown].start = now - static_cast<uint64_t>(
                                                                static_cast<int64_t>(entry.kick_cooldown_elapsed));
        set_channel_words(body, entry.channel_words);
        if (animator)
            animator->channel(kAnimatorValueChannel).progress = entry.animator_value;
        body.equipment_weight = static_cast<float>(entry.equipment_weight);
        body.rider = entry.rider;
        body.update_action_state(dt, true);
        (void)body.update_turning(dt);
        body.update_movement(dt, true);
        body.update_body_frame();
    }
    // The kept controls and timers come back.
    body.frame_impulse = save.frame_impulse;
    body.movement_controls = save.movement_controls;
    body.control_timer.start = now -
                               static_cast<uint64_t>(static_cast<int64_t>(save.control_seconds * kTicksPerSecond));
    body.state_timers[kTimerKickCooldown].start = now - static_cast<uint64_t>(static_cast<int64_t>(
                                                            save.kick_cooldown_seconds * kTicksPerSecond));
    set_channel_words(body, save.channel_words);
    if (animator)
        animator->channel(kAnimatorValueChannel).progress = save.animator_value;
    body.action_state_values = save.action_state_values;
    // Drawn where it was, springing to the corrected place.
    body.visual_offset.x += save.position.x - body.position.x;
    body.visual_offset.y += save.position.y - body.position.y;
    body.visual_offset.z += save.position.z - body.position.z;
    body.turn_offsets[0] += wrapped_half_turn(save.facing_yaw - body.facing_yaw);
    // The body frame follows, and a rider its horse.
    body.update_body_frame();
    if (body.kind == kAgentHorse && body.has_rider())
        get_agent(body.rider).follow_mount();
}

}  // namespace zyn::mission
