#pragma once
// Troop: the module's record of one kind of soldier or one hero: names,
// flags, faction, level, attributes, skills, weapon proficiencies, face keys,
// a 96-slot inventory and 10 equipment slots. The troop file (troops.txt)
// fills one global array at the campaign's loading stage.
//
// Troop file: <kind> <word> <version> <count>, then per record:
//   <id> <name> <plural name> [version > 1: <third name>] <flags (u64)>
//   <site | entry << 16> <unused> <faction> <upgrade troop> <upgrade troop 2>
//   64 x (<item kind> <slot word>)
//   <attribute 0..3> <level> <proficiency 0..6> <skill word 0..5>
//   <face key 1: 4 x u64> <face key 2: 4 x u64>
// Underscores in the two names stand for blanks.

#include <array>
#include <cstdint>
#include <vector>

#include "core/text/engine_string.h"
#include "script/items/inventory_slots.h"
#include "script/items/item_slot.h"
#include "script/records/slot_array.h"
#include "script/records/string_slots.h"

namespace zyn::core {
class TextFileReader;
}

namespace zyn::script {

constexpr int32_t kAttributeCount = 4;
constexpr int32_t kProficiencyCount = 7;
constexpr int32_t kSkillWordCount = 6;  // 48 four-bit levels
constexpr int32_t kEquipmentSlotCount = 10;
constexpr int32_t kTroopFileInventorySlots = 64;
constexpr int32_t kMaxProficiency = 1000;
// Levels 0..63; level n needs kExperienceTable[n] experience.
constexpr int32_t kExperienceLevels = 64;
extern const int32_t kExperienceTable[kExperienceLevels];

// Attributes, skills and equipment slots that the rules below name.
enum TroopAttribute : int32_t {
    kAttributeStrength = 0,
    kAttributeAgility = 1,
    kAttributeIntelligence = 2,
    kAttributeCharisma = 3
};
enum TroopSkill : int32_t {
    kSkillInventoryManagement = 12,  // hero inventory capacity
    kSkillRiding = 24,               // map speed on horseback
    kSkillPathfinding = 25,          // map speed on foot
    kSkillWeaponMaster = 27,         // proficiency limit
    kSkillIronflesh = 36,            // maximum hit points
};
enum EquipmentSlot : int32_t {
    kEquipmentWeapon0 = 0,  // 0..3: weapons, ammunition and shields
    kEquipmentWeapon3 = 3,
    kEquipmentHead = 4,
    kEquipmentBody = 5,
    kEquipmentFoot = 6,
    kEquipmentHands = 7,
    kEquipmentHorse = 8,
};

// Troop flag bits.
constexpr uint64_t kTroopFlagSkinMask = 0xF;
constexpr uint64_t kTroopFlagHero = 0x10;
constexpr uint64_t kTroopFlagKeepsEquipment = 0x20;
constexpr uint64_t kTroopFlagMounted = 0x400;
constexpr uint64_t kTroopFlagGuaranteeHorse = 0x1000000;
constexpr uint64_t kTroopFlagGuaranteeRanged = 0x4000000;

struct Troop {
    uint8_t renamed = 0;  // 1: the stored names are used instead of the localised ones
    core::EngineString name;
    core::EngineString plural_name;
    core::EngineString third_name = "0";
    core::EngineString id;    // key of the localised names ("_pl" for the plural)
    uint64_t flags = 0;       // bits 0..3 skin; 0x10 hero; 0x20 keeps equipment; 0x400 mounted; 20..27 guarantees
    int32_t visual_mode = 0;  // how its figure is built: 0 a human, 1 a horse, other values neither; not in the file
    int32_t faction = 0;
    int32_t upgrade_troop = 0;  // 0 none
    int32_t upgrade_troop_2 = 0;
    std::array<int32_t, kAttributeCount> attributes{};
    std::array<uint32_t, kSkillWordCount> skills{};        // skill k: word k / 8, bits 4 x (k mod 8)
    std::array<float, kProficiencyCount> proficiencies{};  // 0..1000
    int32_t experience = 0;
    float hit_points = 0.0f;  // never above the maximum
    int32_t skill_points = 0;
    int32_t attribute_points = 0;
    int32_t proficiency_points = 0;
    int32_t level = 1;        // at least 1
    int32_t troop_class = 0;  // default division of its agents in battle
    std::array<ItemSlot, kInventorySlotCount> inventory;
    int32_t gold = 0;
    int32_t site = -1;
    int32_t entry = -1;
    std::array<uint64_t, 4> face_key_1{};  // the four words of a face key
    std::array<uint64_t, 4> face_key_2{};  // the other end of the troop's random faces
    StringSlots string_slots;              // its notes; saved with the troop
    std::array<ItemSlot, kEquipmentSlotCount> equipment;
    // Three integers of the extension's scripts, 0 for a new record; no file
    // and no other code reads them.
    std::array<int32_t, 3> script_integers{};
    int32_t skin = 0;       // flag bits 0..3
    SlotArray slots;        // script slots; saved with the troop
    uint8_t in_battle = 0;  // chosen by a template group of the running mission; not saved

