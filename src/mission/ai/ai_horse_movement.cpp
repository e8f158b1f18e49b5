// The mounted behaviours' movement: the charge at a target in front, the
// wide turn after passing it, and the riderless horse that stands or runs
// off towards the edge of the field.

#include <array>
#include <cmath>

#include "core/random/random_draws.h"
#include "mission/agent/agent.h"
#include "mission/ai/ai_move_flags.h"
#include "mission/ai/ai_movement_steps.h"
#include "mission/mission.h"
#include "mission/teams/division.h"

namespace zyn::mission {

namespace {

// Steers one rider or loose horse per call by writing movement orders, flags and behaviour into
// its AgentAi, while MovementStep carries the results back to the caller. The charge passes over
// to the wide turn through start_maneuver, which changes the behaviour and gives it a fresh
// period. Both mounted behaviours end at once when the mount is gone, by zeroing the period and
// setting step.ended. Chances are drawn per call, so how often a horse turns or wanders depends on
// how often these functions run.
constexpr float kChargeReach = 150.0f;
constexpr uint32_t kSeeEnemyHumansInFront = kSeeNotFriends | kSeeNotNeutrals | kSeeHumansOnly | kSeeInFront;
constexpr float kPassedReach = 10.0f;
constexpr float kStayOnMountedChance = 0.2f;
constexpr float kManeuverPeriod = 1.5f;
constexpr float kStalledReach = 2.0f;
constexpr float kStalledSpeed = 1.0f;
constexpr float kPolearmFront = 0.3f;
constexpr float kGallopSpeed = 2.0f;
constexpr float kGallopReach = 11.0f;
constexpr float kCouchedFront = 0.2f;
constexpr float kRepeatChance = 0.5f;
constexpr float kChargeNear = 20.0f;
constexpr float kChargeNearFront = 0.6f;
constexpr float kChargeFront = 0.8f;
constexpr float kManeuverScatter = 10.0f;
constexpr float kManeuverFar = 25.0f;
constexpr float kManeuverNear = 20.0f;
constexpr float kSlowHorse = 1.0f;
constexpr float kNoPathScatter = 50.0f;
constexpr float kHorseArrival = 3.0f;
constexpr float kWanderChance = 0.0005f;
constexpr float kWanderScatter = 15.0f;
constexpr float kWanderAhead = 10.0f;
constexpr float kFleeEdgeChance = 0.01f;
constexpr float kFleeScatter = 5.0f;
constexpr float kFleeDistance = 25.0f;
constexpr float kGallopAheadChance = 0.05f;
constexpr float kGallopAhead = 20.0f;

// Changes the behaviour and its period but orders no movement; the point to ride to is picked when
// move_maneuver_horseback runs. The random part of the period keeps riders who pass their targets
// together from turning back together.
void start_maneuver(AgentAi& ai)
{
    ai.behaviour = kBehaviourManeuverHorseback;
    ai.behaviour_period = kManeuverPeriod + core::random_unit_float();
}

}  // namespace

void move_charge_horseback(Agent& agent, MovementStep& step)
{
    Mission& m = *mission();
    AgentAi& ai = agent.ai;
    if (!agent.has_mount()) {
        ai.behaviour_period = 0.0f;
        step.ended = true;
        return;
    }
    step.fight = true;
    // The target is chosen anew on every call and can change in mid-charge. If neither it nor the
    // behaviour's own target is live, the call ends with the earlier movement and look left as
    // they were.
    ai.combat_target = agent.choose_target_in_range(kChargeReach, kSeeEnemyHumansInFront);
    if (ai.combat_target == -1)
        ai.combat_target = ai.behaviour_target_agent;
    if (!m.is_live_agent(ai.combat_target))
        return;
    const Agent& target = m.get_agent(ai.combat_target);
    float dx = target.position.x - agent.position.x;
    float dy = target.position.y - agent.position.y;
    const float d2 = std::sqrt(dx * dx + dy * dy);
    // Right on top of the target there is no direction: dx and dy stay 0, which avoids a division
    // by zero and makes c 0, neither ahead nor behind.
    if (d2 > 0.0f) {
        dx /= d2;
        dy /= d2;
    }
    const float c = agent.facing.x * dx + agent.facing.y * dy;
    const float forward_speed = agent.local_speed[1];
    if (d2 < kPassedReach && c < 0.0f) {
        // A passed target on foot always starts the turn. Against a mounted one the draw must fall
        // below 0.2, so about four calls in five go on to the tests below.
        if (!(target.has_mount() && core::random_unit_float() >= kStayOnMountedChance)) {
            start_maneuver(ai);
            return;
        }
    }
    if (d2 < kStalledReach && forward_speed < kStalledSpeed) {
        start_maneuver(ai);
        return;
    }
    if (agent.ai_target_value == kAiWeaponPolearm && c < kPolearmFront && d2 < kPassedReach) {
        start_maneuver(ai);
        return;
    }
    ai.followed_agent = target.id();
    agent.move_to_agent(target.id());
    if (agent.get_division_record().movement_order != kMoveStandGround) {
        // melee_phase is 0 during a fast approach or a couched charge and 1 otherwise; move_melee
        // reads the same field as its engage or fall-back phase.
        if ((forward_speed > kGallopSpeed && !target.has_mount() && d2 > kGallopReach) ||
            (agent.is_couching_lance() && c > kCouchedFront)) {
            agent.move_to_agent(target.id());
            ai.melee_phase = 0;
        } else if (ai.melee_phase != 1) {
            agent.move_to_agent(target.id());
            ai.melee_phase = 1;
        } else if (core::random_unit_float() < kRepeatChance) {
            agent.move_to_agent(target.id());
        }
    }
    ai.move_flags |= kMoveRunning;
    if ((ai.move_flags & kMoveToAgent) != 0) {
        ai.move_flags |= kMoveApproaching;
        // The closer the target, the less exactly it must lie ahead: with c at 0.7 the charge flag
        // is added at distance 15 but not at 30.
        if ((d2 < kChargeNear && c > kChargeNearFront) || c > kChargeFront)
            ai.move_flags |= kMoveApproaching | kMoveCharging;
    }
    // A plain assignment, so aiming or a look at a position left from before is dropped and the
    // heading follows combat_target.
    ai.look_flags = kLookAtTarget;
}

void move_maneuver_horseback(Agent& agent, MovementStep& step)
{
    AgentAi& ai = agent.ai;
    step.choose_target = true;
    step.fight = true;
    if (!agent.has_mount()) {
        ai.behaviour_period = 0.0f;
        step.ended = true;
        return;
    }
    // choose_target and fight are already set, so a rider standing ground gets no new point but
    // still asks for a target and a fight.
    if (agent.get_division_record().movement_order == kMoveStandGround)
        return;
    const Agent& horse = agent.get_mount();
    const bool slow = std::fabs(horse.local_speed[1]) < kSlowHorse && std::fabs(horse.local_speed[0]) < kSlowHorse;
    const bool new_face = ai.move_target_face != nullptr && ai.move_target_face != ai.planned_face;
    // A point is kept while the horse makes progress towards it. A new one is needed when no move
    // to a position is set, when the horse hardly moves in either direction, or when the target
    // face differs from the planned one.
    if ((ai.move_flags & kMoveToPosition) == 0 || slow || new_face)
        agent.move_to_position(kManeuverScatter,
                               point_ahead(agent, horse.local_speed[1] > kGallopSpeed ? kManeuverFar : kManeuverNear));
    // Must come after the order above, which it replaces: without a path, a point scattered widely
    // around the rider is tried instead of one ahead.
    if (ai.no_path != 0)
        agent.move_to_position(kNoPathScatter, agent.position);
}

void move_horse_hold(Agent& agent, MovementStep& step)
{
    AgentAi& ai = agent.ai;
    // With no look flags and no target, aim_ai_heading turns the horse towards its way point.
    ai.look_flags = 0;
    ai.combat_target = -1;
    ai.arrival_distance = kHorseArrival;
    // About one call in 2000 makes a calm horse wander; an attacker makes it move at once.
    if (core::random_unit_float() < kWanderChance || step.attacker != -1)
        agent.move_to_position(kWanderScatter, point_ahead(agent, kWanderAhead));
}

void move_horse_run_away(Agent& agent, MovementStep& step)
{
    (void)step;
    AgentAi& ai = agent.ai;
    ai.look_flags = 0;
    ai.combat_target = -1;
    ai.arrival_distance = kHorseArrival;
    if (core::random_unit_float() < kFleeEdgeChance) {
        // The nearest edge of the field; a tie goes to the later edge.
        const std::array<float, 4>& bounds = mission()->outer_bounds;  // min x, min y, max x, max y
        const core::Vec4& p = agent.position;
        // The order of distances must match that of directions, not that of bounds. With bounds 0,
        // 0, 100, 100 and a horse at (90, 50) they are 90, 10, 50, 50, so index 1 wins and the
        // horse runs towards +x.
        const std::array<float, 4> distances{p.x - bounds[0], bounds[2] - p.x, p.y - bounds[1], bounds[3] - p.y};
        const std::array<core::Vec4, 4> directions{core::Vec4{-1.0f, 0.0f, 0.0f, 0.0f},
                                                   core::Vec4{1.0f, 0.0f, 0.0f, 0.0f},
                                                   core::Vec4{0.0f, -1.0f, 0.0f, 0.0f},
                                                   core::Vec4{0.0f, 1.0f, 0.0f, 0.0f}};
        size_t nearest = 0;
        for (size_t i = 1; i < distances.size(); ++i) {
            if (distances[i] <= distances[nearest])
                nearest = i;
        }
        // The point is measured from the horse, not from the edge, so it can lie outside the
        // bounds: (90, 50) gives (115, 50) before scatter.
        agent.move_to_position(kFleeScatter, p + directions[nearest] * kFleeDistance);
    } else if (core::random_unit_float() < kGallopAheadChance) {
        agent.move_to_position(kWanderScatter, point_ahead(agent, kGallopAhead));
    }
}

}  // namespace zyn::mission
