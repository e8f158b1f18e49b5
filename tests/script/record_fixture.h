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
#include "script/records/record_resources.h"
#include "script/script_fixture.h"
#include "support/settings_guard.h"

namespace zyn::script {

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

// Resource lookups over named boxes. Meshes and bodies are opaque to the
// records, so the fake hands out its own objects under their pointer types.
class FakeRecordResources final : public RecordResources {
public:
    struct Mesh {
        std::string name;
        core::Vec3 min;
        core::Vec3 max;
        bool has_bounds = false;
    };
    struct Fit {
        std::string mesh;
        float scale;
        float size;
    };

    resources::MetaMesh* create_meta_mesh(const core::EngineString& name, bool by_reference) override;
    resources::MetaMesh* create_empty_meta_mesh(const core::EngineString& name) override;
    resources::MetaMesh* copy_meta_mesh(const resources::MetaMesh& mesh) override;
    void destroy_meta_mesh(resources::MetaMesh* mesh) override;
    bool get_meta_mesh_bounds(const resources::MetaMesh& mesh, core::Vec3& min, core::Vec3& max) override;
    void widen_by_lod_boxes(const resources::MetaMesh& mesh, core::Vec3& min, core::Vec3& max) override;
    void fit_item_picture(resources::MetaMesh& mesh, const core::Position& frame, float scale, float size) override;
    resources::BodyResource* find_body_resource(const core::EngineString& name) override;
    resources::BodyResource* first_body_resource() override;
    bool get_body_box(const resources::BodyResource& body, core::Vec3& min, core::Vec3& max) override;
    resources::Body* copy_body_shape(const resources::BodyResource& body) override;
    void destroy_body_shape(resources::Body* shape) override;
    resources::Skeleton* find_skeleton(const core::EngineString& name) override;
    bool has_skeletons() override { return !skeletons.empty(); }

    static const Mesh& mesh_of(const resources::MetaMesh* mesh) { return *reinterpret_cast<const Mesh*>(mesh); }
    static const std::string& body_name_of(const resources::BodyResource* body);

    // Named boxes: meshes and bodies that exist.
    std::map<std::string, std::pair<core::Vec3, core::Vec3>> meshes;
    std::map<std::string, std::pair<core::Vec3, core::Vec3>> bodies;  // the first in name order is the fallback
    std::vector<std::string> skeletons;
    bool meshes_loaded = true;  // false: create_meta_mesh answers null
    int32_t meshes_alive = 0;
    int32_t shapes_alive = 0;
    std::vector<std::string> created;  // names given to create_meta_mesh, in order
    std::vector<Fit> fits;

private:
    std::map<std::string, std::string> m_body_names;  // stable storage behind the body pointers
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

    FakeRecordResources m_resources;

private:
    test_support::SettingsGuard<config::settings::BattleSettings> m_battle{config::settings::battle};  // general: ScriptTest's guard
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

}  // namespace zyn::script
