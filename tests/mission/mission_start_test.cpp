// The mission start on a small flat site: its steps in order, the two start
// events once each around the building, the bounds and entry points it
// leaves, and the first agents of the template groups.

#include <gtest/gtest.h>

#include <sstream>

#include "core/files/text_file_reader.h"
#include "mission/agent/combat_hooks.h"
#include "mission/agent/hit.h"
#include "mission/mission.h"
#include "flat_site_battle_fixture.h"
#include "scene/scene.h"
#include "scene/sites/site.h"
#include "scene/sites/site_table.h"
#include "script/records/mission_template.h"
#include "script/records/troop.h"

namespace zyn::mission {
namespace {

constexpr int32_t kMainParty = 3;
constexpr int32_t kEnemyParty = 5;
// Each start event traces its own value and the next one, so a full start leaves 190, 191, 200 and
// 201 in that order.
constexpr int64_t kFirstEventTrace = 190;
constexpr int64_t kLastEventTrace = 200;

// Prepares a battle on the flat site but leaves start() to each test, so that a test can first
// change the site, the tables or the campaign, or install a step listener.
class MissionStartTest : public FlatSiteBattleTest {
protected:
    void SetUp() override
    {
        FlatSiteBattleTest::SetUp();
        // Events -19 and -20 trace what they see; two groups of 2 (5 at the battle size).
        std::ostringstream text;
        // The template has two groups and two events. Each event carries two blocks, and each
        // block traces a different number, so a block that is skipped or run twice shows up in the
        // trace.
        text << "1\nmt_battle Battle 0 0 Battle\n2\n"
             << "0 4098 0 0 2 0\n"
             << "1 8193 0 0 2 0\n"
             << "2\n"
             << "-19 0 0\n" << script::block_text({{script::kTestTrace, {kFirstEventTrace}}})
             << script::block_text({{script::kTestTrace, {kFirstEventTrace + 1}}})
             << "-20 0 0\n" << script::block_text({{script::kTestTrace, {kLastEventTrace}}})
             << script::block_text({{script::kTestTrace, {kLastEventTrace + 1}}});
        load_flat_site_battle(text.str());
        // The main party has 41 members and the enemy 60, well above the 5 agents that spawn on
        // each side, so neither roster runs out before its group is full.
        m_campaign.parties = {
            {kMainParty, {{kCaptain, 1, 0, 0, 0}, {kSoldier, 40, 0, 0, 0}}},
            {kEnemyParty, {{kSoldier, 60, 0, 0, 0}}},
        };
        the_mission().prepare(0, 0, 0, 0, {-1, kEnemyParty}, 0, 1);
    }
    std::vector<int64_t>& trace() { return m_executor.trace; }
};

// The order is checked twice. The first comparison demands that each step is reported exactly once
// in the numeric order of the enum; the second names thirteen steps, so renumbering the enum
// together with the start would still be caught.
TEST_F(MissionStartTest, StepsRunInTheirOrder)
{
    std::vector<MissionStartStep> seen;
    // The listener holds a reference to a local vector, so it is taken out right after start() and
    // cannot be called once the vector is gone.
    the_mission().start_listener = [&](MissionStartStep step) { seen.push_back(step); };
    the_mission().start();
    the_mission().start_listener = nullptr;
    std::vector<MissionStartStep> expected;
    for (int32_t i = 0; i < kMissionStartStepCount; ++i)
        expected.push_back(static_cast<MissionStartStep>(i));
    EXPECT_EQ(seen, expected);
    const MissionStartStep order[] = {
        MissionStartStep::clear,           MissionStartStep::log_start,        MissionStartStep::first_start_event,
        MissionStartStep::update_weather,  MissionStartStep::physics_world,    MissionStartStep::create_scene,
        MissionStartStep::terrain,         MissionStartStep::navigation_mesh,  MissionStartStep::entry_point_defaults,
        MissionStartStep::boundary_walls,  MissionStartStep::drop_entry_points, MissionStartStep::spawn_groups,
        MissionStartStep::last_start_event,
    };
    // Each search begins where the last step was found, so a step that came earlier is not found
    // any more and the assertion names it. The start position is not moved past the match, which
    // does no harm because the named steps all differ.
    size_t at = 0;
    for (MissionStartStep step : order) {
        const auto found = std::find(seen.begin() + static_cast<std::ptrdiff_t>(at), seen.end(), step);
        ASSERT_NE(found, seen.end()) << "step " << static_cast<int32_t>(step) << " out of order";
        at = static_cast<size_t>(found - seen.begin());
    }
}

// The four numbers prove that both blocks of the first event run before those of the last. The
// starting flag must be down again once start() returns.
TEST_F(MissionStartTest, TheStartEventsRunOnceEachAroundTheBuilding)
{
    Mission& m = the_mission();
    m.start();
    EXPECT_EQ(trace(), (std::vector<int64_t>{kFirstEventTrace, kFirstEventTrace + 1, kLastEventTrace, kLastEventTrace + 1}));
    EXPECT_TRUE(logged("Starting map scn_flat in mode mt_battle"));
    EXPECT_FALSE(m.starting);
}

TEST_F(MissionStartTest, TheSiteGivesTheBoundsAndTheGroupsSpawnOnTheGround)
{
    Mission& m = the_mission();
    m.start();
    // The bounds are ordered min x, min y, max x, max y, which makes the battle 60 - (-40) = 100
    // wide and 50 - (-30) = 80 deep. Inner and outer bounds are the same on this site.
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
    // This is the usual walk over a pool: next_live_index moves id on in place and skips free
    // slots, and count_in_use bounds the walk. It is an upper limit for ids and need not equal the
    // number of live agents.
    for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use(); m.agent_pool.next_live_index(id)) {
        const Agent& agent = m.get_agent(id);
        // The team is asserted first because it indexes the two-element array on the next line.
        ASSERT_TRUE(agent.team == 0 || agent.team == 1);
        ++by_team[agent.team];
        EXPECT_NEAR(agent.position.z, 0.0f, 1e-4f);
    }
    EXPECT_EQ(by_team[0], 5);
    EXPECT_EQ(by_team[1], 5);
    EXPECT_EQ(m.get_template().groups[0].spawned_count, 5);
    // The captain heads the main party's roster, and the player's agent must be the one made from
    // that entry.
    EXPECT_EQ(m.get_agent(m.player_agent).troop, kCaptain);
}

// A mission can be started again without a clear() by the caller. Agents left over would raise the
// live count from 10 to 20, and spawn counts carried over would read 10 instead of 5.
TEST_F(MissionStartTest, ASecondStartBeginsFromAClearedMission)
{
    Mission& m = the_mission();
    m.start();
    const int32_t first = m.agent_pool.live_count();
    m.start();
    EXPECT_EQ(m.agent_pool.live_count(), first);
    EXPECT_EQ(m.get_template().groups[1].spawned_count, 5);
    // The trace belongs to the test's executor and is not emptied by a start, so two starts of
    // four numbers each make eight.
    EXPECT_EQ(trace().size(), 8u);
}

}  // namespace
}  // namespace zyn::mission

