// What the blade's sweep makes of what it struck: a human's bone (the
// neutral and friendly rules, the hit filled and queued), a horse (which a
// strong blow cuts through), and the scene (a wall or prop stops the blade).

#include <cmath>

#include "config/battle_settings.h"
#include "core/context/game_context.h"
#include "core/log/log.h"
#include "core/random/random_draws.h"
#include "core/text/language_table.h"
#include "mission/agent/animation/action_numbers.h"
#include "mission/agent/agent.h"
#include "mission/agent/combat/combat_hooks.h"
#include "mission/hits/hit_damage.h"
#include "mission/hits/hit_sweep.h"
#include "mission/hits/hit_sweep_steps.h"
#include "mission/mission.h"
#include "mission/hits/scene_prop_hit.h"
#include "resources/bodies/body.h"
#include "resources/bodies/body_contacts.h"
#include "resources/characters/face_key.h"
#include "scene/physics/physics_bridge.h"
#include "script/items/item_kind.h"
#include "script/items/item_slot.h"

namespace zyn::mission {

namespace {

constexpr int32_t kLanceChargeAction = 476;
constexpr uint32_t kLooseBodyFlag = 0x20000;  // a scene body the physics world moves
constexpr float kBladePushBase = 30.0f;       // a struck loose body's impulse, plus up to the spread
constexpr float kBladePushSpread = 10.0f;
// Three times the human bone step, so a horse is tested in fewer poses: a tip travel of 0.42 m
// makes 2.8, rounded to 3, so 4 steps.
constexpr float kHorseStepLength = 0.15f;  // tip travel per horse sub-step
constexpr float kHorseArmourMargin = 10.0f;
constexpr uint32_t kFriendlyHitColour = 0xFFFF0000;
constexpr float kCrushedPowerBase = 0.4f;
constexpr float kCrushedPowerSpread = 0.2f;
constexpr float kTweakedCrushedPowerBase = 0.7f;
constexpr float kTweakedCrushedPowerSpread = 0.1f;
constexpr float kCutThroughPowerBase = 0.4f;
constexpr float kCutThroughPowerSpread = 0.2f;
constexpr int32_t kFistsDamageType = 2;
constexpr int32_t kBodyRegion = 1;  // a horse's armour is its body armour

bool charges_lance(const Agent& x) { return x.channels[kUpperChannel].action == kLanceChargeAction; }

// uses_thrust must already have been filled by compute_hit_damage, since one weapon can have
// different types for swing and thrust.
int32_t damage_type_of(const script::ItemSlot& weapon, uint8_t uses_thrust)
{
    const script::ItemKind* kind = weapon.find_kind();
    return kind ? kind->get_damage_type(uses_thrust != 0) : kFistsDamageType;
}

// Whether a network game lets a player's blade hurt the friends it meets.
bool melee_friendly_fire_on(const Mission& m)
{
    // False in single player whatever the settings say, so there a friend stops the blade unhurt.
    return !core::game_context().is_single_player() && m.friendly_fire.melee_enabled != 0 && !m.no_friendly_fire;
}

}  // namespace

void mark_struck_human(const Agent& x, const Agent& v, bool friends, bool crushed, AttackState& attack)
{
    const Mission& m = *mission();
    // Set on the attack and not on the hit, so it outlasts this one blow.
    attack.hit_agent = 1;
    if (core::game_context().is_single_player() && m.player_agent == x.id() && friends && v.is_alive())
        core::show_screen_message(core::localize(core::EngineString("ui_you_hit_a_friendly_troop")),
                                  kFriendlyHitColour);
    if (crushed) {
        // One draw, made only for a crushed block. At 0.5 the power is multiplied by 0.5, or by
        // 0.75 with the tweak on. The loss stays on the attack, so it also applies to whatever
        // that attack strikes later.
        const float r = core::random_unit_float();
        attack.power *= config::settings::battle.bTweakCrushthroughDamageReduction
                            ? kTweakedCrushedPowerBase + kTweakedCrushedPowerSpread * r
                            : kCrushedPowerBase + kCrushedPowerSpread * r;
    }
}

// The neutral and friendly refusals come before anything is marked or filled, so a refused blow
// leaves both attack and hit untouched.
int32_t strike_human(Agent& x, Agent& v, const script::ItemSlot& weapon, const BladeSweep& blade,
                     const BoneTouch& touch, Hit& hit, AttackState& attack)
{
    Mission& m = *mission();
    if (m.are_agents_neutral(x.id(), v.id()))
        return kSweepNeutralStruck;
    const bool friends = m.are_agents_friends(x.id(), v.id());
    // Friends are hurt only by a player's blade in a network game with melee friendly fire on; an
    // AI attacker's blade is stopped by them even then.
    const bool friend_stops_blade = !(melee_friendly_fire_on(m) && !x.is_ai());
    if (friends && friend_stops_blade)
        return kSweepFriendInTheWay;
    mark_struck_human(x, v, friends, touch.crushed, attack);
    hit.attacker = x.id();
    hit.bone = touch.bone;
    hit.point = touch.point;
    hit.flags = 0;
    // Comes after mark_struck_human, so the attack passed in already carries the power lost to a
    // crushed block. It also fills uses_thrust, which the damage type below needs.
    compute_hit_damage(weapon, nullptr, hit.raw_damage, hit.uses_thrust, x.id(), v.id(), attack, true);
    hit.impact_direction = direction_of(v.position - x.position);
    hit.damage_type = damage_type_of(weapon, hit.uses_thrust);
    // Follows the tip's travel over the frame; a tip that did not move gives direction_of's
    // fallback, (0, 1, 0).
    hit.swing_direction = direction_of(blade.tip1 - blade.tip0);
    hit.weapon = weapon;
    const bool lance = x.is_couching_lance();
    if (lance)
        hit.flags |= charges_lance(x) ? kHitFlagCouchedLance | kHitFlagCouchedLanceCharge : kHitFlagCouchedLance;
    if (attack.crushed_through != 0)
        hit.flags |= kHitFlagCrushThrough;
    v.classify_kill_icon(hit);
    // Written after classify_kill_icon so that the lance kinds stand, whatever that call chose.
    if (lance)
        hit.kind = charges_lance(x) ? kHitCouchedLanceCharge : kHitCouchedLance;
    (void)m.queue_hit(x.id(), v.id(), hit);
    return kSweepAgentStruck;
}

// Returning kSweepNothing means that the blade goes on to the next candidate, either because this
// horse was not struck or because the blow cut through it.
int32_t strike_horse(Agent& x, Agent& h, const script::ItemSlot& weapon, const BladeSweep& blade, Hit& hit,
                     AttackState& attack)
{
    Mission& m = *mission();
    const config::settings::BattleSettings& battle = config::settings::battle;
    // Whether a friend's horse is spared.
    bool spare_friends = true;
    if (melee_friendly_fire_on(m)) {
        const float progress = x.channels[kUpperChannel].progress;
        const bool in_ally_window = progress >= battle.fMinActionProgressForAllyCollision &&
                                    progress <= battle.fMaxActionProgressForAllyCollision;
        // With friendly fire on, a friend's horse can be hurt only by a player and only in the
        // middle of the swing.
        spare_friends = x.is_ai() || !in_ally_window;
    }
    // One attack strikes at most one horse: after a cut-through the mark lets the blade pass every
    // further horse, and the same one again.
    if (attack.hit_horse != 0)
        return kSweepNothing;
    // A horse without a rider is open to anyone. With a rider, sparing covers neutral riders as
    // well as friends, since only an enemy's mount gets past this test.
    if (h.has_rider() && spare_friends && !m.are_agents_enemies(x.id(), h.rider))
        return kSweepNothing;
    if (!h.entity)
        return kSweepNothing;
    resources::CapsuleBody coarse;
    get_coarse_capsule(h, coarse);
    resources::CapsuleBody wide;
    wide.set_segment(kCoarseRadius, blade.base0, blade.tip1);
    if (resources::collide_bodies(coarse, wide, 0, nullptr, false) == 0)
        return kSweepNothing;
    // The bones, from the previous frame forward.
    const int32_t steps = resources::round_half_down(blade.tip_motion / kHorseStepLength) + 1;
    resources::CapsuleBody sweep;
    core::Vec4 near_point;
    core::Vec4 far_point;
    resources::Contact contact;
    int32_t bone = 0;
    bool touched = false;
    // Stops at the first touching pose, so point, bone and contact normal below all belong to that
    // same step.
    for (int32_t i = 0; i < steps && !touched; ++i) {
        core::Vec4 a;
        core::Vec4 b;
        blade.stretch(false, static_cast<float>(i) / static_cast<float>(steps), blade.reach - blade.start, a, b);
        sweep.set_segment(kSweepRadius, a, b);
        touched = h.find_bone_contact(sweep, near_point, far_point, contact, bone);
    }
    if (!touched)
        return kSweepNothing;
    hit.attacker = x.id();
    hit.bone = bone;
    hit.point = near_point;
    hit.flags = 0;
    compute_hit_damage(weapon, nullptr, hit.raw_damage, hit.uses_thrust, x.id(), h.id(), attack, true);
    hit.damage_type = damage_type_of(weapon, hit.uses_thrust);
    // Both directions come from the contact's normal here, whereas a human's hit takes them from
    // the blade's travel and the two positions.
    hit.swing_direction = core::Vec4{contact.normal.x, contact.normal.y, contact.normal.z, 0.0f};
    hit.impact_direction = hit.swing_direction;
    hit.weapon = weapon;
    h.classify_kill_icon(hit);
    // Kept before the hit is handed to the queue, so the cut-through test below uses the damage as
    // computed.
    const float raw_damage = hit.raw_damage;
    // A client queues nothing but still marks the horse and works out whether the blade stops.
    if (!core::game_context().is_client())
        (void)m.queue_hit(x.id(), h.id(), hit);
    attack.hit_horse = 1;
    const float armour = static_cast<float>(h.get_armour_value(kBodyRegion));
    // With armour 20 the blade stops below 30 raw damage and cuts through from 30 up. A couched
    // lance stops at any horse, and so does a blade that meets a dead one.
    if (armour + kHorseArmourMargin > raw_damage || x.is_couching_lance() || !h.is_alive())
        return kSweepAgentStruck;
    // Leaves 0.4 to 0.6 of the power for whoever comes next in the walk, such as the rider.
    attack.power *= kCutThroughPowerBase + kCutThroughPowerSpread * core::random_unit_float();
    return kSweepNothing;
}

int32_t strike_scene(Agent& x, const script::ItemSlot& weapon, const SceneContact& contact, Hit& hit,
                     AttackState& attack, int32_t result)
{
    (void)hit;
    // The null stands for the missile, since this is a blade's blow; the sweep's result so far is
    // passed in, and what comes back becomes the final one.
    return hit_scene_prop(contact.point, contact.body, x.id(), weapon, nullptr, attack, result);
}

void push_struck_body(const resources::Body& body, const core::Vec4& point, const AttackState& attack)
{
    // A part of a composite moves with the whole, which is what the physics world holds.
    const resources::Body& whole = body.parent ? *body.parent : body;
    // Fixed bodies are left alone. The flag is read from the whole and not from the part that was
    // touched.
    if ((whole.flags & kLooseBodyFlag) == 0)
        return;
    // Taken from the weapon frame's origin, not the tip, so only the direction of the hand's end
    // matters. The strength is drawn from 30 to 40 and does not depend on speed.
    const core::Vec4 motion = attack.blade_frame().origin - attack.previous_blade_frame().origin;
    const float strength = kBladePushBase + kBladePushSpread * core::random_unit_float();
    (void)scene::physics_bridge().push_body(whole, direction_of(motion) * strength, point);
}

}  // namespace zyn::mission
