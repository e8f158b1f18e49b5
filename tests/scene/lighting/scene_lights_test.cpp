// The scene's lights on the CPU: finding the sun and the fill light, the
// summed light, the light on a surface, the light frame and the baked
// vertex colours.

#include <gtest/gtest.h>

#include <memory>

#include "core/math/light.h"
#include "core/math/position.h"
#include "resources/bodies/manifold.h"
#include "resources/meshes/mesh.h"
#include "scene/entity_fixture.h"
#include "scene/scene.h"

namespace zyn::scene {

namespace {

using SceneLightsTest = EntityTest;

// The scene takes ownership of the light. The returned pointer is only borrowed, and the tests use
// it to set the direction, position or radius after the light has been added.
core::Light* add_light(Scene& scene, int32_t kind, uint8_t flags, const core::Color& colour)
{
    auto light = std::make_unique<core::Light>();
    light->kind = kind;
    light->flags = flags;
    light->color = colour;
    return scene.add_light(std::move(light));
}

// Kind 0 without flags makes a point light, and radius is how far it reaches.
core::Light* add_point_light(Scene& scene, const core::Vec3& at, float radius, const core::Color& colour)
{
    core::Light* light = add_light(scene, 0, 0, colour);
    light->position = at.to_vec4();
    light->radius = radius;
    return light;
}

// The order of adding matters: the point light and the fill light come before the suns, so the sun
// search must pass over one by its kind and the other by its flag, then stop at the first of two
// suns.
TEST_F(SceneLightsTest, TheFirstSunAndTheFirstFillLightAreFoundButEverySunCounts)
{
    Scene scene;
    EXPECT_EQ(scene.find_sun_light(), nullptr);
    add_point_light(scene, {0, 0, 5}, 10, core::Color(1, 1, 1));
    core::Light* fill = add_light(scene, core::kLightDirectional, core::kLightFill, core::Color(0, 0, 0));
    core::Light* sun = add_light(scene, core::kLightDirectional, 0, core::Color(0.3f, 0.3f, 0.3f));
    core::Light* second_sun = add_light(scene, core::kLightDirectional, 0, core::Color(0.3f, 0.3f, 0.3f));
    sun->direction = core::Vec4{0, 0, -1, 0};
    second_sun->direction = core::Vec4{1, 0, 0, 0};
    fill->position = core::Vec4{0, 0, 1e4f, 0};
    EXPECT_EQ(scene.find_sun_light(), sun);
    EXPECT_EQ(scene.find_fill_light(), fill);

    // This relies on the point light having been added first. At distance 5 with a radius of 10 it
    // would reach the origin, and the sums below are meant to hold directional light only.
    scene.lights.erase(scene.lights.begin());  // the point light goes
    core::Vec3 d;
    core::Color c;
    scene.light_direction_at({0, 0, 0}, d, c);
    // The two suns are equally bright, so their directions (0, 0, -1) and (1, 0, 0) add up to (1,
    // 0, -1), which normalises to 1 / sqrt(2) on each axis. Their colours add up to 0.6, and the
    // black fill light cannot change that.
    const float h = 0.70710677f;
    EXPECT_NEAR(d.x, h, 1e-5f);
    EXPECT_NEAR(d.z, -h, 1e-5f);
    EXPECT_FLOAT_EQ(c.r, 0.6f);

    // The plain sum would now be 0.3 + 0.3 + 1 = 1.6, well over the limit.
    add_light(scene, core::kLightDirectional, 0, core::Color(1, 1, 1));
    scene.light_direction_at({0, 0, 0}, d, c);
    EXPECT_FLOAT_EQ(c.g, 0.95f) << "the summed colour stops at 0.95";
}

// At distance zero there is no direction from light to vertex and an inverse square would divide
// by zero. The expected result is the reversed normal, (0, 1, 0) for (0, -1, 0), with the light's
// full colour.
TEST_F(SceneLightsTest, PointLightAtAVertexLightsItFromAbove)
{
    Scene scene;
    add_point_light(scene, {2, 3, 4}, 5, core::Color(0.5f, 0.5f, 0.5f));
    core::Vec3 d;
    core::Color c;
    scene.light_at({2, 3, 4}, {0, -1, 0}, d, c, true, true);
    EXPECT_FLOAT_EQ(d.x, 0.0f);
    EXPECT_FLOAT_EQ(d.y, 1.0f);
    EXPECT_FLOAT_EQ(d.z, 0.0f);
    EXPECT_FLOAT_EQ(c.r, 0.5f);
}

TEST_F(SceneLightsTest, LightOnASurfaceFollowsAngleDistanceReachAndKind)
{
    struct Case {
        const char* name;
        core::Vec3 normal;
        float radius;
        bool point_only;
        float red;
    };
    // The point light is 2 above the surface, so a radius of 2 puts the surface exactly at its
    // limit, which already counts as out of reach. The sun adds its 0.4 without any loss over
    // distance, and only where point_only is false.
    const Case cases[] = {
        {"facing the point light", {0, 0, 1}, 10, true, 0.25f},  // 1 / 2^2, m = 1
        {"beyond its reach", {0, 0, 1}, 2, true, 0.0f},
        {"facing away", {0, 0, -1}, 10, true, 0.0f},
        {"sun and point light", {0, 0, 1}, 10, false, 0.25f + 0.4f},  // the sun from straight above
        {"sideways to the sun", {1, 0, 0}, 10, false, 0.0f},
    };
    for (const Case& c : cases) {
        // Each case needs its own scene, as lights left from the previous one would add to the
        // result.
        Scene scene;
        add_point_light(scene, {0, 0, 2}, c.radius, core::Color(1, 1, 1));
        core::Light* sun = add_light(scene, core::kLightDirectional, 0, core::Color(0.4f, 0.4f, 0.4f));
        sun->direction = core::Vec4{0, 0, -1, 0};
        core::Vec3 d;
        core::Color colour;
        scene.light_at({0, 0, 0}, c.normal, d, colour, c.point_only, true);
        EXPECT_NEAR(colour.r, c.red, 1e-5f) << c.name;
    }
}

// The frame's u axis points back towards the sun, against its direction. With s at (-1, 0, 0) and
// f at (0, 0, 1), s x f gives u = (0, 1, 0), so the frame is right-handed.
TEST_F(SceneLightsTest, LightFrameLooksAlongTheSun)
{
    Scene scene;
    core::Light* sun = add_light(scene, core::kLightDirectional, 0, core::Color(0.5f, 0.4f, 0.3f));
    sun->direction = core::Vec4{0, -1, 0, 0};
    core::Position frame;
    const core::Color c = scene.compute_light_frame(frame);
    EXPECT_FLOAT_EQ(frame.u.y, 1.0f);
    EXPECT_FLOAT_EQ(frame.s.x, -1.0f);
    EXPECT_NEAR(frame.f.z, 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(c.g, 0.4f);
}

// The light is 1 away, so distance does not weaken it. Its channels offset those of the first
// colour: 128 * 0.5, 64 * 1 and 32 * 2 are all 64, and each channel comes to 64.25, cut to 64.
TEST_F(SceneLightsTest, BakedVertexColoursScaleTheFirstColourByThePointLights)
{
    Scene scene;
    add_point_light(scene, {0, 0, 1}, 5, core::Color(0.5f, 1.0f, 2.0f));
    resources::Mesh mesh;
    const int32_t lit = mesh.add_position({0, 0, 0});
    const float uv[2] = {0, 0};
    // Both vertices share one position and colour, so only the opposite normals can make their
    // results differ.
    mesh.add_vertex(lit, uv, 0xFF804020, {0, 0, 1});
    mesh.add_vertex(lit, uv, 0xFF804020, {0, 0, -1});
    core::Position identity;
    identity.set_identity();
    scene.prelight_mesh(mesh, identity);

    // trunc(first / 255 * light * 256), at most 255; alpha 0.
    EXPECT_EQ(mesh.vertices[0].color2, (static_cast<uint32_t>(128 / 255.0f * 0.5f * 256) << 16) |
                                           (static_cast<uint32_t>(64 / 255.0f * 1.0f * 256) << 8) |
                                           static_cast<uint32_t>(32 / 255.0f * 2.0f * 256));
    EXPECT_EQ(mesh.vertices[1].color2, 0u) << "facing away from every light";
}

// A negative light value marks a vertex as not yet lit. The second vertex faces the sun just as
// the first does, but its 0 counts as a finished value and must stay.
TEST_F(SceneLightsTest, OnlyUnlitManifoldVerticesAreLit)
{
    Scene scene;
    core::Light* sun = add_light(scene, core::kLightDirectional, 0, core::Color(0.3f, 0.3f, 0.3f));
    sun->direction = core::Vec4{0, 0, -1, 0};
    auto manifold = std::make_unique<resources::Manifold>();
    manifold->vertices = {resources::ManifoldVertex{{0, 0, 0}, {0, 0, 1}, -1.0f},
                          resources::ManifoldVertex{{1, 0, 0}, {0, 0, 1}, 0.0f}};
    scene.collision_manifold = std::move(manifold);
    scene.prelight_collision_vertices();
    // The three channels of 0.3 sum to 0.9, and 0.33 of that gives a single brightness of 0.297.
    EXPECT_NEAR(scene.collision_manifold->vertices[0].light, 0.33f * 0.9f, 1e-5f);
    EXPECT_FLOAT_EQ(scene.collision_manifold->vertices[1].light, 0.0f);
}

}  // namespace

}  // namespace zyn::scene