namespace zyn::mission {
namespace {

// A scene object marks an entry point by its variation number, here 5. The start keeps its x and
// y, turns its frame upright, and replaces its height of 3 with the ground's 0.
TEST_F(MissionStartTest, AnEntryPointObjectOfTheSceneIsLevelledAndDroppedToTheGround)
{
    scene::SceneObjectRecord marker;
    marker.kind = 1;
    marker.name = "entry";
    marker.variation_1 = 5;
    marker.frame.set_identity();
    marker.frame.rotate_x(0.3f);  // tilted: the cursor stands upright all the same
    marker.frame.origin = core::Vec4{10.0f, 20.0f, 3.0f, 0.0f};
    // The marker is added to the site's record before start(), which is when the scene's objects
    // are read and the entry points filled from them.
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
    // One marker fills one entry point; its neighbour still counts as missing and keeps its
    // default place.
    EXPECT_EQ(m.entry_points[4].missing, 1);
}

}  // namespace
}  // namespace zyn::mission

#include <cmath>
#include <numbers>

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

constexpr uint32_t kSkyFogColour = 0xFF102030;
constexpr float kSkySunHeading = 40.0f;

// The flat site under one skybox whose mesh is the Sample's barrel, and a
// post-effect table with an interior record; both tables are put back.
class MissionStartSkyTest : public MissionStartTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first because it loads the site and prepares the mission on which
        // the sky tests build.
        MissionStartTest::SetUp();
        m_resources = std::make_unique<resources::ResourceManager>();
        // The global pointer does not own the manager; m_resources does. TearDown therefore takes
        // the pointer out before the manager is destroyed.
        resources::replace_resource_manager(m_resources.get());
        const std::string path = test_support::source_dir() + "/game/CommonRes/common_props.brf";
        const std::optional<std::string> bytes = test_support::read_file_bytes(path);
        ASSERT_TRUE(bytes.has_value()) << path;
        core::EngineString error;
        ASSERT_TRUE(m_resources->read_resource_file(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(),
                                                    core::EngineString(path.c_str()), error))
            << error.c_str();
        // The tables are process-wide, so they are copied here before being overwritten, and
        // TearDown assigns the copies back for the tests that follow.
        m_skyboxes = script::skyboxes();
        script::Skybox sky;
        sky.mesh_name = "common_barrel";
        sky.values_a = {kSkySunHeading, 30.0f, 1.0f};
        sky.second_name = "pfx_dusk";
        sky.packed_color = kSkyFogColour;
        script::skyboxes() = {sky};
        m_post_effects = script::post_effects();
        m_current_post_effect = script::current_post_effect();
        script::PostEffect first;
        first.id = "pfx_default";
        script::PostEffect indoors;
        indoors.id = "pfx_indoors";
        indoors.tonemap_op = 2;
        script::PostEffect dusk;
        dusk.id = "pfx_dusk";
        dusk.tonemap_op = 3;
        // The default record stands first, where tests fetch it as element 0 to go back to a known
        // state.
        script::post_effects() = {first, indoors, dusk};
        script::set_current_post_effect(first);
    }
    void TearDown() override
    {
        the_mission().clear();
        mission_holder().destroy_mission();  // the scene goes before the resources it copied
        // A fresh mission is made at once, so the base TearDown and the next test find one in the
        // holder.
        mission_holder().create_mission();
        resources::replace_resource_manager(nullptr);
        m_resources.reset();
        script::skyboxes() = m_skyboxes;
        script::post_effects() = m_post_effects;
        script::set_current_post_effect(m_current_post_effect);
        MissionStartTest::TearDown();
    }

    std::unique_ptr<resources::ResourceManager> m_resources;
    std::vector<script::Skybox> m_skyboxes;
    std::vector<script::PostEffect> m_post_effects;
    script::PostEffect m_current_post_effect;
};

