// What the victim's armour and shield make of a blow.

#include <algorithm>

#include "core/log/log.h"
#include "core/random/random_draws.h"
#include "core/text/language_table.h"
#include "mission/agent/animation/action_channel.h"
#include "mission/agent/agent.h"
#include "mission/agent/agent_pending_steps.h"
#include "mission/agent/combat/hit.h"
#include "mission/agent/combat/hit_armour.h"
#include "mission/mission.h"
#include "script/items/item_kind.h"
#include "script/records/troop.h"

namespace zyn::mission {

namespace {

// A blow's raw damage becomes its final damage here. The struck bone selects a region, the worn
// pieces' armour for that region is summed, and a shield on the back may add to it against
// missiles. The total goes with three random draws into soak_damage, and the result is scaled by
// body part and clamped into the hit.
constexpr int32_t kRegionHead = 0;
constexpr int32_t kRegionBody = 1;
constexpr int32_t kRegionLegs = 2;
constexpr int32_t kHumanHeadBone = 9;
constexpr int32_t kFirstLegBone = 1;
constexpr int32_t kLastLegBone = 6;
constexpr uint64_t kItemFlagExtraArmourFactors = 1ull << 44;
constexpr int32_t kBackShieldMinHitPoints = 10;
constexpr int32_t kShieldHand = 1;
constexpr float kBackShieldFacing = -0.5f;  // the missile meets the shield's face
constexpr float kBackShieldProbe = 4.0f;    // metres before and after the missile's point
constexpr int32_t kBackShieldExtraArmour = 10;
constexpr uint32_t kBackShieldMessageColour = 0xFFFFFFFF;

// Bones outside the head and leg ranges fall to the body, and so does every bone of a horse.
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

// The distance from a point to the segment from a to b.
float distance_to_segment(const core::Vec3& p, const core::Vec3& a, const core::Vec3& b)
{
    const core::Vec3 ab = b - a;
    const float length_squared = ab.length_squared();
    // Clamping t keeps the nearest point between the ends, and a segment of no length is treated
    // as the point a. For a = (0,0,0), b = (10,0,0) and p = (4,3,0), t is 0.4 and the distance 3.
    const float t = length_squared > 0.0f ? std::clamp((p - a).dot(ab) / length_squared, 0.0f, 1.0f) : 0.0f;
    return (a + ab * t - p).length();
}

}  // namespace

// The bonus does not depend on the bone struck; only the missile's path past the carried shield
// counts. Call it once per hit, as it can show the player a message.
int32_t Agent::back_shield_armour(const Hit& hit)
{
    if (!is_human() || (hit.flags & kHitFlagMissile) == 0)
        return 0;
    const script::ItemSlot shield = find_back_shield();
    const script::ItemKind* kind = shield.find_kind();
    if (!kind || kind->get_carry_code() == 0)
        return 0;
    const script::ItemCarryFrame carry = kind->get_carry_frame();
    core::Position frame = get_bone_frame(carry.bone).transform_to_global(carry.frame);
    // The bone frame carries the agent's scale, which would stretch the dot product below and
    // shift the facing limit.
    frame.normalize_axes();
    const core::Vec3 direction = hit.missile_direction.to_vec3();
    // For a unit direction, -0.5 means the missile flies within 60 degrees of straight against the
    // shield's up axis.
    if (direction.dot(frame.u.to_vec3()) >= kBackShieldFacing)
        return 0;
    const core::Vec3 at = hit.missile_position.to_vec3();
    const float distance = distance_to_segment(frame.origin.to_vec3(), at - direction * kBackShieldProbe,
                                               at + direction * kBackShieldProbe);
    // The length is divided by 100 to give metres: a shield of length 50 is met within 0.5 of its
    // origin.
    if (distance >= static_cast<float>(kind->weapon_length) / 100.0f)
        return 0;
    if (mission()->player_agent == id())
        core::show_screen_message(core::localize(core::EngineString("ui_hit_shield_on_back")),
                                  kBackShieldMessageColour);
    return shield.get_body_armor() + kBackShieldExtraArmour;
}

// Every piece from head to hands counts for each region, so body armour with 20 for the legs and
// boots with 15 give 35. A horse has one value and ignores the region.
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
    const float armour = static_cast<float>(get_armour_value(armour_region(*this, hit.bone)) + back_shield_armour(hit));
    const script::ItemKind* weapon = hit.weapon.find_kind();
    const bool extra = weapon && weapon->has_flag(kItemFlagExtraArmourFactors);
    ArmourDraws draws;
    // All three draws are made for each hit, in this order, so a hit takes the same count from the
    // random sequence here whatever its armour.
    draws.raw = core::random_unit_float();
    draws.soak = core::random_unit_float();
    draws.reduce = core::random_unit_float();
    const ArmourOutcome outcome = soak_damage(hit.raw_damage, hit.damage_type, armour, extra, draws);
    hit.soaked = outcome.soaked;
    const bool ranged = weapon && is_ranged_item_type(weapon->get_type());
    // The body part factor works on what the armour let through, so hit.soaked does not include
    // it.
    hit.damage = clamp_armoured_damage(outcome.damage * body_part_damage_factor(is_human(), hit.bone, ranged));
}

// Searches from the last weapon slot down and returns a copy. The shield in hand is passed over
// unless shield_hand_free is set. One with 10 hit points is skipped, one with 11 is taken.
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

}  // namespace zyn::mission
