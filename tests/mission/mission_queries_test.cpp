/*
 * Checks the mission's read-only questions and a few bulk changes against small hand-made states:
 * agent relations, time speed, end time, ground height, objects by kind, standing, segment hits
 * and the player's armour. Each test takes the shared mission from its fixture, writes fields or
 * pool entries directly, and then asks the mission about them. Many tests set up no scene, so the
 * answers come from the pools and plain fields alone; those that need entities or terrain build
 * them first. Clocked tests move time on with advance_seconds instead of waiting.
 */
#include <gtest/gtest.h>

#include "mission/mission.h"
#include "resources/meshes/mesh.h"
#include "mission/objects/mission_object_fixture.h"
#include "scene/entities/entity.h"
#include "scene/terrain/terrain_grid.h"

namespace zyn::mission {
namespace {

class MissionQueriesTest : public PlacedObjectTest {};

// An id of -1 stands for nobody, and the relation questions answer it as an enemy on either side
// of the pair. Real agents are judged by the row of the first agent's team.
TEST_F(MissionQueriesTest, NobodyIsEveryonesEnemyAndNoOnesFriend)
{
    Mission& m = the_mission();
    const int32_t a = add_agent(kAgentHuman, 0).id();
    const int32_t b = add_agent(kAgentHuman, 1).id();
    // Just one direction is written. Asking (a, b) reads team 0's row and finds friendly, while
    // (b, a) reads team 1's row, which is unset and so neutral.
    m.get_team_relations(0).relations[1] = kRelationFriendly;
    struct Case {
        int32_t a, b;
        bool friends, enemies, neutral;
    };
    const Case cases[] = {
        {-1, b, false, true, false},
        {a, -1, false, true, false},
        {a, b, true, false, false},
        {b, a, false, false, true},  // team 1 has no word for team 0
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m.are_agents_friends(c.a, c.b), c.friends) << c.a << " " << c.b;
        EXPECT_EQ(m.are_agents_enemies(c.a, c.b), c.enemies) << c.a << " " << c.b;
        EXPECT_EQ(m.are_agents_neutral(c.a, c.b), c.neutral) << c.a << " " << c.b;
    }
}

// The blend is linear over its duration. After 1 of 2 seconds the speed is 1.0 + (0.5 - 1.0) * 1/2
// = 0.75, and after 2 seconds it is the target itself.
TEST_F(MissionQueriesTest, TimeSpeedBlendsToItsTargetAndThenSettles)
{
    Mission& m = the_mission();
    m.time_speed.factor = 1.0f;
    m.time_speed.target_factor = 0.5f;
    m.time_speed.duration = 2.0f;
    // The blend is measured from this reset, so the timer must start together with the new target,
    // or the elapsed time would be that of something earlier.
    m.time_speed.timer.reset();
    advance_seconds(1.0f);
    EXPECT_FLOAT_EQ(m.get_time_speed(), 0.75f);
    advance_seconds(1.0f);
    EXPECT_FLOAT_EQ(m.get_time_speed(), 0.5f);
    EXPECT_EQ(m.time_speed.duration, 0.0f) << "the blend is over";
    // The finished blend folds its target into factor, so with a duration of zero the speed stays
    // at 0.5 and no longer depends on the timer.
    EXPECT_EQ(m.time_speed.factor, 0.5f);
}

TEST_F(MissionQueriesTest, TheEndTimeIsReachedOnlyWhenArmedAndDue)
{
    Mission& m = the_mission();
    m.end_timer.reset_delayed(1.0f);
    m.end_armed = true;
    EXPECT_FALSE(m.is_end_time_reached());
    advance_seconds(1.0f);
    EXPECT_TRUE(m.is_end_time_reached());
    // The timer is still due here, so the false answer comes from the arming flag alone.
    m.end_armed = false;
    EXPECT_FALSE(m.is_end_time_reached());
}

TEST_F(MissionQueriesTest, ATroopsAgentIsItsLiveAgentWithTheHighestId)
{
    Mission& m = the_mission();
    // With no agent of the troop the search gives -1, which callers have to test before using it
    // as an id.
    EXPECT_EQ(m.find_agent_by_troop(5), -1);
    Agent& first = add_agent();
    Agent& second = add_agent();
    add_agent().troop = 6;
    first.troop = 5;
    second.troop = 5;
    // The ids are compared instead of assuming that the second agent got the higher one, since the
    // pool chooses the slots.
    const int32_t high = std::max(first.id(), second.id());
    const int32_t low = std::min(first.id(), second.id());
    EXPECT_EQ(m.find_agent_by_troop(5), high);
    // Freeing the higher slot leaves its troop number out of the search, so the answer falls back
    // to the other agent.
    ASSERT_TRUE(m.agent_pool.free(high));
    EXPECT_EQ(m.find_agent_by_troop(5), low);
}

TEST_F(MissionQueriesTest, GroundHeightIsTheTerrainsOrZeroWithoutOne)
{
    Mission& m = the_mission();
    EXPECT_EQ(m.get_ground_height(3, 4), 0.0f);
    give_scene();
    EXPECT_EQ(m.get_ground_height(3, 4), 0.0f);

    // A flat terrain 7 high: inside it and, clamped to its edge, outside it.
    auto grid = std::make_unique<scene::TerrainGrid>();
    grid->init(4, 4);
    // The loops include 4 because a grid of 4 by 4 cells has 5 by 5 corner points; a corner left
    // out would pull the height near that edge away from 7.
    for (int32_t x = 0; x <= 4; ++x)
        for (int32_t y = 0; y <= 4; ++y)
            grid->at(x, y).height = 7.0f;
    m.scene->terrain_grid = std::move(grid);
    EXPECT_FLOAT_EQ(m.get_ground_height(3, 4), 7.0f);
    EXPECT_FLOAT_EQ(m.get_ground_height(-50, 500), 7.0f);
}

TEST_F(MissionQueriesTest, ObjectIdsAtTheCapacityAreNotLive)
{
    // Valid ids run from 0 to capacity - 1. The capacity itself is the first number past the end,
    // so the check has to reject it as well as negative ids.
    Mission& m = the_mission();
    const int32_t id = m.mission_object_pool.allocate();
    EXPECT_TRUE(m.is_live_mission_object(id));
    EXPECT_FALSE(m.is_live_mission_object(m.mission_object_pool.capacity()));
    EXPECT_FALSE(m.is_live_mission_object(-1));
}

class ObjectsByKindTest : public PlacedObjectTest {
protected:
    // Objects straight into the pool, as a start copies them before their entities.
    static int32_t place(int32_t type, int32_t kind, const char* name = "")
    {
        Mission& m = the_mission();
        const int32_t id = m.mission_object_pool.allocate();
        MissionObject& object = m.get_mission_object(id);
        // The reset comes before the fields are filled in, as it would wipe them if it came after.
        object.reset();
        object.type = type;
        object.kind = kind;
        object.name = name;
        return id;
    }
};

TEST_F(ObjectsByKindTest, PropsAreCountedAndFoundInIdOrderWhateverAddedThem)
{
    Mission& m = the_mission();
    EXPECT_EQ(m.count_scene_props(7), 0);
    EXPECT_EQ(m.find_scene_prop(7, 0), -1);
    std::vector<int32_t> ids;
    // Scene props and added props alternate, so an answer that listed one type first and then the
    // other would break the id order checked below.
    for (int32_t type : {kObjectSceneProp, kObjectAddedProp, kObjectSceneProp, kObjectAddedProp, kObjectSceneProp})
        ids.push_back(place(type, 7));
    // Two decoys: the same type with another kind, and the same kind number on an item. Neither
    // may raise the count of five.
    place(kObjectSceneProp, 8);
    place(kObjectSceneItem, 7);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(m.count_scene_props(7), 5);
    // The second argument is a zero-based position among the matches, so 4 is the last of five,
    // and both 5 and -1 give no object.
    EXPECT_EQ(m.find_scene_prop(7, 4), ids[4]);
    EXPECT_EQ(m.find_scene_prop(7, 5), -1);
    EXPECT_EQ(m.find_scene_prop(7, -1), -1);
}

TEST_F(ObjectsByKindTest, PlacedAndLooseItemsAreKeptApart)
{
    Mission& m = the_mission();
    const int32_t placed = place(kObjectSceneItem, 3);
    const int32_t loose = place(kObjectDroppedItem, 3);
    // A spent missile with the same kind number belongs to neither group, so both counts stay at
    // one.
    place(kObjectSpentMissile, 3);
    EXPECT_EQ(m.count_scene_items(3), 1);
    EXPECT_EQ(m.find_scene_item(3, 0), placed);
    EXPECT_EQ(m.count_loose_items(3), 1);
    EXPECT_EQ(m.find_loose_item(3, 0), loose);
    EXPECT_EQ(m.find_loose_item(3, 1), -1);
}

TEST_F(ObjectsByKindTest, ReplacementsMatchByNameAndTurnItemsIntoProps)
{
    load_props("3\nspr_a 0 0 none none 0\nspr_b 0 0 none none 0\nspr_c 0 0 none none 0\n");
    Mission& m = the_mission();
    const int32_t prop = place(kObjectSceneProp, 0, "spr_a");
    const int32_t renamed = place(kObjectSceneProp, 2, "spr_a");  // its kind number says otherwise
    const int32_t item = place(kObjectSceneItem, 11, "itm_x");
    // Kind 0 is looked up as spr_a and objects are compared by that name, so the prop that says
    // kind 2 is swapped too. Name and kind are both rewritten, which lets the next swap find
    // spr_b.
    m.replace_scene_props(0, 1);
    EXPECT_EQ(m.get_mission_object(prop).kind, 1);
    EXPECT_EQ(m.get_mission_object(renamed).kind, 1) << "matched by name";
    m.replace_scene_props(1, 2);
    EXPECT_EQ(m.get_mission_object(prop).name, "spr_c") << "a second swap finds the new name";

    m.replace_scene_items_with_props(11, 0);
    const MissionObject& turned = m.get_mission_object(item);
    EXPECT_EQ(turned.type, kObjectSceneProp);
    EXPECT_EQ(turned.kind, 0);
    EXPECT_EQ(turned.name, "spr_a");
}

TEST_F(ObjectsByKindTest, AnAgentStandsOnAnObjectWhenItsGroundIsTheObjectsBody)
{
    give_scene();
    load_props("1\nspr_floor 0 0 none none 0\n");
    // The kind gets its body before the prop is added, because the prop's entity takes its physics
    // body from the kind. The floor goes through add_mission_object for that entity, which place()
    // does not make.
    script::get_scene_prop_kind(0).body = &make_square_body(2.0f, 0.0f);
    Mission& m = the_mission();
    const int32_t floor = m.add_mission_object(kObjectAddedProp, 0, 0, frame_at(0, 0, 0), -1, -1);
    Agent& agent = add_agent();
    EXPECT_FALSE(m.is_agent_on_object(floor));
    agent.ground_face = static_cast<const resources::FaceBody*>(m.get_mission_object(floor).entity->physics_body);
    EXPECT_TRUE(m.is_agent_on_object(floor));
    EXPECT_TRUE(m.is_agent_standing_on(floor, agent.id()));
    agent.status = kAgentKilled;
    EXPECT_FALSE(m.is_agent_on_object(floor)) << "only the living count";
}

// A short segment down onto a usable prop standing above the ground: the
// prop's use body wins its tie with the prop's own face; past the prop the
// ground's face answers.
TEST_F(ObjectsByKindTest, TheNearestBodyOnASegmentPrefersMissionObjects)
{
    load_site(0, "none", "none", 0, 0, 100, 100);
    Mission& m = the_mission();
    m.create_scene();
    load_props("1\nspr_lever 5 0 none none 0\n");  // kind code 5: used by agents
    script::get_scene_prop_kind(0).body = &make_square_body(1.0f, 0.0f);
    const int32_t lever = m.add_mission_object(kObjectSceneProp, 0, 0, frame_at(5, 5, 1), -1, -1);
    ASSERT_NE(m.get_mission_object(lever).use_body, nullptr);

    resources::Body* body = nullptr;
    scene::Entity* entity = nullptr;
    m.find_nearest_body_on_segment(core::Vec4{5, 5, 5, 0}, core::Vec4{5, 5, -5, 0}, body, entity);
    // A mission object is reported through entity and leaves body null; plain ground does the
    // reverse. Callers can tell the two apart by which one is set.
    EXPECT_EQ(body, nullptr);
    EXPECT_EQ(entity, m.get_mission_object(lever).entity);

    // The same two variables are passed again, so the call must clear the entity left by the first
    // hit, and not just write the body it finds.
    m.find_nearest_body_on_segment(core::Vec4{50, 50, 5, 0}, core::Vec4{50, 50, -5, 0}, body, entity);
    EXPECT_EQ(entity, nullptr);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->type(), resources::BodyType::face) << "the site's ground";
}