// The scripts of the first event may force the fog's distance, its colour
// or both; the distance then sets the density, and a forced colour stays
// on the skybox.
TEST_F(MissionStartSkyTest, TheCampaignsFogOverridesReplaceTheWeathersFog)
{
    // Four cases cover no override, each one alone, and both together. Fully opaque green differs
    // from the skybox's colour, so a forced colour cannot be mistaken for the sky's own.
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
        // A forced colour is written into the skybox record and stays there, so each case has to
        // put the sky's colour back or it would inherit the one before.
        script::skyboxes()[0].packed_color = kSkyFogColour;
        // The values go in as scripted overrides because start() resets the plain ones before its
        // first event. A distance of -1 and a colour of 0 mean that nothing is forced.
        m_campaign.scripted_overrides = SceneOverrides{};
        m_campaign.scripted_overrides.fog_distance = c.distance;
        m_campaign.scripted_overrides.fog_color = c.colour;
        m_campaign.overrides = SceneOverrides{};
        Mission& m = the_mission();
        m.start();
        ASSERT_NE(m.scene, nullptr);
        const resources::SceneEnvironment& fog = m.scene->environment;
        EXPECT_EQ(fog.fog_color, c.expected_colour);
        EXPECT_EQ(script::skyboxes()[0].packed_color, c.expected_colour);
        if (!c.overridden) {
            // Without an override the distance follows from the haze: a density of 0.01 would give
            // 1 / 0.01 = 100, and a very thin haze stops at 10000.
            EXPECT_FLOAT_EQ(m.weather.fog_distance, std::clamp(1.0f / m.weather.haze_density, 0.0f, 10000.0f));
            continue;
        }
        // When just the colour is forced, the distance remains the weather's and is not known
        // here, but the fog's end and density are still derived from it.
        if (c.distance > 0.0f) {
            EXPECT_FLOAT_EQ(m.weather.fog_distance, c.distance);
        }
        EXPECT_FLOAT_EQ(fog.fog_end, m.weather.fog_distance);
        // A forced distance of 250 gives 3 / 250 = 0.012 and one of 600 gives 0.005. The lower
        // limit of 0.001 takes over beyond 3000.
        EXPECT_FLOAT_EQ(fog.fog_density, std::clamp(3.0f / m.weather.fog_distance, 0.001f, 0.95f));
        // The haze is set to the new fog density as well, so the weather and the scene's
        // environment agree.
        EXPECT_FLOAT_EQ(m.weather.haze_density, fog.fog_density);
    }
}

