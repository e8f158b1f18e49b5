// A victim's step with its pending hit: the agent-hit trigger, the damage
// and what the players read and hear of it, the reaction, death or
// knock-out, the attacker's experience and proficiency, and hits on a body
// that has already fallen.

#include <algorithm>
#include <cmath>
#include <iterator>

#include "config/application_settings.h"
#include "config/battle_settings.h"
#include "config/campaign_settings.h"
#include "core/context/game_context.h"
#include "core/context/script_registers.h"
#include "core/random/random_draws.h"
#include "mission/agent/animation/action_channel.h"
#include "mission/agent/agent.h"
#include "mission/agent/agent_pending_steps.h"
#include "mission/agent/combat/hit.h"
#include "mission/agent/combat/hit_feedback.h"
#include "mission/agent/combat/hit_lines.h"
#include "mission/agent/combat/hit_reactions.h"
#include "mission/agent/combat/hit_rewards.h"
#include "mission/agent/ragdoll/ragdoll_bodies.h"
#include "mission/hits/hit_effects.h"
#include "mission/missiles/missile.h"
#include "mission/mission.h"
#include "scene/physics/physics_bridge.h"
#include "script/items/item_kind.h"
#include "script/records/troop.h"

namespace zyn::mission {

namespace {

constexpr int32_t kAgentHitTrigger = -28;
constexpr int32_t kBehaviourRunAway = 14;
constexpr float kFrightRadiusSquared = 4.0f;
constexpr int32_t kVoiceHurt = 1;
constexpr float kAgentHitsKnockBackSeconds = 0.6f;
constexpr float kKnockDownPush = -0.6f;
constexpr float kLeastStickingDamage = 7.0f;
constexpr float kLeastHeadStickingDamage = 75.0f;
constexpr int32_t kAgentHitsHeadBone = 9;
constexpr int32_t kAgentHitsHorseHeadBone = 7;
constexpr float kSoakForce = 100.0f;              // a hit on a fallen body pushes its ragdoll this hard
constexpr uint64_t kStoneCapabilities = 0x10000;  // a thrown stone never stays in a body

// The missile of a hit stays in the body when the blow was strong enough
// (a head keeps it only from the strongest, or from a killing blow);
// otherwise its flight just ends.
void stick_missile_of_hit(Mission& m, const Agent& victim, const Hit& hit, float d)
{
    if (!hit.missile || !m.is_live_missile(hit.missile->index) || &m.get_missile(hit.missile->index) != hit.missile)
        return;
    Missile& missile = m.get_missile(hit.missile->index);
    const script::ItemKind* flying = missile.get_flying_item().find_kind();
    const bool sticks = d > kLeastStickingDamage && flying && flying->capabilities != kStoneCapabilities &&
                        (m.template_flags & kTemplateKnockOutOnly) == 0 &&
                        (victim.health < 1.0f || hit.bone != kAgentHitsHeadBone || d > kLeastHeadStickingDamage);
    if (sticks) {
        missile.stick_in_agent(victim.id(), hit.bone, hit.point);
    } else {
        missile.state = kMissileEnded;
        missile.update_entity();
    }
}

int32_t hit_side(const Agent& victim, const Hit& hit, const core::Vec4& attacker_position)
{
    const core::Vec4 to_attacker = attacker_position - victim.position;
    if (to_attacker.dot3(victim.facing) <= 0.0f)
        return kHitFromBehind;
    const core::Vec4& side = victim.frame.s;
    const float across = hit.swing_direction.dot3(side);
    if (across > 0.5f)
        return kHitFromRight;
    if (-across > 0.5f)
        return kHitFromLeft;
    return kHitFromFront;
}

Mission& owning_mission() { return *mission(); }

}  // namespace

int32_t Agent::choose_heavy_reaction() const
{
    Mission& m = owning_mission();
    const core::Vec4 from = m.is_live_agent(pending_hit.attacker) ? m.get_agent(pending_hit.attacker).position
                                                                  : core::Vec4{};
    return heavy_reaction_action(hit_side(*this, pending_hit, from), pending_hit.bone);
}

namespace {

// Bones the killing shot does not push: the lower legs, the feet and the
// forearms flail without moving the body.
constexpr int32_t kUnpushedBones[] = {3, 6, 12, 13, 17, 18};
constexpr float kLeastShotDamage = 10.0f;
constexpr float kLowestShotZ = -0.2f;      // a shot from further above goes into the ground
constexpr float kLeastFacingShare = 0.5f;  // on foot, shots from the side push nothing

// A shot from a crossbow or a firearm that kills a human is kept for his
// ragdoll, which it pushes once the body falls.
void keep_killing_shot(Agent& victim, const Hit& hit, float damage)
{
    const script::ItemKind* weapon = script::find_item_kind(hit.weapon.kind);
    if (!config::settings::physics.bRagdollHeadshots || !weapon || !weapon->is_type_9_16_17() ||
        scene::physics_bridge().slots_in_use() >= config::settings::battle.iMaxNumRagdolls ||
        !(damage > kLeastShotDamage) || !(hit.missile_direction.z > kLowestShotZ))
        return;
    if (std::find(std::begin(kUnpushedBones), std::end(kUnpushedBones), hit.bone) != std::end(kUnpushedBones))
        return;
    const core::Vec3 direction = hit.missile_direction.to_vec3();
    if (!victim.has_mount() && !(std::fabs(victim.facing.to_vec3().dot(direction)) > kLeastFacingShare))
        return;
    victim.ragdoll.impulse_bone = hit.bone;
    victim.ragdoll.impulse_vector = direction;
}

// A hit on a body that fell but still stands in the way (its ragdoll soaks
// hits): the sound, the missile and the blood, and a push of the ragdoll.
// Its fall was counted when it fell; the hit counts nothing again.
void soak_hit_in_fallen_body(Mission& m, Agent& victim)
{
    const Hit hit = victim.pending_hit;
    const int32_t a = m.is_live_agent(hit.attacker) ? hit.attacker : -1;
    const float d = hit.damage;
    const bool bled = show_hit_on_agent(victim, hit, a, d);
    stick_missile_of_hit(m, victim, hit, d);
    if (config::settings::physics.bRagdollSoakApplyForce && victim.ragdoll.active && agent_skeleton(victim)) {
        core::Vec3 force = (hit.missile ? hit.missile_direction : hit.impact_direction).to_vec3();
        if (force.normalize() > core::kNormalizeThreshold)
            victim.push_ragdoll_chain(force * kSoakForce, hit.bone);
    }
    if (bled)
        victim.spawn_blood(d);
    victim.has_pending_hit = 0;
}

bool is_head_bone(const Agent& agent, int32_t bone)
{
    return bone == (agent.is_human() ? kAgentHitsHeadBone : kAgentHitsHorseHeadBone);
}

}  // namespace

void Agent::apply_pending_hit()
{
    if (!has_pending_hit)
        return;
    Mission& m = owning_mission();
    if (!is_alive()) {
        // A body out of the fight keeps its hit until it may soak one.
        if (is_physical())
            soak_hit_in_fallen_body(m, *this);
        return;
    }
    const core::GameContext& context = core::game_context();
    const Hit hit = pending_hit;
    const int32_t a = m.is_live_agent(hit.attacker) ? hit.attacker : -1;
    Agent* attacker = a >= 0 ? &m.get_agent(a) : nullptr;
    float d = hit.damage;
    const int32_t person = note_hit_attacker(m, attacker, a);

    const script::ItemKind* weapon = hit.weapon.find_kind();
    const bool show_damage = context.is_single_player() && config::settings::messages.bShowDamage;
    if (show_damage && a >= 0 && a == m.player_agent && is_head_bone(*this, hit.bone) && weapon &&
        weapon->is_ranged_weapon())
        show_head_shot_line();
    d = scale_damage_on_player_side(m, d);
    d = run_agent_hit_trigger(m, hit, a, d, weapon);
    set_health(health - d);
    confirm_hit_to_shooter(m, hit, a, d);
    if (show_damage)
        show_damage_line(choose_damage_line(m, *this, a), d);
    const bool bled = show_hit_on_agent(*this, hit, a, d);
    stick_missile_of_hit(m, *this, hit, d);

    int32_t body = -1;
    int32_t upper = -1;
    const bool unstoppable = react_to_hit(hit, attacker, a, d, weapon, body, upper);
    finish_hit(m, hit, attacker, a, person, d, unstoppable, body, upper);
    if (bled)
        spawn_blood(d);
    has_pending_hit = 0;
}

// The attacker's bookkeeping; a horse hit by a human takes fright, and
// with it the riderless horses near it. The person behind the attacker.
int32_t Agent::note_hit_attacker(Mission& m, Agent* attacker, int32_t a)
{
    int32_t person = -1;
    if (attacker) {
        if (attacker->is_human()) {
            last_attacker = a;
            ai.last_attacker = a;  // the AI's next behaviour selection weighs it
        }
        person = attacker->is_human() ? a : (attacker->has_rider() ? attacker->rider : -1);
        if (attacker->is_human() && !is_human() && !has_rider()) {
            frightened = 1;
            ai.behaviour = kBehaviourRunAway;
            if (config::settings::battle.bHorsesTryRunningAway) {
                for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
                     m.agent_pool.next_live_index(id)) {
                    Agent& other = m.get_agent(id);
                    if (id == index || other.is_human() || !other.is_alive() || other.has_rider())
                        continue;
                    const core::Vec4 gap = other.position - position;
                    if (gap.dot3(gap) < kFrightRadiusSquared) {
                        other.frightened = 1;
                        other.ai.behaviour = kBehaviourRunAway;
                    }
                }
            }
        }
    }
    return person;
}

