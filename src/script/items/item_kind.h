#pragma once
// ItemKind: the module's record of one kind of item (weapon, ammunition,
// shield, armour, horse, goods). The module's item file (item_kinds1.txt)
// fills one global array; every ItemSlot indexes it.
//
// Item file: <kind> <word> <version> <count>, then per record:
//   <id> <name> <plural name> <variation count (0..16)>
//   per variation: <mesh name> <mask (u64)>
//   <flags (u64)> <capabilities (u64)> <price> <modifiers (u64)> <weight (float)>
//   <abundance> <head armour> <body armour> <leg armour> <difficulty>
//   <hit points> <speed rating> <missile speed> <weapon length> <max ammo>
//   <thrust damage> <swing damage>
//   version > 2: <faction count> <faction id>...
//   version > 1: the item's simple triggers (simple_trigger.h)
// Underscores in the two names stand for blanks.

#include <array>
#include <cstdint>
#include <memory>

#include "core/math/position.h"
#include "core/text/engine_string.h"
#include "script/items/item_kind_table.h"
#include "script/records/slot_array.h"
#include "script/triggers/simple_trigger.h"

namespace zyn::core {
class TextFileReader;
}
namespace zyn::resources {
class MetaMesh;
class Skeleton;
}  // namespace zyn::resources

namespace zyn::script {

// The item type, the low byte of the flags.
enum ItemType : int32_t {
    kItemTypeNone = 0,
    kItemTypeHorse = 1,
    kItemTypeOneHanded = 2,
    kItemTypeTwoHanded = 3,
    kItemTypePolearm = 4,
    kItemTypeArrows = 5,
    kItemTypeBolts = 6,
    kItemTypeShield = 7,
    kItemTypeBow = 8,
    kItemTypeCrossbow = 9,
    kItemTypeThrown = 10,
    kItemTypeGoods = 11,
    kItemTypeHeadArmor = 12,
    kItemTypeBodyArmor = 13,
    kItemTypeFootArmor = 14,
    kItemTypeHandArmor = 15,
    kItemTypePistol = 16,
    kItemTypeMusket = 17,
    kItemTypeBullets = 18,
    kItemTypeWithHitPoints = 19,  // carries hit points like horses and shields
    kItemTypeOwnPicture = 20,     // only a picture orientation of its own
};

// Flag bits that the program tests.
constexpr uint64_t kItemFlagNoMerchants = 1ull << 12;   // excluded from merchant stock
constexpr uint64_t kItemFlagAlwaysLooted = 1ull << 13;  // a beaten troop always gives it up
constexpr uint64_t kItemFlagCannotBlock = 1ull << 14;   // a shield with it uses the one-handed requirement
constexpr uint64_t kItemFlagDefaultAmmo = 1ull << 15;   // default ammunition of its type
constexpr uint64_t kItemFlagMerchandise = 1ull << 16;
constexpr uint64_t kItemFlagTwoHandedOnly = 1ull << 21;    // type 3 two-handed only; type 4 no shield
constexpr uint64_t kItemFlagShowsAmount = 1ull << 25;      // goods with an amount
constexpr uint64_t kItemFlagNextIsAlternate = 1ull << 29;  // the next kind is this weapon's alternate mode
constexpr uint64_t kItemFlagHideable = 1ull << 31;         // a head item hidden on request
constexpr uint64_t kItemFlagKeepsAmount = 1ull << 34;      // amount not reset nor refilled
constexpr uint64_t kItemFlagHoldTurned = 1ull << 50;       // hold-frame variants, in this order
constexpr uint64_t kItemFlagHoldLowered = 1ull << 60;
constexpr uint64_t kItemFlagHoldFlipped = 1ull << 62;

constexpr int32_t kMaxItemVariations = 16;
constexpr int32_t kMaxItemFactions = 16;
// Bits 60..63 of a variation's mask: where the mesh is used.
enum ItemMeshContext : int32_t {
    kItemMeshNormal = 0,
    kItemMeshPicture = 1,
    kItemMeshInFlight = 2,  // a missile in the air
    kItemMeshCarried = 3,   // hung at the carry place when not in hand
};

struct ItemVariation {
    core::EngineString mesh_name;
    uint64_t mask = 0;  // bits 0..42: the modifiers it applies to; bits 60..63: its context
};

// The attribute and skill whose value must reach an item's difficulty; -1 none.
struct ItemRequirement {
    int32_t attribute = -1;
    int32_t skill = -1;
};

// Where an item hangs when it is not in hand, relative to a bone of the agent's skeleton.
struct ItemCarryFrame {
    core::Position frame;
    int32_t bone = -1;
    int32_t slot_class = 0;  // carry-slot class; 0 none
};

struct ItemKind {
    ItemKind();
    ItemKind(const ItemKind&) = delete;
    ItemKind& operator=(const ItemKind&) = delete;