TEST_F(MissionStartSkyTest, TheStartPutsTheScenesOverridesBackBeforeItsFirstEvent)
{
    // The value is written to the plain overrides, not the scripted ones, to show that a start
    // drops it. All three fields must come back to the values that force nothing.
    m_campaign.overrides.fog_distance = 300.0f;  // left from the last mission
    the_mission().start();
    EXPECT_FLOAT_EQ(m_campaign.overrides.fog_distance, -1.0f);
    EXPECT_EQ(m_campaign.overrides.fog_color, 0u);
    EXPECT_FLOAT_EQ(m_campaign.overrides.ambient_light, -1.0f);
    EXPECT_EQ(the_mission().scene->environment.fog_color, kSkyFogColour);
}

// The sky stands turned by its sun heading less 15 degrees for every hour
// of the campaign's day past noon; its mesh shows in the views of bit 16 no more.
TEST_F(MissionStartSkyTest, TheSkyTurnsByItsSunHeadingAndTheHour)
{
    Mission& m = the_mission();
    m.start();
    ASSERT_NE(m.scene->sky_entity, nullptr);
    // The clock's value is used as a count of hours, and the cast drops the fraction, so the sky
    // turns in whole-hour steps.
    const int64_t hours = static_cast<int64_t>(core::get_clock_seconds(core::kCampaignClock));
    // At hour 18 this gives 40 - 15 * 6 = -50 degrees, and at hour 6 it gives 40 + 15 * 6 = 130.
    // Noon leaves the sun heading as it is.
    const float degrees = kSkySunHeading - 15.0f * static_cast<float>(hours % 24 - 12);
    core::Position expected;
    expected.set_identity();
    expected.rotate_z(degrees * std::numbers::pi_v<float> / 180.0f);
    const core::Position& frame = m.scene->sky_entity->get_frame();
    EXPECT_NEAR(frame.f.x, expected.f.x, 1e-5f);
    EXPECT_NEAR(frame.f.y, expected.f.y, 1e-5f);
    EXPECT_NEAR(frame.s.x, expected.s.x, 1e-5f);
    ASSERT_FALSE(m.scene->sky_entity->meshes.empty());
    // 0x10000 is bit 16 of the mask. Just that bit is tested, so the other views may change
    // without breaking this check.
    EXPECT_EQ(m.scene->sky_entity->meshes[0]->visibility_mask & 0x10000u, 0u);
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
        // The current effect outlives a mission, so each case goes back to the first record, and
        // an effect chosen by the previous case cannot pass for the expected one.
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
    // The settings are global, so the guard is taken before the first of them is changed.
    test_support::SettingsGuard<config::settings::SceneSettings> scene_settings{config::settings::scene};
    // One name serves for both mesh and material, since the loaded resource file holds both under
    // it; the flare needs real resources to be built at all.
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
        // Entity and mesh must come and go together. The switched-off case follows one with a
        // flare, so a pointer left over from the earlier start would fail here.
        ASSERT_EQ(m.sun_flare_entity != nullptr, c.expected);
        ASSERT_EQ(m.sun_flare_mesh != nullptr, c.expected);
        if (!c.expected)
            continue;
        ASSERT_EQ(m.sun_flare_entity->meta_meshes.size(), 1u);
        // The entity owns the flare's meta mesh, and sun_flare_mesh is just a plain pointer to it,
        // valid as long as the entity lives.
        EXPECT_EQ(m.sun_flare_entity->meta_meshes[0].get(), m.sun_flare_mesh);
        EXPECT_EQ(m.sun_flare_mesh->visibility_mask & 0x10000u, 0u);
        ASSERT_FALSE(m.sun_flare_mesh->lod_lists[0].empty());
        EXPECT_EQ(m.sun_flare_mesh->lod_lists[0][0]->material, m_resources->find_material(core::EngineString("common_barrel")));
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
        // The listener captured this pass's case and mission by reference, so it is removed before
        // the loop moves on.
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
    // The flat site is removed and the river site read in its place as number 0, so the mission
    // prepared by the fixture now starts on generated terrain.
    scene::clear_sites();
    core::TextFileReader sites;
    open_text(sites, "1\nscn_river River 4352 none none 0 0 100 100 -0.5 "
                     "0x00000000364a321480019064000007770005432100012345\n 0\n 0\n 0\n");
    scene::read_sites(sites);
    Mission& m = the_mission();
    m.start();
    ASSERT_NE(m.river_mesh, nullptr) << "the code places a river";
    // The pointers are compared, not the contents: the mission refers to the generator's own mesh,
    // so a material changed through one is seen through the other.
    EXPECT_EQ(m.river_mesh, scene::terrain_generator().water_mesh);
    EXPECT_EQ(m.river_mesh->material, m_resources->get_material(core::EngineString("river")));
}

}  // namespace
}  // namespace zyn::mission