// Friends and self in single player take the settings' share of the damage.
float Agent::scale_damage_on_player_side(const Mission& m, float d) const
{
    const core::GameContext& context = core::game_context();
    if (context.is_single_player() && m.player_agent >= 0) {
        const bool self = index == m.player_agent || (!is_human() && rider == m.player_agent && has_rider());
        const int32_t main = m.campaign.main_party;
        const bool friend_of_player = is_human() ? party >= 0 && party == main
                                                 : has_rider() && get_rider().party >= 0 && get_rider().party == main;
        if (self)
            d *= config::settings::battle.fDamageToSelf;
        else if (friend_of_player)
            d *= config::settings::battle.fDamageToFriends;
    }
    return d;
}

// The agent-hit trigger may replace the damage.
float Agent::run_agent_hit_trigger(Mission& m, const Hit& hit, int32_t a, float d, const script::ItemKind* weapon)
{
    core::ScriptRegisters& registers = core::script_registers();
    registers.set_trigger_param(0, index);
    registers.set_trigger_param(1, a);
    registers.set_trigger_param(2, static_cast<int64_t>(d));
    registers.set_trigger_param(3, hit.bone);
    const Missile* missile = hit.missile;
    registers.set_trigger_param(4, missile ? missile->get_flying_item().kind : -1);
    registers.set_trigger_param(5, static_cast<int64_t>(hit.raw_damage));
    registers.set_trigger_param(6, weapon ? hit.weapon.get_modifier() : -1);
    registers.set_trigger_param(7, missile ? missile->get_flying_item().get_modifier() : -1);
    registers.set_trigger_param(8, hit.damage_type);
    registers.registers[0] = weapon ? hit.weapon.kind : -1;
    core::Position& at = registers.position_registers[0];
    at = core::Position{};
    at.origin = core::Vec4{hit.point.x, hit.point.y, hit.point.z, 0.0f};
    at.f = hit.swing_direction;
    at.u = core::Vec4{0.0f, 0.0f, 1.0f, 0.0f};
    at.orthonormalize();
    registers.trigger_result = -1;
    m.run_template_triggers(kAgentHitTrigger);
    if (registers.trigger_result >= 0)
        d = static_cast<float>(registers.trigger_result);
    return d;
}

