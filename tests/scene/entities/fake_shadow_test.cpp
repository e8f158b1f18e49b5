// Fake character shadows: the frame against the light, which faces can
// receive a shadow, the layer count by detail, and the mesh laid over the
// receivers with its light and distance terms.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "config/rendering_settings.h"
#include "core/tasks/game_clock.h"
#include "core/math/light.h"
#include "scene/entity_fixture.h"
#include "support/settings_guard.h"
#include "resources/bodies/body.h"
#include "resources/materials/material.h"
#include "resources/meshes/mesh.h"
#include "resources/renderer/renderer.h"
#include "resources/resource_manager.h"
#include "resources/materials/texture.h"
#include "scene/entities/entity.h"
#include "scene/entities/fake_shadow.h"
#include "scene/scene.h"

namespace zyn::scene {

namespace {

// A square ground face of half size h at height z, centred under the origin.
ShadowReceiver ground_square(float h, float z, float light = 0.0f)
{
    ShadowReceiver r;
    r.count = 4;
    const float corners[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
    for (int32_t i = 0; i < 4; ++i)
        r.points[static_cast<size_t>(i)] = {{corners[i][0], corners[i][1], z}, {0, 0, 1}, light};
    return r;
}

ShadowMeshInputs inputs_for(const core::Position& frame, float detail)
{
    ShadowMeshInputs in;
    in.frame = frame;
    in.entity_origin = {0, 0, 0};
    in.shadow_radius = 1.0f;
    in.detail_factor = detail;
    return in;
}

ShadowLighting white_light() { return {{1, 1, 1}, {0.2f, 0.2f, 0.2f}, false, {}}; }

uint32_t alpha_of(const resources::MeshVertex& v) { return v.color >> 24; }

}  // namespace

TEST(FakeShadowTest, LayersFollowTheDetail)
{
    struct Case {
        float detail;
        int32_t layers;
    };
    for (const Case& c : {Case{0.0f, 1}, Case{0.5f, 1}, Case{0.6f, 2}, Case{0.7f, 2}, Case{0.8f, 3}, Case{1.0f, 3}})
        EXPECT_EQ(fake_shadow_layer_count(c.detail), c.layers) << c.detail;

    // The mesh holds one vertex per point and layer, two triangles per square and layer.
    const core::Position frame = compute_shadow_frame({0, 0, 1}, {0, 0, -1}, 1.0f);
    for (const Case& c : {Case{0.5f, 1}, Case{0.6f, 2}, Case{0.8f, 3}}) {
        resources::Mesh mesh;
        build_shadow_mesh(mesh, {ground_square(1.0f, 0.0f)}, white_light(), inputs_for(frame, c.detail));
        EXPECT_EQ(mesh.positions.size(), 4u) << c.detail;
        EXPECT_EQ(mesh.vertices.size(), static_cast<size_t>(4 * c.layers)) << c.detail;
        EXPECT_EQ(mesh.faces.size(), static_cast<size_t>(2 * c.layers)) << c.detail;
    }
}

TEST(FakeShadowTest, TheFrameFallsAgainstTheLightAndAlwaysSlightlyDown)
{
    // Light straight down: u = (0, 0, 1), the origin one radius above the centre.
    const core::Position overhead = compute_shadow_frame({1, 2, 1}, {0, 0, -1}, 1.1f);
    EXPECT_FLOAT_EQ(overhead.u.z, 1.0f);
    EXPECT_NEAR(overhead.origin.z, 2.1f, 1e-6f);
    EXPECT_NEAR(overhead.s.y, 1.0f, 1e-6f);  // a degenerate side becomes (0, 1, 0)
    // Light from the side: u keeps z 0.1 so the shadow still falls downward.
    const core::Position side = compute_shadow_frame({0, 0, 1}, {1, 0, 0}, 1.0f);
    EXPECT_FLOAT_EQ(side.u.x, -1.0f);
    EXPECT_FLOAT_EQ(side.u.z, 0.1f);
    EXPECT_NEAR(side.s.dot3(side.u), 0.0f, 1e-6f);
    EXPECT_NEAR(side.f.dot3(side.s), 0.0f, 1e-6f);
}

TEST(FakeShadowTest, ReceiversUnderTheEntityAreKeptAndFacesAboveTheLightDropped)
{
    const float r = 1.0f;
    const core::Position frame = compute_shadow_frame({0, 0, 1}, {0, 0, -1}, r);  // origin at z = 2
    // A face exactly under the entity one radius below the centre projects to z = -1.
    const core::Vec3 under[3] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0, 0.5f, 0}};
    EXPECT_FALSE(shadow_receiver_is_outside(frame, r, under, 3));
    // A face above the light origin: every z > -0.5.
    const core::Vec3 above[3] = {{-0.5f, -0.5f, 2.5f}, {0.5f, -0.5f, 2.5f}, {0, 0.5f, 2.5f}};
    EXPECT_TRUE(shadow_receiver_is_outside(frame, r, above, 3));
    // A face far to the side: all beyond one of the side planes.
    const core::Vec3 aside[3] = {{-9, 0, 0}, {-9, 1, 0}, {-10, 0, 0}};
    EXPECT_TRUE(shadow_receiver_is_outside(frame, r, aside, 3));
    // More than four points are refused.
    const core::Vec3 five[5] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.6f, 0, 0}, {0, 0.5f, 0}, {-0.6f, 0, 0}};
    EXPECT_TRUE(shadow_receiver_is_outside(frame, r, five, 5));
}

