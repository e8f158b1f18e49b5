/*
 * Decides whether a blow or missile that reaches an agent is blocked, and carries out what the
 * block causes. resolve_agent_hit gives the verdict: it weighs a blow against the victim's guard
 * by angle, direction and timing, and passes a missile to a test of the held shield's area.
 * resolve_blocked_hit and resolve_blocked_missile ask for that verdict first, then fill in the
 * hit, wear down the shield and play the sound and the reaction. Both pass values to script
 * triggers through the same global registers, so these must be filled again before each trigger
 * runs.
 */
#include "mission/hits/hit_resolution.h"

#include <algorithm>
#include <cmath>

#include "config/battle_settings.h"
#include "core/context/game_context.h"
#include "core/context/script_registers.h"
#include "core/math/math_constants.h"
#include "mission/agent/animation/action.h"
#include "mission/agent/animation/action_numbers.h"
#include "core/random/random_draws.h"
#include "mission/agent/agent_pending_steps.h"
#include "mission/agent/combat/combat_hooks.h"
#include "mission/agent/combat/hit.h"
#include "mission/hits/hit_damage.h"
#include "mission/mission.h"
#include "mission/hits/hit_sweep.h"
#include "mission/hits/hit_sweep_steps.h"
#include "mission/missiles/missile.h"
#include "mission/network/network_players.h"
#include "resources/bodies/body.h"
#include "resources/bodies/body_contacts.h"
#include "scene/entities/entity.h"
#include "script/records/troop.h"
#include "script/items/item_kind.h"
#include "script/items/item_slot.h"

