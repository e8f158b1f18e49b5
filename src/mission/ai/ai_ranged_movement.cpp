// The ranged behaviours' movement: an archer comes within its weapon's
// range, stands and shoots while its line of fire is clear, keeps its
// place in a formation that holds or follows, and gives up the bow for a
// new choice when an enemy comes too near. Horse archers circle their
// target.

#include <algorithm>
#include <cmath>

#include "config/campaign_settings.h"
#include "core/random/random_draws.h"
#include "mission/agent/agent.h"
#include "mission/ai/ai_move_flags.h"
#include "mission/ai/ai_movement_steps.h"
#include "mission/mission.h"
#include "mission/teams/division.h"

namespace zyn::mission {

namespace {

// Below 4 m the last attacker always forces a new behaviour, while the 5 m limit for a listed
// enemy counts only when the skill roll in move_ranged succeeds.
constexpr float kAttackerTooNear = 4.0f;
constexpr float kEnemyTooNear = 5.0f;
constexpr float kAiRangedMovementSwitchChancePerLevel = 0.013f;
constexpr float kNoDistance = 500.0f;
constexpr float kNearEnemy = 8.0f;
constexpr float kFirstEntryReach = 3.5f;
constexpr float kStopReach = 1.5f;
constexpr float kHeightShare = 0.7f;
constexpr float kRangeShare = 0.7f;
constexpr float kMaxApproach = 30.0f;
constexpr float kPlaceReach = 3.0f;
constexpr float kStepTowards = 0.7f;
constexpr float kMoveChance = 0.3f;
constexpr float kFormationScatter = 2.0f;
constexpr float kTargetScatter = 1.0f;
constexpr float kFreeScatter = 1.8f;
constexpr float kRangedArrival = 1.5f;
constexpr int32_t kRangedCombatPreparing = 1;
constexpr int32_t kRangedCombatParrying = 2;
constexpr int32_t kRangedCombatReadying = 3;
// Squared forms of the limits used on foot, so the horseback check needs no square root: 64 is 8
// m, a factor of 4 is twice the distance, and 250000 is 500 m.
constexpr float kHorseNearSquared = 64.0f;
constexpr float kHorseFarFactorSquared = 4.0f;
constexpr float kNoSquaredDistance = 250000.0f;
constexpr float kFormationMoveChance = 0.2f;
constexpr float kCircleChance = 0.5f;
constexpr float kCircleScatter = 10.0f;
constexpr float kCircleBehind = 20.0f;
constexpr float kCircleSide = 13.0f;
constexpr float kCircleLift = 100.0f;

// A dead or missing agent counts as 500 m away, so it fails the near-enemy test and needs no
// branch of its own.
float distance_to(const Agent& agent, const Mission& m, int32_t id)
{
    return is_alive_agent(m, id) ? agent_distance(agent, m.get_agent(id)) : kNoDistance;
}

// The tail of both ranged behaviours: running, and a new behaviour once
// the weapon has nothing left to shoot.
void finish_ranged(Agent& agent)
{
    // Added to the flags already set, so a move order given earlier in the same update keeps its
    // own.
    agent.ai.move_flags |= kMoveRunning;
    agent.ai.arrival_distance = kRangedArrival;
    if (agent.get_ammo_left(-1) <= 0)
        force_behaviour_selection(agent);
}

// Sets both the behaviour's target and the combat target, or leaves both alone when the list is
// empty or the choice returns -1. With first_if_near, a living first entry within 3.5 m is taken
// without weighing the others.
void take_ranged_target(Agent& agent, const Mission& m, bool first_if_near)
{
    AgentAi& ai = agent.ai;
    agent.collect_nearby_enemies();
    if (ai.enemy_count <= 0)
        return;
    int32_t h = -1;
    // Reading entry 0 relies on the count check above.
    const int32_t first = ai.enemies[0].agent;
    if (first_if_near && is_alive_agent(m, first) && agent_distance(agent, m.get_agent(first)) < kFirstEntryReach)
        h = first;
    else
        h = agent.choose_ranged_target();
    if (h != -1) {
        ai.behaviour_target_agent = h;
        ai.combat_target = h;
    }
}

}  // namespace

// First decides whether to drop the bow, then, unless a shot is under way, settles the target and
// picks a place to go. A forced selection does not return early: it takes effect in the next
// frame, so this update still runs to its end.
void move_ranged(Agent& agent, MovementStep& step)
{
    Mission& m = *mission();
    AgentAi& ai = agent.ai;
    step.fight = true;
    // An enemy too near: choose another behaviour.
    int32_t nearest = -1;
    bool nearest_chosen = false;
    // The attacker is either -1 or alive, so the lookup needs no further check.
    if (step.attacker != -1 && agent_distance(agent, m.get_agent(step.attacker)) < kAttackerTooNear) {
        force_behaviour_selection(agent);
    } else {
        const auto reduce = static_cast<float>(config::settings::battle_ai.iReduceBattleAi);
        // The chance grows with level and shrinks with the setting: level 10 gives 0.39 when the
        // setting is 0 and 0.26 when it is 1. At level 30 and setting 0 it is 1.17, so the check
        // runs in every update.
        if (core::random_unit_float() <
            static_cast<float>(troop_level_or_one(agent)) * kAiRangedMovementSwitchChancePerLevel * (3.0f - reduce)) {
            nearest = agent.choose_best_listed_enemy();
            nearest_chosen = true;
            // A rider this close does not count; only an enemy on foot makes the archer choose
            // again.
            if (m.is_live_agent(nearest) && !m.get_agent(nearest).has_mount() &&
                agent_distance(agent, m.get_agent(nearest)) < kEnemyTooNear)
                force_behaviour_selection(agent);
        }
    }
    // Not busy: the missile range.
    const bool busy = ai.combat_state == kRangedCombatPreparing || ai.combat_state == kRangedCombatParrying ||
                      ai.combat_state == kRangedCombatReadying;
    // In these three states target and movement stay untouched, and only the common tail runs.
    if (!busy) {
        const float r = agent.get_missile_range(-1);
        // Reuses the choice made by the skill roll, if there was one, instead of searching twice.
        if (!nearest_chosen)
            nearest = agent.choose_best_listed_enemy();
        const float i = distance_to(agent, m, nearest);
        if (!is_alive_agent(m, ai.combat_target))
            ai.combat_target = -1;
        if (ai.combat_target == -1 && is_alive_agent(m, ai.behaviour_target_agent))
            ai.combat_target = ai.behaviour_target_agent;
        const float o_target = distance_to(agent, m, ai.combat_target);
        // With the nearest enemy at 6 m, a target at 13 m is dropped for it but one at 11 m is
        // kept. The nearest may itself be -1 or dead, which the next check catches.
        if ((i < kNearEnemy && o_target > 2.0f * i) || ai.combat_target == -1)
            ai.combat_target = nearest;
        if (!is_alive_agent(m, ai.combat_target))
            take_ranged_target(agent, m, true);
        if (is_alive_agent(m, ai.combat_target)) {
            const Agent& target = m.get_agent(ai.combat_target);
            const float d = agent_distance(agent, target);
            ai.look_flags = kLookAtTarget | kLookAiming;
            // The random part moves the limit between 1.5 and 2.5 m, so archers do not all react
            // at one distance.
            if (d < kStopReach + core::random_unit_float())
                ai.behaviour_period = 0.0f;
            // Height changes the range needed: at 30 m, a target 10 m higher counts as 37 m and
            // one 10 m lower as 23 m.
            const float o = std::max(1.0f, d + kHeightShare * (target.position.z - agent.position.z));
            const Division& division = agent.get_division_record();
            // The division's last commander is not bound by a follow order.
            const bool bound = division.movement_order == kMoveHoldPosition ||
                               (division.movement_order == kMoveFollowCommander &&
                                division.last_commander != agent.id());
            core::Vec4 place;
            float b = 0.0f;
            if (bound) {
                agent.get_formation_position(place);
                b = (place - agent.position).to_vec3().length();
            }
            core::Vec4 aim;
            bool towards_target = false;
            // Closes in beyond the smaller of 70% of the range and 30 m: a range of 20 gives 14 m,
            // a range of 60 gives 30 m. With no_fall_back set, an unbound agent closes in at any
            // distance, unless ordered to stand its ground.
            if ((o > std::min(kRangeShare * r, kMaxApproach) || ai.no_fall_back != 0) && !bound &&
                division.movement_order != kMoveStandGround) {
                aim = target.position;
                towards_target = true;
            } else if (b < kPlaceReach || !bound) {
                if (agent.is_line_of_fire_clear(ai.combat_target)) {
                    // The early return skips the common tail, so it is called here.
                    agent.clear_move_target();  // stand and shoot
                    finish_ranged(agent);
                    return;
                }
                if (bound) {
                    aim = place;
                } else {
                    // With the shot blocked, a short step of 0.7 m towards the target may open
                    // another line.
                    core::Vec3 towards = (target.position - agent.position).to_vec3();
                    towards.normalize();
                    aim = agent.position + towards.to_vec4() * kStepTowards;
                }
            } else {
                aim = place;
            }
            // New orders go out in about three updates of ten; otherwise the current move is left
            // as it is.
            if (core::random_unit_float() < kMoveChance) {
                if (bound)
                    agent.move_to_formation(kFormationScatter, aim);
                else if (towards_target)
                    agent.move_to_position_in_region(kTargetScatter, aim, target.nav_face, kTargetRegionDepth);
                else
                    agent.move_to_position(kFreeScatter, aim);
            }
        }
    }
    finish_ranged(agent);
}

void move_ranged_horseback(Agent& agent, MovementStep& step)
{
    Mission& m = *mission();
    AgentAi& ai = agent.ai;
    step.fight = true;
    const int32_t nearest = agent.choose_best_listed_enemy();
    if (m.is_live_agent(nearest)) {
        const float near_squared = (m.get_agent(nearest).position - agent.position).to_vec3().length_squared();
        const float target_squared =
            m.is_live_agent(ai.combat_target)
                ? (m.get_agent(ai.combat_target).position - agent.position).to_vec3().length_squared()
                : kNoSquaredDistance;
        // The same rule as on foot: the nearest must be within 8 m and less than half as far as
        // the current target.
        if (near_squared < kHorseNearSquared && target_squared > kHorseFarFactorSquared * near_squared)
            ai.combat_target = nearest;
    }
    if (m.is_live_agent(ai.combat_target) && !m.get_agent(ai.combat_target).is_alive()) {
        agent.collect_nearby_enemies();
        ai.combat_target = agent.choose_ranged_target();
        ai.behaviour_target_agent = ai.combat_target;
    }
    // Matters when there was no combat target on entry; after a fresh choice above, both fields
    // are already equal.
    if (ai.combat_target == -1)
        ai.combat_target = ai.behaviour_target_agent;
    // A rider who has lost his horse leaves before the tail, and the ended flag skips the epilogue
    // as well.
    if (!agent.has_mount()) {
        ai.behaviour_period = 0.0f;
        step.ended = true;
        return;
    }
    if (is_alive_agent(m, ai.combat_target)) {
        const Agent& target = m.get_agent(ai.combat_target);
        ai.look_flags = kLookAtTarget | kLookAiming;
        const Division& division = agent.get_division_record();
        if (division.movement_order == kMoveHoldPosition || division.movement_order == kMoveFollowCommander) {
            if (core::random_unit_float() < kFormationMoveChance) {
                core::Vec4 place;
                agent.get_formation_position(place);
                agent.move_to_formation(kFormationScatter, place);
            }
        } else if (division.movement_order != kMoveStandGround && core::random_unit_float() < kCircleChance) {
            // Past the target and to its side: the horse archer circles.
            float ux = target.position.x - agent.position.x;
            float uy = target.position.y - agent.position.y;
            const float length = std::sqrt(ux * ux + uy * uy);
            if (length > 0.0f) {
                ux /= length;
                uy /= length;
            }
            // With the agent at (0, 0) and the target at (0, 50), the direction is (0, 1) and the
            // point is (13, 30): 20 m back from the target towards the agent and 13 m to the
            // right. At zero distance it is the target's own position.
            const core::Vec4 circle{target.position.x - kCircleBehind * ux + kCircleSide * uy,
                                    target.position.y - kCircleBehind * uy - kCircleSide * ux,
                                    agent.position.z + kCircleLift, agent.position.w};
            agent.move_to_position(kCircleScatter, circle);
        }
    } else {
        // Without a living target the stale id is cleared, so the next update starts from the
        // behaviour's target.
        ai.combat_target = -1;
        ai.behaviour_period = 0.0f;
    }
    finish_ranged(agent);
}

}  // namespace zyn::mission