namespace zyn::mission {

TEST_F(MissionStartTest, TheStartInstallsTheHitQueueSoABlowReachesItsVictim)
{
    // The installed function is taken out first, so the hit below can get through only if start()
    // put one back. The earlier function is restored at the end for other tests.
    const QueueHitFunction before = set_queue_hit_function(nullptr);
    Mission& m = the_mission();
    m.start();
    // Relations are kept per direction, so hostility is written into both teams' rows.
    m.get_team_relations(0).relations[1] = kRelationHostile;
    m.get_team_relations(1).relations[0] = kRelationHostile;
    Agent* sides[2] = {nullptr, nullptr};
    // The walk overwrites the entry on each match and ends with the last live agent of each team;
    // which one it is does not matter to the test.
    for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use(); m.agent_pool.next_live_index(id))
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
    // The raw damage of 2500 is stored as 1000. The final damage was left unset in the hit, so the
    // 500 is worked out while the hit is queued.
    EXPECT_FLOAT_EQ(sides[1]->pending_hit.raw_damage, 1000.0f);
    EXPECT_FLOAT_EQ(sides[1]->pending_hit.damage, 500.0f);
    (void)set_queue_hit_function(before);
}

}  // namespace zyn::mission

#include <cstdlib>

#include "platform/physics/physics_world.h"
#include "scene/flora/flora_list.h"
#include "scene/physics/physics_bridge.h"
#include "script/records/flora_kind.h"
#include "sound/sound_switches.h"
#include "script/items/item_kind.h"
#include "sound/sound_system.h"

namespace zyn::mission {
namespace {

// The open sky lights the scene with its ambient colour and a third of the
// sun's, unless the site is an interior or the campaign forces the ambient light.
TEST_F(MissionStartSkyTest, TheOpenSkyAddsAThirdOfTheSunToTheAmbientLight)
{
    // The three channels differ from one another, so a swap of red, green and blue would show in
    // the comparisons below.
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
        m_campaign.scripted_overrides = SceneOverrides{};
        m_campaign.scripted_overrides.ambient_light = c.forced_ambient;
        Mission& m = the_mission();
        m.start();
        // A sun light is expected in all three cases, even for the interior; what differs is
        // whether it adds to the sky's ambient colour.
        ASSERT_NE(m.sun_light, nullptr);
        const core::Color& sky = m.scene->sky_ambient_color;
        if (!c.lit) {
            EXPECT_EQ(sky, core::Color(0.0f, 0.0f, 0.0f, 0.0f));
            continue;
        }
        const core::Color& ambient = m.scene->ambient_color;
        const core::Color& sun = m.sun_light->color;
        // A black sun would let the sums below pass without any sun part in them, so its red has
        // to be above zero.
        EXPECT_GT(sun.r, 0.0f);
        // The factor is 0.33 and not an exact third: an ambient of 0.2 and a sun of 0.6 would give
        // 0.398. The colours are read from the started scene, as the start may scale those of the
        // skybox.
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
    // The flare is on first and off second, so the second start also has to switch the sun test
    // off again.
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
    // The swap empties the global table and keeps its contents aside, so the two kinds below are
    // the only ones the start can find.
    kept.swap(kinds);
    for (const auto& [id, flags] : {std::pair{"flora_site_oak", scene::kFloraTree},
                                    std::pair{"flora_site_grass", scene::kFloraGrass}}) {
        script::FloraKind& kind = kinds.emplace_back();
        kind.id = id;
        kind.flags = flags;
        // Both kinds have two variations, which makes the tree's variation 5 out of range on
        // purpose; it becomes 5 % 2 = 1.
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
        // The coordinates 30.5, 60.5 and 40.25 have exact float values, so the lookup below may
        // compare with == as long as the position is copied unchanged.
        plant.frame.origin = core::Vec4{x, 40.25f, 0.0f, 0.0f};
        scene::find_site(0)->scene_objects.push_back(plant);
    };
    // Finds a placed plant among all those in the list by its exact position, since the terrain
    // may have grown others of its own. It returns null when there is none.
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
        // The site's record outlives a start, so the plants of the case before are removed, or the
        // count of two would become four.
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
            // Both plants keep their mission object in either mode, so the count is the same; what
            // the mode decides is whether an entity stands behind it.
            ++flora;
            EXPECT_EQ(object.entity != nullptr, c.entities) << object.name.c_str();
            if (c.edit_mode && object.name.equals_cstr("flora_site_oak")) {
                EXPECT_EQ(object.value, 1) << "variation 5 of two wraps to 1";
            }
        }
        EXPECT_EQ(flora, 2);
        const scene::TerrainGenerator& terrain = scene::terrain_generator();
        const scene::FloraInstance* oak = instance_at(terrain.tree_flora, 30.5f);
        // This assertion also guards the lines below, which read through the pointer.
        ASSERT_EQ(oak != nullptr, c.tree_instance);
        // from_site tells the two ways apart: 0 for a tree that became one of the terrain's
        // plants, 1 for one that joined beside its own entity in edit mode.
        EXPECT_EQ(oak->from_site, c.tree_from_site);
        EXPECT_EQ(oak->variation, 1);
        EXPECT_EQ(instance_at(terrain.grass_flora, 60.5f) != nullptr, !c.edit_mode)
            << "grass joins only as a plant of the terrain";
    }
    // The mission built from the two test kinds is cleared before the kept table is swapped back.
    the_mission().clear();
    kinds.swap(kept);
}

