/*
 * Checks the camera's frustum planes, its mapping from world to view and its view matrix, for
 * perspective and orthographic projection. The planes are stored, not worked out on each query:
 * after writing the frame, the extents or the projection kind directly, update_frustum() must run
 * before the planes are used, whereas set_perspective brings them up to date itself. The camera
 * looks along its negative z axis, and the plane normals point into the visible space.
 */
#include "core/math/camera.h"

#include <gtest/gtest.h>

#include "core/math/math_constants.h"
#include "expect_vec.h"

namespace zyn::core {

namespace {
// Sine and cosine of 45 degrees, the slope of the default side planes, whose extents of 1 lie at a
// near distance of 1.
constexpr float kHalfRoot2 = 0.70710678f;
}  // namespace

TEST(Camera, DefaultFrustumPlanes)
{
    const Camera camera;
    EXPECT_TRUE(camera.perspective);
    // Asserted because the planes are indexed below.
    ASSERT_EQ(camera.frustum.count, 6);
    struct Case {
        const char* name;
        int32_t index;
        Vec3 point, normal;
    };
    // The four side planes meet in the eye, so their point is the origin; far and near lie on the
    // viewing axis at their distances.
    const Case cases[] = {
        {"top", kFrustumTop, {0, 0, 0}, {0, -kHalfRoot2, -kHalfRoot2}},
        {"bottom", kFrustumBottom, {0, 0, 0}, {0, kHalfRoot2, -kHalfRoot2}},
        {"right", kFrustumRight, {0, 0, 0}, {-kHalfRoot2, 0, -kHalfRoot2}},
        {"left", kFrustumLeft, {0, 0, 0}, {kHalfRoot2, 0, -kHalfRoot2}},
        {"far", kFrustumFar, {0, 0, -1000}, {0, 0, 1}},
        {"near", kFrustumNear, {0, 0, -1}, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expect_row_near(camera.frustum.planes[c.index].point, c.point);
        expect_row_near(camera.frustum.planes[c.index].normal, c.normal);
    }
}

TEST(Camera, SetPerspectiveDerivesTheExtentsOnTheNearPlane)
{
    Camera camera;
    // The angle is the horizontal one: right is 0.1 * tan(45 degrees) = 0.1, and top is that times
    // 0.75, 0.075.
    camera.set_perspective(kPi / 2, 0.75f, 0.1f, 800.0f);
    EXPECT_NEAR(camera.right, 0.1f, 1e-7f);
    EXPECT_NEAR(camera.left, -0.1f, 1e-7f);
    EXPECT_NEAR(camera.top, 0.075f, 1e-7f);
    EXPECT_NEAR(camera.bottom, -0.075f, 1e-7f);
    EXPECT_FLOAT_EQ(camera.field_of_view, kPi / 2);
    EXPECT_FLOAT_EQ(camera.near, 0.1f);
    EXPECT_FLOAT_EQ(camera.far, 800.0f);
    // The planes follow at once: the far plane moved in to 800.
    expect_row_near(camera.frustum.planes[kFrustumFar].point, {0, 0, -800});
    // This point would still lie within the default far distance of 1000.
    EXPECT_FALSE(is_point_inside_planes(camera.frustum, 0.0f, {0, 0, -900}));
    // The 4:3 view is narrower vertically than horizontally.
    EXPECT_TRUE(is_point_inside_planes(camera.frustum, 0.0f, {9, 0, -10}));
    // At a distance of 10 the view reaches 10 to the side but only 7.5 up, so 9 is inside sideways
    // and outside upwards.
    EXPECT_FALSE(is_point_inside_planes(camera.frustum, 0.0f, {0, 9, -10}));
}

TEST(Camera, OrthographicMappingIntoTheUnitBox)
{
    Camera camera;
    camera.perspective = false;
    camera.update_frustum();
    struct Case {
        Vec3 world, view;
    };
    // Each extent maps linearly to 0..1: x = 0.5 between -1 and 1 gives 0.75, and a depth of 500.5
    // between 1 and 1000 gives 499.5 / 999 = 0.5.
    const Case cases[] = {
        {{0, 0, -1}, {0.5f, 0.5f, 0}},
        {{-1, -1, -1000}, {0, 0, 1}},
        {{1, 1, -1}, {1, 1, 0}},
        {{0.5f, -0.5f, -500.5f}, {0.75f, 0.25f, 0.5f}},
    };
    for (const Case& c : cases)
        expect_vec3_near(camera.world_to_view(c.world), c.view);
}

TEST(Camera, OrthographicFrustumIsABox)
{
    Camera camera;
    camera.perspective = false;
    camera.left = -10;
    camera.right = 10;
    camera.top = 5;
    camera.bottom = -5;
    camera.update_frustum();
    // Without perspective the side planes run parallel to the viewing axis, through the extents
    // themselves and not through the eye.
    expect_row_near(camera.frustum.planes[kFrustumTop].point, {0, 5, 0});
    expect_row_near(camera.frustum.planes[kFrustumTop].normal, {0, -1, 0});
    expect_row_near(camera.frustum.planes[kFrustumLeft].point, {-10, 0, 0});
    expect_row_near(camera.frustum.planes[kFrustumLeft].normal, {1, 0, 0});
    struct Case {
        Vec3 point;
        bool inside;
    };
    const Case cases[] = {
        {{9, 4, -500}, true},  {{9, 4, -2}, true},  // a perspective view would not reach that far aside
        {{11, 0, -50}, false}, {{0, -6, -50}, false}, {{0, 0, -0.5f}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_point_inside_planes(camera.frustum, 0.0f, c.point), c.inside);
}

TEST(Camera, FrustumFollowsTheFrameAfterUpdate)
{
    // Turned to look along +y (u points backwards, to -y) and moved.
    Camera camera;
    camera.frame.rotate_x(kPi / 2);
    camera.frame.origin = {100, 0, 0, 0};
    EXPECT_FALSE(is_point_inside_planes(camera.frustum, 0.0f, {100, 10, 0}));  // planes not rebuilt yet
    camera.update_frustum();
    EXPECT_TRUE(is_point_inside_planes(camera.frustum, 0.0f, {100, 10, 0}));
    EXPECT_FALSE(is_point_inside_planes(camera.frustum, 0.0f, {100, -10, 0}));
    // Ten units ahead the view reaches 10 to each side, but this point is 100 off the axis.
    EXPECT_FALSE(is_point_inside_planes(camera.frustum, 0.0f, {0, 10, 0}));
}

TEST(Camera, ViewMatrixAgreesWithWorldToView)
{
    Camera camera;
    camera.frame.rotate_z(0.8f);
    camera.frame.rotate_x(-0.3f);
    camera.frame.origin = {5, -7, 12, 0};
    camera.update_frustum();
    const Matrix4 m = camera.get_view_matrix();
    for (const Vec3& p : {Vec3(0, 0, 0), Vec3(5, -7, 12), Vec3(30, 2, -8)}) {
        const float in[4] = {p.x, p.y, p.z, 1};
        float out[4] = {};
        // The point is a row vector multiplied from the left, so the translation sits in row 3 and
        // takes effect through the fourth component, 1.
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 4; ++row)
                out[col] += in[row] * m.m[row][col];
        // For this perspective camera world_to_view gives coordinates in the camera's frame, not
        // values between 0 and 1 as in the orthographic test.
        expect_vec3_near({out[0], out[1], out[2]}, camera.world_to_view(p), 1e-4f);
        EXPECT_FLOAT_EQ(out[3], 1.0f);
    }
    // The camera's own origin is the view's origin, and the view is the
    // world in the camera frame.
    expect_vec3_near(camera.world_to_view({5, -7, 12}), {0, 0, 0});
    // The world's origin seen from the camera is what the matrix adds to each point, hence its
    // translation row.
    const Position local = camera.frame.transform_to_local(kIdentityPosition);
    expect_vec3_near({m.m[3][0], m.m[3][1], m.m[3][2]}, local.origin.to_vec3(), 1e-4f);
}

}  // namespace zyn::core