TEST(FakeShadowTest, VertexAlphaFadesWithDistanceAndFallsBackToTheUpCosine)
{
    const core::Position frame = compute_shadow_frame({0, 0, 1}, {0, 0, -1}, 1.0f);
    ShadowLighting lighting{{1, 1, 1}, {0, 0, 0}, false, {}};  // no ambient: Q = 1, clamped to 0.75
    // Points 3 radii away get the fade factor 0.8; 3.6 or more, alpha 0.
    ShadowReceiver far_face;
    far_face.count = 3;
    far_face.points[0] = {{0, -2.95f, -0.05f}, {0, 0, 1}, 0.0f};  // lifted to z 0: 2.95 away
    far_face.points[1] = {{3.7f, 0, -0.05f}, {0, 0, 1}, 0.0f};
    far_face.points[2] = {{0, 3.0f, -0.05f}, {0, 0, 1}, 0.0f};
    resources::Mesh mesh;
    build_shadow_mesh(mesh, {far_face}, lighting, inputs_for(frame, 0.5f));
    ASSERT_EQ(mesh.vertices.size(), 3u);
    EXPECT_EQ(alpha_of(mesh.vertices[0]), 153u);  // trunc(0.8 x 0.75 x 256)
    EXPECT_EQ(alpha_of(mesh.vertices[1]), 0u);
    EXPECT_NEAR(mesh.positions[0].rest.z, 0.0f, 1e-6f);

    // A light value of 0 uses max(0, up . n) x k_light; a given one is used as it is.
    ShadowLighting dim{{1, 1, 1}, {1, 1, 1}, false, {}};  // k_light 0.99, k_ambient 1.05
    resources::Mesh lit;
    build_shadow_mesh(lit, {ground_square(0.5f, 0.0f), ground_square(0.5f, 0.0f, 0.35f)}, dim, inputs_for(frame, 0.5f));
    ASSERT_EQ(lit.vertices.size(), 8u);
    // Q = 0.99 / 2.04; the square's corners are 0.707 from the origin (fade 0.2).
    EXPECT_EQ(alpha_of(lit.vertices[0]), static_cast<uint32_t>(0.8f * (0.99f / 2.04f) * 256.0f));
    EXPECT_EQ(alpha_of(lit.vertices[4]), static_cast<uint32_t>(0.8f * (0.35f / 1.4f) * 256.0f));
    // A normal facing away from the light gives nothing.
    ShadowReceiver facing_down = ground_square(0.5f, 0.0f);
    for (ShadowReceiverPoint& p : facing_down.points)
        p.normal = {0, 0, -1};
    resources::Mesh dark;
    build_shadow_mesh(dark, {facing_down}, dim, inputs_for(frame, 0.5f));
    EXPECT_EQ(alpha_of(dark.vertices[0]), 0u);
}

