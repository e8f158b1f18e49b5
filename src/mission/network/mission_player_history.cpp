// What a client keeps of each frame of its own agent, so that a later
// correction from the server can put the agent back to an earlier frame and
// replay the newer ones on top of it. The body is the player's agent, or the
// horse it rides: the record holds what moves the body, plus the player's
// own look and controls.

#include "core/context/game_context.h"
#include "core/tasks/game_clock.h"
#include "mission/mission.h"
#include "resources/animation/skeleton_animator.h"
#include "scene/entities/agent_visual_entity.h"
#include "scene/entities/entity.h"

namespace zyn::mission {

namespace {

constexpr int32_t kMissionPlayerHistoryAnimatorValueChannel = 1;  // the upper body's channel of the skeleton animator
constexpr uint64_t kServerTimeSilenceTicks = 1010000;             // 10.1 s of the mission clock

// Ticks since a timer's stamp, in the record's 32 bits (the low word of the difference).
int32_t ticks_since(const core::Timer& timer)
{
    return static_cast<int32_t>(static_cast<uint32_t>(core::clock_ticks[core::kMissionClock] - timer.start));
}

core::Vec4 padded(const std::array<float, 3>& v) { return core::Vec4{v[0], v[1], v[2], 0.0f}; }

}  // namespace

void Mission::record_player_state()
{
    player_state_ring.drop_old_entries();
    if (!is_live_agent(player_agent))
        return;
    const Agent& player = get_agent(player_agent);
    const Agent& body = is_live_agent(player.mount) ? get_agent(player.mount) : player;
    if (!body.entity)
        return;
    PlayerStateRecord record;
    record.body_kind = body.kind;
    record.look = player.look;
    record.controls = {player.movement_controls, player.action_controls, player.control_extra};
    record.stamp = previous_clock;
    record.local_speed = body.local_speed;
    record.facing_yaw = body.facing_yaw;
    record.position = player.position;
    record.turn_rate = body.turn_rate;
    record.grounded = body.grounded;
    record.movement_flags = body.movement_flags;
    record.ground_face = body.ground_face;
    record.entity_frame = body.entity->frame;
    record.push_offset = padded(body.push_offset);
    record.frame_impulse = padded(body.frame_impulse);
    record.velocity = padded(body.velocity);
    record.action_state_values = body.action_state_values;
    record.control_elapsed = ticks_since(body.control_timer);
    record.kick_cooldown_elapsed = ticks_since(body.state_timers[kTimerKickCooldown]);
    const ActionChannel& lower = body.channels[kLowerChannel];
    record.channel_words = {lower.action, lower.sequence, static_cast<int32_t>(lower.priority_word),
                            body.channels[kUpperChannel].action};
    resources::SkeletonAnimator* animator = scene::agent_visual_animator(*body.entity);
    record.animator_value = animator && animator->channel_count() > kMissionPlayerHistoryAnimatorValueChannel
                                ? animator->channel(kMissionPlayerHistoryAnimatorValueChannel).progress
                                : 0.0f;
    record.equipment_weight = static_cast<int32_t>(body.equipment_weight);
    record.rider = body.rider;
    record.speed_loss = body.speed_loss;
    record.contact_smoothing = body.contact_smoothing;
    record.contact_value = body.contact_value;
    player_state_ring.append(record);
}

void Mission::set_player_step_time(float dt)
{
    if (player_state_ring.count == 0)
        return;
    float stored = dt;
    // A client that has heard no time from the server for a while slows
    // its own record down, so the replay does not run ahead of the server.
    if (core::game_context().is_client()) {
        const uint64_t now = core::clock_ticks[core::kMissionClock];
        const uint64_t heard = network_values.last_server_time_stamp;
        if (now > heard && now - heard > kServerTimeSilenceTicks)
            stored = dt * static_cast<float>(kServerTimeSilenceTicks) / static_cast<float>(now - heard);
    }
    player_state_ring.newest().step_time = stored;
}

}  // namespace zyn::mission
