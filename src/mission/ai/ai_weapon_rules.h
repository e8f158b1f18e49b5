#pragma once
// Which weapon slots the AI may use for a weapon class under its
// division's orders (ai_weapon_quality.cpp), shared by the weapon value
// and the wielding.

#include <cstdint>

namespace zyn::script {
struct ItemKind;
}

namespace zyn::mission {

class Agent;

constexpr uint64_t kItemFlagMeleeUsable = 1ull << 22;
constexpr uint64_t kItemFlagNotMounted = 1ull << 28;
constexpr uint64_t kCapabilityNotMounted = 0x100000;  // a crossbow spanned on foot only

// Division::weapon_order
constexpr int32_t kWeaponOrderAny = 0;
constexpr int32_t kWeaponOrderBlunt = 1;
constexpr int32_t kWeaponOrderNoMissiles = 2;
constexpr int32_t kWeaponOrderMissilesFirst = 3;
// Division::fire_order
constexpr int32_t kFireOrderHold = 1;

// Every damage of the item is blunt or at most 1.
[[nodiscard]] bool is_blunt_only_item(const script::ItemKind& kind);
// Bows, crossbows, thrown weapons and firearms.
[[nodiscard]] bool is_missile_weapon_type(int32_t type);
// A blunt-only order refuses cutting and piercing items; a hold-fire
// order (classic formations) refuses missile weapons.
[[nodiscard]] bool passes_weapon_orders(const Agent& agent, const script::ItemKind& kind);

// How a weapon slot serves a class: in its normal mode, in its alternate
// mode (the next item kind; melee only), or not at all.
struct SlotUse {
    bool normal = false;
    bool alternate = false;
};
[[nodiscard]] SlotUse slot_use_for_class(const Agent& agent, int32_t slot, int32_t weapon_class);

}  // namespace zyn::mission
