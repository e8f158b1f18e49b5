// The AI's movement layer, run about once a second: for the behaviour that
// selection chose it sets where the agent goes, whom it fights, what it
// looks at and how near it must come. Melee, ranged and horse behaviours
// have their own files (ai_melee_movement.cpp, ai_ranged_movement.cpp,
// ai_horse_movement.cpp); this one runs them, handles the simple
// behaviours and closes every update by choosing the combat target again.

#include <algorithm>
#include <cmath>

#include "core/random/random_draws.h"
#include "mission/agent/agent.h"
#include "mission/agent/combat/combat_controls.h"
#include "mission/ai/ai_move_flags.h"
#include "mission/ai/ai_movement_steps.h"
#include "mission/mission.h"
#include "mission/teams/division.h"
#include "script/items/item_kind.h"
#include "script/records/troop.h"

namespace zyn::mission {

namespace {

// Turns an agent's current behaviour number into movement state: where to go, whom to face or
// fight, how near to come and which commands to give. One update drops a combat target when an
// attacker is clearly nearer, runs the handler for the behaviour, then runs a common closing step
// unless the handler marked the step as ended. Handlers steer that closing step through the
// MovementStep they share: choose_target asks for a new combat target and fight permits a new
// weapon choice. Calls that set a move target assign move_flags afresh, so extra bits such as
// running have to be added after them.
constexpr uint64_t kForcedSelectionTicks = 1'000'000'000ULL;  // 10,000 s of the mission clock
constexpr float kAttackerCloser = 1.0f;
constexpr float kRetargetChance = 0.1f;
// Compared with a squared speed, so the limit is about 0.84 m/s.
constexpr float kSlowSquaredSpeed = 0.7f;
constexpr float kLookNear = 15.0f;
constexpr float kLookNearArcher = 100.0f;
constexpr float kMountedPeriod = 1.0f;
constexpr float kMountReach = 0.99f;
constexpr float kMountNear = 2.0f;
constexpr float kMountArrival = 0.15f;
constexpr float kDismountSpeed = 0.5f;
constexpr float kFlockTargetChance = 0.2f;
constexpr float kFlockPlaceReach = 7.0f;
constexpr float kFlockTargetReach = 4.0f;
constexpr float kFlockScatter = 0.2f;
constexpr float kFlockArrivalMounted = 3.5f;
constexpr float kFlockArrivalOnFoot = 2.5f;
constexpr float kGreetReach = 1.2f;
constexpr float kCheerChance = 0.6f;
constexpr float kNoEnemiesTargetChance = 0.3f;
constexpr float kNoEnemiesReach = 300.0f;
constexpr uint32_t kAiMovementSeeEnemyHumans = kSeeNotFriends | kSeeNotNeutrals | kSeeHumansOnly;
constexpr float kMeleeReach = 30.0f;
constexpr float kRangedSpeedReach = 2.1f;
constexpr float kShieldValue = 2.5f;
// Negative on purpose: the search starts from a best value of 0, so an enemy given this value
// cannot win, and the bonus factors only push it further down.
constexpr float kBeyondReach = -0.01f;
constexpr float kCurrentTargetBonus = 1.5f;
constexpr float kAttackerBonus = 2.0f;
constexpr float kItemArrivalBase = 0.9f;
constexpr float kArrivalWithoutItem = 0.5f;
constexpr float kAiMovementCentimetres = 100.0f;

// Works on a move target that is already set: it names no point itself and adds the running bit
// with |= so that the kind of target is kept. An agent that is not alarmed just runs there,
// without looking at anyone or asking for a fight.
void move_to_position_behaviour(Agent& agent, MovementStep& step, const Mission& m)
{
    AgentAi& ai = agent.ai;
    if ((ai.ai_flags & 1) == 0) {  // not alarmed
        ai.move_flags |= kMoveRunning;
        ai.look_flags = 0;
        return;
    }
    // Besides replacing a lost target, one update in ten on average asks for a new choice, so the
    // agent does not stay fixed on one enemy while others come nearer.
    if (!is_alive_agent(m, ai.combat_target) || core::random_unit_float() < kRetargetChance)
        step.choose_target = true;
    if (m.is_live_agent(ai.combat_target)) {
        const Agent& target = m.get_agent(ai.combat_target);
        const float d = agent_distance(agent, target);
        const std::array<float, 3>& v = agent.smoothed_velocity;
        const float speed_squared = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
        const bool archer = agent.ai_target_value == kAiWeaponMissile;
        // One of these is enough to face the target. An agent running on foot with a melee weapon,
        // 40 m from an enemy without a ranged weapon, meets none of them, and its look flags stay
        // as they were.
        if (agent.has_mount() || speed_squared < kSlowSquaredSpeed || d < kLookNear ||
            (d < kLookNearArcher && archer) || holds_ranged_weapon(target))
            ai.look_flags = holds_ranged_weapon(agent) ? (kLookAtTarget | kLookAiming) : kLookAtTarget;
    }
    ai.move_flags |= kMoveRunning;
    step.fight = true;
}

void mount_behaviour(Agent& agent, MovementStep& step, const Mission& m)
{
    AgentAi& ai = agent.ai;
    if (agent.has_mount()) {
        // Already in the saddle: the behaviour's period is cut to at most 1 s, and a shorter one
        // is kept.
        ai.behaviour_period = std::min(ai.behaviour_period, kMountedPeriod);
        return;
    }
    if (!is_alive_agent(m, ai.behaviour_target_agent))
        return;
    const Agent& horse = m.get_agent(ai.behaviour_target_agent);
    const float d = agent_distance(agent, horse);
    // Within reach the horse itself becomes the combat target, because the look flag turns the
    // agent towards whatever that field names. choose_target is left alone here, since a new
    // choice would replace the horse.
    if (d <= kMountReach) {
        ai.command_word |= kCommandMount;
        ai.combat_target = horse.id();
        ai.look_flags = kLookAtTarget;
    } else {
        step.choose_target = true;
        const bool near = d <= kMountNear;
        // The approach has two stages: run to a point 1 m to the side of the horse, then, from 2
        // m, walk to one 0.2 m from it. With the arrival distance of 0.15 m the agent ends about
        // 0.35 m away on level ground, well inside the 0.99 m needed to mount.
        const core::Vec4 beside = horse.position - horse.frame.s * (near ? 0.2f : 1.0f);
        agent.move_to_position(0.0f, beside);
        ai.move_flags = near ? kMoveToPosition : (kMoveToPosition | kMoveRunning);
    }
    ai.arrival_distance = kMountArrival;
}

void flock_behaviour(Agent& agent, MovementStep& step, const Mission& m)
{
    AgentAi& ai = agent.ai;
    step.fight = true;
    core::Vec4 p;
    agent.get_formation_position(p);
    ai.behaviour_target_position = p;
    bool fights = true;
    if (holds_ranged_weapon(agent)) {
        if (!is_alive_agent(m, ai.combat_target) || core::random_unit_float() < kFlockTargetChance)
            ai.combat_target = agent.choose_melee_target();
    } else {
        if (!is_alive_agent(m, ai.combat_target) || core::random_unit_float() < kFlockTargetChance)
            ai.combat_target = agent.choose_ranged_target();
        fights = false;
    }
    // Leaving the formation for an enemy takes two short distances: the agent within 7 m of its
    // own place and the enemy within 4 m of the agent. An enemy 3 m away is ignored by an agent
    // that has strayed 8 m, which goes back to its place instead.
    if (fights && m.is_live_agent(ai.combat_target) && (p - agent.position).to_vec3().length() < kFlockPlaceReach &&
        agent_distance(agent, m.get_agent(ai.combat_target)) < kFlockTargetReach) {
        agent.move_to_agent(ai.combat_target);
        return;
    }
    agent.move_to_formation(kFlockScatter, p);
    // Has to follow move_to_formation, which overwrites move_flags and would wipe out the running
    // bit.
    ai.move_flags |= kMoveRunning;
    ai.arrival_distance = agent.has_mount() ? kFlockArrivalMounted : kFlockArrivalOnFoot;
}

void patrol_behaviour(Agent& agent, const Mission& m)
{
    AgentAi& ai = agent.ai;
    const int32_t player = m.player_agent;
    // Touches the look and the combat target but not the move target, so the patrol route goes on
    // while the agent faces a player within 1.2 m. Once the player is farther off, both are reset.
    // The id comparison keeps an agent from greeting itself.
    if (m.is_live_agent(player) && player != agent.id() && ai.greet != 0 &&
        agent_distance(agent, m.get_agent(player)) < kGreetReach) {
        ai.look_flags = kLookAtTarget;
        ai.combat_target = player;
    } else {
        ai.look_flags = 0;
        ai.combat_target = -1;
    }
}

// The combat target chosen again over the enemy list (without a ranged
// weapon): near enemies in front, far ones by the formation's facing, a
// shield bearer towards the archers that can reach it.
int32_t choose_combat_target_again(Agent& agent, const MovementStep& step, const Mission& m)
{
    AgentAi& ai = agent.ai;
    const float reach = kMeleeReach;
    const Division& formation = agent.get_formation_division();
    const script::ItemKind* shield = agent.get_wielded_item(1).find_kind();
    const bool holds_shield = shield != nullptr && shield->get_type() == script::kItemTypeShield;
    int32_t best = -1;
    float best_value = 0.0f;
    for (int32_t i = 0; i < ai.enemy_count; ++i) {
        EnemyListEntry& entry = ai.enemies[static_cast<size_t>(i)];
        if (!is_alive_agent(m, entry.agent))
            continue;
        const Agent& enemy = m.get_agent(entry.agent);
        const float p = agent_distance(agent, enemy);
        // Stored in the list entry and marked as computed for every living enemy, also in the
        // branches that do not read it.
        entry.direction = entry.delta.normalized();
        entry.direction_computed = 1;
        float value = 0.0f;
        if (p < reach) {
            // Adds a share for lying along the agent's front to one that falls with distance. A
            // delta of 4 m straight along the front gives 0.4 + 10 / 5 = 2.4, and 4 m straight
            // behind gives -0.4 + 2 = 1.6.
            value = 0.1f * agent.frame.f.dot3(entry.delta) + 10.0f / (p + 1.0f);
        } else if (agent.crouching != 0) {
            // A crouching agent still weighs enemies beyond 30 m. At 40 m a rider is worth 10 / 50
            // = 0.2 and a man on foot 0.02. The eighth power makes the facing bonus narrow: six
            // times the value straight along the formation's facing, but only about 1.02 times at
            // 60 degrees from it.
            value = (enemy.has_mount() ? 10.0f : 1.0f) / (p + 10.0f);
            const float q = entry.direction.dot(formation.facing.to_vec3());
            if (q > 0.0f)
                value *= 5.0f * std::pow(q, 8.0f) + 1.0f;
        } else if (agent.has_mount()) {
            value = kBeyondReach;
        } else {
            const script::ItemKind* weapon = enemy.get_wielded_item(0).find_kind();
            const bool reaches = weapon != nullptr && weapon->is_ranged_weapon() &&
                                 static_cast<float>(weapon->missile_speed) * kRangedSpeedReach > p;
            // Being far away, these enemies score little: at 40 m the value is 2.5 / 50 = 0.05, so
            // an enemy close by normally wins. Without a shield, or against an enemy that cannot
            // shoot this far, the entry is ruled out.
            value = holds_shield && reaches ? std::min(1.0f, 1.0f / (p + 10.0f)) * kShieldValue : kBeyondReach;
        }
        // The two bonuses multiply, so a current target that is also the attacker counts three
        // times. Favouring the current target keeps the choice from flickering between enemies of
        // similar value.
        if (entry.agent == ai.combat_target)
            value *= kCurrentTargetBonus;
        if (entry.agent == step.attacker)
            value *= kAttackerBonus;
        // Strictly greater, so on a tie the earlier entry stays, and the result is -1 when no
        // entry has a positive value.
        if (value > best_value) {
            best_value = value;
            best = entry.agent;
        }
    }
    return best;
}

void finish_movement(Agent& agent, MovementStep& step, Mission& m)
{
    AgentAi& ai = agent.ai;
    // A conversation partner faces the player.
    const bool talking = m.in_conversation && m.talk_target_agent == agent.id();
    // Runs before the other steps because it rewrites what they read: setting the behaviour to
    // none makes the next block clear the move target, and clearing choose_target keeps the player
    // as the combat target.
    if (talking) {
        ai.behaviour = kBehaviourNone;
        ai.combat_target = m.player_agent;
        ai.look_flags = kLookAtTarget;
        step.choose_target = false;
    }
    // No behaviour or no enemies: no move target.
    if (ai.behaviour == kBehaviourNone || ai.behaviour == kBehaviourNoEnemies) {
        agent.clear_move_target();
        ai.look_flags = 0;
        // The block has just zeroed the look flags, so the look at the player must be set again.
        if (talking)
            ai.look_flags = kLookAtTarget;
    }
    if (ai.behaviour == kBehaviourNoEnemies) {
        ai.combat_target = -1;
        if (core::random_unit_float() < kNoEnemiesTargetChance) {
            ai.combat_target = agent.choose_target_in_range(kNoEnemiesReach, kAiMovementSeeEnemyHumans);
            // Finding an enemy ends the period at once, so this behaviour does not run out its
            // time with a target at hand.
            if (ai.combat_target != -1)
                ai.behaviour_period = 0.0f;
        }
        if (core::random_unit_float() < kCheerChance)
            ai.input_word |= kInputCheer;
    }
    // The combat target is chosen again.
    if (step.choose_target && agent.is_human()) {
        // A look at a position survives a failed search; other look flags are dropped, as there is
        // no target left to look at.
        ai.combat_target = holds_ranged_weapon(agent) ? agent.choose_ranged_target()
                                                      : choose_combat_target_again(agent, step, m);
        if (ai.combat_target != -1)
            ai.look_flags = kLookAtTarget;
        else if (ai.look_flags != kLookAtPosition)
            ai.look_flags = 0;
    }
    // The weapon is chosen again against a live enemy.
    if (step.fight && agent.is_human() && ai.weapon_rechoice != 0 &&
        ai.weapon_switch_timer.get_elapsed_seconds() > 0.0f && m.is_live_agent(ai.combat_target) &&
        agent.is_enemy_of(m.get_agent(ai.combat_target)))
        agent.choose_ai_weapon();
    // The action layer runs in the next frame.
    ai.decision_period = 0.0f;
}

}  // namespace

// Moves the timer's start back, so the elapsed time jumps by 10,000 s, far past an ordinary
// behaviour period.
void force_behaviour_selection(Agent& agent) { agent.ai.behaviour_timer.start -= kForcedSelectionTicks; }

int32_t troop_level_or_one(const Agent& agent)
{
    const script::Troop* troop = script::find_troop(agent.troop);
    return troop != nullptr ? troop->level : 1;
}

// The id is checked before get_agent is called with it, so callers may pass -1 for no target.
bool is_alive_agent(const Mission& m, int32_t id) { return m.is_live_agent(id) && m.get_agent(id).is_alive(); }

// Measured in three dimensions, so a height difference counts towards every reach compared with
// it.
float agent_distance(const Agent& a, const Agent& b) { return (b.position - a.position).to_vec3().length(); }

bool holds_ranged_weapon(const Agent& agent)
{
    const script::ItemKind* kind = agent.get_wielded_item(0).find_kind();
    return kind != nullptr && kind->is_ranged_weapon();
}

core::Vec4 point_ahead(const Agent& agent, float metres) { return agent.position + agent.facing * metres; }

// The melee and ranged behaviours' closing arrival distance: a weapon's
// length past the target when moving to an agent.
static void set_arrival_by_weapon(Agent& agent)
{
    AgentAi& ai = agent.ai;
    const script::ItemKind* kind = agent.get_wielded_item(0).find_kind();
    // The weapon length is in centimetres: a weapon of 100 gives 1.0 + 0.9 = 1.9 m. Depends on the
    // kind of move target, so it must run after the behaviour has set it.
    if ((ai.move_flags & kMoveToAgent) != 0 && kind != nullptr)
        ai.arrival_distance = static_cast<float>(kind->weapon_length) / kAiMovementCentimetres + kItemArrivalBase;
    else
        ai.arrival_distance = kArrivalWithoutItem;
}

void Agent::update_ai_movement()
{
    Mission& m = *mission();
    MovementStep step;
    // Prologue: an attacker nearer than the target takes the target's place.
    if (is_alive_agent(m, ai.last_attacker)) {
        const Agent& attacker = m.get_agent(ai.last_attacker);
        step.attacker = ai.last_attacker;
        const bool target_live = m.is_live_agent(ai.combat_target);
        // The target is only cleared here; choosing the next one is left to the later steps, where
        // step.attacker doubles the attacker's value. The 1 m margin prevents swapping between
        // near equals: with the target at 6 m, an attacker at 4.5 m clears it and one at 5.2 m
        // does not.
        if (is_enemy_of(attacker) && (!target_live || agent_distance(*this, m.get_agent(ai.combat_target)) >
                                                          agent_distance(*this, attacker) + kAttackerCloser))
            ai.combat_target = -1;
    }

    switch (ai.behaviour) {
    case kBehaviourGoToPosition:
        move_to_position_behaviour(*this, step, m);
        break;
    case kBehaviourMount:
        mount_behaviour(*this, step, m);
        break;
    case kBehaviourDismount:
        // The move target is dropped at every update, and the dismount command waits until the
        // forward speed is below 0.5.
        clear_move_target();
        if (local_speed[1] < kDismountSpeed && has_mount())
            ai.command_word |= kCommandDismount;
        break;
    case kBehaviourMelee:
        move_melee(*this, step);
        if (!step.ended) {
            ai.move_flags |= kMoveRunning;
            set_arrival_by_weapon(*this);
        }
        break;
    case kBehaviourRanged:
        move_ranged(*this, step);
        break;
    case kBehaviourRangedHorseback:
        move_ranged_horseback(*this, step);
        break;
    case kBehaviourChargeHorseback:
        move_charge_horseback(*this, step);
        break;
    case kBehaviourManeuverHorseback:
        move_maneuver_horseback(*this, step);
        break;
    case kBehaviourFlock:
        flock_behaviour(*this, step, m);
        break;
    case kBehaviourPatrol:
        patrol_behaviour(*this, m);
        break;
    case kBehaviourHold:
        move_horse_hold(*this, step);
        break;
    case kBehaviourHorseRunAway:
        move_horse_run_away(*this, step);
        break;
    case kBehaviourRunAway:
        // The place to run to is not chosen here: the agent looks at the move target it already
        // has and gives up its combat target.
        ai.look_target_position = ai.move_target_position;
        ai.combat_target = -1;
        ai.look_flags = kLookAtPosition;
        break;
    default:  // none, race and no enemies set no movement here
        break;
    }
    // An ended step skips the whole closing part, including the new target, the new weapon and the
    // reset of decision_period.
    if (step.ended)
        return;
    finish_movement(*this, step, m);
}

}  // namespace zyn::mission
