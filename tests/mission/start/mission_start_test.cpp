// The mission start on a small flat site: its steps in order, the two start
// events once each around the building, the bounds and entry points it
// leaves, and the first agents of the template groups.

#include <gtest/gtest.h>

#include <sstream>

#include "core/files/text_file_reader.h"
#include "core/math/math_constants.h"
#include "mission/agent/combat/combat_hooks.h"
#include "mission/agent/combat/hit.h"
#include "mission/mission.h"
#include "mission/network/mission_network.h"
#include "mission/start/battle_terrain_variation.h"
#include "scene/terrain/terrain_code.h"
#include "scene/terrain/terrain_generator.h"
#include "core/context/game_context.h"
#include "support/seam_guard.h"
#include "mission/flat_site_battle_fixture.h"
#include "mission/start/mission_start_fixture.h"
#include "scene/scene.h"
#include "scene/sites/site.h"
#include "scene/sites/site_table.h"
#include "script/records/mission_template.h"
#include "script/records/troop.h"
#include "ui/manager/ui_manager.h"

namespace zyn::mission {
namespace {

TEST_F(MissionStartTest, StepsRunInTheirOrder)
{
    std::vector<MissionStartStep> seen;
    the_mission().start_listener = [&](MissionStartStep step) { seen.push_back(step); };
    the_mission().start();
    the_mission().start_listener = nullptr;
    std::vector<MissionStartStep> expected;
    for (int32_t i = 0; i < kMissionStartStepCount; ++i)
        expected.push_back(static_cast<MissionStartStep>(i));
    EXPECT_EQ(seen, expected);
    const MissionStartStep order[] = {
        MissionStartStep::clear,
        MissionStartStep::log_start,
        MissionStartStep::first_start_event,
        MissionStartStep::update_weather,
        MissionStartStep::physics_world,
        MissionStartStep::create_scene,
        MissionStartStep::terrain,
        MissionStartStep::navigation_mesh,
        MissionStartStep::entry_point_defaults,
        MissionStartStep::boundary_walls,
        MissionStartStep::drop_entry_points,
        MissionStartStep::spawn_groups,
        MissionStartStep::last_start_event,
    };
    size_t at = 0;
    for (MissionStartStep step : order) {
        const auto found = std::find(seen.begin() + static_cast<std::ptrdiff_t>(at), seen.end(), step);
        ASSERT_NE(found, seen.end()) << "step " << static_cast<int32_t>(step) << " out of order";
        at = static_cast<size_t>(found - seen.begin());
    }
}

TEST_F(MissionStartTest, TheStartEventsRunOnceEachAroundTheBuilding)
{
    Mission& m = the_mission();
    m.start();
    EXPECT_EQ(trace(),
              (std::vector<int64_t>{kFirstEventTrace, kFirstEventTrace + 1, kLastEventTrace, kLastEventTrace + 1}));
    EXPECT_TRUE(logged("Starting map scn_flat in mode mt_battle"));
    EXPECT_FALSE(m.starting);
}

TEST_F(MissionStartTest, TheInterfacesScriptPointsAndFlagStartAsNew)
{
    ui::UiManager& ui = ui::ui_manager();
    ui.script_point_1 = core::Vec2(0.1f, 0.2f);
    ui.script_point_2 = core::Vec2(0.3f, 0.4f);
    ui.script_flag = true;
    the_mission().start();
    EXPECT_FLOAT_EQ(ui.script_point_1.x, 0.5f);
    EXPECT_FLOAT_EQ(ui.script_point_1.y, 0.65f);
    EXPECT_FLOAT_EQ(ui.script_point_2.x, 0.017f);
    EXPECT_FLOAT_EQ(ui.script_point_2.y, 0.017f);
    EXPECT_FALSE(ui.script_flag);
}

TEST_F(MissionStartTest, TheSiteGivesTheBoundsAndTheGroupsSpawnOnTheGround)
{
    Mission& m = the_mission();
    m.start();
    EXPECT_EQ(m.outer_bounds, (std::array<float, 4>{-40.0f, -30.0f, 60.0f, 50.0f}));
    EXPECT_EQ(m.inner_bounds, m.outer_bounds);
    EXPECT_FLOAT_EQ(m.water_level, -10.0f);
    ASSERT_NE(m.scene, nullptr);
    // Entry point 9 of a scene without it: the default grid at (2, 2), dropped to the ground.
    const EntryPoint& nine = m.entry_points[9];
    EXPECT_EQ(nine.missing, 1);
    EXPECT_EQ(nine.origin_frame.origin, (core::Vec4{2.0f, 2.0f, 0.0f, 0.0f}));
    // Two groups asked for 2 each at advantage 0: 5 agents a side.
    int32_t by_team[2] = {0, 0};
    for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
         m.agent_pool.next_live_index(id)) {
        const Agent& agent = m.get_agent(id);
        ASSERT_TRUE(agent.team == 0 || agent.team == 1);
        ++by_team[agent.team];
        EXPECT_NEAR(agent.position.z, 0.0f, 1e-4f);
    }
    EXPECT_EQ(by_team[0], 5);
    EXPECT_EQ(by_team[1], 5);
    EXPECT_EQ(m.get_template().groups[0].spawned_count, 5);
    EXPECT_EQ(m.get_agent(m.player_agent).troop, kCaptain);
}

TEST_F(MissionStartTest, ASecondStartBeginsFromAClearedMission)
{
    Mission& m = the_mission();
    stack_of(kEnemyParty, 0).spawned_count = 30;  // left from an earlier battle
    m.start();
    const int32_t first = m.agent_pool.live_count();
    m.scripted_zoom = 0.6f;  // a script of the first asked the camera for a zoom
    m.start();
    EXPECT_EQ(m.agent_pool.live_count(), first);
    EXPECT_FLOAT_EQ(m.scripted_zoom, 0.0f);
    EXPECT_EQ(m.get_template().groups[1].spawned_count, 5);
    EXPECT_EQ(trace().size(), 8u);
    // The sides' stacks count again from none at each start, and the
    // campaign reads who went in this time: the player, 4 soldiers, 5 foes.
    EXPECT_EQ(stack_of(kMainParty, 0).spawned_count, 1);
    EXPECT_EQ(stack_of(kMainParty, 1).spawned_count, 4);
    EXPECT_EQ(stack_of(kEnemyParty, 0).spawned_count, 5);
}

}  // namespace
}  // namespace zyn::mission

