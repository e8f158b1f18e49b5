// The missile half of an AI agent's fight. A free archer (now and then,
// more often the better he is) checks his line of fire when the target is
// in range and he may shoot: with a clear line he draws and aims for a time
// that shortens with skill, then holds for a moment and looses; friends in
// the way, a rider's arc or a lost target send him elsewhere. Crossbowmen
// and gunners with a loaded weapon press fire at once. Drawing and aiming
// on foot keeps him still; a target closing in makes him give up the shot.

#include <cmath>

#include "config/battle_settings.h"
#include "config/campaign_settings.h"
#include "mission/agent/agent.h"
#include "mission/agent/combat/combat_controls.h"
#include "mission/agent/wielded_items.h"
#include "mission/ai/ai_decisions.h"
#include "mission/mission.h"
#include "mission/teams/division.h"

namespace zyn::mission {

namespace {

constexpr float kRiseFactor = 0.7f;
constexpr float kStartChanceBase = 0.2f;
constexpr float kStartChancePerLevel = 0.2f;
constexpr float kStandingSpeed = 0.1f;
constexpr float kGiveUpDistance = 2.0f;
constexpr float kGiveUpRiderSpeed = 1.5f;
constexpr float kStillBeforeLoosing = -0.7f;
constexpr float kHoldBeforeLoosing = 0.3f;
constexpr float kLongestHeldDraw = 2.0f;  // seconds past the aim time
constexpr float kTooCloseToLoose = 2.5f;
constexpr float kTooCloseRiderSpeed = 1.0f;
constexpr float kFirePressTime = 1.0f;
constexpr uint32_t kCapabilityNoMountedReload = 0x100000;
constexpr uint32_t kCapabilityNoReloadWhileMoving = 0x4000;
constexpr float kSlowComponent = 2.25f;
constexpr float kComingAt = 0.5f;
constexpr float kSwitchChance = 0.03f;
constexpr float kHorseStillSpeed = 0.5f;
constexpr float kInArc = 0.3f;
constexpr float kAiRangedDecisionsSpeedRatingScale = 100.0f;

bool is_loaded_type(int32_t type)
{
    return type == script::kItemTypeCrossbow || type == script::kItemTypePistol || type == script::kItemTypeMusket;
}

bool keeps_still_to_shoot(int32_t type) { return type == script::kItemTypeBow || type == script::kItemTypeCrossbow; }

bool allows_fire_at_will(const Agent& agent)
{
    const Division* division = find_ai_formation_division(agent);
    if (!division)
        return true;
    if (config::settings::battle_ai.bUseAdvancedFormation)
        return division->free_fire != 0;
    return division->fire_order == 0;
}

float own_speed(const Agent& agent) { return std::hypot(agent.local_speed[0], agent.local_speed[1]); }

bool stands(const Agent& agent)
{
    return std::fabs(agent.local_speed[0]) < kStandingSpeed && std::fabs(agent.local_speed[1]) < kStandingSpeed;
}

float speed_of(const Agent& agent) { return length_3d(smoothed_velocity_of(agent)); }

// `blockers`: the friends who blocked a shot of his in this frame.
void switch_target(Agent& agent, bool seek_when_none, FireBlockers& blockers)
{
    const int32_t next = choose_ranged_target_from(agent, blockers);
    if (next >= 0)
        agent.ai.combat_target = next;
    else if (seek_when_none)
        agent.ai.combat_state = kCombatSeeking;
}

// Too close to shoot: on foot, the target on foot or a slow rider.
bool too_close(const Agent& agent, const Agent& target, float distance, float limit, float rider_speed)
{
    return !agent.has_mount() && distance < limit && (!target.has_mount() || speed_of(target) < rider_speed);
}

void give_up_for_now(AgentAi& ai)
{
    ai.combat_state = kCombatFree;
    ai.behaviour_period = 0.0f;
}

// Whether the target closes in before a weapon of that speed can be made ready again.
bool target_comes_too_fast(const Agent& agent, const Agent& target, float distance, int32_t speed_rating)
{
    const core::Vec4 v = smoothed_velocity_of(target);
    if (std::fabs(v.x) >= kSlowComponent || std::fabs(v.y) >= kSlowComponent || std::fabs(v.z) >= kSlowComponent)
        return false;
    const float speed = length_3d(v);
    if (speed <= 0.0f || distance <= 0.0f)
        return false;
    const core::Vec4 to_agent = (agent.position - target.position) * (1.0f / distance);
    if (v.dot3(to_agent) / speed <= kComingAt)
        return false;
    const float ready_time = kAiRangedDecisionsSpeedRatingScale /
                             static_cast<float>(speed_rating > 0 ? speed_rating : 1);
    return distance / speed < ready_time;
}

// What every state of the ranged decision reads.
struct RangedShot {
    const script::ItemKind* weapon;
    int32_t type;
    int32_t slot;
    const script::ItemSlot* held;
    float h;
    float distance;
    float range;
    float reach_needed;
    int32_t level;
    bool on_foot;
    bool crossbow_in_range;
    bool loaded;
};

// Free: a loaded weapon looses, a target in range is checked for a line of fire, else sought.
void shoot_when_free(Agent& agent, Agent& target, const RangedShot& shot)
{
    AgentAi& ai = agent.ai;
    const int32_t type = shot.type;
    const float h = shot.h;
    const float range = shot.range;
    const float reach_needed = shot.reach_needed;
    const int32_t level = shot.level;
    const bool loaded = shot.loaded;
    if (is_loaded_type(type) && loaded) {
        ai.aim_timer.reset();
        ai.combat_state = kCombatReleasing;
    } else if (range > reach_needed) {
        const float chance = kStartChanceBase + kStartChancePerLevel * static_cast<float>(level);
        if (ai_rand() < chance && (allows_fire_at_will(agent) || stands(agent))) {
            // The friends who block this shot mostly block the next
            // target's too: the choice that follows weighs them first.
            FireBlockers blockers;
            ai.ranged_target_state = check_line_of_fire_keeping(agent, target.id(), blockers);
            switch (ai.ranged_target_state) {
            case kFireInSight:
                ai.combat_state = kCombatPreparing;
                ai.aim_timer.reset_delayed(ranged_aim_time(level, h, type == script::kItemTypeThrown, ai_rand()));
                break;
            case kFireWrongAngle:
                ai.combat_state = kCombatManoeuvring;
                break;
            case kFireNearAllies:
                ai.ranged_blocked = 1;
                switch_target(agent, false, blockers);
                break;
            default:
                switch_target(agent, true, blockers);
                break;
            }
        }
    } else {
        ai.combat_state = kCombatSeeking;
    }
}

// Drawing: too close gives up; in sight the shot is readied, a friend in the way holds it a while.
void draw_the_shot(Agent& agent, Agent& target, const RangedShot& shot)
{
    AgentAi& ai = agent.ai;
    const int32_t type = shot.type;
    const float distance = shot.distance;
    const bool on_foot = shot.on_foot;
    ai.decision_word |= kInputAttackThrust;
    if (too_close(agent, target, distance, kGiveUpDistance, kGiveUpRiderSpeed)) {
        ai.combat_state = kCombatReadying;
        ai.behaviour_period = 0.0f;
        ai.aim_timer.reset();
        return;
    }
    if (on_foot && keeps_still_to_shoot(type) && ai.aim_timer.get_elapsed_seconds() > kStillBeforeLoosing)
        ai.input_word &= ~kInputMovementKeys;
    if (ai.aim_timer.get_elapsed_seconds() >= 0.0f) {
        const int32_t line = agent.check_line_of_fire(target.id());
        if (line == kFireInSight) {
            ai.aim_timer.reset_delayed(kHoldBeforeLoosing);
            ai.combat_state = kCombatReadying;
        } else if (line == kFireNearAllies && ai.aim_timer.get_elapsed_seconds() < kLongestHeldDraw) {
            // A friend stepped into the shot: hold the draw a while for
            // him to pass rather than let it down and draw again.
            ai.ranged_target_state = line;
        } else {
            ai.decision_word = (ai.decision_word & ~kInputAnyAttack) | kInputDefendHold;
            ai.combat_state = kCombatFree;
        }
    } else if (!allows_fire_at_will(agent) && own_speed(agent) >= kStandingSpeed) {
        ai.decision_word = (ai.decision_word & ~kInputAnyAttack) | kInputDefendHold;
        ai.combat_state = kCombatFree;
    }
}

// Ready: the key is held until the aim time passes, then let go.
void loose_when_ready(Agent& agent, Agent& target, const RangedShot& shot)
{
    AgentAi& ai = agent.ai;
    const int32_t type = shot.type;
    const int32_t slot = shot.slot;
    const float distance = shot.distance;
    const bool on_foot = shot.on_foot;
    const bool crossbow_in_range = shot.crossbow_in_range;
    if (too_close(agent, target, distance, kTooCloseToLoose, kTooCloseRiderSpeed)) {
        give_up_for_now(ai);
        return;
    }
    if (on_foot && keeps_still_to_shoot(type))
        ai.input_word &= ~kInputMovementKeys;
    if (ai.aim_timer.get_elapsed_seconds() >= 0.0f)
        ai.combat_state = kCombatFree;  // the key is let go and the shot goes
    else
        ai.decision_word |= kInputAttackThrust;
    if (crossbow_in_range)
        (void)agent.check_ranged_accuracy(distance, slot);
}

// Released: the reload, standing where the weapon asks it.
void reload_after_release(Agent& agent, Agent& target, const RangedShot& shot)
{
    AgentAi& ai = agent.ai;
    const script::ItemKind* const weapon = shot.weapon;
    const int32_t type = shot.type;
    const int32_t slot = shot.slot;
    const script::ItemSlot* const held = shot.held;
    const float distance = shot.distance;
    const bool on_foot = shot.on_foot;
    const bool crossbow_in_range = shot.crossbow_in_range;
    const float pressed = ai.aim_timer.get_elapsed_seconds();
    if (pressed < kFirePressTime)
        ai.decision_word |= kInputAttackThrust;
    const uint32_t capabilities = capability_low(weapon);
    if (!on_foot && (capabilities & kCapabilityNoMountedReload) != 0) {
        ai.input_word &= ~kInputMovementKeys;
        if (agent.get_mount().local_speed[1] > kStandingSpeed)
            ai.input_word |= kInputSlower;
    }
    if (on_foot && !target.has_mount() &&
        target_comes_too_fast(agent, target, distance, held ? held->get_speed_rating() : 0)) {
        give_up_for_now(ai);
        ai.ranged_failed = 1;
        return;
    }
    if ((type == script::kItemTypeCrossbow && !config::settings::battle.bCanReloadWhileMoving) ||
        (capabilities & kCapabilityNoReloadWhileMoving) != 0)
        ai.input_word &= ~kInputMovementKeys;
    if (!held || held->get_ammo_left() <= 0 || (agent.channels[kUpperChannel].action < 0 && pressed > kFirePressTime))
        ai.combat_state = kCombatFree;
    if (crossbow_in_range)
        (void)agent.check_ranged_accuracy(distance, slot);
}

// Seeking: a shield against missiles, and a target in range again.
void seek_a_shot(Agent& agent, Agent& target, const RangedShot& shot)
{
    AgentAi& ai = agent.ai;
    const float range = shot.range;
    const float reach_needed = shot.reach_needed;
    const script::ItemKind* target_weapon = wielded_kind(target, 0);
    const script::ItemKind* shield = wielded_kind(agent, 1);
    if (shield && shield->is_shield() && target_weapon && !is_melee_type(target_weapon->get_type()) &&
        !target_weapon->is_shield()) {
        ai.decision_word |= kInputDefendHold;
        if ((ai.move_flags & kMoveToAgent) != 0 && ai.followed_agent == target.id() &&
            (ai.move_flags & kMoveRunning) != 0) {
            ai.input_word |= kInputWalk;
            const core::Vec4 to = target.position - agent.position;
            const float length = length_3d(to);
            if (length > 0.0f)
                ai.heading = to * (1.0f / length);
        }
    }
    if (range > reach_needed) {
        FireBlockers blockers;
        if (ai_rand() < kSwitchChance)
            switch_target(agent, false, blockers);
        else if (agent.has_line_of_sight(target.id(), nullptr))
            ai.combat_state = kCombatFree;
    }
}

// Manoeuvring: a standing rider turns the horse until the target is in its arc.
void turn_for_the_shot(Agent& agent, Agent& target, const RangedShot& shot)
{
    AgentAi& ai = agent.ai;
    const bool on_foot = shot.on_foot;
    if (on_foot || speed_of(agent.get_mount()) > kHorseStillSpeed) {
        ai.combat_state = kCombatFree;
        return;
    }
    const Agent& horse = agent.get_mount();
    const core::Vec4 to = target.position - agent.position;
    const float length = std::hypot(to.x, to.y);
    const float side = length > 0.0f ? (horse.facing.x * to.y - horse.facing.y * to.x) / length : 0.0f;
    ai.input_word |= side > 0.0f ? kInputTurnLeft : kInputTurnRight;
    if (std::fabs(side) > kInArc)
        ai.combat_state = kCombatFree;
}

}  // namespace

void decide_ai_ranged(Agent& agent, Agent& target, const AiDecisionState& /*state*/)
{
    AgentAi& ai = agent.ai;
    const script::ItemKind* weapon = wielded_kind(agent, 0);
    const int32_t type = weapon ? weapon->get_type() : script::kItemTypeNone;
    const int32_t slot = agent.wielded[0];
    const script::ItemSlot* held = wielded_slot(agent, 0);
    const float h = horizontal_distance(agent.position, target.position);
    const float distance = distance_3d(agent.position, target.position);
    const float range = agent.get_missile_range(slot);
    const float reach_needed = std::max(1.0f, h + kRiseFactor * (target.position.z - agent.position.z));
    const int32_t level = ai_troop_level(agent);
    const bool on_foot = !agent.has_mount();
    const bool crossbow_in_range = config::settings::battle.bUseCrossbowAsFirearm &&
                                   type == script::kItemTypeCrossbow && range > reach_needed;
    const bool loaded = held && held->get_max_ammo() > 0 && held->get_ammo_left() == held->get_max_ammo();

    const RangedShot shot = {
        weapon, type, slot, held, h, distance, range, reach_needed, level, on_foot, crossbow_in_range, loaded};
    switch (ai.combat_state) {
    case kCombatFree:
        shoot_when_free(agent, target, shot);
        break;
    case kCombatPreparing:
        draw_the_shot(agent, target, shot);
        break;
    case kCombatReadying:
        loose_when_ready(agent, target, shot);
        break;
    case kCombatReleasing:
        reload_after_release(agent, target, shot);
        break;
    case kCombatSeeking:
        seek_a_shot(agent, target, shot);
        break;
    case kCombatManoeuvring:
        turn_for_the_shot(agent, target, shot);
        break;
    default:
        ai.combat_state = kCombatFree;
        break;
    }
}

}  // namespace zyn::mission
