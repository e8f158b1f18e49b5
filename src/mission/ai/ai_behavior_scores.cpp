// The rules that score an AI agent's behaviours before it chooses one: a
// near enemy calls for melee, a bow for shooting (less so with an enemy
// at arm's length), a horse for a charge at the enemy ahead, orders for
// going to the division's place, mounting or dismounting.

#include "mission/ai/ai_behavior_scores.h"

#include <algorithm>
#include <cmath>

#include "config/battle_settings.h"
#include "core/random/random_draws.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "mission/teams/division.h"
#include "script/items/item_kind.h"
#include "script/records/troop.h"

namespace zyn::mission {

namespace {

// Weapon classes of Agent::has_usable_weapon and of the AI weapon class in
// use (Agent::ai_target_value).
constexpr int32_t kWeaponMelee = 1;
constexpr int32_t kWeaponRanged = 2;
constexpr int32_t kWeaponPolearm = 3;

constexpr int32_t kRidingMount = 1;
constexpr int32_t kRidingDismount = 2;

constexpr uint64_t kTroopRangedClass = 0x4000000;
constexpr uint64_t kTroopHero = 0x10;
constexpr uint64_t kTroopMayMount = 0x1000000;
constexpr int32_t kBowOrThrowingClasses = 0x30;  // Agent::weapon_class

// Every score is later multiplied by a noise factor of about 0.9 to 1.1, so this stays near 9000
// at the lowest and cannot lose to behaviours left at 0.
constexpr float kCertain = 10000.0f;  // a horse's or a script's choice
constexpr float kScriptedGoScore = 10.0f;
constexpr float kPatrolBase = 0.3f;
constexpr float kPatrolSpread = 0.15f;
constexpr float kNoEnemiesScore = 1000.0f;
constexpr float kNoTargetDistance = 1000.0f;
constexpr float kHorseHoldMinimum = 60.0f;  // seconds before a riderless horse may bolt
constexpr float kHorseHoldSpread = 60.0f;

// Melee: 7 / d within [0, 5], a tenth of it without a melee weapon.
constexpr float kMeleeReach = 7.0f;
constexpr float kMeleeMaximum = 5.0f;
constexpr float kUnarmedMelee = 0.1f;
// Shooting: 15 / (d + 15) on foot, 1.5 x 10 / (d + 10) on horseback.
constexpr float kRangedReach = 15.0f;
constexpr float kHorseArcherFactor = 1.5f;
constexpr float kHorseArcherReach = 10.0f;
constexpr float kRangedClassFoot = 1.5f;
constexpr float kRangedClassHorse = 2.5f;
constexpr float kPressedArcher = 0.2f;  // a melee attacker on foot within 5 m
constexpr float kPressedDistance = 5.0f;
constexpr float kHopelessShot = 0.001f;
constexpr float kKeepShootingBase = 1.2f;
constexpr float kAgainstHorseArcher = 2.5f;
constexpr float kHorseArcherBase = 3.5f;
constexpr float kHorseArcherSpread = 2.0f;
constexpr float kStuckProgress = -0.5f;
constexpr float kStuckRiderBase = 6.0f;
constexpr float kStuckRiderSpread = 5.5f;
constexpr float kMountedShooting = 0.2f;
// The charge: min(1, 15 / (d + 5)) / (attackers + 1), more for an enemy ahead.
constexpr float kChargeReach = 15.0f;
constexpr float kChargeOffset = 5.0f;
constexpr float kChargeAhead = 20.0f;
constexpr float kMinimumMountedFacing = 0.1f;
constexpr float kChargeBase = 0.125f;
constexpr float kChargeSpread = 0.5f;
constexpr float kChargeArcher = 1.5f;
// Lies below any value the loop can produce, so the first listed enemy always replaces it.
constexpr float kChargeStart = -100.0f;
// Orders.
constexpr float kChargeDistance = 10.0f;
constexpr float kFormationPull = 0.25f;
constexpr float kFormationLow = 0.15f;
constexpr float kFormationHigh = 4.0f;
constexpr float kStandScore = 1.5f;
constexpr float kCrouchHoldScore = 100.0f;
constexpr float kMountSearchStart = 10000.0f;
constexpr float kMountReach = 60.0f;
constexpr float kMountScore = 2.2f;
constexpr float kDismountDistance = 5.0f;
constexpr float kDismountScore = 50.0f;

constexpr float kAiBehaviorScoresShortest = 1e-10f;

float unit() { return core::random_unit_float(); }

float distance(const core::Vec4& a, const core::Vec4& b)
{
    const core::Vec4 gap = a - b;
    return std::sqrt(gap.dot3(gap));
}

bool wields_ranged_weapon(const Agent& agent)
{
    const script::ItemKind* kind = agent.get_wielded_item(0).find_kind();
    return kind && kind->is_ranged_weapon();
}

// Writes score and position together but leaves the target at its default of -1; a rule that is
// also about an agent must set the target itself.
void set(BehaviorScores& scores, int32_t b, float value, const core::Vec4& at)
{
    scores[b] = value;
    scores.position[static_cast<size_t>(b)] = at;
}

// The unit direction to a listed enemy, computed once per list.
const core::Vec3& entry_direction(EnemyListEntry& entry)
{
    // The flag lives in the list entry, so later callers reuse the stored direction. A length of
    // nearly zero gives the y axis instead of a division by zero.
    if (entry.direction_computed == 0) {
        const float length = entry.delta.length();
        entry.direction = length > kAiBehaviorScoresShortest ? entry.delta * (1.0f / length)
                                                             : core::Vec3{0.0f, 1.0f, 0.0f};
        entry.direction_computed = 1;
    }
    return entry.direction;
}

// The best enemy of the list to charge at: near ones, few attackers,
// straight ahead; a rider facing us is less inviting than one showing his back.
void score_charge(Agent& agent, BehaviorScores& scores)
{
    Mission& m = *mission();
    float best = kChargeStart;
    int32_t best_agent = -1;
    for (int32_t i = 0; i < agent.ai.enemy_count; ++i) {
        EnemyListEntry& entry = agent.ai.enemies[static_cast<size_t>(i)];
        const Agent& enemy = m.get_agent(entry.agent);
        // The distance share is flat at 1 up to 10 m and then falls: at 25 m it is 15 / 30 = 0.5.
        // One attacker already on the enemy halves it. The max keeps the divisor at 1 or more even
        // for a negative count.
        float w = std::min(1.0f, kChargeReach / (std::sqrt(entry.squared_distance) + kChargeOffset)) /
                  static_cast<float>(std::max(0, enemy.attacker_count) + 1);
        const float c = agent.facing.dot3(entry_direction(entry));
        // Enemies to the side or behind keep their plain weight; only those in the forward half
        // gain from the angle.
        if (c > 0.0f) {
            // For a mounted enemy f is 1 when he faces exactly opposite to the agent and drops to
            // the 0.1 floor when both face the same way. An enemy on foot always counts 1.
            const float f = enemy.has_mount() ? std::max(kMinimumMountedFacing, -enemy.facing.dot3(agent.facing))
                                              : 1.0f;
            // Straight ahead with f = 1 the weight grows 21 times; at c = 0.5 it grows 20 x 0.25 +
            // 1 = 6 times.
            w *= kChargeAhead * c * c * f + 1.0f;
        }
        // The draw is made anew for each enemy and spans 0.125 to 0.625, so a less favourable
        // enemy can still win by luck.
        float value = (kChargeBase + kChargeSpread * unit()) * w;
        if ((enemy.weapon_class & kBowOrThrowingClasses) != 0)
            value *= kChargeArcher;
        if (value > best) {
            best = value;
            best_agent = entry.agent;
        }
    }
    scores[kBehaviorChargeHorseback] = best;
    scores.target[kBehaviorChargeHorseback] = best_agent;
}

// `t` may be -1 although the list has enemies; `d` is then 1000 m and melee sinks to 0.007. The
// charge does not use `t`: score_charge picks its own enemy from the list.
void score_enemies(Agent& agent, int32_t attacker, int32_t t, float d, BehaviorScores& scores)
{
    Mission& m = *mission();
    const bool mounted = agent.has_mount();
    const bool melee_armed = agent.has_usable_weapon(kWeaponMelee) || agent.has_usable_weapon(kWeaponPolearm);
    // At 7 m the score is 1, and from 1.4 m inward it stays at 5. The clamp also catches the
    // infinite quotient at distance 0.
    scores[kBehaviorMelee] = std::clamp(kMeleeReach / d, 0.0f, kMeleeMaximum);
    scores.target[kBehaviorMelee] = t;
    if (!melee_armed)
        scores[kBehaviorMelee] *= kUnarmedMelee;

    if (agent.has_usable_weapon(kWeaponRanged)) {
        // References into the score table: each factor below changes the final score directly, so
        // no write-back is needed.
        float& foot = scores[kBehaviorRanged];
        float& horse = scores[kBehaviorRangedHorseback];
        // On foot the score halves at 15 m; on horseback it starts at 1.5 and halves at 10 m, so
        // it falls off faster with distance.
        foot = kRangedReach / (d + kRangedReach);
        horse = kHorseArcherFactor * kHorseArcherReach / (d + kHorseArcherReach);
        const script::Troop* troop = script::find_troop(agent.troop);
        if (troop && (troop->flags & kTroopRangedClass) != 0) {
            foot *= kRangedClassFoot;
            horse *= kRangedClassHorse;
        }
        const bool weapon_class_ranged = agent.ai_target_value == kWeaponRanged;
        if (!mounted) {
            horse = 0.0f;
            // `attacker` is -1 when nobody hurt the agent, so it is checked before its record is
            // fetched.
            if (m.is_live_agent(attacker)) {
                const Agent& a = m.get_agent(attacker);
                if (!a.has_mount() && !wields_ranged_weapon(a) &&
                    distance(a.position, agent.position) < kPressedDistance)
                    foot *= kPressedArcher;
            }
            // score_ai_behaviors clears ranged_failed right after scoring, so a failure suppresses
            // shooting on foot for one selection only.
            if (agent.ai.ranged_failed != 0)
                foot *= kHopelessShot;
            // A factor of 1.2 to 2.2 for an agent already using a ranged weapon, which keeps him
            // from switching back and forth.
            if (weapon_class_ranged)
                foot *= kKeepShootingBase + unit();
            if (t >= 0 && m.get_agent(t).has_mount() && wields_ranged_weapon(m.get_agent(t)))
                foot *= kAgainstHorseArcher;
        } else if (weapon_class_ranged) {
            horse *= kHorseArcherBase + kHorseArcherSpread * unit();
        } else if (agent.ai.progress < kStuckProgress) {
            // Reached only by a rider whose weapon in use is not ranged; lack of progress
            // multiplies his shooting score by 6 to 11.5 and so pulls him out of a stalled charge.
            horse *= kStuckRiderBase + kStuckRiderSpread * unit();
        }
        // Provisional targets: when a ranged behaviour wins, score_ai_behaviors replaces this one
        // with the result of choose_ranged_target if that finds anyone.
        scores.target[kBehaviorRanged] = t;
        scores.target[kBehaviorRangedHorseback] = t;
    }
    // Must follow the rules above, since it overrides their melee and foot shooting scores. A
    // rider without a melee weapon gets no charge score at all.
    if (mounted) {
        scores[kBehaviorMelee] = 0.0f;
        scores[kBehaviorRanged] *= kMountedShooting;
        if (melee_armed)
            score_charge(agent, scores);
    }
}

// Runs after score_enemies because it can cancel the charge score written there.
void score_orders(Agent& agent, int32_t t, float d, BehaviorScores& scores)
{
    Mission& m = *mission();
    const Division& division = agent.get_division_record();
    const int32_t order = division.movement_order;
    const int32_t followed = division.last_commander;
    // A commander whose division follows him is left out, otherwise he would be drawn towards
    // himself.
    if (order == kOrderHold || (order == kOrderFollow && followed != agent.id())) {
        // The test looks at the melee target's distance, not at the enemy score_charge chose: with
        // that target beyond 10 m the order outweighs any charge.
        if (t >= 0 && d > kChargeDistance)
            scores[kBehaviorChargeHorseback] = 0.0f;
        core::Vec4 place;
        agent.get_formation_position(place);
        // The pull grows with the distance out of place: 1.15 within 0.6 m, 2 at 4 m, and 5 from
        // 16 m on.
        const float pull = std::clamp(kFormationPull * distance(place, agent.position), kFormationLow, kFormationHigh) +
                           1.0f;
        if (order == kOrderFollow && m.is_live_agent(followed)) {
            const core::Vec4& leader = m.get_agent(followed).position;
            set(scores, kBehaviorFlock, pull, leader);
            // Going to a position gets no score here, but the crouching rule below may raise it to
            // 100 and then needs a place to go to.
            scores.position[kBehaviorGoToPosition] = leader;
        } else {
            set(scores, kBehaviorGoToPosition, pull, place);
        }
    } else if (order == kOrderStand) {
        set(scores, kBehaviorGoToPosition, kStandScore, agent.position);
        scores.target[kBehaviorGoToPosition] = t;
    }
    if ((order == kOrderHold || order == kOrderFollow || order == kOrderStand) && agent.crouching != 0)
        scores[kBehaviorGoToPosition] = kCrouchHoldScore;

    const script::Troop* troop = script::find_troop(agent.troop);
    // Either troop flag is enough. An agent whose troop record is not found never looks for a
    // horse.
    if (division.riding_order == kRidingMount && !agent.has_mount() && troop &&
        (troop->flags & (kTroopHero | kTroopMayMount)) != 0) {
        const int32_t riding = troop->get_skill_level(script::kSkillRiding);
        float nearest = kMountSearchStart;
        int32_t horse = -1;
        for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
             m.agent_pool.next_live_index(id)) {
            const Agent& other = m.get_agent(id);
            if (other.kind != kAgentHorse || !other.is_alive() || other.has_rider() ||
                other.death_state != kDeathAnimated || other.horse_item.get_difficulty() > riding)
                continue;
            const float gap = distance(other.position, agent.position);
            // Strictly nearer, so of two horses equally far the one met first is kept. The reach
            // of 60 m is tested only after the walk.
            if (gap < nearest) {
                nearest = gap;
                horse = id;
            }
        }
        if (horse >= 0 && nearest < kMountReach) {
            // Before noise this beats the formation pull until the agent is 4.8 m out of place (1
            // + 0.25 x 4.8 = 2.2).
            scores[kBehaviorMount] = kMountScore;
            scores.target[kBehaviorMount] = horse;
        }
    } else if (division.riding_order == kRidingDismount && agent.has_mount() && d > kDismountDistance) {
        scores[kBehaviorDismount] = kDismountScore;
    }
}

}  // namespace