namespace zyn::mission {
namespace {

TEST_F(MissionStartTest, AnEntryPointObjectOfTheSceneIsLevelledAndDroppedToTheGround)
{
    scene::SceneObjectRecord marker;
    marker.kind = 1;
    marker.name = "entry";
    marker.variation_1 = 5;
    marker.frame.set_identity();
    marker.frame.rotate_x(0.3f);  // tilted: the cursor stands upright all the same
    marker.frame.origin = core::Vec4{10.0f, 20.0f, 3.0f, 0.0f};
    scene::find_site(0)->scene_objects.push_back(marker);
    Mission& m = the_mission();
    m.start();
    const EntryPoint& five = m.entry_points[5];
    EXPECT_EQ(five.missing, 0);
    EXPECT_EQ(five.origin_frame.u, (core::Vec4{0.0f, 0.0f, 1.0f, 0.0f}));
    EXPECT_NEAR(five.origin_frame.f.z, 0.0f, 1e-6f);
    EXPECT_NEAR(five.origin_frame.origin.x, 10.0f, 1e-4f);
    EXPECT_NEAR(five.origin_frame.origin.y, 20.0f, 1e-4f);
    EXPECT_NEAR(five.origin_frame.origin.z, 0.0f, 1e-4f);
    EXPECT_EQ(m.entry_points[4].missing, 1);
}

}  // namespace
}  // namespace zyn::mission

#include <cmath>

#include "core/tasks/game_clock.h"
#include "config/campaign_settings.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/meta_mesh.h"
#include "resources/resource_manager.h"
#include "resources/renderer/scene_environment.h"
#include "scene/entities/entity.h"
#include "scene/terrain/terrain_generator.h"
#include "script/records/post_effect.h"
#include "script/records/skybox.h"
#include "support/file_text.h"
#include "support/source_dir.h"

