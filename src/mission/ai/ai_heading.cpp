// Where an AI agent looks and aims: at a position it was told to look at,
// at its combat target (a rider's horse or the rider at random, a walking
// target led by the missile's flight time), or where it walks; a missile
// is aimed higher by the drop over the distance. At the end of the
// decision the heading becomes the AI look, turned so that an agent
// stepping sideways keeps facing its goal.

#include <algorithm>
#include <cmath>

#include "mission/agent/agent.h"
#include "mission/agent/combat/combat_controls.h"
#include "mission/ai/ai_decisions.h"
#include "mission/mission.h"

namespace zyn::mission {

namespace {

constexpr float kTargetHeadDrop = 0.2f;
constexpr float kRiderAimDrop = 0.8f;
constexpr float kAimingSpeed = 0.1f;
constexpr float kLeadBase = 0.6f;
constexpr float kLeadPerLevel = 0.02f;
constexpr int32_t kLeadSpreadLevels = 40;
constexpr float kLeadSpreadPerLevel = 0.01f;
constexpr float kLiftSpreadBase = 0.2f;
constexpr float kLiftSpreadPerLevel = 0.005f;
constexpr float kNearWayPoint = 0.001f;
constexpr float kMinStrafe = 0.001f;
constexpr float kShortest = 1e-10f;

core::Vec4 normalized(const core::Vec4& v)
{
    const float length = length_3d(v);
    return length < kShortest ? core::Vec4{0.0f, 1.0f, 0.0f, 0.0f} : v * (1.0f / length);
}

Agent* looked_at_target(Agent& agent)
{
    Mission* m = mission();
    if ((agent.ai.look_flags & kLookAtTarget) == 0 || !m || !m->is_live_agent(agent.ai.combat_target))
        return nullptr;
    return &m->get_agent(agent.ai.combat_target);
}

// The point on the target the agent looks or aims at.
core::Vec4 aim_point(Agent& agent, const Agent& target, const core::Vec4& eye, float missile_speed)
{
    const AgentAi& ai = agent.ai;
    const bool aiming = (ai.look_flags & kLookAiming) != 0;
    core::Vec4 point = target.position + core::Vec4{0.0f, 0.0f, target.get_height() - kTargetHeadDrop, 0.0f};
    if ((target.has_mount() || target.attack.defend_phase != 0) && aiming && (ai.movement_seed & 1) != 0)
        point.z -= kRiderAimDrop;
    if (aiming && missile_speed > kAimingSpeed && !target.has_mount()) {
        const int32_t level = ai_troop_level(agent);
        const float skill = std::min(1.0f, kLeadBase + kLeadPerLevel * static_cast<float>(level));
        const float spread = kLeadSpreadPerLevel * static_cast<float>(std::max(0, kLeadSpreadLevels - level));
        const float flight = distance_3d(eye, point) / missile_speed;
        point += smoothed_velocity_of(target) * (flight * skill * (1.0f + spread * (ai_rand() - 0.5f)));
    }
    return point;
}

core::Vec4 eye_of(const Agent& agent) { return agent.position + core::Vec4{0.0f, 0.0f, agent.get_height(), 0.0f}; }

}  // namespace

void aim_ai_heading(Agent& agent, const AiDecisionState& state)
{
    AgentAi& ai = agent.ai;
    const Agent* target = (ai.look_flags & kLookAtPosition) != 0 ? nullptr : looked_at_target(agent);
    const bool from_eye = (ai.look_flags & kLookAtPosition) != 0 || target != nullptr;
    const core::Vec4 eye = from_eye ? eye_of(agent) : core::Vec4{};
    // The eye's height is read from the head bone's frame, which is composed
    // on its first read after an update and waits for it otherwise: a
    // heading that does not start at the eye leaves that composition to the
    // next reader, who sees the same bits. A skeleton never evaluated is
    // still evaluated here, as the read would have done.
    if (!from_eye && agent.height_read_evaluates_skeleton())
        (void)agent.get_height();
    const float missile_speed = (ai.look_flags & kLookAiming) != 0 ? agent.get_missile_speed() : 0.0f;
    core::Vec4 heading;
    bool at_target = false;
    if ((ai.look_flags & kLookAtPosition) != 0) {
        heading = ai.look_target_position - eye;
        at_target = true;
    } else if (target != nullptr) {
        heading = aim_point(agent, *target, eye, missile_speed) - eye;
        at_target = true;
    } else {
        heading = state.way_point - agent.position;
        if (length_3d(heading) < kNearWayPoint)
            heading = agent.facing;
    }
    heading.w = 0.0f;
    const float rise = heading.z;
    const float distance = length_3d(heading);
    heading = normalized(heading);
    if (at_target && (ai.look_flags & kLookAiming) != 0 && missile_speed > kAimingSpeed) {
        const float level = static_cast<float>(ai_troop_level(agent));
        const float spread = std::max(0.0f, kLiftSpreadBase - kLiftSpreadPerLevel * level);
        heading.z += ballistic_lift(rise, distance, missile_speed) * (1.0f + spread * (ai_rand() - 0.5f));
        heading = normalized(heading);
    }
    ai.heading = heading;
    ai.way_point_offset = {state.way_point.x - agent.position.x, state.way_point.y - agent.position.y};
}

void set_ai_look(Agent& agent, const AiDecisionState& state)
{
    AgentAi& ai = agent.ai;
    const bool attacking = ((ai.decision_word | state.previous_decision) & kInputAnyAttack) != 0;
    if (std::fabs(state.strafe) >= kMinStrafe && (ai.input_word & kInputMovementKeys) != 0 && !attacking &&
        ai.combat_state != kCombatReleasing) {
        const float turn = -std::asin(std::clamp(state.strafe, -1.0f, 1.0f));
        const float c = std::cos(turn);
        const float s = std::sin(turn);
        const core::Vec4 h = ai.heading;
        ai.heading = core::Vec4{h.x * c - h.y * s, h.x * s + h.y * c, h.z, 0.0f};
    }
    ai.heading = normalized(ai.heading);
    const float yaw = std::atan2(-ai.heading.x, ai.heading.y);
    ai.look.update_turn_intensity(yaw);
    ai.look.direction = ai.heading;
    ai.look.yaw = yaw;
}

}  // namespace zyn::mission