// A sound system on the silent mixer, started for one test and released
// afterwards, with the switches and the backend choice put back.
class GlobalSoundOnSilentMixer {
public:
    GlobalSoundOnSilentMixer()
    {
        const char* audio = std::getenv("ZYN2_AUDIO");
        // The text is copied because the pointer from getenv may no longer be valid after setenv.
        // Whether the variable existed is kept apart, since unset and empty are restored
        // differently.
        m_saved_audio = audio ? audio : "";
        m_had_audio = audio != nullptr;
        ::setenv("ZYN2_AUDIO", "silent", 1);
        m_saved_switch = sound::sound_switches().sound;
        // The switch and the backend variable are both set before start(), so the system comes up
        // with sound on and on the silent mixer.
        sound::sound_switches().sound = true;
        sound::sound_system().start();
    }
    ~GlobalSoundOnSilentMixer()
    {
        // The system is closed and released first, while its switch and environment are still
        // those it was started with; they are put back afterwards.
        sound::sound_system().close();
        sound::sound_system().release();
        sound::sound_switches().sound = m_saved_switch;
        if (m_had_audio)
            ::setenv("ZYN2_AUDIO", m_saved_audio.c_str(), 1);
        else
            ::unsetenv("ZYN2_AUDIO");
    }

private:
    // As a member, this guard is destroyed after the destructor's body has run, so it outlasts the
    // shutdown of the sound system.
    test_support::SettingsGuard<config::settings::SoundSettings> m_settings{config::settings::sound};
    std::string m_saved_audio;
    bool m_had_audio = false;
    bool m_saved_switch = false;
};

// With occlusion on, the sound system's occlusion world reaches half the
// larger side of the battle's bounds; with it off the start leaves it be.
TEST_F(MissionStartTest, TheOcclusionWorldCoversHalfTheLargerSideOfTheBattle)
{
    // The variable shares its name with the namespace, but a name before :: is looked up among
    // namespaces and types only, so sound::sound_system() still works.
    GlobalSoundOnSilentMixer sound;
    ASSERT_TRUE(sound::sound_system().is_sound_on());
    struct Case {
        const char* name;
        bool occlusion;
        float max_x;
        float expected;
    };
    // The order matters. The first case sets 100 / 2 = 50, the second must leave that 50 although
    // the site is now 300 wide, and the third updates it to 300 / 2 = 150.
    const Case cases[] = {
        {"100 x 80 with occlusion", true, 60.0f, 50.0f},
        {"300 x 80 without", false, 260.0f, 50.0f},
        {"300 x 80 with occlusion", true, 260.0f, 150.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        config::settings::sound.bOcclusion = c.occlusion;
        // The site begins at x = -40, so a max x of 260 makes it 260 + 40 = 300 wide.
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
    // The physics bridge is started before the mission, so that the start's physics step can
    // create the world in which the shield's body lives.
    scene::physics_bridge().start();
    Mission& m = the_mission();
    m.start();
    ASSERT_TRUE(scene::physics_bridge().has_world());
    core::Position frame;
    frame.set_identity();
    frame.origin = core::Vec4{5.0f, 5.0f, 2.0f, 0.0f};
    // Kind 0 is the round shield loaded above, the only item kind in the table. The body is
    // expected as soon as the object has been added.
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
    // The mission goes first, because its entities hold rigid bodies in the world that the bridge
    // then shuts down.
    m.clear();
    scene::physics_bridge().shut_down();
}

}  // namespace
}  // namespace zyn::mission

