// What the victim's armour and shield make of a blow.

#include <algorithm>

#include "core/random/random_draws.h"
#include "mission/agent/animation/action_channel.h"
#include "mission/agent/agent.h"
#include "mission/agent/agent_pending_steps.h"
#include "mission/agent/combat/hit.h"
#include "mission/agent/combat/hit_armour.h"
#include "script/items/item_kind.h"
#include "script/records/troop.h"

namespace zyn::mission {

namespace {

constexpr int32_t kRegionHead = 0;
constexpr int32_t kRegionBody = 1;
constexpr int32_t kRegionLegs = 2;
constexpr int32_t kHumanHeadBone = 9;
constexpr int32_t kFirstLegBone = 1;
constexpr int32_t kLastLegBone = 6;
constexpr uint64_t kItemFlagExtraArmourFactors = 1ull << 44;
constexpr int32_t kSkillShield = 26;
constexpr int32_t kBackShieldMinHitPoints = 10;
constexpr int32_t kShieldBrokenAction = 390;
constexpr int32_t kShieldHand = 1;

int32_t armour_region(const Agent& agent, int32_t bone)
{
    if (!agent.is_human())
        return kRegionBody;
    if (bone == kHumanHeadBone)
        return kRegionHead;
    if (bone >= kFirstLegBone && bone <= kLastLegBone)
        return kRegionLegs;
    return kRegionBody;
}

}  // namespace

int32_t Agent::get_armour_value(int32_t region) const
{
    if (!is_human())
        return horse_item.get_body_armor();
    int32_t total = 0;
    for (int32_t slot = script::kEquipmentHead; slot <= script::kEquipmentHands; ++slot) {
        const script::ItemSlot& item = items[static_cast<size_t>(slot)];
        if (region == kRegionHead)
            total += item.get_head_armor();
        else if (region == kRegionLegs)
            total += item.get_leg_armor();
        else
            total += item.get_body_armor();
    }
    return total;
}

void Agent::apply_armour(Hit& hit)
{
    const float armour = static_cast<float>(get_armour_value(armour_region(*this, hit.bone)));
    const script::ItemKind* weapon = hit.weapon.find_kind();
    const bool extra = weapon && weapon->has_flag(kItemFlagExtraArmourFactors);
    ArmourDraws draws;
    draws.raw = core::random_unit_float();
    draws.soak = core::random_unit_float();
    draws.reduce = core::random_unit_float();
    const ArmourOutcome outcome = soak_damage(hit.raw_damage, hit.damage_type, armour, extra, draws);
    hit.soaked = outcome.soaked;
    const bool ranged = weapon && is_ranged_item_type(weapon->get_type());
    hit.damage = clamp_armoured_damage(outcome.damage * body_part_damage_factor(is_human(), hit.bone, ranged));
}

script::ItemSlot Agent::find_back_shield() const
{
    for (int32_t slot = kWeaponSlotCount - 1; slot >= 0; --slot) {
        const script::ItemSlot& item = items[static_cast<size_t>(slot)];
        if (!item.is_type_7())
            continue;
        if (slot == wielded[kShieldHand] && !shield_hand_free)
            continue;
        if (item.get_current_hit_points() > kBackShieldMinHitPoints)
            return item;
    }
    return script::ItemSlot{};
}

void Agent::take_shield_damage(int32_t damage)
{
    const int32_t slot = wielded[kShieldHand];
    if (shield_invulnerable || slot < 0 || shield_hand_free)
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
    // Broken: the hand empties and the slot loses the shield.
    set_wielded_slot(kShieldHand, -1);
    refresh_wielded_items();
    (void)set_action(kUpperChannel, kShieldBrokenAction);
    shield = script::ItemSlot{};
    item_from_troop[static_cast<size_t>(slot)] = 0;
    equipment_weight = get_equipment_weight();
}

}  // namespace zyn::mission