TEST(FakeShadowTest, TextureCoordinatesSpanTheShadowSquareAndLayersShiftThem)
{
    const core::Position frame = compute_shadow_frame({0, 0, 1}, {0, 0, -1}, 1.0f);
    resources::Mesh near_mesh;
    build_shadow_mesh(near_mesh, {ground_square(1.0f, 0.0f)}, white_light(), inputs_for(frame, 0.6f));
    ASSERT_EQ(near_mesh.vertices.size(), 8u);
    // Corner (-1, -1): s = (0, 1, 0), f = (-1, 0, 0) for light straight down.
    const resources::MeshVertex& v0 = near_mesh.vertices[0];
    const resources::MeshVertex& v1 = near_mesh.vertices[1];
    EXPECT_NEAR(v0.uv[0], 0.5f * -1.0f + 0.5f - 0.0021484375f, 1e-5f);
    EXPECT_NEAR(v0.uv[1], 0.5f * 1.0f + 0.5f + 0.00234375f, 1e-5f);
    EXPECT_NEAR(v1.uv[0] - v0.uv[0], 0.001953125f + 0.0021484375f, 1e-6f);
    EXPECT_EQ(v0.position_index, v1.position_index);
    // Triangles (1, 2, 0) and (0, 2, 3) per layer.
    EXPECT_EQ(near_mesh.faces[0].vertices[0], 2);
    EXPECT_EQ(near_mesh.faces[0].vertices[1], 4);
    EXPECT_EQ(near_mesh.faces[0].vertices[2], 0);

    ShadowMeshInputs far = inputs_for(frame, 0.5f);
    far.near = false;
    resources::Mesh far_mesh;
    build_shadow_mesh(far_mesh, {ground_square(1.0f, 0.0f)}, white_light(), far);
    EXPECT_NEAR(far_mesh.vertices[0].uv[0], 0.75f * -1.0f + 0.5f, 1e-5f);
}

TEST(FakeShadowTest, ReceiversOfMoreThanFourPointsAreSkipped)
{
    const core::Position frame = compute_shadow_frame({0, 0, 1}, {0, 0, -1}, 1.0f);
    ShadowReceiver broken = ground_square(1.0f, 0.0f);
    broken.count = 7;  // beyond what a receiver holds
    resources::Mesh mesh;
    build_shadow_mesh(mesh, {broken, ground_square(1.0f, 0.0f)}, white_light(), inputs_for(frame, 0.5f));
    EXPECT_EQ(mesh.positions.size(), 4u);
    EXPECT_EQ(mesh.faces.size(), 2u);
}

namespace {

// A static square face of half size h at height z; owner -1 marks a body
// that is no manifold face.
resources::FaceBody& add_ground(Scene& scene, float h, float z, intptr_t owner)
{
    const core::Vec4 points[4] = {{-h, -h, z, 0}, {h, -h, z, 0}, {h, h, z, 0}, {-h, h, z, 0}};
    auto face = std::make_unique<resources::FaceBody>(points, 4);
    face->set_frame(core::Position{});
    face->owner = owner;
    resources::FaceBody& placed = *face;
    scene.bin_body(placed);
    scene.static_bodies.push_back(std::move(face));
    return placed;
}

}  // namespace