void score_horse_behaviors(Agent& agent, BehaviorScores& scores)
{
    AgentAi& ai = agent.ai;
    // The first matching case wins and is the only one scored, so a script's destination comes
    // before fright.
    if (is_scripted_move(ai.scripted_move_mode))
        set(scores, kBehaviorGoToPosition, kCertain, ai.scripted_destination.origin);
    else if (agent.frightened != 0)
        scores[kBehaviorHorseRunAway] = kCertain;
    else if (!config::settings::battle.bHorsesTryRunningAway || agent.has_rider())
        scores[kBehaviorHorseHold] = kCertain;
    // The scheduler restarts the timer just before selecting, so only a
    // selection forced by a script sees a horse that has stood long enough.
    else if (ai.behaviour_timer.get_elapsed_seconds() <= kHorseHoldMinimum + kHorseHoldSpread * unit())
        scores[kBehaviorHorseHold] = kCertain;
    else {
        scores[kBehaviorHorseRunAway] = kCertain;
        // The mark makes later selections take the frightened branch above without consulting the
        // timer, for as long as it stays set.
        agent.frightened = 1;
    }
}

void score_calm_behaviors(Agent& agent, BehaviorScores& scores)
{
    if (is_scripted_move(agent.ai.scripted_move_mode))
        set(scores, kBehaviorGoToPosition, kScriptedGoScore, agent.ai.scripted_destination.origin);
    // Scored even beside a scripted destination, which still wins: at least about 9 after noise
    // against less than 0.5.
    scores[kBehaviorPatrol] = kPatrolBase + kPatrolSpread * unit();
}

void score_alarmed_behaviors(Agent& agent, int32_t attacker, BehaviorScores& scores)
{
    Mission& m = *mission();
    // Must come before the enemy count is tested and before score_charge walks the list.
    agent.collect_nearby_enemies();
    const int32_t t = agent.choose_melee_target();
    const bool has_target = m.is_live_agent(t);
    // Without a living target the distance is a large stand-by value, which also lets an order to
    // dismount pass its 5 m test.
    const float d = has_target ? distance(m.get_agent(t).position, agent.position) : kNoTargetDistance;
    if (is_scripted_move(agent.ai.scripted_move_mode)) {
        set(scores, kBehaviorGoToPosition, kScriptedGoScore, agent.ai.scripted_destination.origin);
        // Leaving here keeps all enemy and order scores at 0, so the script's destination has no
        // rival.
        return;
    }
    if (agent.ai.enemy_count > 0)
        score_enemies(agent, attacker, has_target ? t : -1, d, scores);
    else if (agent.has_pending_enemy_reinforcements())
        scores[kBehaviorNoEnemies] = kNoEnemiesScore;
    score_orders(agent, has_target ? t : -1, d, scores);
}

}  // namespace zyn::mission
