#pragma once
// ItemSlot: how every inventory, equipment list, merchant stock, agent and
// dropped item holds an item: an item-kind index and one word that carries
// the item's modifier and its current amount.
//
//   word bits 24..31  modifier id (0..42; 0 = plain)
//   word bits 0..15   current hit points (item types 1, 7 and 19)
//   word bits 0..7    units used up (types 5, 6, 9, 10, 16, 17, 18); the
//                     amount left is the maximum minus this byte
//
// The value accessors give the item kind's base value changed by the
// modifier. An empty slot (kind -1), and a kind outside the item-kind table,
// answer the fixed values of an empty slot; a modifier byte above 42 has no
// effect and never indexes the modifier table.

#include <cstdint>

#include "core/text/engine_string.h"
#include "script/items/item_kind_table.h"

namespace zyn::script {

struct ItemKind;

struct ItemSlot {
    int32_t kind = -1;  // item-kind index; -1 empty; 0 the module's empty item (no amount)
    uint32_t word = 0;

    ItemSlot() = default;
    ItemSlot(int32_t kind_index, uint32_t slot_word) : kind(kind_index), word(slot_word) {}
    // (kind, 0), then init_amount.
    explicit ItemSlot(int32_t kind_index);

    bool operator==(const ItemSlot& other) const { return kind == other.kind && word == other.word; }

    [[nodiscard]] bool is_empty() const { return kind == -1; }
    // The item kind, or null for an empty slot or a kind outside the table.
    [[nodiscard]] const ItemKind* find_kind() const { return find_item_kind(kind); }

    // Amounts.
    void init_amount();
    void set_modifier(int32_t modifier);  // bits 24..31, then init_amount
    [[nodiscard]] int32_t get_modifier() const { return static_cast<int32_t>(word >> 24); }
    [[nodiscard]] int32_t get_used_amount() const { return static_cast<int32_t>(word & 0xFF); }
    [[nodiscard]] int32_t get_ammo_left() const { return get_max_ammo() - get_used_amount(); }
    void set_ammo_left(int32_t amount);  // a negative amount leaves none
    void set_amount_byte(int32_t used);  // the low byte only
    int32_t add_amount(int32_t used);    // more units used; returns the maximum
    // Ammunition: 0 fills it, else gives back that many units; hit-point
    // types: back to full. Returns the maximum ammunition.
    int32_t refill_amount(int32_t amount);
    void set_hit_points(int32_t hit_points);  // at most the maximum; negative clears
    // The hit points the item has now (bits 0..15), not its maximum.
    [[nodiscard]] int32_t get_current_hit_points() const { return static_cast<int32_t>(word & 0xFFFF); }

    // Values with the modifier applied (item_slot_values.cpp).
    [[nodiscard]] int32_t get_hit_points() const;
    [[nodiscard]] int32_t get_head_armor() const;
    [[nodiscard]] int32_t get_body_armor() const;
    [[nodiscard]] int32_t get_leg_armor() const;
    [[nodiscard]] int32_t get_difficulty() const;
    [[nodiscard]] int32_t get_speed_rating() const;
    [[nodiscard]] int32_t get_damage(bool thrust) const;
    [[nodiscard]] int32_t get_horse_maneuver() const;
    [[nodiscard]] int32_t get_horse_speed() const;
    [[nodiscard]] int32_t get_horse_charge() const;
    [[nodiscard]] int32_t get_max_ammo() const;
    [[nodiscard]] int32_t get_accuracy() const;
    [[nodiscard]] int32_t get_price() const;
    // The modifier's price factor; 1 for an empty slot.
    [[nodiscard]] float get_price_factor() const;

    // Type tests on the slot's kind; false for an empty slot.
    [[nodiscard]] bool has_ammo_count() const;  // 5, 6, 9, 10, 16, 17, 18
    [[nodiscard]] bool is_type_7() const;       // shield
    [[nodiscard]] bool has_flag_bit14() const;  // cannot be used to block
    [[nodiscard]] bool has_flag_bit31() const;

    // The localised item name, formatted into the modifier's pattern.
    [[nodiscard]] core::EngineString get_name() const;
    // The item kind's mesh name for the slot's modifier.
    [[nodiscard]] core::EngineString get_mesh_name() const;

    // Weighted random choice of a modifier near the quality (1 = plain),
    // among those the item kind allows; draws from the C runtime sequence.
    void choose_random_modifier(float quality);
};

}  // namespace zyn::script