void add_sun(Scene& scene)
{
    auto sun = std::make_unique<core::Light>();
    sun->kind = core::kLightDirectional;
    sun->direction = {0.0f, 0.0f, -1.0f, 0.0f};
    sun->color = core::Color(1.0f, 1.0f, 1.0f);
    scene.add_light(std::move(sun));
}

TEST(EntityFakeShadowTest, ReceiversAreTheFacesUnderTheEntityTowardTheLight)
{
    Scene scene;
    add_sun(scene);
    add_ground(scene, 2.0f, 0.0f, 0);   // under the entity
    add_ground(scene, 2.0f, 0.2f, -1);  // no manifold face
    add_ground(scene, 2.0f, 3.0f, 1);   // above the light origin
    resources::FaceBody& facing_down = add_ground(scene, 2.0f, -0.5f, 2);
    facing_down.normal = {0.0f, 0.0f, -1.0f, 0.0f};

    Entity& entity = *scene.add_entity();
    entity.bounds.min = {-0.3f, -0.3f, 0.0f, 0.0f};
    entity.bounds.max = {0.3f, 0.3f, 1.8f, 0.0f};
    entity.shadow_radius = 1.1f;
    entity.fake_shadow = std::make_unique<FakeShadowState>();
    entity.collect_shadow_receivers();
    ASSERT_EQ(entity.fake_shadow->receivers.size(), 1u);
    EXPECT_EQ(entity.fake_shadow->receivers[0].count, 4);
    EXPECT_NEAR(entity.fake_shadow->receivers[0].points[0].position.z, 0.0f, 1e-6f);

    // Without a sun there is nothing to cast.
    scene.lights.clear();
    entity.collect_shadow_receivers();
    EXPECT_TRUE(entity.fake_shadow->receivers.empty());
}

using EntityShadowRenderTest = EntityTest;

TEST_F(EntityShadowRenderTest, DrawingAnEntityLaysItsShadowOnTheGroundAndSearchesAgainOnlyAfterMoving)
{
    test_support::SettingsGuard<config::settings::FakeCharacterShadowsSettings> guard(
        config::settings::fake_character_shadows);
    config::settings::fake_character_shadows.bFakeCharacterShadows = true;
    Scene scene;
    add_sun(scene);
    add_ground(scene, 2.0f, 0.0f, 0);
    Entity& entity = *scene.add_entity();
    entity.flags = kEntityFakeShadow;
    entity.bounds.min = {-0.3f, -0.3f, 0.0f, 0.0f};
    entity.bounds.max = {0.3f, 0.3f, 1.8f, 0.0f};
    entity.shadow_radius = 1.1f;
    entity.near_shadow_weight = 1.0f;
    entity.detail_factor = 0.8f;
    WaterInfo water;
    entity.render(view, water, false);
    ASSERT_TRUE(entity.fake_shadow_drawn);
    ASSERT_TRUE(entity.fake_shadow && entity.fake_shadow->near_mesh);
    EXPECT_FALSE(entity.fake_shadow->far_mesh);
    const resources::Mesh& near_mesh = *entity.fake_shadow->near_mesh;
    EXPECT_EQ(near_mesh.vertices.size(), 12u);  // four points, three layers
    EXPECT_GT(near_mesh.vertices[0].color >> 24, 0u);

    // A second ground under a small move is not seen; after a fifth of the radius it is.
    add_ground(scene, 2.0f, 0.1f, 1);
    entity.frame.origin = {0.1f, 0.0f, 0.0f, 0.0f};
    entity.render(view, water, false);
    EXPECT_EQ(entity.fake_shadow->receivers.size(), 1u);
    entity.frame.origin = {0.3f, 0.0f, 0.0f, 0.0f};
    entity.render(view, water, false);
    EXPECT_EQ(entity.fake_shadow->receivers.size(), 2u);
}

