// The melee behaviour's movement: the target kept or changed, and the
// retreat urge that makes foot soldiers close in, fall back towards their
// friends and close in again. The urge fills while the agent engages
// (faster for low levels, a reduced battle AI and when outnumbered) and
// empties while it falls back; behaviour selection resets the phase.

#include <algorithm>
#include <cmath>

#include "config/campaign_settings.h"
#include "core/random/random_draws.h"
#include "mission/agent/agent.h"
#include "mission/ai/ai_crowd.h"
#include "mission/ai/ai_move_flags.h"
#include "mission/ai/ai_movement_steps.h"
#include "mission/mission.h"
#include "mission/teams/division.h"

namespace zyn::mission {

namespace {

constexpr float kTargetSearchReach = 300.0f;
constexpr uint32_t kSeeEnemyHumans = kSeeNotFriends | kSeeNotNeutrals | kSeeHumansOnly;
constexpr float kSwitchChancePerLevel = 0.013f;
constexpr float kSwitchKeepValue = 200.0f;
constexpr float kSwitchNearSquared = 100.0f;
constexpr float kSwitchValue = 100.0f;
constexpr float kLookReach = 15.0f;
constexpr float kMaxUrgeScale = 30.0f;
constexpr float kPhaseUrgeScale = 11.0f;
constexpr float kFallBackUrgeScale = 10.0f;
constexpr float kFarTargetReach = 10.0f;
constexpr float kCloseEnemyFront = -0.3f;
constexpr float kHoldPlaceReach = 5.0f;
constexpr float kFollowPlaceReach = 8.0f;
constexpr float kPlaceScatter = 0.2f;
constexpr int32_t kPlaceRegionMode = 7;
constexpr float kUrgeLevelCap = 40.0f;
constexpr float kUrgePerLevel = 0.012f;
constexpr float kUrgeRandom = 20.0f;
constexpr float kOutnumberedMin = 0.05f;
constexpr float kOutnumberedMax = 0.3f;
constexpr float kUrgePerReduction = 0.5f;
constexpr float kFriendsWeight = 1.3f;
constexpr float kFriendsMin = 0.01f;
constexpr float kFriendsMax = 0.3f;
constexpr float kEngageChance = 0.3f;
constexpr float kEngageChancePerEnemy = 0.05f;
constexpr float kFallBackScatter = 16.0f;
constexpr float kFallBackDistance = 15.0f;
constexpr float kFriendsPull = 4.0f;
constexpr float kDestinationScatter = 0.2f;
// The template keeps everyone alive: nobody falls back.
constexpr uint32_t kTemplateNoFallBack = 0x1;

bool scripted_move(const AgentAi& ai) { return ai.scripted_move_mode == 1 || ai.scripted_move_mode == 4; }

// The melee target: the one kept, or the attacker, or any enemy in sight;
// now and then a nearer, more worthwhile one.
void choose_melee_target_step(Agent& agent, const MovementStep& step, const Mission& m)
{
    AgentAi& ai = agent.ai;
    if (!is_alive_agent(m, ai.combat_target)) {
        if (step.attacker != -1) {
            ai.combat_target = step.attacker;
        } else {
            ai.combat_target = agent.choose_target_in_range(kTargetSearchReach, kSeeEnemyHumans);
            if (ai.combat_target == -1 && is_alive_agent(m, ai.behaviour_target_agent))
                ai.combat_target = ai.behaviour_target_agent;
        }
    }
    const auto reduce = static_cast<float>(config::settings::battle_ai.iReduceBattleAi);
    const float chance = static_cast<float>(troop_level_or_one(agent)) * kSwitchChancePerLevel * (3.0f - reduce);
    if (core::random_unit_float() >= chance)
        return;
    float keep = 0.0f;
    if (m.is_live_agent(ai.combat_target))
        keep = kSwitchKeepValue / (m.get_agent(ai.combat_target).position - agent.position).to_vec3().length_squared();
    const int32_t t = agent.choose_melee_target();
    if (!m.is_live_agent(t) || t == ai.combat_target)
        return;
    const float squared = (m.get_agent(t).position - agent.position).to_vec3().length_squared();
    if (squared < kSwitchNearSquared && kSwitchValue / squared > keep)
        ai.combat_target = t;
}

void engage(Agent& agent, const Agent& target, const Crowd& crowd, const Mission& m)
{
    AgentAi& ai = agent.ai;
    const float k = ai.retreat_urge_scale;
    float& u = ai.retreat_urge;
    if (ai.no_fall_back == 0 && (m.template_flags & kTemplateNoFallBack) == 0) {
        const auto level = static_cast<float>(troop_level_or_one(agent));
        const auto reduce = static_cast<float>(config::settings::battle_ai.iReduceBattleAi);
        const float outnumbered = std::clamp(crowd.enemy_weight - crowd.friend_weight, kOutnumberedMin,
                                             kOutnumberedMax);
        u += (kUrgeLevelCap - level) * kUrgePerLevel + kUrgeRandom * core::random_unit_float() * outnumbered +
             kUrgePerReduction * reduce;
    }
    u = std::clamp(u, 0.0f, kPhaseUrgeScale * k);
    if (scripted_move(ai) || ai.no_fall_back != 0)
        u = 0.0f;
    if (!holds_ranged_weapon(target) && u >= kFallBackUrgeScale * k) {
        u = kFallBackUrgeScale * k;
        if (ai.no_fall_back == 0)
            ai.melee_phase = 1;
    }
    const float engage_chance = kEngageChance - kEngageChancePerEnemy * static_cast<float>(crowd.close_enemies);
    if (ai.last_melee_phase != 0 || core::random_unit_float() < engage_chance) {
        // The phase just entered, even when it is the fall-back: a soldier
        // who closes in on this update does not turn round on the next one.
        // It keeps closing in until a behaviour selection (which resets the
        // phases) finds its urge below the mark again; otherwise a lone
        // soldier, whose urge barely empties without friends near, would
        // step in and walk 15 m away after every selection, for ever.
        ai.last_melee_phase = ai.melee_phase;
        if (scripted_move(ai))
            agent.move_to_position(kDestinationScatter, ai.scripted_destination.origin);
        else
            agent.move_to_agent(target.id());
    }
}

void fall_back(Agent& agent, const Agent& target, const Crowd& crowd)
{
    AgentAi& ai = agent.ai;
    const float k = ai.retreat_urge_scale;
    float& u = ai.retreat_urge;
    u -= kUrgeRandom * core::random_unit_float() *
         std::clamp(kFriendsWeight * crowd.friend_weight - crowd.enemy_weight, kFriendsMin, kFriendsMax);
    u = std::clamp(u, 0.0f, kPhaseUrgeScale * k);
    if (scripted_move(ai) || ai.no_fall_back != 0)
        u = 0.0f;
    if (holds_ranged_weapon(target)) {
        u = 0.0f;
        ai.melee_phase = 0;
    }
    if (ai.last_melee_phase != 1) {
        ai.last_melee_phase = 1;
        // Away from the enemies and towards friends.
        core::Vec3 away = crowd.friend_vector * kFriendsPull - crowd.enemy_vector;
        away.normalize();
        const core::Vec4 to = agent.position + away.to_vec4() * kFallBackDistance;
        agent.move_to_position(kFallBackScatter, core::Vec4{to.x, to.y, to.z, agent.position.w});
    }
}

}  // namespace

void move_melee(Agent& agent, MovementStep& step)
{
    Mission& m = *mission();
    AgentAi& ai = agent.ai;
    step.fight = true;
    choose_melee_target_step(agent, step, m);
    // Without a live target, the pending enemies.
    if (!m.is_live_agent(ai.combat_target)) {
        agent.check_pending_enemies();
        ai.look_flags = 0;
        return;
    }
    if (!m.get_agent(ai.combat_target).is_alive()) {
        ai.behaviour_period = 0.0f;
        return;
    }
    // The look at the target.
    const Agent* target = &m.get_agent(ai.combat_target);
    ai.look_flags = kLookAtTarget;
    if (!holds_ranged_weapon(*target) && agent_distance(agent, *target) > kLookReach && !agent.has_mount())
        ai.look_flags = 0;
    // The retreat urge is bounded.
    ai.retreat_urge = std::clamp(ai.retreat_urge, 0.0f, kMaxUrgeScale * ai.retreat_urge_scale);
    // The crowd; a close enemy ahead may become the target.
    const Crowd crowd = weigh_crowd(agent, m);
    if (agent_distance(agent, *target) > kFarTargetReach && crowd.last_close_enemy != -1) {
        core::Vec3 towards = (m.get_agent(crowd.last_close_enemy).position - agent.position).to_vec3();
        towards.normalize();
        if (towards.dot(ai.heading.to_vec3()) > kCloseEnemyFront) {
            ai.combat_target = crowd.last_close_enemy;
            target = &m.get_agent(ai.combat_target);
        }
    }
    // A division holding its position keeps its place.
    const Division& division = agent.get_division_record();
    if (division.movement_order == kMoveHoldPosition) {
        core::Vec4 place;
        agent.get_formation_position(place);
        if ((place - agent.position).to_vec3().length() > kHoldPlaceReach) {
            ai.behaviour = kBehaviourGoToPosition;
            agent.move_to_position_in_region(kPlaceScatter, place, division.target_nav_face, kPlaceRegionMode);
            ai.move_target_velocity = core::Vec4{};  // a division stands at its target
            return;
        }
    } else if (division.movement_order == kMoveFollowCommander) {
        core::Vec4 place;
        agent.get_formation_position(place);
        if ((place - agent.position).to_vec3().length() > kFollowPlaceReach) {
            ai.behaviour = kBehaviourFlock;
            return;
        }
    }
    // Engage or fall back.
    if (ai.melee_phase == 0)
        engage(agent, *target, crowd, m);
    else
        fall_back(agent, *target, crowd);
}

}  // namespace zyn::mission