#include "mission/mission_spawn.h"
#include "mission/team.h"

namespace zyn::mission {
namespace {

// Spawns an agent of team 1 at entry point 0, so the mission must have been started. The command
// group is free to differ from the team, and network_player stays -1 for an agent that no remote
// player controls.
int32_t spawn_into(Mission& m, int32_t troop, int32_t command_group, int32_t network_player = -1)
{
    SpawnRequest request;
    request.frame = m.entry_points[0].cursor;
    request.troop = troop;
    request.team = 1;
    request.command_group = command_group;
    request.party_member = 1;
    request.network_player = network_player;
    script::ItemSlot horse;
    return m.spawn_agent(request, horse);
}

// Overwrites the current commander of all divisions in one record and leaves last_commander alone,
// so a test can choose the state a newcomer meets.
void set_commanders(Team& team, int32_t agent)
{
    for (Division& division : team.divisions)
        division.commander = agent;
}

// Each agent that spawns may take the divisions of its command group: when
// their commander is gone, fallen, or clearly outranked.
TEST_F(MissionStartTest, ASpawnedAgentTakesTheDivisionsItOutranksOrFindsWithoutACommander)
{
    Mission& m = the_mission();
    m.start();
    // The captain, a hero and the player, leads the company.
    for (int32_t d = 0; d < kTeamDivisionCount; ++d) {
        EXPECT_EQ(m.get_team(0).get_division(d).commander, m.player_agent);
        EXPECT_EQ(m.get_team(0).get_division(d).last_commander, m.player_agent);
    }
    int32_t raider = -1;
    // Keeps the first live agent of team 1 as the sitting commander; the raider < 0 test stops
    // later ones from replacing it.
    for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use(); m.agent_pool.next_live_index(id))
        if (m.get_agent(id).team == 1 && raider < 0)
            raider = id;
    ASSERT_GE(raider, 0);
    struct Case {
        const char* name;
        int32_t commander;   // of every division of the record beforehand
        bool fallen;         // the commander was killed
        int32_t troop;       // of the newcomer
        int32_t group;       // its command group
        int32_t record;      // the record it may lead
        bool takes;
    };
    // An empty or fallen command is taken by a soldier, a living commander of equal rank is not
    // replaced, and the captain outranks him. Command group 12 is above the last record, so it is
    // held to 7.
    const Case cases[] = {
        {"no commander", -1, false, kSoldier, 2, 2, true},
        {"a soldier of the same rank leads", raider, false, kSoldier, 2, 2, false},
        {"the leader fell", raider, true, kSoldier, 2, 2, true},
        {"the hero outranks a soldier", raider, false, kCaptain, 2, 2, true},
        {"a group beyond the eight", -1, false, kSoldier, 12, 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The record is picked by the newcomer's command group, not by its team: an agent of team
        // 1 in group 2 takes over record 2.
        set_commanders(m.get_team(c.record), c.commander);
        // The status is written for each case, so the raider killed in one case is alive again in
        // the next.
        m.get_agent(raider).status = c.fallen ? kAgentKilled : kAgentAlive;
        const int32_t newcomer = spawn_into(m, c.troop, c.group);
        ASSERT_GE(newcomer, 0);
        const Team& team = m.get_team(c.record);
        for (int32_t d = 0; d < kTeamDivisionCount; ++d)
            EXPECT_EQ(team.get_division(d).commander, c.takes ? newcomer : c.commander) << "division " << d;
    }
    m.get_agent(raider).status = kAgentAlive;
}

// On a server only a player's agent takes command, of the first three
// divisions of its record, and the player hears of each change.
TEST_F(MissionStartTest, OnAServerAPlayersAgentTakesTheFirstThreeDivisionsAndThePlayerIsTold)
{
    Mission& m = the_mission();
    m.start();
    // The mode is switched after start(), so just the spawns below run under the server's rules.
    core::game_context().network_mode = core::NetworkMode::hosted_server;
    m_network.connected = {3};
    // Events left by the start are dropped, so the list checked at the end comes from the two
    // spawns alone.
    m_network.events.clear();
    set_commanders(m.get_team(3), -1);
    (void)spawn_into(m, kSoldier, 3);
    // The record had no commander at all, which outside a server would be enough for this agent to
    // take it.
    for (const Division& division : m.get_team(3).divisions)
        EXPECT_EQ(division.commander, -1) << "an agent of no player leaves the record alone";
    const int32_t player_agent = spawn_into(m, kSoldier, 3, 3);
    ASSERT_GE(player_agent, 0);
    std::vector<int32_t> told;
    for (const MissionEvent& event : m_network.events) {
        if (event.kind != MissionEventKind::division_commander)
            continue;
        EXPECT_EQ(event.player, 3);
        EXPECT_EQ(event.agent, player_agent);
        told.push_back(event.division);
    }
    // One message for each division taken, in ascending order. A repeated message or one for a
    // fourth division would make the lists differ.
    EXPECT_EQ(told, (std::vector<int32_t>{0, 1, 2}));
    for (int32_t d = 0; d < kTeamDivisionCount; ++d)
        EXPECT_EQ(m.get_team(3).get_division(d).commander, d < 3 ? player_agent : -1) << "division " << d;
}

}  // namespace
}  // namespace zyn::mission

