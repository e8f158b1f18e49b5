#pragma once
// What an agent's hands hold, as the combat code reads it: the slot a hand
// wields and that item's kind, with its capability word split into the low
// half (attack styles and directions) and the high half.

#include <cstdint>

#include "mission/agent/agent.h"
#include "script/items/item_kind.h"
#include "script/items/item_slot.h"

namespace zyn::mission {

// The slot the hand wields; null when the hand is empty (a shield hand freed
// by a two-handed grip holds nothing) or its slot holds nothing.
[[nodiscard]] inline const script::ItemSlot* wielded_slot(const Agent& agent, int32_t hand)
{
    if (hand == 1 && agent.shield_hand_free)
        return nullptr;
    const int32_t slot = agent.wielded[static_cast<size_t>(hand)];
    if (slot < 0 || slot >= kAgentItemSlotCount)
        return nullptr;
    const script::ItemSlot& item = agent.items[static_cast<size_t>(slot)];
    return item.find_kind() ? &item : nullptr;
}

// The weapon slot a hand wields, or -1: an empty hand, a slot out of range,
// or a shield hand a two-handed grip freed.
[[nodiscard]] inline int32_t wielded_weapon_slot(const Agent& agent, int32_t hand)
{
    if (hand < 0 || hand >= kHandCount || (hand == 1 && agent.shield_hand_free))
        return -1;
    const int32_t slot = agent.wielded[static_cast<size_t>(hand)];
    return slot >= 0 && slot < kWeaponSlotCount ? slot : -1;
}

// Whether the slot shows its item's alternate mode (the next kind in the table).
[[nodiscard]] inline bool shows_alternate(const Agent& agent, int32_t slot, const script::ItemKind& kind)
{
    return agent.alternate_mode[static_cast<size_t>(slot)] != 0 && kind.has_flag(script::kItemFlagNextIsAlternate);
}

// The kind the hand wields, in the slot's alternate mode when it has one;
// null for an empty hand: the same kind as get_wielded_item(hand).find_kind(),
// without building the slot copy and looking its kind up a second time.
// Inline: the combat and movement code ask it many times an agent and frame.
[[nodiscard]] inline const script::ItemKind* wielded_kind(const Agent& agent, int32_t hand)
{
    const int32_t slot = wielded_weapon_slot(agent, hand);
    if (slot < 0)
        return nullptr;
    const int32_t index = agent.items[static_cast<size_t>(slot)].kind;
    const script::ItemKind* kind = script::find_item_kind(index);
    if (kind && shows_alternate(agent, slot, *kind))
        return script::find_item_kind(index + 1);
    return kind;
}

[[nodiscard]] inline uint32_t capability_low(const script::ItemKind* kind)
{
    return kind ? static_cast<uint32_t>(kind->capabilities & 0xffffffffu) : 0u;
}

[[nodiscard]] inline uint32_t capability_high(const script::ItemKind* kind)
{
    return kind ? static_cast<uint32_t>(kind->capabilities >> 32) : 0u;
}

[[nodiscard]] inline uint32_t item_flags_high(const script::ItemKind* kind)
{
    return kind ? static_cast<uint32_t>(kind->flags >> 32) : 0u;
}

[[nodiscard]] inline uint32_t item_flags_low(const script::ItemKind* kind)
{
    return kind ? static_cast<uint32_t>(kind->flags & 0xffffffffu) : 0u;
}

[[nodiscard]] inline bool is_melee_type(int32_t type)
{
    return type == script::kItemTypeOneHanded || type == script::kItemTypeTwoHanded || type == script::kItemTypePolearm;
}

}  // namespace zyn::mission
