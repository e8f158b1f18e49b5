#include "mission/hits/hit_resolution.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "config/battle_settings.h"
#include "core/context/game_context.h"
#include "core/context/script_registers.h"
#include "mission/agent/animation/action.h"
#include "mission/agent/animation/action_numbers.h"
#include "mission/agent/agent_pending_steps.h"
#include "mission/agent/combat/combat_hooks.h"
#include "mission/agent/combat/hit.h"
#include "mission/hits/hit_damage.h"
#include "mission/mission.h"
#include "mission/mission_network.h"
#include "script/items/item_kind.h"
#include "script/items/item_slot.h"

namespace zyn::mission {

namespace {

constexpr uint64_t kCapabilityHitsLikeThrust = 1ull << 53;
constexpr uint64_t kItemFlagNotAShield = 0x4000;
constexpr uint64_t kItemFlagBreaksBlocks = 1ull << 61;
constexpr uint64_t kItemFlagDoubleShieldDamage = 0x4000000;
constexpr uint64_t kItemFlagSecondClash = 0x20000;
constexpr uint64_t kItemFlagOwnClash = 0x40000;
constexpr int32_t kDefendNoDirection = 5;
constexpr int32_t kFirstKick = 20;
constexpr int32_t kLastKick = 24;
constexpr float kChamberFrom = 0.3f;
constexpr float kChamberTo = 0.7f;
constexpr float kParryFrom = 0.2f;
constexpr float kParryTo = 0.9f;
constexpr float kBlockSeconds = 0.05f;
constexpr float kPingShare = 0.8f;
constexpr int32_t kFistsOnlyDefence = 310;
constexpr int32_t kShieldTrigger = -80;
constexpr int32_t kBlockTrigger = -103;
constexpr int32_t kSoundFists = 109;
constexpr float kClashPitch = 0.1f;

struct Arc {
    float lo;
    float hi;
};

Arc block_arc(int32_t t, int32_t dd)
{
    if (t == 2 && (dd == 1 || dd == kDefendNoDirection))
        return {-1.2f, 1.6f};
    if (t == 2 && dd == 2)
        return {0.6f, 2.8f};
    if (t == 1 && (dd == 2 || dd == kDefendNoDirection))
        return {-1.6f, 1.2f};
    if (t == 1 && dd == 1)
        return {-2.8f, -0.6f};
    if ((t == 3 || t == 0) && (dd == t || dd == kDefendNoDirection))
        return {-1.4f, 1.4f};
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

float upper_elapsed(const Agent& v)
{
    const ActionChannel& upper = v.channels[kUpperChannel];
    const ActionTable& table = v.get_actions();
    if (upper.action < 0 || upper.action >= table.count())
        return 0.0f;
    const Action& action = table.get(upper.action);
    if (action.sequence_count <= 0 || !action.sequences)
        return 0.0f;
    return upper.progress * action.sequence(0).animation.duration / std::max(upper.speed, kMinChannelSpeed);
}

bool is_held_shield(const script::ItemSlot& slot)
{
    const script::ItemKind* kind = slot.find_kind();
    return kind && kind->is_shield() && !kind->has_flag(kItemFlagNotAShield);
}

}  // namespace

int32_t resolve_agent_hit(int32_t attacker, int32_t victim, const Missile* missile, const core::Vec4& a, const core::Vec4& b,
                          int32_t direction, float& recoil)
{
    (void)a, (void)b;
    recoil = 1.0f;
    Mission& m = *mission();
    const Agent& v = m.get_agent(victim);
    const Agent* x = m.is_live_agent(attacker) ? &m.get_agent(attacker) : nullptr;
    int32_t t = direction;
    if ((x && x->is_couching_lance()) || missile)
        t = 0;
    if (!v.is_alive() || missile)
        return 0;
    const int32_t upper_action = v.channels[kUpperChannel].action;
    const ActionPhase defend = decode_defend_action(upper_action);
    int32_t pa = -1;
    int32_t dr = -1;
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
    const bool k = x_weapon && (x_weapon->capabilities & kCapabilityHitsLikeThrust) != 0;
    const core::Vec4 from = x ? x->position : core::Vec4{};
    const float dx = from.x - v.position.x;
    const float dy = from.y - v.position.y;
    float theta = std::atan2(v.facing.x * dy - v.facing.y * dx, v.facing.x * dx + v.facing.y * dy);
    if (theta >= std::numbers::pi_v<float>)
        theta -= 2.0f * std::numbers::pi_v<float>;
    recoil = 1.0f / std::clamp(get_sweet_spot_factor(attacker, victim, k), 0.5f, 1.5f);
    const int32_t dd = defend.phase >= 0 ? defend.direction : -1;
    const Arc arc = block_arc(t, dd);
    if (theta < arc.lo || theta >= arc.hi)
        return 0;
    const float progress = v.channels[kUpperChannel].progress;
    if (defend.phase < 0) {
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
    float needed = kBlockSeconds * 100.0f / static_cast<float>(std::max(speed, 1));
    if (core::game_context().is_server() && v.network_player >= 0)
        needed = std::clamp(
            needed - kPingShare * static_cast<float>(mission_network().player_ping(v.network_player)) / 1000.0f, 0.0f,
            needed);
    if (upper_elapsed(v) < needed)
        return 0;
    if (x && x->is_couching_lance() && !is_held_shield(v.get_wielded_item(1)))
        return 0;
    if (defend_group_base(upper_action) == kFistsOnlyDefence)
        return x && !x->get_wielded_item(0).is_empty() ? 0 : kSweepBlocked;
    if (dd == kDefendNoDirection || (t == 2 && dd == 1) || (t == 1 && dd == 2) || (t == 3 && dd == 3) ||
        (t == 0 && dd == 0))
        return defend.phase == 0 && progress >= kParryFrom && progress < kParryTo ? kSweepTimedParry : kSweepBlocked;
    if ((t == 2 && dd == 2) || (t == 1 && dd == 1))
        return kSweepBlocked;
    return 0;
}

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
    hit.damage_type = kind ? kind->get_damage_type(hit.uses_thrust != 0) : 2;

    bool plain_block = false;
    if (result != 0) {
        out.crushed = check_crushthrough(victim, hit, attack);
        const bool rides = x && x->has_mount();
        if ((out.crushed && (attack.direction == 3 || rides)) || (kind && kind->has_flag(kItemFlagBreaksBlocks))) {
            result = 0;
            attack.crushed_through = 1;
        } else {
            plain_block = result == kSweepBlocked;
        }
    }
    const script::ItemSlot shield = v.get_wielded_item(1);
    if (result == 0 && !out.crushed)
        return out;

    if (result != 0 && result != kSweepChamberBlock && is_held_shield(shield)) {
        float d = 0.0f;
        uint8_t thrust = 0;
        compute_hit_damage(weapon, nullptr, d, thrust, attacker, victim, attack, false);
        if (kind && kind->has_flag(kItemFlagDoubleShieldDamage))
            d *= 2.0f;
        if (x && x->is_couching_lance())
            d *= 2.0f;
        if (result == kSweepTimedParry)
            d *= 0.5f;
        const core::GameContext& context = core::game_context();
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
                registers.trigger_result = -1;
                shield_kind.triggers.process(kShieldTrigger);
                if (registers.trigger_result >= 0)
                    d = static_cast<float>(registers.trigger_result);
            }
            v.take_shield_damage(static_cast<int32_t>(d));
        }
    }

    // The clash.
    const bool second = kind && kind->has_flag(kItemFlagSecondClash);
    int32_t sound = kSoundFists;
    if (decode_defend_action(v.channels[kUpperChannel].action).phase >= 0 && is_held_shield(shield)) {
        const bool own = shield.find_kind()->has_flag(kItemFlagOwnClash);
        sound = own ? (second ? 113 : 115) : (second ? 116 : 114);
    } else if (kind) {
        const script::ItemKind* parrying = v.get_wielded_item(0).find_kind();
        sound = parrying && parrying->has_flag(kItemFlagOwnClash) ? (second ? 110 : 112) : (second ? 112 : 111);
    }
    play_agent_sound(v, sound, kClashPitch, true);
    if (result != 0 && plain_block)
        attack.plain_block = 1;
    core::ScriptRegisters& registers = core::script_registers();
    registers.set_trigger_param(0, victim);
    registers.set_trigger_param(1, attacker);
    registers.set_trigger_param(2, kind ? weapon.kind : -1);
    registers.set_trigger_param(3, -1);
    m.run_template_triggers(kBlockTrigger);
    out.result = result;
    return out;
}

}  // namespace zyn::mission