    // One record (file form above); `index` names it in warnings. Draws one
    // number of the C runtime sequence for the experience within its level.
    void read(core::TextFileReader& reader, int32_t version, int32_t index);

    [[nodiscard]] bool is_hero() const { return (flags & kTroopFlagHero) != 0; }
    [[nodiscard]] int32_t get_skin() const { return skin; }
    void set_skin(int32_t value);

    [[nodiscard]] const core::EngineString& get_name() const;
    [[nodiscard]] const core::EngineString& get_plural_name() const;
    void set_name(const core::EngineString& text);         // and marks the troop renamed
    void set_plural_name(const core::EngineString& text);  // and marks the troop renamed
    void set_name_only(const core::EngineString& text);

    // Attributes 0..3; other indices read 0 and change nothing.
    [[nodiscard]] int32_t get_attribute(int32_t index) const;
    void set_attribute(int32_t index, int32_t value);          // at least 0
    void set_attribute_clamped(int32_t index, int32_t value);  // 0..[General] iAttributeLimit
    void change_attribute(int32_t index, int32_t steps);
    [[nodiscard]] int32_t get_max_hit_points() const;

    // Skills 0..41; other ids read 0 and change nothing.
    [[nodiscard]] int32_t get_skill_level(int32_t skill) const;
    void set_skill_level(int32_t skill, int32_t value);
    void add_skill_levels(int32_t skill, int32_t levels);

    // Proficiencies 0..6 (troop_progress.cpp).
    [[nodiscard]] float get_proficiency(int32_t index) const;
    void add_proficiency(int32_t index, float amount);
    void raise_proficiency(float points, int32_t index);
    [[nodiscard]] int32_t get_proficiency_raise_cost(int32_t index) const;
    // Level-up points spent at random (attributes, then skills).
    void distribute_points();

    [[nodiscard]] bool meets_item_difficulty(const ItemSlot& slot) const;
    [[nodiscard]] bool can_equip(const ItemSlot& slot, int32_t equipment_slot) const;
    [[nodiscard]] float get_map_speed_factor() const;
    void set_site(int32_t site_id, int32_t entry_point);
    void clear_site();

    // Inventory (troop_inventory.cpp).
    [[nodiscard]] int32_t get_inventory_capacity() const;
    [[nodiscard]] int32_t find_free_inventory_slot() const;  // -1 when full
    bool add_to_inventory(const ItemSlot& slot);
    void set_inventory_item(int32_t index, int32_t kind, int32_t modifier);
    void unequip_all();
    void refill_items(bool only_missiles);
    void reload_weapons();
    void sort_inventory();

    // Equipment from the inventory (troop_equipment.cpp). `seed` makes the
    // choice repeatable: the same seed gives the same equipment.
    [[nodiscard]] int32_t choose_inventory_item(uint32_t seed, int32_t equipment_slot, uint32_t required,
                                                uint32_t forbidden, int32_t type1, int32_t type2, int32_t type3,
                                                bool guaranteed) const;
    bool take_into_slot(uint32_t seed, int32_t equipment_slot, uint32_t required, uint32_t forbidden, int32_t type1,
                        int32_t type2, int32_t type3, bool guaranteed);
    void choose_equipment(uint32_t seed, bool need_flag_29, bool avoid_flag_31);

private:
    void clamp_hit_points();
};

// The global troop table.
[[nodiscard]] int32_t troop_count();
[[nodiscard]] Troop& get_troop(int32_t index);   // 0 <= index < count
[[nodiscard]] Troop* find_troop(int32_t index);  // null outside the table
// Reads the count and the records (the header is the loader's), replacing the table.
void read_troops(core::TextFileReader& reader, int32_t version);
void clear_troops();

}  // namespace zyn::script