    core::EngineString plural_name;
    core::EngineString name;
    core::EngineString id;  // also the key of the localised name, and with "_pl" of the plural
    std::array<int32_t, kMaxItemFactions> factions{};
    int32_t faction_count = 0;    // 0..16; 0 = every faction
    int32_t variation_count = 0;  // 0..16
    // Each variation's meta mesh, built by the resources library on first use
    // (resources::create_mesh_for_modifier); null until then.
    std::array<std::shared_ptr<resources::MetaMesh>, kMaxItemVariations> variation_meshes{};
    std::array<ItemVariation, kMaxItemVariations> variations;
    uint64_t flags = 0;         // bits 0..7 the type, the rest the kItemFlag bits
    uint64_t capabilities = 0;  // bits 12..19 action bits; bits 28..34 the carry code
    int32_t price = 10;
    uint64_t modifiers = 0;  // bit i: modifier i may be chosen at random
    int32_t hit_points = 0;  // horses, shields, type 19
    int32_t difficulty = 0;
    int32_t speed_rating = 0;   // also a horse's maneuver
    int32_t missile_speed = 0;  // also a horse's speed, a shield's height
    int32_t head_armor = 0;
    int32_t body_armor = 0;  // also a shield's resistance, a horse's armour
    int32_t leg_armor = 0;   // ranged weapons keep their accuracy here
    float weight = 0.0f;
    int32_t weapon_length = 0;  // centimetres
    int32_t max_ammo = 0;       // ammunition, loads or goods
    int32_t thrust_damage = 0;  // bits 0..7 amount, bits 8..9 type (0 cut, 1 pierce, 2 blunt); a horse's charge whole
    int32_t swing_damage = 0;
    float price_multiplier = 1.0f;  // trade price factor; scripts set it
    int32_t abundance = 100;        // weight in merchant stock
    float abundance_multiplier = 1.0f;
    SimpleTriggerList triggers;                      // on the campaign clock
    SlotArray slots;                                 // script slots; saved with the campaign
    std::array<int32_t, 2> hit_effect_psys{-1, -1};  // particle-system kinds of a horse's hits; -1 none
    uint32_t hit_effect_color = 0xFF660202;          // ARGB
    resources::Skeleton* horse_skeleton = nullptr;   // "skel_horse", looked up by the resources library after loading

    // Reads one record (file form above); `index` names it in messages and
    // in its triggers. More than 16 variations is fatal; more than 16
    // factions keeps the first 16 with one warning.
    void read(core::TextFileReader& reader, int32_t version, int32_t index);

    [[nodiscard]] int32_t get_type() const { return static_cast<int32_t>(flags & 0xFF); }
    // The thrust or swing field whole, and its damage type (bits 8..9).
    [[nodiscard]] int32_t get_damage(bool thrust) const { return thrust ? thrust_damage : swing_damage; }
    [[nodiscard]] int32_t get_damage_type(bool thrust) const { return (get_damage(thrust) >> 8) & 3; }
    [[nodiscard]] float get_missile_speed_m() const { return static_cast<float>(missile_speed) / 100.0f; }
    [[nodiscard]] float get_length_m() const;  // 1 when the length is 0
    // The carry code: capability bits 32..34 x 16 + bits 28..31.
    [[nodiscard]] int32_t get_carry_code() const;

    [[nodiscard]] bool is_missile_item() const;  // 5, 6, 10, 18
    [[nodiscard]] bool is_ammunition() const;    // 5, 6, 18
    [[nodiscard]] bool is_type_9_16_17() const;  // reloaded weapons
    [[nodiscard]] bool is_shield() const { return get_type() == kItemTypeShield; }
    [[nodiscard]] bool is_weapon() const;         // 2, 3, 4, 8, 9, 10, 16, 17
    [[nodiscard]] bool is_ranged_weapon() const;  // 8, 9, 10, 16, 17
    [[nodiscard]] bool is_armor() const;          // 12..15
    [[nodiscard]] bool has_flag_bit12() const { return (flags & kItemFlagNoMerchants) != 0; }
    [[nodiscard]] bool has_flag(uint64_t flag) const { return (flags & flag) != 0; }

    [[nodiscard]] int32_t get_weapon_class() const;
    [[nodiscard]] int32_t get_proficiency_index(bool one_handed_use) const;
    // From the [ItemRequirement] settings for the item's type.
    [[nodiscard]] ItemRequirement get_requirement() const;
    // True when the list is empty or holds the faction.
    [[nodiscard]] bool has_faction(int32_t faction) const;
    // The first item kind of this weapon's ammunition type with the default
    // flag; -1 when none or not a bow, crossbow, pistol or musket.
    [[nodiscard]] int32_t find_default_ammo() const;

    // The language table's text for the id (id + "_pl"), else the stored name.
    [[nodiscard]] const core::EngineString& get_name() const;
    [[nodiscard]] const core::EngineString& get_plural_name() const;

    // Frames relative to the holding hand and to the carry bone (item_frames.cpp).
    [[nodiscard]] core::Position get_hold_frame() const;
    [[nodiscard]] ItemCarryFrame get_carry_frame() const;

    // The variation for a modifier and context: the last of that context
    // whose mask lists the modifier, else the first of that context; -1 when
    // the context has none.
    [[nodiscard]] int32_t choose_variation(int32_t modifier, int32_t context = kItemMeshNormal) const;
    // Its mesh name; empty when none.
    [[nodiscard]] core::EngineString get_mesh_name(int32_t modifier, int32_t context = kItemMeshNormal) const;
    [[nodiscard]] bool has_mesh_for_modifier(int32_t modifier) const;
};

// The global item-kind table.
[[nodiscard]] int32_t item_kind_count();
[[nodiscard]] ItemKind& get_item_kind(int32_t index);  // 0 <= index < count

// find_item_kind(index), the kind at an index or null outside the table:
// item_kind_table.h.

// The first item kind whose id equals the text, else -1.
[[nodiscard]] int32_t find_item_kind_by_id(const char* id);
// Reads the count and the records (the header is the loader's), replacing the table.
void read_item_kinds(core::TextFileReader& reader, int32_t version);
void clear_item_kinds();

}  // namespace zyn::script
