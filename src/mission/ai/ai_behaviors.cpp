// Behaviour selection: every few seconds an AI agent scores its sixteen
// behaviours (ai_behavior_scores.cpp), adds a little noise and follows the
// best; the chosen behaviour's target agent and position go to the
// movement layer. Orders and scripts switch behaviours through
// Agent::set_ai_behavior too.

#include <array>

#include "core/random/random_draws.h"
#include "mission/agent/agent.h"
#include "mission/ai/ai_behavior_scores.h"
#include "mission/mission.h"
#include "mission/teams/division.h"
#include "scene/entities/entity.h"

namespace zyn::mission {

namespace {

// Seconds; the next behaviour period is 0.75..1.25 times the base.
constexpr std::array<float, kBehaviorCount> kPeriodBase = {5.0f, 5.0f, 5.0f, 5.0f,  8.0f, 10.0f, 10.0f, 9.0f,
                                                           2.0f, 5.0f, 5.0f, 10.0f, 5.0f, 10.0f, 10.0f, 5.0f};
constexpr float kPeriodLow = 0.75f;
constexpr float kPeriodSpread = 0.5f;

constexpr float kNoiseLow = 0.9f;
constexpr float kNoiseSpread = 0.2f;
constexpr float kBlockedShooting = 0.7f;
constexpr float kSelectionArrival = 1.5f;

constexpr int32_t kBehaviorMoveRunning = 0x20;  // AgentAi::move_flags
constexpr int32_t kRegionFaceMode = 2;
constexpr int32_t kRegionDivisionMode = 7;
constexpr float kStandScatter = 2.0f;
constexpr float kMountedArrival = 3.0f;
constexpr float kScriptedArrival = 1.75f;
constexpr float kFootArrival = 1.0f;

bool in_melee_family(int32_t b)
{
    return b == kBehaviorMelee || b == kBehaviorChargeHorseback || b == kBehaviorManeuverHorseback;
}

bool in_ranged_family(int32_t b) { return b == kBehaviorRanged || b == kBehaviorRangedHorseback; }

}  // namespace

void Agent::set_ai_behavior(int32_t behavior)
{
    // Scripts pass any number: one that names no behaviour changes nothing.
    if (behavior < 0 || behavior >= kBehaviorCount)
        return;
    const bool was_melee = in_melee_family(ai.behaviour);
    const bool was_ranged = in_ranged_family(ai.behaviour);
    ai.behaviour = behavior;
    const bool family_changed = was_melee != in_melee_family(behavior) || was_ranged != in_ranged_family(behavior);
    // order_flag: a weapon-usage or fire order asked for the weapons to be chosen again.
    if (ai.weapon_rechoice != 0 && (family_changed || order_flag != 0)) {
        choose_ai_weapon();
        order_flag = 0;
    }
    ai.behaviour_period = (kPeriodLow + kPeriodSpread * core::random_unit_float()) *
                          kPeriodBase[static_cast<size_t>(behavior)];
}

int32_t Agent::score_ai_behaviors()
{
    const int32_t previous = ai.behaviour;
    // The arrival distance and the last attacker.
    ai.arrival_distance = kSelectionArrival;
    const int32_t attacker = ai.last_attacker;
    ai.last_attacker = -1;
    // The behaviours are scored.
    BehaviorScores scores;
    if (kind == kAgentHorse)
        score_horse_behaviors(*this, scores);
    else if ((ai.ai_flags & kAiFlagAlarmed) == 0)
        score_calm_behaviors(*this, scores);
    else
        score_alarmed_behaviors(*this, attacker, scores);

    // Noise, then the best; ties go to the lower behaviour.
    ai.ranged_failed = 0;
    for (int32_t b = 0; b < kBehaviorCount; ++b)
        scores[b] *= kNoiseLow + kNoiseSpread * core::random_unit_float();
    if (ai.ranged_blocked != 0) {
        scores[kBehaviorRanged] *= kBlockedShooting;
        scores[kBehaviorRangedHorseback] *= kBlockedShooting;
    }
    // A running agent keeps running until something outside the selection stops it.
    if (ai.behaviour == kBehaviorRunAway)
        return previous;
    int32_t best = 0;
    for (int32_t b = 1; b < kBehaviorCount; ++b)
        if (scores[b] > scores[best])
            best = b;
    set_ai_behavior(best);
    ai.behaviour_target_position = scores.position[static_cast<size_t>(best)];
    ai.behaviour_target_agent = scores.target[static_cast<size_t>(best)];
    ai.melee_phase = 0;
    ai.last_melee_phase = -1;

    // Going to a position starts at once.
    if (best == kBehaviorGoToPosition) {
        const Division& division = get_division_record();
        const int32_t order = division.movement_order;
        const bool scripted = is_scripted_move(ai.scripted_move_mode);
        if (order == kOrderHold || (order == kOrderFollow && division.last_commander != id())) {
            move_to_position_in_region(0.0f, ai.behaviour_target_position, division.target_nav_face,
                                       kRegionDivisionMode);
            ai.move_target_velocity = division.target_direction;  // the division's velocity
        } else if (order == kOrderStand && !scripted && ai.ranged_target_state == 0) {
            // Standing ground without a shot: a step ahead, on the face it stands on.
            const core::Vec4 ahead = position + (entity ? entity->frame.f : facing);
            move_to_position_in_region(kStandScatter, ahead, update_nav_face(), kRegionFaceMode);
        } else {
            move_to_position(0.0f, ai.behaviour_target_position);
        }
        ai.move_flags |= kBehaviorMoveRunning;
        ai.arrival_distance = has_mount() || kind == kAgentHorse ? kMountedArrival
                              : scripted                         ? kScriptedArrival
                                                                 : kFootArrival;
    }
    // A ranged behaviour picks its target.
    if (best == kBehaviorRanged || best == kBehaviorRangedHorseback) {
        const int32_t target = choose_ranged_target();
        if (target >= 0)
            ai.behaviour_target_agent = target;
    }
    // A new behaviour chooses its movement at once.
    ai.ranged_blocked = 0;
    if (ai.behaviour != previous)
        ai.movement_period = 0.0f;
    return previous;
}

}  // namespace zyn::mission