namespace zyn::mission {

namespace {

// The blow of a weapon with this property may be thrust-like: an overswing
// readied against it does not meet it, and its sweet spot is the thrust's.
constexpr uint64_t kItemFlagHitsLikeThrust = 1ull << 53;
constexpr uint64_t kItemFlagDoubleShieldDamage = 0x4000000;
// This is the same item flag bit as kItemFlagWoodenHit in hit_effects.cpp, so one flag affects
// both the sound on a body and the clash on a block.
constexpr uint64_t kItemFlagSecondClash = 0x20000;
constexpr uint64_t kItemFlagOwnClash = 0x40000;
constexpr int32_t kDefendNoDirection = 5;
constexpr int32_t kFirstKick = 20;
constexpr int32_t kLastKick = 24;
// The part of a readied attack's progress in which it can meet an incoming blow, with the upper
// end left out.
constexpr float kChamberFrom = 0.3f;
constexpr float kChamberTo = 0.7f;
constexpr float kParryFrom = 0.2f;
constexpr float kParryTo = 0.9f;
constexpr float kBlockSeconds = 0.05f;
constexpr float kPingShare = 0.8f;
constexpr int32_t kFistsOnlyDefence = 310;
constexpr int32_t kShieldDefence = 319;
constexpr int32_t kShieldSkill = 26;
constexpr float kLeastLength = 1e-10f;
constexpr float kShieldEntryBack = 0.5f;
constexpr int32_t kShieldEntrySteps = 20;
constexpr float kShieldEntryTolerance = 0.002f;
constexpr float kShieldProbeRadius = 0.01f;
constexpr float kShieldCentreAhead = 0.2f;
constexpr float kShieldMaxSide = 0.6f;
constexpr float kShieldMaxUp = 0.3f;
constexpr float kShieldLeastDown = 0.01f;
constexpr float kShieldDefaultDown = 0.5f;
constexpr float kShieldBehind = -0.1f;
constexpr int32_t kShieldPenetrationTrigger = -107;
constexpr uint64_t kItemFlagPassesShields = 0x1000000;
constexpr float kPassedPowerBase = 0.4f;
constexpr float kPassedPowerSpread = 0.2f;
constexpr uint32_t kStyleMask = 0xff000;
constexpr uint32_t kStoneStyle = 0x10000;
constexpr int32_t kShieldTrigger = -80;
constexpr int32_t kBlockTrigger = -103;
constexpr int32_t kSoundFists = 109;
constexpr float kClashPitch = 0.1f;

// Where the blade or missile from a to b meets the victim's coarse body,
// and the way the body is pushed from it; the middle of the stretch and
// the given direction when the two no longer touch.
void find_coarse_contact(Agent& victim, const core::Vec4& a, const core::Vec4& b, const core::Vec4& fallback,
                         core::Vec4& point, core::Vec4& direction)
{
    resources::CapsuleBody coarse;
    get_coarse_capsule(victim, coarse);
    resources::CapsuleBody stretch;
    stretch.set_segment(kSweepRadius, a, b);
    resources::Contact contact;
    // The contact's normal serves as the push direction. Without contact the caller's direction is
    // kept, so both outputs are set on either path.
    if (resources::collide_bodies(coarse, stretch, 1, &contact, false) > 0) {
        point = core::Vec4{contact.point.x, contact.point.y, contact.point.z, 0.0f};
        direction = core::Vec4{contact.normal.x, contact.normal.y, contact.normal.z, 0.0f};
        return;
    }
    point = (a + b) * 0.5f;
    direction = fallback;
}

// A range of angles in radians from the victim's facing to the attacker, with lo included and hi
// left out.
struct Arc {
    float lo;
    float hi;
};

// t is the direction of the attack and dd that of the guard, or -1 without one. The arcs for t 1
// and t 2 mirror each other, so a change to one side needs the same change on the other.
Arc block_arc(int32_t t, int32_t dd)
{
    if (t == 2 && (dd == 1 || dd == kDefendNoDirection))
        return {-1.2f, 1.6f};
    // A guard with the same number as the side attack covers that side and not the front. An
    // attacker straight ahead (0) is outside this arc, while one at 1.57 is inside.
    if (t == 2 && dd == 2)
        return {0.6f, 2.8f};
    if (t == 1 && (dd == 2 || dd == kDefendNoDirection))
        return {-1.6f, 1.2f};
    if (t == 1 && dd == 1)
        return {-2.8f, -0.6f};
    if ((t == 3 || t == 0) && (dd == t || dd == kDefendNoDirection))
        return {-1.4f, 1.4f};
    // This narrow arc, about 40 degrees to each side, is for guards that do not match the attack
    // and for a victim without a guard, who may still meet the blow with an attack of his own.
    return {-0.7f, 0.7f};
}

// The item that blocks: the shield-hand item unless it is no shield, else the weapon.
script::ItemSlot blocking_item(const Agent& v)
{
    const script::ItemSlot shield = v.get_wielded_item(1);
    const script::ItemKind* kind = shield.find_kind();
    if (kind && !kind->has_flag(kItemFlagNotAShield))
        return shield;
    return v.get_wielded_item(0);
}

// Gives the seconds the upper body's action has run, from its progress, the length of its first
// sequence and its speed. A progress of 0.1 in a 0.8 s sequence at speed 2 gives 0.04 s. An action
// without a usable sequence gives 0, as if it had just begun.
float upper_elapsed(const Agent& v)
{
    const ActionChannel& upper = v.channels[kUpperChannel];
    const ActionTable& table = v.get_actions();
    if (upper.action < 0 || upper.action >= table.count())
        return 0.0f;
    const Action& action = table.get(upper.action);
    if (action.sequence_count <= 0 || !action.sequences)
        return 0.0f;
    // The speed has a floor so that a stopped channel does not divide by zero.
    return upper.progress * action.sequence(0).animation.duration / std::max(upper.speed, kMinChannelSpeed);
}

// This asks more than blocking_item does: the item must be a shield by type as well as lack the
// flag.
bool is_held_shield(const script::ItemSlot& slot)
{
    const script::ItemKind* kind = slot.find_kind();
    return kind && kind->is_shield() && !kind->has_flag(kItemFlagNotAShield);
}

core::Vec4 unit(const core::Vec4& v)
{
    // A vector too short to have a direction becomes +y, so callers get a unit vector without
    // dividing by zero.
    const float length = std::sqrt(v.dot3(v));
    return length < kLeastLength ? core::Vec4{0.0f, 1.0f, 0.0f, 0.0f} : v * (1.0f / length);
}

// Whether a missile whose capsule runs from a to b meets the shield the
// victim holds: where it enters the victim's body capsule, measured in the
// shield's frame against the shield's size, grown by the shield skill
// while the victim holds the shield up.
int32_t missile_meets_shield(const Agent& v, const core::Vec4& a, const core::Vec4& b)
{
    // The capsule runs from the tail a to the tip b, so d is the direction of flight.
    const core::Vec4 d = unit(b - a);
    const script::ItemSlot shield = v.get_wielded_item(1);
    if (!is_held_shield(shield) || !v.entity || !v.entity->collision_body)
        return 0;
    // The entry point: bisected between the tip and half a metre behind the tail.
    core::Vec4 inside = b;
    // Starting behind the tail gives the search a point outside the body even when the missile is
    // already partly in it.
    core::Vec4 outside = a - d * kShieldEntryBack;
    // Each step halves the gap. A capsule 0.5 long starts with a gap of 1.0 and falls below 0.002
    // after 9 steps; the limit of 20 bounds longer ones.
    for (int32_t i = 0;
         i < kShieldEntrySteps && std::sqrt((inside - outside).dot3(inside - outside)) > kShieldEntryTolerance; ++i) {
        const core::Vec4 middle = (inside + outside) * 0.5f;
        // The probe covers the stretch from the outside point to the middle. A touch therefore
        // means the body is entered in that first half, and the search goes on there.
        const resources::CapsuleBody probe(kShieldProbeRadius, outside, middle);
        if (resources::collide_bodies(probe, *v.entity->collision_body, 0, nullptr, false) > 0)
            inside = middle;
        else
            outside = middle;
    }
    // The outer end lies just before the body's surface. If no probe touched the body, it has
    // moved up to the tip.
    const core::Vec4 entry = outside;
    // The skill counts just when the setting is on and the victim has a troop; otherwise s is 0
    // and the growth terms below vanish.
    const float s = config::settings::battle.bShieldSkillAffectsProtectionArea && v.troop >= 0
                        ? static_cast<float>(v.get_troop().get_skill_level(kShieldSkill))
                        : 0.0f;
    const core::Vec4 toward = unit(core::Vec4{-d.x, -d.y, 0.0f, 0.0f});
    const float c = v.facing.x * toward.x + v.facing.y * toward.y;
    // The cosine between the facing and the way back to the shooter is cubed, so the skill's help
    // fades fast to the side: 0.5 leaves 0.125. A missile from behind gives 0 and not a negative
    // growth.
    const float c3 = std::max(c * c * c, 0.0f);
    core::Position bone;
    if (!find_agent_bone_frame(v, kMissileShieldBone, bone))
        return 0;
    core::Rotation rows;
    // The shield's face looks along the bone's u axis. Its other two axes lie halfway between the
    // bone's s and f axes, a turn of 45 degrees.
    rows.s = unit(bone.f - bone.s);
    rows.f = unit(bone.u);
    rows.u = unit(bone.f + bone.s);
    rows.orthonormalize();
    const core::Vec4 centre = bone.origin + bone.f * kShieldCentreAhead;
    const core::Vec4 offset = entry - centre;
    float lx = offset.dot3(rows.s);
    float ly = offset.dot3(rows.f);
    float lz = offset.dot3(rows.u);
    const float ds = d.dot3(rows.s);
    const float df = d.dot3(rows.f);
    const float du = d.dot3(rows.u);
    // An entry point beyond the shield's centre is moved back along the flight to the plane of the
    // shield, to test where the missile crossed it. With ly = -0.3, df = -0.6 and ds = 0.8, lx
    // loses 0.4. A flight parallel to the face has no such crossing and is left as it is.
    if (offset.dot3(d) > 0.0f && std::fabs(df) > kLeastLength) {
        lx -= ds * ly / df;
        lz -= du * ly / df;
        ly = 0.0f;
    }
    const script::ItemKind& kind = *shield.find_kind();
    // Both sizes are stored in hundredths. missile_speed is read here as a second size of the
    // shield, and it counts for the downward reach.
    const float w = static_cast<float>(kind.weapon_length) / 100.0f;
    const float h = static_cast<float>(kind.missile_speed) / 100.0f;
    const float side0 = std::min(w, kShieldMaxSide);
    float up0 = std::min(w, kShieldMaxUp);
    float down0 = std::max(w, h);
    // A shield with neither size set would cover nothing below its centre, so it gets half a
    // metre.
    if (down0 < kShieldLeastDown)
        down0 = kShieldDefaultDown;
    if (v.troop >= 0) {
        // With a skill of 5, an upward reach of 0.3 becomes 1.1 * 0.3 + 0.5 = 0.83.
        up0 = (1.0f + 0.02f * s) * up0 + 0.1f * s;
        down0 = (1.0f + 0.02f * s) * down0 + 0.1f * s;
    }
    // These limits hold for a shield that is carried but not raised, so it can stop a missile too.
    // They take nothing from the skill.
    float side_limit = side0;
    float up_limit = 0.9f * w;
    float down_limit = 0.9f * w;
    // A raised shield uses the grown limits, with a further part for facing the shooter. With
    // skill 5 and c3 = 1, a side reach of 0.6 becomes 0.8.
    if (defend_group_base(v.channels[kUpperChannel].action) == kShieldDefence) {
        side_limit = side0 + 0.04f * s * c3;
        up_limit = up0 + 0.02f * s * c3;
        down_limit = down0 + 0.05f * s * c3;
    }
    // The height is also tested along the world's vertical, from the entry point before it was
    // moved. A tilted shield must cover the point in both measures.
    const float height = entry.z - centre.z;
    const bool covered = ly > kShieldBehind && -down_limit < lz && lz < up_limit && -side_limit < lx &&
                         lx < side_limit && -down_limit < height && height < up_limit;
    return covered ? kSweepBlocked : 0;
}

}  // namespace

// Gives 0 when nothing stops the blow, else the kind of block: plain, timed parry or chamber. It
// plays no sound or reaction and does no damage itself; recoil is its one output besides the
// result.
int32_t resolve_agent_hit(int32_t attacker, int32_t victim, const Missile* missile, const core::Vec4& a,
                          const core::Vec4& b, int32_t direction, float& recoil)
{
    // Set first, so that a dead victim, or a missile, leaves a neutral 1 behind.
    recoil = 1.0f;
    Mission& m = *mission();
    const Agent& v = m.get_agent(victim);
    const Agent* x = m.is_live_agent(attacker) ? &m.get_agent(attacker) : nullptr;
    // A couched lance is judged as direction 0 whatever direction the caller gives.
    int32_t t = direction;
    if ((x && x->is_couching_lance()) || missile)
        t = 0;
    if (!v.is_alive())
        return 0;
    // A missile depends on the shield's area alone: guard direction, reaction time and chambering
    // below do not apply to it.
    if (missile)
        return missile_meets_shield(v, a, b);
    const int32_t upper_action = v.channels[kUpperChannel].action;
    const ActionPhase defend = decode_defend_action(upper_action);
    int32_t pa = -1;
    int32_t dr = -1;
    // With no guard up, the victim's own attack may still stop the blow, but just in its phase 0.
    // A kick on the lower body discards the attack found on the upper one.
    if (defend.phase < 0) {
        const int32_t lower = v.channels[kLowerChannel].action;
        ActionPhase attack = decode_attack_action(upper_action);
        if (lower >= kFirstKick && lower <= kLastKick)
            attack = ActionPhase{};
        if (attack.phase == 0) {
            pa = 0;
            dr = attack.direction;
        }
    }
    const script::ItemKind* x_weapon = x ? x->get_wielded_item(0).find_kind() : nullptr;
    const bool k = x_weapon && (x_weapon->flags & kItemFlagHitsLikeThrust) != 0;
    const core::Vec4 from = x ? x->position : core::Vec4{};
    const float dx = from.x - v.position.x;
    const float dy = from.y - v.position.y;
    // The signed angle from the victim's facing to the attacker. For a victim facing +y, an
    // attacker toward -x stands at about +1.57.
    float theta = std::atan2(v.facing.x * dy - v.facing.y * dx, v.facing.x * dx + v.facing.y * dy);
    // atan2 can return pi itself; moving it to -pi leaves one value for an attacker directly
    // behind.
    if (theta >= core::kPi)
        theta -= core::kTwoPi;
    // The clamp keeps recoil between about 0.67 and 2. It is set before the guard is tested, so it
    // also holds for a blow that is not blocked.
    recoil = 1.0f / std::clamp(get_sweet_spot_factor(attacker, victim, k), 0.5f, 1.5f);
    const int32_t dd = defend.phase >= 0 ? defend.direction : -1;
    const Arc arc = block_arc(t, dd);
    if (theta < arc.lo || theta >= arc.hi)
        return 0;
    const float progress = v.channels[kUpperChannel].progress;
    if (defend.phase < 0) {
        // An attack meets its counterpart: 3 meets 3, 1 and 2 meet each other, and 0 meets 0 or,
        // unless the weapon hits like a thrust, 3.
        const bool meets = pa == 0 && ((t == 3 && dr == 3) || (t == 2 && dr == 1) || (t == 1 && dr == 2) ||
                                       (t == 0 && (dr == 0 || (dr == 3 && !k))));
        if (!meets || progress < kChamberFrom || progress >= kChamberTo)
            return 0;
        if (!config::settings::battle.bCouchedLanceChambered && x && x->is_couching_lance())
            return 0;
        return kSweepChamberBlock;
    }
    const script::ItemSlot blocker = blocking_item(v);
    const int32_t speed = blocker.find_kind() ? blocker.get_speed_rating() : 100;
    // The time a guard must have been up before it counts. A speed rating of 100 gives 0.05 s and
    // one of 80 gives 0.0625 s; the floor of 1 keeps the division valid.
    float needed = kBlockSeconds * 100.0f / static_cast<float>(std::max(speed, 1));
    // On a server, a player's guard is credited with most of the player's ping. At 40 ms, 0.05 s
    // shrinks to 0.018 s; at 100 ms the result would be negative and is held at 0, so the guard
    // counts at once.
    if (core::game_context().is_server() && v.network_player >= 0)
        needed = std::clamp(needed - kPingShare * static_cast<float>(network_players().player_ping(v.network_player)) /
                                         1000.0f,
                            0.0f, needed);
    if (upper_elapsed(v) < needed)
        return 0;
    // A couched lance goes through a guard made with a weapon; it takes a held shield to stop it.
    if (x && x->is_couching_lance() && !is_held_shield(v.get_wielded_item(1)))
        return 0;
    // This guard stops an empty-handed attacker but not one with something in hand.
    if (defend_group_base(upper_action) == kFistsOnlyDefence)
        return x && !x->get_wielded_item(0).is_empty() ? 0 : kSweepBlocked;
    // A matching guard becomes a timed parry while it is still being raised, between 0.2 and 0.9
    // of phase 0. Earlier, later or in another phase it is a plain block.
    if (dd == kDefendNoDirection || (t == 2 && dd == 1) || (t == 1 && dd == 2) || (t == 3 && dd == 3) ||
        (t == 0 && dd == 0))
        return defend.phase == 0 && progress >= kParryFrom && progress < kParryTo ? kSweepTimedParry : kSweepBlocked;
    // block_arc has already limited this pairing to attackers on that side. It gives a plain block
    // whatever the timing.
    if ((t == 2 && dd == 2) || (t == 1 && dd == 1))
        return kSweepBlocked;
    return 0;
}

// Fills in the hit whether or not it is blocked. An unblocked blow that crushed nothing then
// returns before any sound, shield damage or trigger.
BlockedHit resolve_blocked_hit(int32_t attacker, int32_t victim, const script::ItemSlot& weapon, Hit& hit,
                               AttackState& attack, const core::Vec4& a, const core::Vec4& b, float& recoil)
{
    Mission& m = *mission();
    Agent& v = m.get_agent(victim);
    const Agent* x = m.is_live_agent(attacker) ? &m.get_agent(attacker) : nullptr;
    BlockedHit out;
    int32_t result = resolve_agent_hit(attacker, victim, nullptr, a, b, attack.direction, recoil);
    compute_hit_damage(weapon, nullptr, hit.raw_damage, hit.uses_thrust, attacker, victim, attack, false);
    hit.flags = 0;
    hit.attacker = attacker;
    hit.weapon = weapon;
    const script::ItemKind* kind = weapon.find_kind();
    // A blow without a weapon record is blunt, type 2.
    hit.damage_type = kind ? kind->get_damage_type(hit.uses_thrust != 0) : 2;

    bool plain_block = false;
    if (result != 0) {
        out.crushed = check_crushthrough(victim, hit, attack);
        const bool rides = x && x->has_mount();
        // A crushed block gives way to a blow of direction 3 or to a mounted attacker. In other
        // cases the block holds, though out.crushed stays set. A weapon that breaks blocks gets
        // through without having to crush.
        if ((out.crushed && (attack.direction == 3 || rides)) || (kind && kind->has_flag(kItemFlagBreaksBlocks))) {
            result = 0;
            attack.crushed_through = 1;
        } else {
            plain_block = result == kSweepBlocked;
        }
    }
    const script::ItemSlot shield = v.get_wielded_item(1);
    // A blow that crushed through goes on from here, so the clash is heard and the block trigger
    // runs, but the shield takes no damage and no reaction is played.
    if (result == 0 && !out.crushed)
        return out;

    // A chamber is made with the victim's attack, so it does not wear a shield he also holds.
    if (result != 0 && result != kSweepChamberBlock && is_held_shield(shield)) {
        // The shield's damage is kept in locals so that the factors below do not change
        // hit.raw_damage.
        float d = 0.0f;
        uint8_t thrust = 0;
        compute_hit_damage(weapon, nullptr, d, thrust, attacker, victim, attack, false);
        // The factors multiply: a couched lance with this flag deals four times the damage, and a
        // timed parry brings that down to twice.
        if (kind && kind->has_flag(kItemFlagDoubleShieldDamage))
            d *= 2.0f;
        if (x && x->is_couching_lance())
            d *= 2.0f;
        if (result == kSweepTimedParry)
            d *= 0.5f;
        const core::GameContext& context = core::game_context();
        // Shields wear from enemies and from blows without an attacker. A blow from the victim's
        // own side counts just in multiplayer with friendly fire on, and when a player struck it.
        const bool hurts = m.are_agents_enemies(attacker, victim) || attacker < 0 ||
                           (!context.is_single_player() && m.friendly_fire.enabled == 1 && !m.no_friendly_fire && x &&
                            !x->is_ai());
        if (!context.is_client() && hurts) {
            script::ItemKind& shield_kind = script::get_item_kind(shield.kind);
            if (shield_kind.triggers.has_trigger(kShieldTrigger)) {
                // One layout on every path: the weapon's modifier, then the
                // missile's item and its modifier (-1 for melee).
                core::ScriptRegisters& registers = core::script_registers();
                registers.set_trigger_param(0, victim);
                registers.set_trigger_param(1, attacker);
                registers.set_trigger_param(2, static_cast<int64_t>(d));
                registers.set_trigger_param(3, kind ? weapon.kind : -1);
                registers.set_trigger_param(4, kind ? weapon.get_modifier() : -1);
                registers.set_trigger_param(5, -1);
                registers.set_trigger_param(6, -1);
                // -1 marks that the trigger gave no answer. Any result from 0 up replaces the
                // damage, so a script can return 0 to spare the shield.
                registers.trigger_result = -1;
                shield_kind.triggers.process(kShieldTrigger);
                if (registers.trigger_result >= 0)
                    d = static_cast<float>(registers.trigger_result);
            }
            core::Vec4 point;
            core::Vec4 direction;
            find_coarse_contact(v, a, b, hit.swing_direction, point, direction);
            v.take_shield_damage(static_cast<int32_t>(d), point, direction);
        }
    }

    // The clash.
    const bool second = kind && kind->has_flag(kItemFlagSecondClash);
    // This stays when there is neither a shield in use nor a weapon record.
    int32_t sound = kSoundFists;
    // The sound goes by what the victim is doing, not by the result, so a shield held without a
    // guard does not give a shield clash.
    const bool on_shield = decode_defend_action(v.channels[kUpperChannel].action).phase >= 0 && is_held_shield(shield);
    if (on_shield) {
        const bool own = shield.find_kind()->has_flag(kItemFlagOwnClash);
        sound = own ? (second ? 113 : 115) : (second ? 116 : 114);
    } else if (kind) {
        const script::ItemKind* parrying = v.get_wielded_item(0).find_kind();
        sound = parrying && parrying->has_flag(kItemFlagOwnClash) ? (second ? 110 : 112) : (second ? 112 : 111);
    }
    // A client hears a shield's clash from the server, which sends it.
    if (!on_shield || !core::game_context().is_client())
        v.play_sound(true, sound, sound, kClashPitch);
    if (result != 0 && plain_block)
        attack.plain_block = 1;
    // The reaction comes after plain_block is set, because it receives the same attack state.
    if (result != 0)
        (void)v.play_block_reaction(hit, attack, result);
    // The shield trigger may have used these registers with another layout, so all four are
    // written again. The last is -1 because no missile item is involved.
    core::ScriptRegisters& registers = core::script_registers();
    registers.set_trigger_param(0, victim);
    registers.set_trigger_param(1, attacker);
    registers.set_trigger_param(2, kind ? weapon.kind : -1);
    registers.set_trigger_param(3, -1);
    m.run_template_triggers(kBlockTrigger);
    out.result = result;
    return out;
}

// Treats a missile against a held shield. The hit is filled in before the early return, so the
// caller has its damage, type and direction for a missile that met no shield.
BlockedHit resolve_blocked_missile(int32_t attacker, int32_t victim, Missile& missile, Hit& hit, AttackState& attack,
                                   const core::Vec4& a, const core::Vec4& b, float& recoil)
{
    Mission& m = *mission();
    Agent& v = m.get_agent(victim);
    const Agent* x = m.is_live_agent(attacker) ? &m.get_agent(attacker) : nullptr;
    BlockedHit out;
    int32_t result = resolve_agent_hit(attacker, victim, &missile, a, b, attack.direction, recoil);
    compute_hit_damage(missile.launcher, &missile, hit.raw_damage, hit.uses_thrust, attacker, victim, attack, false);
    hit.flags = 0;
    hit.attacker = attacker;
    hit.swing_direction = missile.get_direction();
    hit.impact_direction = hit.swing_direction;
    hit.weapon = missile.launcher;
    const script::ItemKind* launcher = missile.launcher.find_kind();
    hit.damage_type = missile_damage_type(missile);
    const script::ItemSlot shield = v.get_wielded_item(1);
    if (result == 0 || !is_held_shield(shield))
        return out;

    // The shield takes the blow.
    float d = hit.raw_damage;
    // The doubling applies to the local copy, so the body's damage in hit.raw_damage stays as
    // computed.
    if (launcher && launcher->has_flag(kItemFlagDoubleShieldDamage))
        d *= 2.0f;
    const core::GameContext& context = core::game_context();
    script::ItemKind& shield_kind = script::get_item_kind(shield.kind);
    core::ScriptRegisters& registers = core::script_registers();
    // The lambda reads d by reference. When it runs again for the penetration trigger, it passes
    // the damage as the first trigger left it.
    auto set_shield_params = [&]() {
        registers.set_trigger_param(0, victim);
        registers.set_trigger_param(1, attacker);
        registers.set_trigger_param(2, static_cast<int64_t>(d));
        registers.set_trigger_param(3, missile.launcher.kind);
        registers.set_trigger_param(4, launcher ? missile.launcher.get_modifier() : -1);
        registers.set_trigger_param(5, missile.ammunition.kind);
        registers.set_trigger_param(6, missile.ammunition.find_kind() ? missile.ammunition.get_modifier() : -1);
    };
    // A client skips the shield's damage and its trigger but goes on to settle where the missile
    // ends up.
    if (!context.is_client()) {
        const bool hurts = m.are_agents_enemies(attacker, victim) ||
                           (!context.is_single_player() && m.friendly_fire.enabled == 1 && !m.no_friendly_fire && x &&
                            !x->is_ai());
        if (hurts) {
            if (shield_kind.triggers.has_trigger(kShieldTrigger)) {
                set_shield_params();
                registers.trigger_result = -1;
                shield_kind.triggers.process(kShieldTrigger);
                if (registers.trigger_result >= 0)
                    d = static_cast<float>(registers.trigger_result);
            }
            core::Vec4 point;
            core::Vec4 direction;
            find_coarse_contact(v, a, b, hit.swing_direction, point, direction);
            v.take_shield_damage(static_cast<int32_t>(d), point, direction);
        }
    }
    // A missile that can go through shields passes a weak one.
    const script::ItemKind* flying = missile.get_flying_item().find_kind();
    if (flying && flying->has_flag(kItemFlagPassesShields)) {
        const config::settings::BattleSettings& battle = config::settings::battle;
        // The damage must exceed the limit: with an armour of 10, a factor of 2 and an offset of
        // 5, 30 passes and 25 does not.
        bool passes = d > static_cast<float>(shield.get_body_armor()) * battle.fShieldPenetrationFactor +
                              battle.fShieldPenetrationOffset;
        if (shield_kind.triggers.has_trigger(kShieldPenetrationTrigger)) {
            set_shield_params();
            // The trigger starts with the computed verdict as its result. A script that leaves it
            // alone keeps that verdict, and one that writes 0 or less stops the missile.
            registers.trigger_result = passes ? 1 : 0;
            shield_kind.triggers.process(kShieldPenetrationTrigger);
            passes = registers.trigger_result > 0;
        }
        if (passes) {
            // The missile goes on with 0.4 to 0.6 of its power. The shield's damage has already
            // been dealt by then, and the clash, the reaction and the block trigger are skipped.
            attack.power *= kPassedPowerBase + kPassedPowerSpread * core::random_unit_float();
            return out;
        }
    }
    // It stays in the shield, or falls off it.
    if ((static_cast<uint32_t>(launcher ? launcher->capabilities : 0) & kStyleMask) == kStoneStyle) {
        // A stone ends here instead of sticking. A missile without a launcher record has style 0
        // and so takes the other branch.
        missile.state = kMissileEnded;
        missile.update_entity();
    } else {
        missile.stick_in_shield(victim);
    }
    if (!context.is_client()) {
        const bool second = launcher && launcher->has_flag(kItemFlagSecondClash);
        const bool own = shield_kind.has_flag(kItemFlagOwnClash);
        // The same four sounds as for a melee blow on a shield; the two choices must be kept in
        // step.
        const int32_t sound = own ? (second ? 113 : 115) : (second ? 116 : 114);
        v.play_sound(true, sound, sound, kClashPitch);
    }
    registers.set_trigger_param(0, victim);
    registers.set_trigger_param(1, attacker);
    (void)v.play_block_reaction(hit, attack, result);
    // Here the registers carry the launcher and the ammunition, where a melee block gives the
    // weapon and -1, so a script can tell the two apart.
    registers.set_trigger_param(2, missile.launcher.kind);
    registers.set_trigger_param(3, missile.ammunition.kind);
    m.run_template_triggers(kBlockTrigger);
    out.result = result;
    return out;
}

}  // namespace zyn::mission