namespace {

// A rider-sized entity over the ground that asks for a silhouette shadow.
Entity& add_shadow_caster(Scene& scene, int32_t flags)
{
    Entity& entity = *scene.add_entity();
    entity.flags = flags;
    entity.bounds.min = {-0.3f, -0.3f, 0.0f, 0.0f};
    entity.bounds.max = {0.3f, 0.3f, 1.8f, 0.0f};
    entity.shadow_radius = 1.1f;
    entity.near_shadow_weight = 1.0f;
    entity.detail_factor = 0.8f;
    return entity;
}

}  // namespace

TEST_F(EntityShadowRenderTest, SilhouetteIsDrawnFromTheLightWithTheLinkedEntityIntoTheNearShadowsTexture)
{
    test_support::SettingsGuard<config::settings::FakeCharacterShadowsSettings> guard(
        config::settings::fake_character_shadows);
    config::settings::fake_character_shadows.bFakeCharacterShadows = true;
    config::settings::fake_character_shadows.iFakeCharacterShadowTextureSize = 128;
    Scene scene;
    add_sun(scene);
    add_ground(scene, 2.0f, 0.0f, 0);
    Entity& rider = add_shadow_caster(scene, kEntityFakeShadow | kEntitySilhouetteShadow);
    RecordingAnimator& rider_body = give_animator(rider);
    Entity& horse = *scene.add_entity();
    RecordingAnimator& horse_body = give_animator(horse);
    horse.frame = frame_at(0.5f, 0.0f, 0.0f);
    horse.lod_size = 0.3f;
    rider.linked_entity_id = horse.id;

    WaterInfo water;
    rider.render(view, water, false);
    ASSERT_NE(rider.shadow_view, nullptr);
    ASSERT_NE(rider.shadow_material, nullptr);
    resources::RenderView& silhouette = *rider.shadow_view;
    resources::Texture* texture = rider.shadow_material->textures[0];
    ASSERT_NE(texture, nullptr);
    const std::vector<resources::RenderView*>& queued = resources::renderer().queued_views();
    EXPECT_NE(std::find(queued.begin(), queued.end(), &silhouette), queued.end());

    // The target: an A8 square of the configured size, the material's, with the shadow shader.
    EXPECT_EQ(silhouette.color_target, texture);
    EXPECT_EQ(silhouette.current_color_target, texture);
    EXPECT_EQ(texture->width, 128u);
    EXPECT_EQ(texture->height, 128u);
    EXPECT_EQ(texture->format, platform::PixelFormat::a8);
    EXPECT_NE(texture->flags & 0x20000000u, 0u);
    EXPECT_EQ(rider.shadow_material->shader_name, core::EngineString("shadow_shader"));
    EXPECT_EQ(rider.shadow_material->flags, 264u);
    EXPECT_EQ(silhouette.viewport.width, 128u);
    EXPECT_EQ(silhouette.viewport.height, 128u);
    EXPECT_EQ(silhouette.visibility_mask, 8192u);
    EXPECT_EQ(silhouette.flags, 769u);
    EXPECT_FLOAT_EQ(silhouette.depth_bias, 0.0002f);
    EXPECT_FLOAT_EQ(silhouette.slope_scale_depth_bias, 2.0f);

    // An orthographic box of the shadow square, from above the entity (the sun shines straight down).
    const core::Camera& camera = silhouette.camera;
    EXPECT_FALSE(camera.perspective);
    EXPECT_FLOAT_EQ(camera.left, -1.1f);
    EXPECT_FLOAT_EQ(camera.top, 1.1f);
    EXPECT_FLOAT_EQ(camera.far, 5.5f);
    EXPECT_NEAR(camera.frame.u.z, 1.0f, 1e-5f);
    EXPECT_NEAR(camera.frame.origin.z, 0.9f + 1.1f, 1e-5f);

    // Both bodies are drawn into it, the horse with its own frame and size.
    EXPECT_EQ(rider_body.renders, 2);  // the main view and the silhouette
    EXPECT_EQ(rider_body.last_view, &silhouette);
    EXPECT_EQ(horse_body.renders, 1);
    EXPECT_EQ(horse_body.last_view, &silhouette);
    EXPECT_FLOAT_EQ(horse_body.last_frame.origin.x, 0.5f);
    EXPECT_FLOAT_EQ(horse_body.last_lod_size, 0.3f);

    // The near shadow carries it.
    ASSERT_TRUE(rider.fake_shadow && rider.fake_shadow->near_mesh);
    EXPECT_EQ(rider.fake_shadow->near_mesh->material, rider.shadow_material);

    // The next drawing is 1 / (25 x 0.8) s away, plus up to 0.01 s.
    const float wait = -rider.silhouette_timer.get_elapsed_seconds();
    EXPECT_GE(wait, 0.05f - 1e-4f);
    EXPECT_LE(wait, 0.06f + 1e-4f);
    rider.render(view, water, false);
    EXPECT_EQ(horse_body.renders, 1);
    core::advance_clock(core::kApplicationClock, 0.07f);
    rider.render(view, water, false);
    EXPECT_EQ(horse_body.renders, 2);
    EXPECT_EQ(rider.shadow_view, &silhouette);  // the same view and material are kept
    EXPECT_EQ(rider.shadow_material->textures[0], texture);

    resources::renderer().forget_queued_view(&silhouette);
}

