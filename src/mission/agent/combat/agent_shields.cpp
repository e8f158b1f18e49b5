// The held shield and the block: what a stopped blow does to the shield
// (wear, breaking off as a loose piece, and in the campaign a lasting
// crack or the loss of the player's own shield), and how the defender's
// arms answer the blow they stopped.

#include <algorithm>

#include "config/battle_settings.h"
#include "core/context/game_context.h"
#include "core/log/log.h"
#include "core/random/random_draws.h"
#include "core/text/language_table.h"
#include "mission/agent/agent.h"
#include "mission/agent/animation/action_channel.h"
#include "mission/agent/animation/action_numbers.h"
#include "mission/agent/combat/attack_state.h"
#include "mission/agent/combat/combat_hooks.h"
#include "mission/agent/combat/hit.h"
#include "mission/agent/combat/hit_armour.h"
#include "mission/mission.h"
#include "mission/objects/mission_object.h"
#include "scene/entities/entity.h"
#include "scene/physics/physics_bridge.h"
#include "script/items/item_kind.h"
#include "script/records/troop.h"

namespace zyn::mission {

namespace {

constexpr int32_t kShieldHand = 1;
constexpr int32_t kWeaponHand = 0;
constexpr int32_t kSkillShield = 26;
constexpr int32_t kShieldBrokenAction = 390;
constexpr int32_t kSoundShieldBroken = 94;
constexpr int32_t kShieldBone = 12;
constexpr float kBrokenShieldPush = 10.0f;
constexpr uint32_t kModifierMask = 0xFF000000u;

// Campaign wear of the player's own shield.
constexpr int32_t kLastWornSlot = 2;  // slot 3 is never the troop's own shield
constexpr float kWearChance = 0.2f;
constexpr int32_t kModifierCracked = 1;
constexpr int32_t kModifierDeformed = 5;
constexpr uint32_t kWearMessageColour = 0xFFDDBBBB;

// The blocked blow.
constexpr int32_t kDamageBlunt = 2;
constexpr float kBluntBlowFactor = 1.5f;
constexpr float kTwoHandedBlowFactor = 1.4f;
constexpr float kPolearmBlowFactor = 1.3f;
constexpr float kOverswingBlowFactor = 2.0f;
constexpr int32_t kShieldDirectionThrust = 0;
constexpr int32_t kShieldDirectionOverswing = 3;
constexpr float kLeastHoldFactor = 1.2f;
constexpr uint64_t kItemFlagNotAShield = 0x4000;
constexpr float kShieldLengthShare = 0.7f;
constexpr float kShieldWeightShare = 0.3f;
constexpr float kShieldResistanceScale = 1.8f;
constexpr float kWeaponResistanceScale = 1.5f;
constexpr float kTwoHandedResistance = 1.3f;
constexpr float kPolearmResistance = 1.5f;
constexpr float kHeavyBlowRatio = 2.0f;
constexpr int32_t kLightReaction = 0;
constexpr int32_t kHeavyReaction = 2;
constexpr float kDelayPerLevel = 0.25f;
constexpr float kLeastDelay = 0.02f;

// One step of campaign wear: the message and the modifier the shield
// keeps, or -1 when it is lost.
struct Wear {
    const char* message;
    int32_t modifier;
};

Wear wear_of(int32_t modifier)
{
    if (modifier == kModifierCracked)
        return {"ui_shield_broken", -1};
    if (modifier == kModifierDeformed)
        return {"ui_shield_cracked", kModifierCracked};
    return {"ui_shield_deformed", kModifierDeformed};
}

// The item that takes a blow on the block: the shield hand's, or the
// weapon hand's when the shield hand is empty or holds an item that does
// not block.
script::ItemSlot blocking_item(const Agent& agent)
{
    const script::ItemSlot shield = agent.get_wielded_item(kShieldHand);
    const script::ItemKind* kind = shield.find_kind();
    if (kind && !kind->has_flag(kItemFlagNotAShield))
        return shield;
    return agent.get_wielded_item(kWeaponHand);
}

}  // namespace

float block_blow(const AttackState& attack, int32_t damage_type, const script::ItemSlot& weapon)
{
    const float power = attack.power;
    float b = power * (damage_type == kDamageBlunt ? kBluntBlowFactor : 1.0f);
    if (const script::ItemKind* kind = weapon.find_kind()) {
        if (kind->get_type() == script::kItemTypeTwoHanded)
            b *= kTwoHandedBlowFactor;
        else if (kind->get_type() == script::kItemTypePolearm)
            b *= kPolearmBlowFactor;
        if (attack.direction == kShieldDirectionOverswing)
            b *= kOverswingBlowFactor;
        else if (attack.direction == kShieldDirectionThrust)
            b = 0.0f;
        b *= (kind->weight + 1.0f) * 0.5f;
    }
    const float h = attack.get_hold_factor();
    return h < kLeastHoldFactor ? 0.0f : power * b * h;
}

float block_resistance(const script::ItemSlot& item)
{
    const script::ItemKind* kind = item.find_kind();
    if (!kind)
        return 1.0f;
    if (kind->is_shield())
        return (static_cast<float>(kind->weapon_length) / 100.0f * kShieldLengthShare +
                kind->weight * kShieldWeightShare + 1.0f) *
               kShieldResistanceScale;
    // A speed rating of 0 would make the weapon unbreakable; it counts as 1.
    const float quickness = 100.0f / static_cast<float>(std::max(kind->speed_rating, 1));
    float r = (kind->weight + 1.0f) * 0.5f * quickness * quickness * kWeaponResistanceScale;
    if (kind->get_type() == script::kItemTypeTwoHanded)
        r *= kTwoHandedResistance;
    else if (kind->get_type() == script::kItemTypePolearm)
        r *= kPolearmResistance;
    return r;
}

int32_t Agent::play_block_reaction(const Hit& hit, const AttackState& attack, int32_t outcome)
{
    const float blow = block_blow(attack, hit.damage_type, hit.weapon);
    const float resistance = block_resistance(blocking_item(*this));
    const bool heavy = attack.plain_block != 0 && outcome == kSweepBlocked && blow / resistance > kHeavyBlowRatio;
    const int32_t level = heavy ? kHeavyReaction : kLightReaction;
    const int32_t reaction = defend_reaction_action(melee.current_defend.ready, level);
    if (reaction < 0 || (outcome != kSweepBlocked && outcome != kSweepTimedParry))
        return -1;
    (void)set_action(kUpperChannel, reaction);
    delay_attacks(static_cast<float>(level) * kDelayPerLevel + kLeastDelay);
    return reaction;
}

void Agent::take_shield_damage(int32_t damage, const core::Vec4& point, const core::Vec4& direction)
{
    const int32_t slot = wielded[kShieldHand];
    if (shield_invulnerable || slot < 0 || slot >= kWeaponSlotCount || shield_hand_free)
        return;
    script::ItemSlot& shield = items[static_cast<size_t>(slot)];
    if (!shield.is_type_7())
        return;
    const int32_t skill = troop >= 0 ? get_troop().get_skill_level(kSkillShield) : 0;
    const int32_t d = shield_damage_taken(damage, shield.get_body_armor(), skill);
    if (d <= 0)
        return;
    const int32_t left = std::max(shield.get_current_hit_points() - d, 0);
    shield.word = (shield.word & ~0xFFFFu) | static_cast<uint32_t>(left);
    if (left > 0)
        return;
    break_shield(slot, point, direction);
}

void Agent::break_shield(int32_t slot, const core::Vec4& point, const core::Vec4& direction)
{
    const script::ItemSlot broken = items[static_cast<size_t>(slot)];
    set_wielded_slot(kShieldHand, -1);
    refresh_wielded_items();
    (void)set_action(kUpperChannel, kShieldBrokenAction);
    play_sound(true, kSoundShieldBroken, kSoundShieldBroken, 0.0f);
    // The shield falls away as a loose piece, pushed off by the blow.
    Mission& owner = *mission();
    const int32_t object = owner.spawn_mission_object(kObjectBrokenShield, broken.kind,
                                                      static_cast<int32_t>(broken.word & kModifierMask),
                                                      get_bone_frame(kShieldBone), id(),
                                                      config::settings::battle.fBrokenShieldPruneTime);
    if (owner.is_live_mission_object(object)) {
        const scene::Entity* piece = owner.get_mission_object(object).entity;
        if (piece && piece->physics_body && piece->rigid_body)
            (void)scene::physics_bridge().push_body(*piece->physics_body, direction * kBrokenShieldPush, point);
    }
    wear_campaign_shield(slot, broken);
    items[static_cast<size_t>(slot)] = script::ItemSlot{};
    item_from_troop[static_cast<size_t>(slot)] = 0;
    equipment_weight = get_equipment_weight();
}

void Agent::wear_campaign_shield(int32_t slot, const script::ItemSlot& broken)
{
    Mission& owner = *mission();
    const script::ItemKind* kind = broken.find_kind();
    if (!core::game_context().is_single_player() || (owner.template_flags & kTemplateHorsesHittable) == 0 ||
        slot > kLastWornSlot || owner.player_agent != id() || item_from_troop[static_cast<size_t>(slot)] == 0 ||
        !kind || kind->has_flag_bit12())
        return;
    if (core::random_unit_float() >= kWearChance)
        return;
    const Wear wear = wear_of(broken.get_modifier());
    core::show_screen_message(core::localize(core::EngineString(wear.message)), kWearMessageColour);
    script::Troop* own = script::find_troop(troop);
    if (!own)
        return;
    script::ItemSlot& kept = own->equipment[static_cast<size_t>(slot)];
    // The troop's slot keeps full hit points while the agent's wore down in
    // this fight: the same item is the same kind with the same modifier.
    if (kept.kind != broken.kind || kept.get_modifier() != broken.get_modifier())
        return;
    const script::ItemSlot old_slot = kept;
    if (wear.modifier < 0) {
        kept = script::ItemSlot{};
    } else {
        kept.set_modifier(wear.modifier);
    }
    owner.update_player_item(old_slot, kept);
}

}  // namespace zyn::mission
