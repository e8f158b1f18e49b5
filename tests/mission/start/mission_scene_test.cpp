/*
 * Builds a mission's scene from a one-site text and checks what stands in it: the ground and
 * boundary walls, the entry points and the bodies of placed objects. A test loads its site, calls
 * create_scene, and then adds walls, lays out entry points or places objects, all of which work on
 * the scene that call made. Results are read back from the static bodies, the entry points or an
 * object's entity. The tests work on one global mission, so those that go through several sites
 * clear it after each.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/context/game_context.h"
#include "core/random/crt_random.h"
#include "mission/mission.h"
#include "mission/objects/mission_object_fixture.h"
#include "scene/entities/entity.h"
#include "script/items/item_kind.h"

namespace zyn::mission {
namespace {

// walls() compares the whole value, so a change to any one bit of the walls' flags makes it find
// none.
constexpr uint32_t kWallFlags = 0x1000c;

class MissionSceneTest : public PlacedObjectTest {
protected:
    void TearDown() override
    {
        core::crt_set_rand_state(m_saved_rand);
        PlacedObjectTest::TearDown();
    }

    // The static bodies carrying the walls' flags.
    static std::vector<const resources::FaceBody*> walls()
    {
        std::vector<const resources::FaceBody*> found;
        for (const std::unique_ptr<resources::Body>& body : the_mission().scene->static_bodies)
            if (body->flags == kWallFlags && body->type() == resources::BodyType::face)
                found.push_back(static_cast<const resources::FaceBody*>(body.get()));
        return found;
    }

    // Where a start puts the entry points before laying them out: a grid from the centre.
    static void place_default_entry_points(float cx, float cy)
    {
        // Eight entries to a row, one unit apart: entry 9 gets (cx + 2, cy + 2). The height of 500
        // is far above the ground, so an entry that was not dropped is easy to tell.
        for (int32_t e = 0; e < kEntryPointCount; ++e) {
            EntryPoint& point = the_mission().entry_points[static_cast<size_t>(e)];
            point.placed_frame.set_identity();
            point.placed_frame.origin = core::Vec4{cx + static_cast<float>(e % 8) + 1.0f,
                                                   cy + static_cast<float>(e / 8) + 1.0f, 500.0f, 0.0f};
        }
    }

private:
    // Read when the fixture object is built, before SetUp runs, so TearDown also undoes random
    // draws made during SetUp.
    uint32_t m_saved_rand = core::crt_rand_state();
};

// A wall's plane as the test sees it: which axis is constant, at what
// value, and the span along the other axis.
struct Plane {
    char axis;
    float at;
    float from;
    float to;
    // Compares the floats exactly, which works because plane_of rounds them to thousandths first.
    bool operator==(const Plane&) const = default;
};

Plane plane_of(const resources::FaceBody& wall)
{
    float min_x = 1e9f, max_x = -1e9f, min_y = 1e9f, max_y = -1e9f;
    for (int32_t i = 0; i < wall.point_count; ++i) {
        const core::Vec4& p = wall.world_points[i];
        min_x = std::min(min_x, p.x);
        max_x = std::max(max_x, p.x);
        min_y = std::min(min_y, p.y);
        max_y = std::max(max_y, p.y);
    }
    auto round = [](float v) { return std::round(v * 1000.0f) / 1000.0f; };
    // Less than a thousandth of spread in x means the wall stands across the x axis and spans y.
    // Any other wall is taken to have a constant y, so this suits only walls along the axes.
    if (max_x - min_x < 1e-3f)
        return {'x', round(min_x), round(min_y), round(max_y)};
    return {'y', round(min_y), round(min_x), round(max_x)};
}

TEST_F(MissionSceneTest, AFlatSiteGetsItsGroundAndFourWallsOnItsSquare)
{
    struct Case {
        float min_x, min_y, max_x, max_y;
        std::vector<Plane> expected;  // walls 1 to 4
    };
    const Case cases[] = {
        {0, 0, 100, 100, {{'x', 100, 0, 100}, {'x', 0, 0, 100}, {'y', 0, 0, 100}, {'y', 100, 0, 100}}},
        // The square starts at (min x, min x), whatever the minimum y.
        {10, 20, 110, 100, {{'x', 110, 10, 110}, {'x', 10, 10, 110}, {'y', 10, 10, 110}, {'y', 110, 10, 110}}},
    };
    for (const Case& c : cases) {
        load_site(0, "none", "none", c.min_x, c.min_y, c.max_x, c.max_y);
        Mission& m = the_mission();
        m.create_scene();
        ASSERT_NE(m.scene, nullptr);
        // Looks down from height 10 at a point 5 units in from the site's lowest corner.
        EXPECT_FLOAT_EQ(m.scene->ground_height_below(core::Vec3{c.min_x + 5, c.min_y + 5, 10}), 0.0f)
            << "the flat face is the ground";
        m.add_boundary_walls();
        const std::vector<const resources::FaceBody*> found = walls();
        // An ASSERT, because the loop uses the number of walls found to index the four expected
        // planes.
        ASSERT_EQ(found.size(), 4u);
        for (size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(plane_of(*found[i]), c.expected[i]) << "wall " << i + 1 << " of site from " << c.min_x;
            EXPECT_FLOAT_EQ(found[i]->compute_min().z, -50.0f);
            EXPECT_FLOAT_EQ(found[i]->compute_max().z, 100.0f);
        }
        // Without this the next site would start with the walls of the one before.
        m.clear();
    }
}

TEST_F(MissionSceneTest, EntryPointsOfTheDefaultGridDropToTheGround)
{
    load_site(0, "none", "none", 0, 0, 100, 100);
    Mission& m = the_mission();
    m.create_scene();
    place_default_entry_points(0.0f, 0.0f);
    m.layout_entry_points();
    // Entry 127 has 127 % 8 = 7 and 127 / 8 = 15, so it must land at (8, 16, 0): x and y are kept
    // and only the height changes.
    for (int32_t e : {0, 9, 127}) {
        const EntryPoint& point = m.entry_points[static_cast<size_t>(e)];
        EXPECT_EQ(point.placed_frame.origin,
                  (core::Vec4{static_cast<float>(e % 8) + 1.0f, static_cast<float>(e / 8) + 1.0f, 0.0f, 0.0f}))
            << "entry " << e;
        EXPECT_EQ(point.cursor.origin, point.placed_frame.origin);
    }
}

TEST_F(MissionSceneTest, NetworkEntryPointsKeepTheirDistanceOrGiveUpOnACrowdedSite)
{
    core::game_context().network_mode = core::NetworkMode::standalone_server;
    struct Case {
        float size;
        bool spaced;  // room enough for 3 units between every pair
    };
    // On the site of size 4 the entries may use 0.4 to 3.6 on each axis, a span of 3.2, which
    // cannot hold them all 3 apart. The layout has to stop trying and still place them, so
    // returning at all is part of the check.
    for (const Case& c : {Case{200.0f, true}, Case{4.0f, false}}) {
        load_site(0x400, "none", "none", 0, 0, c.size, c.size);
        Mission& m = the_mission();
        m.create_scene();
        m.layout_entry_points();
        auto origin = [&m](int32_t e) { return m.entry_points[static_cast<size_t>(e)].placed_frame.origin; };
        EXPECT_NEAR(std::hypot(origin(1).x - origin(0).x, origin(1).y - origin(0).y), 10.0f, 1e-3f);
        EXPECT_NEAR(std::hypot(origin(33).x - origin(32).x, origin(33).y - origin(32).y), 10.0f, 1e-3f)
            << "32 and 33 stand where 4 stood, 33 ten ahead";
        for (int32_t i = 2; i <= 69; ++i) {
            // 0 and 1, like 32 and 33, stand ten apart whatever the size of the site. On the small
            // one such a pair cannot fit between the bounds below, so these four are left out.
            if (i == 32 || i == 33)
                continue;
            EXPECT_GE(origin(i).x, 0.1f * c.size - 1e-3f);
            EXPECT_LE(origin(i).x, 0.9f * c.size + 1e-3f);
            if (!c.spaced)
                continue;
            for (int32_t j : {0, 1, 32, 33}) {
                // The gap is the larger of the two axis distances, not the straight line: entries
                // 3 apart in x pass even with the same y.
                const float gap = std::max(std::fabs(origin(i).x - origin(j).x), std::fabs(origin(i).y - origin(j).y));
                EXPECT_GE(gap, 3.0f) << i << " and " << j;
            }
            // Only the entries below 64 are kept at a distance.
            for (int32_t j = 2; j < std::min(i, 64); ++j) {
                if (j == 32 || j == 33)
                    continue;
                const float gap = std::max(std::fabs(origin(i).x - origin(j).x), std::fabs(origin(i).y - origin(j).y));
                EXPECT_GE(gap, 3.0f) << i << " and " << j;
            }
        }
        EXPECT_EQ(origin(100).x, 0.0f) << "entries past 69 wait at the origin for a marker";
        m.clear();
    }
}

TEST_F(MissionSceneTest, ObjectBodiesTakeTheFlagsOfTheirKind)
{
    struct Case {
        const char* id;
        uint64_t kind_flags;
        uint32_t body_flags;
    };
    const Case cases[] = {
        {"spr_plain", 0, 0x8},
        {"spr_code8", 8, 0x10c},
        {"spr_code9", 9, 0x10008},
        {"spr_code11", 11, 0x80008},
        {"spr_code12", 12, 0x100008},
        {"spr_code13", 13, 0x20000c},
        {"spr_code14", 14, 0x100000c},
        {"spr_blocking", 0x4000, 0xc},
        {"spr_ghost", 0x8000, 0x0},
        {"spr_flagged", 0x10000, 0x40008},
        {"spr_pushing", 0x2000000, 0x800008},
        {"spr_loose", 0x40000, 0x20008},  // single player only
    };
    // The text opens with the number of kinds, and the rows follow in the order of the cases, so
    // case k is also prop kind k.
    std::string text = std::to_string(std::size(cases)) + "\n";
    for (const Case& c : cases)
        text += std::string(c.id) + " " + std::to_string(c.kind_flags) + " 0 none none 0\n";
    load_props(text);
    resources::BodyResource& square = make_square_body(1.0f, 0.0f);
    // All kinds share one square body, so the differing flags can only come from the kind and not
    // from the resource.
    for (int32_t k = 0; k < script::scene_prop_kind_count(); ++k)
        script::get_scene_prop_kind(k).body = &square;

    load_site(0, "none", "none", 0, 0, 100, 100);
    Mission& m = the_mission();
    m.create_scene();
    for (size_t k = 0; k < std::size(cases); ++k) {
        // Props stand 3 units apart from x = 10, so the twelfth is at 43, still well inside the
        // site.
        const int32_t id = m.add_mission_object(kObjectSceneProp, static_cast<int32_t>(k), 0,
                                                frame_at(10.0f + 3.0f * static_cast<float>(k), 10, 0), -1, -1);
        const MissionObject& object = m.get_mission_object(id);
        ASSERT_NE(object.entity, nullptr);
        ASSERT_NE(object.entity->physics_body, nullptr) << cases[k].id;
        EXPECT_EQ(object.entity->physics_body->flags, cases[k].body_flags) << cases[k].id;
        EXPECT_EQ(object.entity->kind, scene::kMissionObjectEntityKind);
        EXPECT_EQ(object.entity->owner_index, id);
        EXPECT_EQ(object.entity->physics_body->owner, object.entity->id) << "the body knows its entity";
    }

    core::game_context().network_mode = core::NetworkMode::hosted_server;
    // Picks the last case, spr_loose, so a new case has to be added before it.
    const int32_t id = m.add_mission_object(kObjectSceneProp, static_cast<int32_t>(std::size(cases) - 1), 0,
                                            frame_at(80, 80, 0), -1, -1);
    EXPECT_EQ(m.get_mission_object(id).entity->physics_body->flags, 0x8u)
        << "0x40000 loosens props in single player only";
}

TEST_F(MissionSceneTest, ABrokenShieldGetsTwoCapsulesAsItsBody)
{
    script::ItemText shield;
    shield.id = "itm_shield";
    shield.flags = script::kItemTypeShield;
    shield.weapon_length = 60;
    // The shield is the only item loaded, so the 0 passed after kObjectBrokenShield below refers
    // to it.
    load_item_kinds({shield});
    load_site(0, "none", "none", 0, 0, 100, 100);
    Mission& m = the_mission();
    m.create_scene();
    const int32_t id = m.add_mission_object(kObjectBrokenShield, 0, 0, frame_at(5, 5, 2), -1, -1);
    const resources::Body* body = m.get_mission_object(id).entity->physics_body;
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->type(), resources::BodyType::composite);
    EXPECT_EQ(body->flags, 0x60000u);
    EXPECT_EQ(static_cast<const resources::CompositeBody*>(body)->parts.size(), 2u);
}

}  // namespace
}  // namespace zyn::mission
