// The way point into an AI agent's movement keys. A rider (or a horse)
// starts and stops with some slack, turns its horse towards the way point
// and asks for a speed that falls off in turns and keeps pace with what it
// follows. A man on foot walks in the directions that bring him nearer,
// with hysteresis against dithering, and, standing within reach of his
// target, steps back for a while after he last walked forward unless a
// friend stands right behind him.

#include <algorithm>
#include <cmath>

#include "mission/agent/agent.h"
#include "mission/agent/combat/combat_controls.h"
#include "mission/ai/ai_decisions.h"
#include "mission/mission.h"

namespace zyn::mission {

namespace {

// Turns the way point and move target of an agent into key bits for one decision, by one routine
// for riders and loose horses and another for people on foot. Both use a wider distance to start
// than to keep going, remembered in stride_flags between calls, so an agent near its goal does not
// stutter. The riding routine sets a desired speed and compares it with the horse's real one,
// while the one on foot picks up to two direction keys. Bits are only added to input_word, and the
// walk bit is decided last for every kind of agent.
constexpr float kPathStart = 3.0f;
constexpr float kPathStop = 2.0f;
constexpr float kStartFactor = 1.2f;
constexpr float kStopFactor = 0.8f;
constexpr float kSpeedPerMetre = 0.68f;
constexpr float kMinDesired = 1.0f;
constexpr float kSameWay = 0.1f;
constexpr float kTurnSlack = 0.1f;
constexpr float kTurnStart = 0.2f;
constexpr float kTurnContinue = 0.1f;
constexpr float kTurnSlowBase = 0.9f;
constexpr float kTurnSlowPerRadian = 0.6f;
constexpr float kMinMovingSpeed = 1.2f;
constexpr float kSpeedSlack = 0.2f;

constexpr float kFootStartFactor = 0.9f;
constexpr float kFootStartOnPath = 0.2f;
constexpr float kFootContinueFactor = 0.6f;
constexpr float kFootContinueOnPath = 0.1f;
constexpr float kKeyThreshold = 0.45f;
constexpr float kKeyHeldThreshold = 0.35f;
constexpr float kStepBackUntil = 3.0f;
constexpr float kStepBackAgainAfter = 20.0f;
constexpr float kBehindRadius = 1.0f;
constexpr float kBehindCosine = -0.2f;
constexpr float kWalkingSpeedLimit = 2.6f;

// For a loose horse, agent and horse are the same object; for a rider, position and facing come
// from the rider, and turn rate and speed from the mount.
void decide_riding(Agent& agent, AiDecisionState& state, Agent& horse)
{
    AgentAi& ai = agent.ai;
    // On a path the distance runs to the final target, not to the next way point, so the horse
    // does not slow down at every corner.
    const float goal = ai.path_valid != 0 ? distance_3d(agent.position, ai.move_target_position)
                                          : distance_3d(agent.position, state.way_point);
    const float start = ai.path_valid != 0 ? kPathStart : kStartFactor * ai.arrival_distance;
    const float stop = ai.path_valid != 0 ? kPathStop : kStopFactor * ai.arrival_distance;
    // Without a path, an arrival distance of 2.5 m means starting beyond 3 m and stopping at 2 m;
    // in between, the horse goes on with what it was doing.
    const bool moving = (ai.stride_flags & kStrideMoving) != 0 ? goal > stop : goal > start;
    if (!moving) {
        ai.stride_flags &= ~kStrideMoving;
        ai.desired_speed = 0.0f;
    } else {
        ai.stride_flags |= kStrideMoving;
        core::Vec3 to_point{state.way_point.x - agent.position.x, state.way_point.y - agent.position.y, 0.0f};
        const float length = to_point.length();
        // Standing exactly on the way point gives no direction, so a fixed one replaces a division
        // by zero.
        const core::Vec3 along = length > 0.0f ? to_point * (1.0f / length) : core::Vec3{0.0f, 1.0f, 0.0f};
        // Positive to the left.
        const float turn = std::atan2(agent.facing.x * along.y - agent.facing.y * along.x,
                                      agent.facing.x * along.x + agent.facing.y * along.y);
        float desired = std::min(std::max(kSpeedPerMetre * goal, kMinDesired), ai.speed_limit);
        const core::Vec4& led = ai.move_target_velocity;
        const float led_speed = std::hypot(led.x, led.y);
        // A target that moves faster and roughly the same way is matched rather than just
        // approached: at 5 m the distance alone gives 3.4, and a target moving at 5 raises that to
        // 1.7 + 5 = 6.7. The speed limit is applied again further down.
        if (led_speed > desired && led_speed > 0.0f && (led.x * along.x + led.y * along.y) / led_speed > kSameWay)
            desired = 0.5f * desired + led_speed;
        const float turn_rate = horse.turn_rate;
        // The turn rate is taken off the angle so that the key is released before the horse swings
        // past. With 0.5 rad to go, a rate of 0.3 leaves 0.2 and the key stays down, while a rate
        // of 0.45 leaves 0.05 and it is let go. The second test stops the key from being pressed
        // when the angle itself is already small.
        if (turn - turn_rate > kTurnSlack && turn > kTurnSlack)
            ai.input_word |= kInputTurnLeft;
        else if (turn - turn_rate < -kTurnSlack && turn < -kTurnSlack)
            ai.input_word |= kInputTurnRight;
        ai.turning = std::fabs(turn) > (ai.turning != 0 ? kTurnContinue : kTurnStart) ? 1 : 0;
        // At 0.5 rad the factor is 0.9 - 0.3 = 0.6, and from 1.5 rad it is 0. The minimum speed
        // below then keeps the horse moving, since it needs to move on to come round.
        if (ai.turning != 0)
            desired *= std::max(0.0f, kTurnSlowBase - kTurnSlowPerRadian * std::fabs(turn));
        ai.desired_speed = std::min(std::max(desired, kMinMovingSpeed), ai.speed_limit);
    }
    const float forward = horse.local_speed[1];
    // Within 0.2 of the desired speed neither key is pressed. A charging rider does not brake,
    // even when the desired speed is 0.
    if (forward < ai.desired_speed - kSpeedSlack)
        ai.input_word |= kInputFaster;
    else if (forward > ai.desired_speed + kSpeedSlack && (ai.move_flags & kMoveCharging) == 0)
        ai.input_word |= kInputSlower;
}

bool friend_right_behind(const Agent& agent)
{
    const Mission* m = mission();
    if (!m)
        return false;
    AgentGridQuery query;
    for (bool more = m->agent_grid.begin_query(agent.position, kBehindRadius, query); more;
         more = m->agent_grid.next_in_query(query)) {
        const Agent* other = query.agent();
        if (!other || other == &agent || !other->is_human() || other->has_mount() || !other->is_alive() ||
            !agent.is_friend_of(*other))
            continue;
        // Tested again on exact ground distance, whatever the grid returns. The facing product is
        // not divided by the distance, so it is a length: the friend must be more than 0.2 m
        // behind, not within some angle.
        const core::Vec4 offset = other->position - agent.position;
        const float distance = std::hypot(offset.x, offset.y);
        if (distance <= kBehindRadius && agent.facing.x * offset.x + agent.facing.y * offset.y < kBehindCosine)
            return true;
    }
    return false;
}

void decide_on_foot(Agent& agent, AiDecisionState& state)
{
    AgentAi& ai = agent.ai;
    const float ox = ai.way_point_offset[0];
    const float oy = ai.way_point_offset[1];
    const float e = std::hypot(ox, oy);
    // Unlike riding, this measures to the way point even on a path, with small distances so that
    // each corner is really reached. Without a path, an arrival distance of 0.5 m gives 0.45 m to
    // start and 0.3 m to keep going.
    const float start = ai.path_valid != 0 ? kFootStartOnPath : kFootStartFactor * ai.arrival_distance;
    const float keep = ai.path_valid != 0 ? kFootContinueOnPath : kFootContinueFactor * ai.arrival_distance;
    const bool moving = (ai.stride_flags & kStrideMoving) != 0 ? e > keep : e > start;
    if (moving && e > 0.0f) {
        // The offset in the agent's frame: forward along the facing, right across it.
        const float f = (ox * agent.facing.x + oy * agent.facing.y) / e;
        const float r = (ox * agent.facing.y - oy * agent.facing.x) / e;
        // The old flags are kept aside because the new ones are built from nothing, and each
        // direction asks whether its own key was down last time.
        const int32_t held = ai.stride_flags;
        int32_t stride = kStrideMoving;
        float side = 0.0f;
        float ahead = 0.0f;
        // Two independent axes give eight directions. A way point 20 degrees to the right has a
        // sideways part of 0.34, so only forward is pressed; at 30 degrees it is 0.5 and right is
        // added. A key already down is held until its part falls to 0.35.
        if (f > ((held & kStrideForward) != 0 ? kKeyHeldThreshold : kKeyThreshold)) {
            ai.input_word |= kInputForward;
            stride |= kStrideForward;
            ahead = 1.0f;
            // Walking forward is what restarts this timer here; the standing branch reads it to
            // time the step back.
            ai.walking_timer.reset();
        } else if (f < -((held & kStrideBackward) != 0 ? kKeyHeldThreshold : kKeyThreshold)) {
            ai.input_word |= kInputBackward;
            stride |= kStrideBackward;
            ahead = -1.0f;
        }
        if (r > ((held & kStrideRight) != 0 ? kKeyHeldThreshold : kKeyThreshold)) {
            ai.input_word |= kInputRight;
            stride |= kStrideRight;
            side = 1.0f;
        } else if (r < -((held & kStrideLeft) != 0 ? kKeyHeldThreshold : kKeyThreshold)) {
            ai.input_word |= kInputLeft;
            stride |= kStrideLeft;
            side = -1.0f;
        }
        ai.stride_flags = stride;
        const float pressed = std::hypot(side, ahead);
        // The sine of the angle between the wanted direction and the one the keys give, positive
        // when the wanted one lies to the right. Pressing forward alone for a point 20 degrees to
        // the right gives 0.34; an exact diagonal with both keys gives 0.
        if (pressed > 0.0f)
            state.strafe = (r * ahead - side * f) / pressed;
    } else {
        Mission* m = mission();
        const bool at_target = (ai.move_flags & kMoveToAgent) != 0 && ai.followed_agent == ai.combat_target && m &&
                               m->is_live_agent(ai.combat_target);
        const float walked = ai.walking_timer.get_elapsed_seconds();
        // The agent steps back during the first 3 s after walking forward, then stands. After 20 s
        // the timer restarts, which opens another 3 s of stepping back. The grid search for a
        // friend comes last, so it runs only when everything else already holds.
        if (state.fighting && at_target && (walked < kStepBackUntil || walked > kStepBackAgainAfter) &&
            !friend_right_behind(agent)) {
            ai.input_word |= kInputBackward;
            if (walked > kStepBackAgainAfter)
                ai.walking_timer.reset();
        }
        // Forgets the held keys, so the next move has to pass the larger starting distance and key
        // thresholds again.
        ai.stride_flags = 0;
    }
}

}  // namespace

void decide_ai_movement_input(Agent& agent, AiDecisionState& state)
{
    Mission* m = mission();
    // A rider whose mount is no longer live is steered as a man on foot, so get_mount is not
    // called for it.
    const bool live_mount = agent.has_mount() && m && m->is_live_agent(agent.mount);
    if (!agent.is_human())
        decide_riding(agent, state, agent);
    else if (live_mount)
        decide_riding(agent, state, agent.get_mount());
    else
        decide_on_foot(agent, state);
    // A low speed limit forces a walk even when the movement layer asked for running.
    if ((agent.ai.move_flags & kMoveRunning) == 0 || agent.ai.speed_limit <= kWalkingSpeedLimit)
        agent.ai.input_word |= kInputWalk;
}

}  // namespace zyn::mission