// The player's armour shows in every view from behind, and only in the
// restricted views from its own eyes; without a player nothing changes.
TEST_F(MissionQueriesTest, ThePlayersArmourFollowsTheFirstPersonView)
{
    constexpr uint32_t kShownEverywhere = 0xFFFF;
    constexpr uint32_t kRestrictedViews = 8192;
    Mission& m = the_mission();
    resources::Mesh helmet;
    Agent& agent = add_agent();
    agent.armour_meshes[0] = &helmet;
    struct Case {
        const char* name;
        bool has_player;
        bool first_person;
        uint32_t expected;
    };
    const Case cases[] = {
        {"first person", true, true, kRestrictedViews},
        {"from behind", true, false, kShownEverywhere},
        {"no player", false, true, 1u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The mask starts at 1, a value that neither view gives, so a mesh left alone differs from
        // one set to either mask.
        helmet.set_visibility_mask(1u);
        m.player_agent = c.has_player ? m.agent_pool.first_live_index() : -1;
        m.first_person_view = c.first_person;
        m.refresh_player_armour_meshes();
        EXPECT_EQ(helmet.visibility_mask(), c.expected);
    }
    // The helmet lives on this test's stack, so the agent must let go of the pointer before the
    // test returns.
    agent.armour_meshes[0] = nullptr;
    m.player_agent = -1;
    m.first_person_view = false;
}

}  // namespace
}  // namespace zyn::mission
