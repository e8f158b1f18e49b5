// The world a mission start builds around the battle: the sky's ambient
// light, the sun flare's render class, the site's flora objects among the
// terrain's flora, the sound system's occlusion world and the broken
// shields' rigid bodies in the battle's physics world.

#include <gtest/gtest.h>

#include "config/application_settings.h"
#include "config/campaign_settings.h"
#include "core/files/text_file_reader.h"
#include "core/random/deterministic_random.h"
#include "mission/mission.h"
#include "mission/start/battle_terrain_variation.h"
#include "mission/start/mission_start_fixture.h"
#include "platform/physics/physics_world.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/meta_mesh.h"
#include "resources/renderer/scene_environment.h"
#include "scene/entities/entity.h"
#include "scene/flora/flora_list.h"
#include "scene/physics/physics_bridge.h"
#include "scene/scene.h"
#include "scene/sites/scene_object_file.h"
#include "scene/sites/site.h"
#include "scene/sites/site_table.h"
#include "scene/terrain/terrain_generator.h"
#include "script/items/item_kind.h"
#include "script/records/flora_kind.h"

namespace zyn::mission {
namespace {

// The open sky lights the scene with its ambient colour and a third of the
// sun's, unless the site is an interior or the campaign forces the ambient light.
TEST_F(MissionStartSkyTest, TheOpenSkyAddsAThirdOfTheSunToTheAmbientLight)
{
    script::skyboxes()[0].light_color = {0.6f, 0.5f, 0.4f};
    script::skyboxes()[0].ambient_color = {0.2f, 0.25f, 0.3f};
    struct Case {
        const char* name;
        int32_t site_flags;
        float forced_ambient;
        bool lit;
    };
    const Case cases[] = {
        {"open site", 0, -1.0f, true},
        {"interior", 1, -1.0f, false},
        {"ambient forced by the campaign", 0, 0.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene::find_site(0)->flags = c.site_flags;
        SceneOverrides scripted;
        scripted.ambient_light = c.forced_ambient;
        force_in_first_start_event(scripted);
        Mission& m = the_mission();
        m.start();
        ASSERT_NE(m.sun_light, nullptr);
        const core::Color& sky = m.scene->sky_ambient_color;
        if (!c.lit) {
            EXPECT_EQ(sky, core::Color(0.0f, 0.0f, 0.0f, 0.0f));
            continue;
        }
        const core::Color& ambient = m.scene->ambient_color;
        const core::Color& sun = m.sun_light->color;
        EXPECT_GT(sun.r, 0.0f);
        EXPECT_FLOAT_EQ(sky.r, ambient.r + 0.33f * sun.r);
        EXPECT_FLOAT_EQ(sky.g, ambient.g + 0.33f * sun.g);
        EXPECT_FLOAT_EQ(sky.b, ambient.b + 0.33f * sun.b);
    }
}

// The flare's mesh is drawn in the sun's render class, and the scene's
// views start to follow how much of the sun the camera sees.
TEST_F(MissionStartSkyTest, TheSunFlareIsDrawnAtTheSunAndTheViewsWatchTheSun)
{
    test_support::SettingsGuard<config::settings::SceneSettings> scene_settings{config::settings::scene};
    config::settings::scene.sSunFlareMesh = "common_barrel";
    config::settings::scene.sSunFlareMaterial = "common_barrel";
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "flare on" : "flare off");
        config::settings::scene.bSunFlare = on;
        Mission& m = the_mission();
        m.start();
        EXPECT_EQ(m.scene->environment.sun_test_enabled, on);
        if (!on)
            continue;
        ASSERT_FALSE(m.sun_flare_mesh->lod_lists[0].empty());
        EXPECT_EQ(m.sun_flare_mesh->lod_lists[0][0]->render_class, 3);
    }
}

// The site's flora objects: on generated terrain they become the terrain's
// own plants and keep no entity; in edit mode they keep their entity, and
// trees also join the terrain's flora (for their far billboards) while grass
// does not.
TEST_F(MissionStartSkyTest, FloraObjectsOfATerrainSiteGrowWithTheTerrainsFlora)
{
    scene::clear_sites();
    core::TextFileReader sites;
    open_text(sites, "1\nscn_wood Wood 256 none none 0 0 100 100 -0.5 "
                     "0x00000000364a321480019064000007770005432100012345\n 0\n 0\n 0\n");
    scene::read_sites(sites);
    std::vector<script::FloraKind>& kinds = script::flora_kinds();
    std::vector<script::FloraKind> kept;
    kept.swap(kinds);
    for (const auto& [id, flags] :
         {std::pair{"flora_site_oak", scene::kFloraTree}, std::pair{"flora_site_grass", scene::kFloraGrass}}) {
        script::FloraKind& kind = kinds.emplace_back();
        kind.id = id;
        kind.flags = flags;
        kind.variation_count = 2;
        for (int32_t v = 0; v < kind.variation_count; ++v)
            kind.variations.push_back(std::make_unique<script::FloraVariation>());
    }
    auto place = [](const char* name, float x, int32_t variation) {
        scene::SceneObjectRecord plant;
        plant.kind = scene::kSceneObjectFlora;
        plant.name = name;
        plant.variation_1 = variation;
        plant.frame.set_identity();
        plant.frame.origin = core::Vec4{x, 40.25f, 0.0f, 0.0f};
        scene::find_site(0)->scene_objects.push_back(plant);
    };
    auto instance_at = [](const scene::FloraList& list, float x) -> const scene::FloraInstance* {
        for (const scene::FloraInstance& instance : list.instances)
            if (instance.frame.origin.x == x && instance.frame.origin.y == 40.25f)
                return &instance;
        return nullptr;
    };
    test_support::SettingsGuard<config::settings::GeneralSettings> general{config::settings::general};
    struct Case {
        const char* name;
        bool edit_mode;
        bool entities;
        bool tree_instance;
        int32_t tree_from_site;
    };
    const Case cases[] = {
        {"in the battle", false, false, true, 0},
        {"in edit mode", true, true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        config::settings::general.bEditMode = c.edit_mode;
        scene::find_site(0)->scene_objects.clear();
        place("flora_site_oak", 30.5f, 5);
        place("flora_site_grass", 60.5f, 1);
        Mission& m = the_mission();
        m.start();
        int32_t flora = 0;
        for (int32_t id = m.mission_object_pool.first_live_index(); id < m.mission_object_pool.count_in_use();
             m.mission_object_pool.next_live_index(id)) {
            const MissionObject& object = m.get_mission_object(id);
            if (object.type != kObjectFlora)
                continue;
            ++flora;
            EXPECT_EQ(object.entity != nullptr, c.entities) << object.name.c_str();
            if (c.edit_mode && object.name.equals_cstr("flora_site_oak")) {
                EXPECT_EQ(object.value, 1) << "variation 5 of two wraps to 1";
            }
        }
        EXPECT_EQ(flora, 2);
        const scene::TerrainGenerator& terrain = scene::terrain_generator();
        const scene::FloraInstance* oak = instance_at(terrain.tree_flora, 30.5f);
        ASSERT_EQ(oak != nullptr, c.tree_instance);
        EXPECT_EQ(oak->from_site, c.tree_from_site);
        EXPECT_EQ(oak->variation, 1);
        EXPECT_EQ(instance_at(terrain.grass_flora, 60.5f) != nullptr, !c.edit_mode)
            << "grass joins only as a plant of the terrain";
    }
    the_mission().clear();
    kinds.swap(kept);
}

// A varied land's draws go on in the program's shared deterministic
// generator: the start leaves it where the variation's last draw ended.
TEST_F(MissionStartTest, AVariedLandLeavesItsLastDrawToTheSharedGenerator)
{
    scene::clear_sites();
    core::TextFileReader sites;
    open_text(sites, "1\nscn_varied Varied 768 none none 0 0 100 100 -0.5 "
                     "0x00000000364a321480019064000007770005432100012345\n 0\n 0\n 0\n");
    scene::read_sites(sites);
    const uint32_t kept = core::deterministic_random_state();
    struct Case {
        const char* name;
        core::Vec2 position;
        int32_t campaign_seed;
        int32_t mission_counter;
        int32_t region;
    };
    const Case cases[] = {
        {"by the ford", {12.7f, -40.2f}, 77, 4, 3},
        {"in the forest, three battles on", {12.7f, -40.2f}, 77, 7, 11},
        {"elsewhere in another campaign", {-305.0f, 88.5f}, 4021, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        campaign().main_party_position = c.position;
        campaign().random_seed = c.campaign_seed;
        campaign().main_party_region = c.region;
        campaign().terrain_weights.fill(0.0f);
        campaign().terrain_weights[1] = 35.0f;
        Mission& m = the_mission();
        m.mission_counter = c.mission_counter;
        scene::TerrainCode expected_code;
        expected_code.parse(scene::find_site(0)->terrain_code);
        TerrainVariationInputs inputs;
        inputs.party_position = c.position;
        inputs.campaign_seed = c.campaign_seed;
        inputs.mission_counter = c.mission_counter;
        inputs.region = c.region;
        inputs.weights = campaign().terrain_weights;
        const TerrainVariation expected = vary_battle_terrain(expected_code, inputs);
        core::set_deterministic_random_state(0x5EED5EEDu);
        m.start();
        EXPECT_EQ(scene::terrain_generator().code.words, expected_code.words) << "the varied land itself";
        EXPECT_EQ(core::deterministic_random_state(), expected.generator_state);
    }
    the_mission().clear();
    core::set_deterministic_random_state(kept);
}

// With occlusion on, the sound system's occlusion world reaches half the
// larger side of the battle's bounds; with it off the start leaves it be.
TEST_F(MissionStartTest, TheOcclusionWorldCoversHalfTheLargerSideOfTheBattle)
{
    GlobalSoundOnSilentMixer sound;
    ASSERT_TRUE(sound::sound_system().is_sound_on());
    struct Case {
        const char* name;
        bool occlusion;
        float max_x;
        float expected;
    };
    const Case cases[] = {
        {"100 x 80 with occlusion", true, 60.0f, 50.0f},
        {"300 x 80 without", false, 260.0f, 50.0f},
        {"300 x 80 with occlusion", true, 260.0f, 150.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        config::settings::sound.bOcclusion = c.occlusion;
        scene::find_site(0)->area_max_x = c.max_x;
        the_mission().start();
        EXPECT_FLOAT_EQ(sound::sound_system().occlusion_world_size(), c.expected);
    }
    the_mission().clear();
}

// A shield that breaks off in the battle tumbles as a light, lively board:
// its rigid body in the started battle's physics world takes the mass,
// surface, damping and layer of loose debris.
TEST_F(MissionStartTest, ABrokenShieldTumblesWithItsOwnMassSurfaceAndDamping)
{
    script::ItemText shield;
    shield.id = "itm_round_shield";
    shield.flags = script::kItemTypeShield;
    shield.weapon_length = 60;
    load_item_kinds({shield});
    scene::physics_bridge().start();
    Mission& m = the_mission();
    m.start();
    ASSERT_TRUE(scene::physics_bridge().has_world());
    core::Position frame;
    frame.set_identity();
    frame.origin = core::Vec4{5.0f, 5.0f, 2.0f, 0.0f};
    const int32_t id = m.add_mission_object(kObjectBrokenShield, 0, 0, frame, -1, -1);
    const scene::Entity* entity = m.get_mission_object(id).entity;
    ASSERT_NE(entity, nullptr);
    ASSERT_NE(entity->rigid_body, nullptr);
    const platform::PhysicsBodyMaterial material = entity->rigid_body->material();
    EXPECT_FLOAT_EQ(material.mass, 8.0f);
    EXPECT_FLOAT_EQ(material.friction, 0.2f);
    EXPECT_FLOAT_EQ(material.restitution, 0.65f);
    EXPECT_FLOAT_EQ(material.linear_damping, 0.5f);
    EXPECT_EQ(entity->rigid_body->collision_layer(), 9u);
    EXPECT_EQ(entity->rigid_body->motion(), platform::PhysicsMotion::dynamic);
    m.clear();
    scene::physics_bridge().shut_down();
}

}  // namespace
}  // namespace zyn::mission