// A horse dies or rears; a human still standing chooses its reaction and
// may be pushed; a human brought down dies. Whether the hit was unstoppable.
bool Agent::react_to_hit(const Hit& hit, Agent* attacker, int32_t a, float d, const script::ItemKind* weapon,
                         int32_t& body, int32_t& upper)
{
    const core::GameContext& context = core::game_context();
    const RandomDraw draw = core::random_unit_float;
    bool unstoppable = false;
    if (!is_human()) {
        if (health < 1.0f)
            die(a, 0);
        else if (does_horse_rear_at(*this, hit, attacker))
            rear_horse(*this);
    } else if (health >= 1.0f) {
        const bool network = !context.is_single_player();
        const float threshold = network ? config::settings::battle.fInterruptThresholdMultiplayer
                                        : config::settings::battle.fInterruptThreshold;
        const float strength = troop >= 0 ? static_cast<float>(get_troop().attributes[script::kAttributeStrength])
                                          : 0.0f;
        unstoppable = troop >= 0 && attacker && attacker->is_human() && (hit.flags & kHitFlagNoInterruptTest) == 0 &&
                      is_unstoppable_hit(d, hit.raw_damage, strength, threshold, draw);
        HitReactionInputs in;
        in.side = hit_side(*this, hit, attacker ? attacker->position : core::Vec4{});
        in.bone = hit.bone;
        in.mounted = has_mount();
        in.unstoppable = unstoppable;
        in.flags = hit.flags;
        in.raw_damage = hit.raw_damage;
        in.damage = d;
        in.damage_type = hit.damage_type;
        in.weapon = weapon;
        in.lower_action = channels[kLowerChannel].action;
        const HitReaction reaction = choose_hit_reaction(in, draw);
        body = reaction.body;
        upper = reaction.upper;
        core::Vec3 push;
        const core::Vec3 along{hit.impact_direction.x, hit.impact_direction.y, hit.impact_direction.z};
        const core::Vec3 facing3{facing.x, facing.y, facing.z};
        const core::Vec3 side3{frame.s.x, frame.s.y, frame.s.z};
        switch (reaction.push) {
        case HitPush::heavy:
            push = along * (2.1f + 0.2f * draw());
            break;
        case HitPush::knock_down:
            push = facing3 * kKnockDownPush;
            if ((hit.flags & kHitFlagCouchedLance) != 0)
                push = push + along * (1.5f + 0.4f * draw());
            break;
        case HitPush::light:
            push = side3 * ((draw() - 0.5f) * 0.5f);
            push = push + along * ((draw() + 0.6f) * (hit.raw_damage + 30.0f) * 0.02f);
            break;
        case HitPush::none:
            break;
        }
        const bool dismounting = contact_timer_armed && contact_timer.get_elapsed_seconds() < 0.0f;
        if (reaction.push != HitPush::none && !unstoppable && !has_mount() && !dismounting &&
            (grounded || knock_back_timer.get_elapsed_seconds() >= 0.0f)) {
            crouching = 0;
            grounded = 0;
            knock_back_timer.reset_delayed(kAgentHitsKnockBackSeconds);
            last_pusher = a;
            if (attacker && !attacker->is_human())
                push = core::Vec3{0.0f, 0.0f, 1.0f};
            frame_impulse[0] += push.x;
            frame_impulse[1] += push.y;
            frame_impulse[2] += push.z;
            tell_player_of_push(*this, push);
        }
    } else {
        keep_killing_shot(*this, hit, d);
        die(a, hit.kill_icon);
    }
    return unstoppable;
}

// Experience for bringing an enemy down, proficiency for every hit; the
// casualty is counted, or the survivor reacts.
void Agent::finish_hit(Mission& m, const Hit& hit, Agent* attacker, int32_t a, int32_t person, float d,
                       bool unstoppable, int32_t body, int32_t upper)
{
    const bool fell = status == kAgentKilled || status == kAgentWounded;
    if (fell)
        give_fall_experience(m, *this, person, d);
    if (attacker)
        give_proficiency(m, *this, *attacker, hit, d);

    // Casualties and the survivor's reaction.
    if (fell) {
        count_fall(m, *this, a, person);
    } else if (!unstoppable) {
        if ((hit.flags & kHitFlagScripted) == 0)
            play_voice(true, kVoiceHurt);
        if (body >= 0)
            (void)set_action(crouching ? kUpperChannel : kLowerChannel, body);
        if (upper >= 0)
            (void)set_action(kUpperChannel, upper);
    }
}

}  // namespace zyn::mission
