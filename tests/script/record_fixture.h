#pragma once
// Module records in a known state for one test: the script fixture, plus
// empty record tables afterwards, plain item modifiers (factor 1, rarity 0),
// the default skills, the settings the records read and the C runtime
// sequence restored, and helpers that write record text for the readers.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "config/battle_settings.h"
#include "core/math/vec3.h"
#include "script/script_fixture.h"
#include "support/settings_guard.h"

namespace zyn::test_support {

// The text of one item-kind record, with defaults for every field.
struct ItemText {
    std::string id = "itm_test";
    std::string name = "Test_Item";
    std::string plural = "Test_Items";
    std::vector<std::pair<std::string, uint64_t>> variations;
    uint64_t flags = 0;
    uint64_t capabilities = 0;
    int32_t price = 10;
    uint64_t modifiers = 0;
    float weight = 1.0f;
    int32_t abundance = 100;
    int32_t head_armor = 0;
    int32_t body_armor = 0;
    int32_t leg_armor = 0;
    int32_t difficulty = 0;
    int32_t hit_points = 0;
    int32_t speed_rating = 0;
    int32_t missile_speed = 0;
    int32_t weapon_length = 0;
    int32_t max_ammo = 0;
    int32_t thrust_damage = 0;
    int32_t swing_damage = 0;
    std::vector<int32_t> factions;
    std::string triggers = "0";  // the simple-trigger list's text

    [[nodiscard]] std::string text(int32_t version = 3) const;
};

class RecordTest : public ScriptTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Reads "<count> <records>" as the item file's body of that version.
    void load_item_kinds(const std::vector<ItemText>& items, int32_t version = 3);
    // Reads one troop record of that version (troop_text) into the troop table.
    void load_troops(const std::string& records, int32_t count, int32_t version = 2);
    // Sets every skill's maximum level.
    static void set_all_skill_max_levels(int32_t max_level);

    // The Sample module's folder, ending in a separator.
    static core::EngineString sample_module_path();
    [[nodiscard]] bool logged(const std::string& text) const;

private:
    test_support::SettingsGuard<config::settings::BattleSettings> m_battle{
        config::settings::battle};  // general: ScriptTest's guard
    uint32_t m_saved_rand_state = 0;
};

// A troop record of file version 2, with every field given.
struct TroopText {
    std::string id = "trp_test";
    std::string name = "Test_Troop";
    std::string plural = "Test_Troops";
    uint64_t flags = 0;
    int32_t site = 0;
    int32_t entry = 0;
    int32_t faction = 0;
    std::vector<std::pair<int32_t, uint32_t>> inventory;  // the first slots; the rest of the 64 empty
    int32_t attributes[4] = {5, 5, 5, 5};
    int32_t level = 1;
    int32_t proficiencies[7] = {};
    std::map<int32_t, int32_t> skills;  // skill id -> level
    uint64_t face_key_1[4] = {};
    uint64_t face_key_2[4] = {};

    [[nodiscard]] std::string text(int32_t version = 2) const;
};

}  // namespace zyn::test_support

// The script tests' own names for the fixture.
namespace zyn::script {
using test_support::ItemText;
using test_support::RecordTest;
using test_support::TroopText;
}  // namespace zyn::script
