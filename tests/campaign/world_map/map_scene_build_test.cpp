// The world map scene built over the writer's small map: the module's
// "game_start" hook once per campaign, the parties' and battles' entities
// with their bodies, labels and kinds, and the terrain chunks kept whole
// from one build to the next.

#include <algorithm>
#include <cstdint>

#include <gtest/gtest.h>

#include "campaign/map_events/map_event.h"
#include "campaign/world_map/map_scene_build.h"
#include "campaign/world_map/world_map_fixture.h"
#include "core/math/light.h"
#include "resources/meshes/mesh.h"
#include "scene/entities/entity.h"

namespace zyn::campaign {

namespace {

using enum test_support::TestOpcode;

// Builds the map scene from a script set and the fixture map, then inspects what the build leaves
// in the campaign, the map cells and the scene. The game_start block traces this marker, so the
// number of markers in the executor's trace is the number of times the hook ran. Parties and
// events are made before the build, because the build gives them their entities; the tests then
// follow the pointers from a party or event to its entity and back through owner_index. Repeated
// builds on one campaign show what is kept and what runs once.
constexpr int64_t kGameStartMarker = 77;

class MapSceneBuildTest : public WorldMapTest {
protected:
    void SetUp() override
    {
        WorldMapTest::SetUp();
        // The block holds a single traced operation, so one run of the hook adds one 77 to the
        // trace.
        load_scripts("1\ngame_start 0\n" + script::block_text({{kTestTrace, {kGameStartMarker}}}));
        load_fixture_map();
    }
    [[nodiscard]] int64_t game_starts() const
    {
        return std::count(m_executor.trace.begin(), m_executor.trace.end(), kGameStartMarker);
    }
};

TEST_F(MapSceneBuildTest, GameStartRunsOnceForANewCampaignAndNeverForALoadedOne)
{
    struct Case {
        const char* what;
        uint8_t campaign_started;  // show_gold_changes: clear for a new game, set by a loaded one
        int64_t after_first_build;
    };
    const Case cases[] = {{"new campaign", 0, 1}, {"loaded campaign", 1, 0}};
    for (const Case& c : cases) {
        // Both cases share one executor and one campaign, so markers left by the first case would
        // be counted in the second.
        m_executor.trace.clear();
        // The flag doubles as the mark of a started campaign. From 0 the first build runs the hook
        // and leaves 1, so the next two builds add nothing and the count stays at 1; from 1 the
        // count stays at 0.
        campaign().show_gold_changes = c.campaign_started;
        campaign().build_map_scene();
        EXPECT_EQ(game_starts(), c.after_first_build) << c.what;
        campaign().build_map_scene();
        campaign().build_map_scene();
        EXPECT_EQ(game_starts(), c.after_first_build) << c.what << ": later builds run it no more";
        EXPECT_EQ(campaign().show_gold_changes, 1) << c.what;
    }
}

TEST_F(MapSceneBuildTest, ALaterBuildPutsBackTheSameChunksAndMakesTheRestAnew)
{
    campaign().build_map_scene();
    WorldMapCells& cells = world_map_cells();
    scene::Entity* first_chunk = cells.world_map_cell_entities[2][0];
    ASSERT_NE(first_chunk, nullptr);
    // Taken before the second build, so that layers added again to the kept entity would show as a
    // larger count.
    const size_t layers = first_chunk->meshes.size();

    campaign().build_map_scene();
    EXPECT_EQ(cells.world_map_cell_entities[2][0], first_chunk) << "the very entity is put back";
    EXPECT_EQ(first_chunk->meshes.size(), layers);
    // Being in the cell array is not enough: the rebuilt scene must also find the chunk under its
    // id.
    EXPECT_EQ(map_scene()->find_entity(first_chunk->id), first_chunk);
    // The kept array holds chunks only between builds. An entry left here would be a chunk that
    // was not handed back.
    for (const auto& row : cells.world_map_kept_entities)
        for (const scene::Entity* kept : row)
            EXPECT_EQ(kept, nullptr);
    // The 16 unit extent gives chunks of (16 + 5) / 8 = 2.625 units, so 7 on each axis and 7 x 7 =
    // 49 in all. A second build that added to the list instead of refilling it would give more.
    EXPECT_EQ(campaign().map_lit_entities.size(), 49u);
    // One sun, the map's colours.
    ASSERT_EQ(map_scene()->lights.size(), 1u);
    // The campaign points at the light that the scene owns, so this pointer has to be set again
    // whenever the scene's lights are replaced.
    EXPECT_EQ(campaign().map_scene_settings, map_scene()->lights.front().get());
    EXPECT_FLOAT_EQ(campaign().map_fog.b, 0.4f);
    EXPECT_NE(map_compass_entity(), nullptr);
    // The track entity draws the very mesh the tracks are drawn into.
    ASSERT_NE(campaign().track_entity, nullptr);
    ASSERT_EQ(campaign().track_entity->meshes.size(), 1u);
    EXPECT_EQ(campaign().track_entity->meshes[0].get(), campaign().track_meshes);
    EXPECT_EQ(campaign().track_meshes->material_name, core::EngineString("map_track"));
}

TEST_F(MapSceneBuildTest, APartyStandsOnTheMapAsAnEntityOfItsKindWithABodyAndALabel)
{
    struct Case {
        uint64_t flags;
        float body_radius;
    };
    // Only kPartyStatic widens the body. A party with kPartyNoLabel still gets a label mesh from
    // the build, as the checks below ask for one in every case.
    const Case cases[] = {{0, 0.3f}, {kPartyStatic, 0.6f}, {kPartyNoLabel, 0.3f}};
    // Runs parallel to cases: ids[i] is the party made from cases[i].
    std::vector<int32_t> ids;
    for (const Case& c : cases) {
        const int32_t id = make_party({regulars(3)}, 4.5f, 2.5f);
        campaign().get_party(id)->flags = c.flags;
        ids.push_back(id);
    }
    campaign().build_map_scene();
    for (size_t i = 0; i < ids.size(); ++i) {
        const Party& party = *campaign().get_party(ids[i]);
        ASSERT_NE(party.map_entity, nullptr) << i;
        const scene::Entity& entity = *party.map_entity;
        EXPECT_EQ(entity.kind, 1) << i;
        EXPECT_EQ(entity.owner_index, ids[i]) << i;
        ASSERT_NE(entity.collision_body, nullptr) << i;
        // The body's width along x is twice its radius: 0.6 for an ordinary party and 1.2 for a
        // static one.
        EXPECT_FLOAT_EQ(entity.collision_body->compute_max().x - entity.collision_body->compute_min().x,
                        2.0f * cases[i].body_radius)
            << i;
        EXPECT_GE(entity.bounds.radius, 1.9f) << i;
        ASSERT_NE(party.label_mesh, nullptr) << i;
        // label_mesh is a plain pointer to a mesh in the entity's own list, so it is valid only
        // while the entity keeps that mesh.
        EXPECT_TRUE(std::any_of(entity.meshes.begin(), entity.meshes.end(), [&](const auto& mesh) {
            return mesh.get() == party.label_mesh;
        })) << i;
        EXPECT_EQ(party.label_mesh->visibility_mask(), 1u) << i;
        // Placed on the face under it.
        EXPECT_FLOAT_EQ(entity.frame.origin.x, 4.5f) << i;
        // The party is given no height; the build takes it from the ground, here 0.45 + 0.125 =
        // 0.575.
        EXPECT_NEAR(entity.frame.origin.z, 0.1f * 4.5f + 0.05f * 2.5f, 1e-4f) << i;
    }
    EXPECT_EQ(std::string(campaign().get_party(ids[1])->label_mesh->material_name.c_str()), "map_legend_outline");
    EXPECT_EQ(std::string(campaign().get_party(ids[0])->label_mesh->material_name.c_str()), "map_legend");
}

TEST_F(MapSceneBuildTest, ABattleShowsItsIconAndSidesWhileOtherEventsShowOnlyABody)
{
    const int32_t a = make_party({regulars(3)}, 3.5f, 3.5f);
    const int32_t b = make_party({regulars(2)}, 3.6f, 3.5f);
    const int32_t battle = campaign().map_events.allocate();
    MapEvent& event = campaign().map_events.get(battle);
    event.kind = kMapEventBattle;
    // The battle has its own position, which the entity takes, rather than a point between its two
    // parties.
    event.position = core::Vec2(3.5f, 3.5f);
    event.party_a = a;
    event.party_b = b;
    const int32_t ship = campaign().map_events.allocate();
    campaign().map_events.get(ship).kind = kMapEventShip;
    campaign().build_map_scene();

    const scene::Entity* shown = event.entity;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->kind, 3);
    EXPECT_EQ(shown->owner_index, battle);
    // The test's resources have no "battle_icon" (nor a fallback mesh): only the label shows.
    ASSERT_EQ(shown->meshes.size(), 1u);
    EXPECT_EQ(std::string(shown->meshes.front()->material_name.c_str()), "map_legend");
    // The entity floats 0.4 above the ground: 0.35 + 0.175 + 0.4 = 0.925.
    EXPECT_NEAR(shown->frame.origin.z, 0.1f * 3.5f + 0.05f * 3.5f + 0.4f, 1e-4f);
    for (const int32_t side : {a, b}) {
        // The test names the sides only in the event. The build writes the links back from the
        // parties and sets their behaviour.
        EXPECT_EQ(campaign().get_party(side)->map_event, battle);
        EXPECT_EQ(campaign().get_party(side)->current_behaviour, 7);
    }
    const scene::Entity* other = campaign().map_events.get(ship).entity;
    ASSERT_NE(other, nullptr);
    // Battles and other events share entity kind 3, so the event's own kind must be read to tell
    // them apart.
    EXPECT_EQ(other->kind, 3);
    EXPECT_TRUE(other->meshes.empty());
    EXPECT_NE(other->collision_body, nullptr);
}

}  // namespace

}  // namespace zyn::campaign