namespace zyn::mission {
namespace {

// The scripts of the first event may force the fog's distance, its colour
// or both; the distance then sets the density, and a forced colour stays
// on the skybox.
TEST_F(MissionStartSkyTest, TheCampaignsFogOverridesReplaceTheWeathersFog)
{
    constexpr uint32_t kForcedColour = 0xFF00FF00;
    struct Case {
        const char* name;
        float distance;
        uint32_t colour;
        bool overridden;
        uint32_t expected_colour;
    };
    const Case cases[] = {
        {"none", -1.0f, 0, false, kSkyFogColour},
        {"distance", 250.0f, 0, true, kSkyFogColour},
        {"colour", -1.0f, kForcedColour, true, kForcedColour},
        {"both", 600.0f, kForcedColour, true, kForcedColour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script::skyboxes()[0].packed_color = kSkyFogColour;
        SceneOverrides scripted;
        scripted.fog_distance = c.distance;
        scripted.fog_color = c.colour;
        force_in_first_start_event(scripted);
        Mission& m = the_mission();
        m.start();
        ASSERT_NE(m.scene, nullptr);
        const resources::SceneEnvironment& fog = m.scene->environment;
        EXPECT_EQ(fog.fog_color, c.expected_colour);
        EXPECT_EQ(script::skyboxes()[0].packed_color, c.expected_colour);
        if (!c.overridden) {
            EXPECT_FLOAT_EQ(m.weather.fog_distance, std::clamp(1.0f / m.weather.haze_density, 0.0f, 10000.0f));
            continue;
        }
        if (c.distance > 0.0f) {
            EXPECT_FLOAT_EQ(m.weather.fog_distance, c.distance);
        }
        EXPECT_FLOAT_EQ(fog.fog_end, m.weather.fog_distance);
        EXPECT_FLOAT_EQ(fog.fog_density, std::clamp(3.0f / m.weather.fog_distance, 0.001f, 0.95f));
        EXPECT_FLOAT_EQ(m.weather.haze_density, fog.fog_density);
    }
}

// Below the site's water line (the flat site's is -10) the views see the
// scene's second fog set; at the line and above, the weather's fog.
TEST_F(MissionStartSkyTest, ACameraBelowTheSitesWaterLevelSeesTheUnderwaterFog)
{
    Mission& m = the_mission();
    m.start();
    ASSERT_NE(m.scene, nullptr);
    const resources::SceneEnvironment& fog = m.scene->environment;
    EXPECT_FLOAT_EQ(fog.water_level, m.water_level);
    EXPECT_FLOAT_EQ(fog.water_level, -10.0f);
    EXPECT_FLOAT_EQ(fog.underwater_fog_start, -5.0f);
    EXPECT_FLOAT_EQ(fog.underwater_fog_end, 10.0f);
    EXPECT_EQ(fog.underwater_fog_color, 0xFF334455u);
    EXPECT_FLOAT_EQ(fog.underwater_fog_density, 0.3f);
    struct Case {
        float camera_z;
        bool underwater;
    };
    for (const Case& c : {Case{-12.0f, true}, Case{-10.5f, true}, Case{-10.0f, false}, Case{5.0f, false}})
        EXPECT_EQ(fog.is_underwater(c.camera_z, false), c.underwater) << c.camera_z;
}

TEST_F(MissionStartSkyTest, TheStartPutsTheScenesOverridesBackBeforeItsFirstEvent)
{
    campaign().scene_overrides.fog_distance = 300.0f;  // left from the last mission
    campaign().scene_overrides.fog_color = 0xFF0000FF;
    campaign().scene_overrides.ambient_light = 0.5f;
    the_mission().start();
    EXPECT_FLOAT_EQ(campaign().scene_overrides.fog_distance, -1.0f);
    EXPECT_EQ(campaign().scene_overrides.fog_color, 0u);
    EXPECT_FLOAT_EQ(campaign().scene_overrides.ambient_light, -1.0f);
    EXPECT_EQ(the_mission().scene->environment.fog_color, kSkyFogColour);
}

// The sky stands turned by its sun heading less 15 degrees for every hour
// of the campaign's day past noon; its mesh shows in the views of bit 16 no more.
TEST_F(MissionStartSkyTest, TheSkyTurnsByItsSunHeadingAndTheHour)
{
    Mission& m = the_mission();
    m.start();
    ASSERT_NE(m.scene->sky_entity, nullptr);
    const int64_t hours = static_cast<int64_t>(core::get_clock_seconds(core::kCampaignClock));
    const float degrees = kSkySunHeading - 15.0f * static_cast<float>(hours % 24 - 12);
    core::Position expected;
    expected.set_identity();
    expected.rotate_z(degrees * core::kPi / 180.0f);
    const core::Position& frame = m.scene->sky_entity->get_frame();
    EXPECT_NEAR(frame.f.x, expected.f.x, 1e-5f);
    EXPECT_NEAR(frame.f.y, expected.f.y, 1e-5f);
    EXPECT_NEAR(frame.s.x, expected.s.x, 1e-5f);
    ASSERT_FALSE(m.scene->sky_entity->meshes.empty());
    EXPECT_EQ(m.scene->sky_entity->meshes[0]->visibility_mask() & 0x10000u, 0u);
}

TEST_F(MissionStartSkyTest, InteriorsTakeTheIndoorPostEffectAndOtherSitesTheSkys)
{
    struct Case {
        const char* name;
        int32_t site_flags;
        const char* sky_effect;
        const char* expected;
    };
    const Case cases[] = {
        {"open site", 0, "pfx_dusk", "pfx_dusk"},
        {"interior", 1, "pfx_dusk", "pfx_indoors"},
        {"sky without one", 0, "none", "pfx_default"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script::set_current_post_effect(script::post_effects()[0]);
        scene::find_site(0)->flags = c.site_flags;
        script::skyboxes()[0].second_name = c.sky_effect;
        the_mission().start();
        EXPECT_EQ(script::current_post_effect().id, core::EngineString(c.expected));
    }
}

// Open sites under the sun flare switch get the flare: an entity of one
// meta mesh holding the flare mesh in the flare material; interiors never.
TEST_F(MissionStartSkyTest, TheSunFlareStandsOverOpenSitesWhenSwitchedOn)
{
    test_support::SettingsGuard<config::settings::SceneSettings> scene_settings{config::settings::scene};
    config::settings::scene.sSunFlareMesh = "common_barrel";
    config::settings::scene.sSunFlareMaterial = "common_barrel";
    struct Case {
        const char* name;
        bool switched_on;
        int32_t site_flags;
        bool expected;
    };
    const Case cases[] = {
        {"open site", true, 0, true},
        {"switched off", false, 0, false},
        {"interior", true, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        config::settings::scene.bSunFlare = c.switched_on;
        scene::find_site(0)->flags = c.site_flags;
        Mission& m = the_mission();
        m.start();
        ASSERT_EQ(m.sun_flare_entity != nullptr, c.expected);
        ASSERT_EQ(m.sun_flare_mesh != nullptr, c.expected);
        if (!c.expected)
            continue;
        ASSERT_EQ(m.sun_flare_entity->meta_meshes.size(), 1u);
        EXPECT_EQ(m.sun_flare_entity->meta_meshes[0].get(), m.sun_flare_mesh);
        EXPECT_EQ(m.sun_flare_mesh->visibility_mask() & 0x10000u, 0u);
        ASSERT_FALSE(m.sun_flare_mesh->lod_lists[0].empty());
        EXPECT_EQ(m.sun_flare_mesh->lod_lists[0][0]->material,
                  m_resources->find_material(core::EngineString("common_barrel")));
    }
}

// Rain or snow that the weather decided puts an entity 30 up over open
// sites; a dry day or an interior has none.
TEST_F(MissionStartSkyTest, PrecipitationGetsItsEntityOverOpenSites)
{
    struct Case {
        const char* name;
        int32_t precipitation;
        int32_t site_flags;
        bool expected;
    };
    const Case cases[] = {
        {"rain", 1, 0, true},
        {"snow", 2, 0, true},
        {"dry", 0, 0, false},
        {"rain indoors", 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene::find_site(0)->flags = c.site_flags;
        Mission& m = the_mission();
        // The weather has just been decided when the bounds step begins.
        m.start_listener = [&](MissionStartStep step) {
            if (step == MissionStartStep::terrain_and_bounds) {
                m.weather.precipitation = c.precipitation;
                m.weather.precipitation_strength = 0.8f;
            }
        };
        m.start();
        m.start_listener = nullptr;
        ASSERT_EQ(m.precipitation_entity != nullptr, c.expected);
        if (c.expected) {
            EXPECT_EQ(m.precipitation_entity->get_frame().origin, (core::Vec4{0.0f, 0.0f, 30.0f, 0.0f}));
        }
    }
}

// A terrain site with a river: the mission keeps the generator's river mesh,
// built before the step that may give it the muddy material; a module
// without "river_mud" keeps the river's own.
TEST_F(MissionStartSkyTest, ATerrainSitesRiverBecomesTheMissionsRiverMesh)
{
    scene::clear_sites();
    core::TextFileReader sites;
    open_text(sites, "1\nscn_river River 4352 none none 0 0 100 100 -0.5 "
                     "0x00000000364a321480019064000007770005432100012345\n 0\n 0\n 0\n");
    scene::read_sites(sites);
    Mission& m = the_mission();
    m.start();
    ASSERT_NE(m.river_mesh, nullptr) << "the code places a river";
    EXPECT_EQ(m.river_mesh, scene::terrain_generator().water_mesh);
    EXPECT_EQ(m.river_mesh->material, m_resources->get_material(core::EngineString("river")));
}

// The network side's shared value for the mission, as a session gives it.
class SharedValueNetwork : public MissionNetwork {
public:
    uint32_t value = 0;
    [[nodiscard]] uint32_t shared_random_value() override { return value; }
};

// In a network game a varied site's land comes from the value every peer
// shares: two missions with different values build different land, and
// each the land the variation gives for its value.
TEST_F(MissionStartSkyTest, NetworkStartsWithDifferentSharedValuesBuildDifferentLand)
{
    constexpr const char* kCode = "0x00000000364a321480019064000007770005432100012345";
    scene::clear_sites();
    core::TextFileReader sites;
    open_text(sites, std::string("1\nscn_varied Varied 768 none none 0 0 100 100 -0.5 ") + kCode + "\n 0\n 0\n 0\n");
    scene::read_sites(sites);
    const core::NetworkMode saved_mode = core::game_context().network_mode;
    core::game_context().network_mode = core::NetworkMode::hosted_server;
    SharedValueNetwork network;
    test_support::SeamGuard<MissionNetwork> seam{mission_network_seam(), &network};
    std::vector<std::string> lands;
    for (const uint32_t shared : {424242u, 1717u}) {
        SCOPED_TRACE(shared);
        network.value = shared;
        scene::TerrainCode expected;
        expected.parse(core::EngineString(kCode));
        TerrainVariationInputs inputs;
        inputs.network_game = true;
        inputs.shared_random = shared;
        (void)vary_battle_terrain(expected, inputs);
        the_mission().start();
        const scene::TerrainCode& built = scene::terrain_generator().code;
        EXPECT_EQ(built.to_text(), expected.to_text());
        lands.push_back(built.to_text().c_str());
        the_mission().clear();
    }
    EXPECT_NE(lands[0], lands[1]);
    core::game_context().network_mode = saved_mode;
}

}  // namespace
}  // namespace zyn::mission

namespace zyn::mission {

TEST_F(MissionStartTest, AStartedMissionsHitQueueTakesABlowToItsVictim)
{
    Mission& m = the_mission();
    m.start();
    m.get_team_relations(0).relations[1] = kRelationHostile;
    m.get_team_relations(1).relations[0] = kRelationHostile;
    Agent* sides[2] = {nullptr, nullptr};
    for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
         m.agent_pool.next_live_index(id))
        sides[m.get_agent(id).team] = &m.get_agent(id);
    ASSERT_NE(sides[0], nullptr);
    ASSERT_NE(sides[1], nullptr);
    Hit hit;
    hit.attacker = sides[0]->id();
    hit.raw_damage = 2500.0f;
    hit.damage_type = 3;
    hit.bone = 12;
    queue_hit(*sides[0], *sides[1], hit);
    EXPECT_EQ(sides[1]->has_pending_hit, 1);
    EXPECT_FLOAT_EQ(sides[1]->pending_hit.raw_damage, 1000.0f);
    EXPECT_FLOAT_EQ(sides[1]->pending_hit.damage, 0.0f) << "above 500 after armour: nothing";
}

}  // namespace zyn::mission
