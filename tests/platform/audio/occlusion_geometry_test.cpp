// Occlusion between a listener and a source: which polygons the line crosses,
// from which side, how several combine, and where a geometry's frame puts them.

#include "platform/audio/occlusion_geometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace zyn::platform {

namespace {

using platform::AudioResult;
using platform::AudioVector;
using platform::GeometryHandle;
using platform::Occlusion;
using platform::OcclusionGeometry;

// A 2 x 2 square in the plane z = depth around the z axis, wound counter-clockwise seen from +z.
std::vector<AudioVector> square_polygon(float depth)
{
    return {{-1.0f, -1.0f, depth}, {1.0f, -1.0f, depth}, {1.0f, 1.0f, depth}, {-1.0f, 1.0f, depth}};
}

struct Wall {
    float depth;
    float direct;
    float reverb;
    bool double_sided;
};

GeometryHandle build(OcclusionGeometry& geometry, const std::vector<Wall>& walls)
{
    GeometryHandle handle;
    EXPECT_EQ(geometry.create(8, 32, handle), AudioResult::ok);
    for (const Wall& wall : walls) {
        const std::vector<AudioVector> vertices = square_polygon(wall.depth);
        int32_t index = -1;
        EXPECT_EQ(geometry.add_polygon(handle, wall.direct, wall.reverb, wall.double_sided, 4, vertices.data(), index),
                  AudioResult::ok);
    }
    return handle;
}

TEST(OcclusionGeometryTest, PolygonsBetweenListenerAndSourceOcclude)
{
    const struct Case {
        const char* what;
        std::vector<Wall> walls;
        AudioVector listener;
        AudioVector source;
        bool closest_only;
        Occlusion expected;
    } cases[] = {
        {"a wall between", {{0.0f, 0.6f, 0.3f, true}}, {0, 0, -5}, {0, 0, 5}, false, {0.6f, 0.3f}},
        {"the line passes beside it", {{0.0f, 0.6f, 0.3f, true}}, {3, 0, -5}, {3, 0, 5}, false, {}},
        {"both on one side", {{0.0f, 0.6f, 0.3f, true}}, {0, 0, 1}, {0, 0, 5}, false, {}},
        {"source just short of it", {{0.0f, 0.6f, 0.3f, true}}, {0, 0, -5}, {0, 0, -0.5f}, false, {}},
        {"single-sided, listener in front", {{0.0f, 0.6f, 0.3f, false}}, {0, 0, 5}, {0, 0, -5}, false, {0.6f, 0.3f}},
        {"single-sided, listener behind", {{0.0f, 0.6f, 0.3f, false}}, {0, 0, -5}, {0, 0, 5}, false, {}},
        {"two walls combine",
         {{0.0f, 0.5f, 0.2f, true}, {2.0f, 0.5f, 0.5f, true}},
         {0, 0, -5},
         {0, 0, 5},
         false,
         {0.75f, 0.6f}},
        {"closest to the listener only",
         {{0.0f, 0.5f, 0.2f, true}, {2.0f, 0.9f, 0.5f, true}},
         {0, 0, 5},
         {0, 0, -5},
         true,
         {0.9f, 0.5f}},
        {"values beyond 1 count as 1", {{0.0f, 1.7f, -0.4f, true}}, {0, 0, -5}, {0, 0, 5}, false, {1.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OcclusionGeometry geometry;
        build(geometry, c.walls);
        const Occlusion got = geometry.occlusion_between(c.listener, c.source, c.closest_only);
        EXPECT_NEAR(got.direct, c.expected.direct, 1e-5f);
        EXPECT_NEAR(got.reverb, c.expected.reverb, 1e-5f);
    }
}

TEST(OcclusionGeometryTest, ThePlacementMovesTurnsAndScalesThePolygons)
{
    OcclusionGeometry geometry;
    const GeometryHandle wall = build(geometry, {{0.0f, 0.8f, 0.8f, true}});
    auto direct = [&](AudioVector listener, AudioVector source) {
        return geometry.occlusion_between(listener, source, false).direct;
    };
    // Moved 10 along x: the old line is open, the one through its new place is not.
    ASSERT_EQ(geometry.set_position(wall, {10.0f, 0.0f, 0.0f}), AudioResult::ok);
    EXPECT_EQ(direct({0, 0, -5}, {0, 0, 5}), 0.0f);
    EXPECT_NEAR(direct({10, 0, -5}, {10, 0, 5}), 0.8f, 1e-5f);
    // Turned to face x (forward = x): it now stands in the plane x = 10.
    ASSERT_EQ(geometry.set_rotation(wall, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}), AudioResult::ok);
    EXPECT_EQ(direct({10, 0, -5}, {10, 0, 5}), 0.0f);
    EXPECT_NEAR(direct({5, 0, 0}, {15, 0, 0}), 0.8f, 1e-5f);
    // Scaled three times wider: a line 2 off its middle now crosses it.
    EXPECT_EQ(direct({5, 0, 2}, {15, 0, 2}), 0.0f);
    ASSERT_EQ(geometry.set_scale(wall, {3.0f, 3.0f, 3.0f}), AudioResult::ok);
    EXPECT_NEAR(direct({5, 0, 2}, {15, 0, 2}), 0.8f, 1e-5f);
    // Inactive or released: nothing occludes.
    ASSERT_EQ(geometry.set_active(wall, false), AudioResult::ok);
    EXPECT_FALSE(geometry.has_polygons());
    EXPECT_EQ(direct({5, 0, 2}, {15, 0, 2}), 0.0f);
    ASSERT_EQ(geometry.set_active(wall, true), AudioResult::ok);
    ASSERT_EQ(geometry.release(wall), AudioResult::ok);
    EXPECT_EQ(direct({5, 0, 2}, {15, 0, 2}), 0.0f);
    EXPECT_EQ(geometry.set_position(wall, {}), AudioResult::invalid_handle);
}

TEST(OcclusionGeometryTest, RefusesPolygonsBeyondWhatWasMadeRoomFor)
{
    OcclusionGeometry geometry;
    GeometryHandle handle;
    EXPECT_EQ(geometry.create(0, 4, handle), AudioResult::invalid_param);
    ASSERT_EQ(geometry.create(2, 7, handle), AudioResult::ok);
    const std::vector<AudioVector> quad = square_polygon(0.0f);
    int32_t index = -1;
    EXPECT_EQ(geometry.add_polygon(handle, 0.5f, 0.5f, true, 2, quad.data(), index), AudioResult::invalid_param);
    EXPECT_EQ(geometry.add_polygon(handle, 0.5f, 0.5f, true, 4, nullptr, index), AudioResult::invalid_param);
    EXPECT_EQ(geometry.add_polygon(handle, 0.5f, 0.5f, true, 4, quad.data(), index), AudioResult::ok);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(geometry.add_polygon(handle, 0.5f, 0.5f, true, 4, quad.data(), index), AudioResult::invalid_param);
    EXPECT_EQ(geometry.add_polygon(handle, 0.5f, 0.5f, true, 3, quad.data(), index), AudioResult::ok);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(geometry.add_polygon(handle, 0.5f, 0.5f, true, 3, quad.data(), index), AudioResult::invalid_param);
    EXPECT_EQ(geometry.live_geometries().front().polygons.size(), 2u);
}

}  // namespace

}  // namespace zyn::platform
