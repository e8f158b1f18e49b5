#include "core/math/plane_set.h"

#include <gtest/gtest.h>

#include "core/math/bounding_box.h"
#include "core/math/camera.h"

namespace zyn::core {

namespace {

// The default camera looks down -z from the origin; near 1, far 1000, and
// the side planes open at 45 degrees.
const PlaneSet& default_frustum()
{
    static const Camera camera;
    return camera.frustum;
}

BoundingBox make_box(const Vec3& min, const Vec3& max, const Vec3& center, float radius)
{
    BoundingBox box;
    box.min = min.to_vec4();
    box.max = max.to_vec4();
    box.center = center.to_vec4();
    box.radius = radius;
    return box;
}

// A box with its own consistent bounding sphere.
BoundingBox cube(const Vec3& center, float half)
{
    const Vec3 h(half, half, half);
    return make_box(center - h, center + h, center, half * 1.7320508f);
}

Position at(const Vec3& origin)
{
    Position p;
    p.origin = origin.to_vec4();
    return p;
}

}  // namespace

TEST(PlaneSet, PointsAgainstTheDefaultFrustum)
{
    struct Case {
        Vec3 point;
        float tolerance;
        bool inside;
    };
    const Case cases[] = {
        {{0, 0, -10}, 0.0f, true},    {{0, 0, 10}, 0.0f, false},    // behind the camera
        {{0, 0, -2000}, 0.0f, false},                               // beyond the far plane
        {{0, 0, -1}, 0.0f, true},                                   // on the near plane counts as inside
        {{0, 0, -0.5f}, 0.0f, false},                               // before the near plane
        {{0, 0, -0.5f}, 0.6f, true},                                // ... but within the tolerance
        {{9, 0, -10}, 0.0f, true},    {{11, 0, -10}, 0.0f, false},  // right of the 45-degree side
        {{0, -11, -10}, 0.0f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_point_inside_planes(default_frustum(), c.tolerance, c.point), c.inside)
            << c.point.x << ", " << c.point.y << ", " << c.point.z << " tolerance " << c.tolerance;
}

TEST(PlaneSet, AnEmptySetLetsEverythingThrough)
{
    const PlaneSet none;
    EXPECT_TRUE(is_point_inside_planes(none, 0.0f, {1e6f, -1e6f, 3}));
    EXPECT_TRUE(is_box_inside_planes(none, cube({0, 0, 1e6f}, 1), kIdentityPosition, {1, 1, 1}));
}

TEST(PlaneSet, BoxesInsideOutsideAndAcrossTheFrustum)
{
    struct Case {
        const char* name;
        BoundingBox box;
        Position frame;
        Vec3 scale;
        bool visible;
    };
    const Case cases[] = {
        {"well inside", cube({0, 0, -50}, 1), kIdentityPosition, {1, 1, 1}, true},
        {"placed inside by the frame", cube({0, 0, 0}, 1), at({0, 0, -50}), {1, 1, 1}, true},
        {"behind the camera", cube({0, 0, 50}, 1), kIdentityPosition, {1, 1, 1}, false},
        {"beyond the far plane", cube({0, 0, -1100}, 10), kIdentityPosition, {1, 1, 1}, false},
        {"left of the view", cube({-100, 0, -50}, 5), kIdentityPosition, {1, 1, 1}, false},
        {"straddling the right side", cube({50, 0, -50}, 5), kIdentityPosition, {1, 1, 1}, true},
        {"straddling the far plane", cube({0, 0, -1000}, 5), kIdentityPosition, {1, 1, 1}, true},
        {"enclosing the camera", cube({0, 0, 0}, 20), kIdentityPosition, {1, 1, 1}, true},
        {"across the edge between the left and top planes",
         cube({-12, 12, -10}, 1.5f),
         kIdentityPosition,
         {1, 1, 1},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(is_box_inside_planes(default_frustum(), c.box, c.frame, c.scale), c.visible);
    }
}

TEST(PlaneSet, ASphereInsideEveryPlaneNeedsNoCorners)
{
    // The corners lie far behind the camera but the sphere is inside every
    // plane: the sphere decides alone.
    const BoundingBox box = make_box({-1, -1, 500}, {1, 1, 600}, {0, 0, -50}, 1);
    EXPECT_TRUE(is_box_inside_planes(default_frustum(), box, kIdentityPosition, {1, 1, 1}));
}

TEST(PlaneSet, ASphereAcrossTheNearPlaneIsCulledOnlyWhenAllCornersAreOutside)
{
    struct Case {
        const char* name;
        Vec3 min, max;
        bool visible;
    };
    // The sphere (centre z = -0.5, radius 1) crosses the near plane z = -1.
    const Case cases[] = {
        {"all corners before the near plane", {-0.1f, -0.1f, -0.4f}, {0.1f, 0.1f, -0.2f}, false},
        {"one face behind it", {-0.1f, -0.1f, -2}, {0.1f, 0.1f, -0.2f}, true},
        {"touching it", {-0.1f, -0.1f, -1}, {0.1f, 0.1f, -0.2f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BoundingBox box = make_box(c.min, c.max, {0, 0, -0.5f}, 1);
        EXPECT_EQ(is_box_inside_planes(default_frustum(), box, kIdentityPosition, {1, 1, 1}), c.visible);
    }
}

TEST(PlaneSet, ScaleGrowsTheSphereAndShrinksTheCornerFrame)
{
    // Sphere of radius 1 at z = +1.5: wholly behind the near plane unscaled.
    const BoundingBox box = make_box({-0.5f, -0.5f, -3}, {0.5f, 0.5f, -2}, {0, 0, 1.5f}, 1);
    EXPECT_FALSE(is_box_inside_planes(default_frustum(), box, kIdentityPosition, {1, 1, 1}));
    // A scale below 1 does not shrink the sphere.
    EXPECT_FALSE(is_box_inside_planes(default_frustum(), box, kIdentityPosition, {0.5f, 0.5f, 0.5f}));
    // Scale 3: the sphere reaches across; the corners, with the axes divided
    // by the scale, lie at z in [-1, -0.67]: one of them is on the near plane.
    EXPECT_TRUE(is_box_inside_planes(default_frustum(), box, kIdentityPosition, {3, 3, 3}));
    // Scale 4: the corners, at z in [-0.75, -0.5], are all before the near plane.
    EXPECT_FALSE(is_box_inside_planes(default_frustum(), box, kIdentityPosition, {4, 4, 4}));
}

}  // namespace zyn::core