#include "core/files/current_module.h"
#include "platform/audio/audio_system.h"

namespace zyn::mission {
namespace {

constexpr uint64_t kHeldInWeaponHand = 0x400000;

// Drawing a weapon plays the module's draw sound where the agent stands,
// but not in the battle's first second, while the armies take the field.
TEST_F(MissionStartTest, DrawingAWeaponPlaysItsSoundOnceTheBattleHasRunASecond)
{
    GlobalSoundOnSilentMixer sound;
    const core::ModuleSelection saved_module = core::module_selection();
    // The sounds file is looked up in the current module, so the path has to be switched before
    // load_sounds_file() is called.
    core::module_selection().module_path = (test_support::source_dir() + "/game/Modules/Sample/").c_str();
    sound::load_sounds_file();
    sound::SoundSystem& sounds = sound::sound_system();
    // Without a sound under this number nothing could play, and the second case would fail for a
    // reason unrelated to the battle's clock.
    ASSERT_GE(sounds.engine_sound_ids[88], 0) << "the Sample has snd_draw_other";
    script::ItemText sword;
    sword.id = "itm_plain_sword";
    sword.flags = script::kItemTypeOneHanded | kHeldInWeaponHand;
    load_item_kinds({sword});
    Mission& m = the_mission();
    m.start();
    Agent& captain = m.get_agent(m.player_agent);
    captain.items[0] = script::ItemSlot(0, 0u);
    // Counts the busy channels through the out parameter. The tests compare two counts, so sounds
    // that were already playing do not matter.
    auto playing = [&sounds] {
        int32_t count = 0;
        (void)sounds.audio()->get_channels_playing(count);
        return count;
    };
    struct Case {
        const char* name;
        float seconds_later;  // on the mission clock, before drawing
        int32_t more_playing;
    };
    const Case cases[] = {
        {"as the battle begins", 0.0f, 0},
        {"two seconds on", 2.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The hands are emptied first, or the second case would find the sword already wielded and
        // there would be no drawing to hear.
        captain.apply_wield_pair(-1, -1);
        core::advance_clock(core::kMissionClock, c.seconds_later);
        // The count is taken after the hands are emptied and the clock is moved, so the difference
        // comes from the drawing alone.
        const int32_t before = playing();
        captain.wield_item_slot(0);
        // The weapon must be in hand in both cases; otherwise silence in the first could just mean
        // that the drawing was refused.
        ASSERT_EQ(captain.wielded[0], 0);
        EXPECT_EQ(playing(), before + c.more_playing);
    }
    m.clear();
    core::module_selection() = saved_module;
}

}  // namespace
}  // namespace zyn::mission