TEST_F(EntityShadowRenderTest, SilhouetteDrawsOnlyTheEntityWhenTheLinkIsNoAnimatedEntity)
{
    test_support::SettingsGuard<config::settings::FakeCharacterShadowsSettings> guard(
        config::settings::fake_character_shadows);
    config::settings::fake_character_shadows.bFakeCharacterShadows = true;
    struct Case {
        const char* what;
        bool link_exists;
    };
    const Case cases[] = {{"no such entity", false}, {"an entity without an animator", true}};
    for (const Case& c : cases) {
        Scene scene;
        add_sun(scene);
        add_ground(scene, 2.0f, 0.0f, 0);
        Entity& rider = add_shadow_caster(scene, kEntityFakeShadow | kEntitySilhouetteShadow);
        RecordingAnimator& rider_body = give_animator(rider);
        Entity& bystander = *scene.add_entity();
        RecordingAnimator& bystander_body = give_animator(bystander);
        rider.linked_entity_id = c.link_exists ? scene.add_entity()->id : 9999;
        WaterInfo water;
        rider.render(view, water, false);
        ASSERT_NE(rider.shadow_view, nullptr) << c.what;
        EXPECT_EQ(rider_body.last_view, rider.shadow_view) << c.what;
        EXPECT_EQ(bystander_body.renders, 0) << c.what;
        resources::renderer().forget_queued_view(rider.shadow_view);
    }
}

TEST_F(EntityShadowRenderTest, WithoutTheSilhouetteFlagTheNearShadowKeepsTheBlob)
{
    test_support::SettingsGuard<config::settings::FakeCharacterShadowsSettings> guard(
        config::settings::fake_character_shadows);
    config::settings::fake_character_shadows.bFakeCharacterShadows = true;
    Scene scene;
    add_sun(scene);
    add_ground(scene, 2.0f, 0.0f, 0);
    Entity& entity = add_shadow_caster(scene, kEntityFakeShadow);
    RecordingAnimator& body = give_animator(entity);
    WaterInfo water;
    entity.render(view, water, false);
    EXPECT_EQ(entity.shadow_view, nullptr);
    EXPECT_EQ(entity.shadow_material, nullptr);
    EXPECT_EQ(body.renders, 1);
    ASSERT_TRUE(entity.fake_shadow && entity.fake_shadow->near_mesh);
    EXPECT_EQ(entity.fake_shadow->near_mesh->material, resources::resource_manager().get_shadow_default_material());
}

}  // namespace zyn::scene
