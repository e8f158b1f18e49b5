// Entities: frames and scale, bounds, parents, levels of detail and shadow
// weights, the owners' time scale, and the exchange of frames with the
// physics world (on the fake kit).

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "config/application_settings.h"
#include "config/campaign_settings.h"
#include "core/math/light.h"
#include "platform/physics/fake_physics_kit.h"
#include "resources/bodies/body.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/counting_particle_system.h"
#include "resources/meshes/meta_mesh.h"
#include "scene/entities/entity.h"
#include "scene/entities/entity_owners.h"
#include "scene/entities/particle_system.h"
#include "scene/entity_fixture.h"
#include "scene/physics/physics_bridge.h"
#include "scene/rendering/lod_levels.h"
#include "scene/scene.h"
#include "support/seam_guard.h"
#include "support/settings_guard.h"

namespace zyn::scene {

namespace {

using platform::FakePhysicsBody;
using platform::PhysicsMotion;

// Adds a mesh with bounds and no geometry, which is enough for the entity's bounds. The reference
// is taken before the mesh is moved into the entity and stays good for as long as the entity holds
// it.
resources::Mesh& add_box_mesh(Entity& entity, const core::Vec3& min, const core::Vec3& max)
{
    auto mesh = std::make_unique<resources::Mesh>();
    mesh->bounds.reset();
    mesh->bounds.min = min.to_vec4();
    mesh->bounds.max = max.to_vec4();
    resources::Mesh& held = *mesh;
    entity.add_mesh(std::move(mesh));
    return held;
}

// The body as the entity's physics body, and a rigid body of the motion in the world.
FakePhysicsBody* give_bodies(Entity& entity, resources::Body& body, PhysicsMotion motion)
{
    // The entity borrows the body. In the tests the body is declared after the scene and so is
    // destroyed before it, which is why they set this pointer back to null at the end.
    entity.physics_body = &body;
    platform::PhysicsBodyInfo info;
    info.shape = physics_bridge().kit()->create_sphere_shape(1.0f);
    info.motion = motion;
    info.mass = motion == PhysicsMotion::dynamic ? 1.0f : 0.0f;
    // The cast holds because the bridge's world is the fake one. The test must have called
    // make_world first, or there is no world to add to.
    auto* rigid = static_cast<FakePhysicsBody*>(physics_bridge().world()->add_body(info));
    entity.rigid_body = rigid;
    return rigid;
}

TEST_F(EntityTest, NegativeScaleMirrorsTheMeshesAndScalingBackClearsIt)
{
    Scene scene;
    Entity& entity = *scene.add_entity();
    resources::Mesh& plain = add_box_mesh(entity, {0, 0, 0}, {1, 1, 1});
    resources::Mesh& kept = add_box_mesh(entity, {0, 0, 0}, {1, 1, 1});
    // A mesh with the value 2 is left alone in both directions; the plain one goes from 0 to 1
    // under the mirrored scale and back to 0.
    kept.extra_byte = 2;

    entity.set_frame_scaled(frame_at(0, 0, 0), {1.0f, 1.0f, -1.0f});
    EXPECT_EQ(plain.extra_byte, 1);
    EXPECT_EQ(kept.extra_byte, 2);
    // The scale is kept in the length and sign of the frame's axes, so the mirrored axis itself
    // turns round.
    EXPECT_FLOAT_EQ(entity.frame.u.z, -1.0f);

    entity.set_frame_scaled(frame_at(0, 0, 0), {1.0f, 1.0f, 1.0f});
    EXPECT_EQ(plain.extra_byte, 0);
    EXPECT_EQ(kept.extra_byte, 2);
}

TEST_F(EntityTest, BoundsHoldTheScaledMeshesWithTheCentreInFrameUnits)
{
    Scene scene;
    Entity& entity = *scene.add_entity();
    add_box_mesh(entity, {0, 0, 0}, {2, 2, 2});
    entity.set_frame_scaled(frame_at(0, 0, 0), {2.0f, 2.0f, 2.0f});

    // The box from 0 to 2 doubles to 0 to 4. Its half size is then 2 on each axis, and the radius
    // is the half diagonal, the root of 4 + 4 + 4, about 3.46. Maximum and radius are thus in
    // scaled units, unlike the centre.
    EXPECT_FLOAT_EQ(entity.bounds.max.x, 4.0f);
    EXPECT_FLOAT_EQ(entity.bounds.radius, std::sqrt(12.0f));
    // The frame's scaled axes map the centre back to (2, 2, 2).
    EXPECT_FLOAT_EQ(entity.bounds.center.x, 1.0f);

    // With no meshes the bounds shrink to a point instead of staying in the inverted, empty state,
    // so later code can use them.
    Entity& empty = *scene.add_entity();
    empty.update_bounds();
    EXPECT_FALSE(empty.bounds.is_empty());
    EXPECT_FLOAT_EQ(empty.bounds.radius, 0.0f);
}

TEST_F(EntityTest, PhysicsBodyIsRescaledOnlyBySteps)
{
    struct Case {
        float new_scale;
        float radius;
    };
    // A change of scale by 0.005 is too small and leaves the radius at 1, while one of 0.02 is
    // carried over to the body. Small drifts in scale so do not rebuild the body.
    const Case cases[] = {{1.005f, 1.0f}, {1.02f, 1.02f}, {2.0f, 2.0f}};
    for (const Case& c : cases) {
        Scene scene;
        Entity& entity = *scene.add_entity();
        resources::SphereBody body(1.0f, core::Vec4{});
        entity.physics_body = &body;
        entity.set_frame(frame_at(0, 0, 0), {c.new_scale, c.new_scale, c.new_scale});
        EXPECT_NEAR(body.radius, c.radius, 1e-5f) << c.new_scale;
        // Both flags are set in every case, also in the first, where the body kept its size.
        EXPECT_TRUE(entity.moved);
        EXPECT_TRUE(entity.body_moved);
        // The body is destroyed before the scene at the end of the loop, so the entity must let go
        // of it now.
        entity.physics_body = nullptr;
    }
}

TEST_F(EntityTest, ChildFollowsOnlyAParentWithAPhysicsBodyThatMoved)
{
    Scene scene;
    Entity& parent = *scene.add_entity();
    Entity& child = *scene.add_entity();
    // The frames are set directly to stage one finished move of the parent, from y = 0 to y = 5,
    // with the child one unit to its side. The three calls below all see this same move, so the
    // first two must leave the child where it is for the third to come out at 5.
    child.parent = &parent;
    child.frame = frame_at(1, 0, 0);
    parent.previous_frame = frame_at(0, 0, 0);
    parent.frame = frame_at(0, 5, 0);
    parent.moved = true;

    child.follow_parent(0.02f);
    EXPECT_FLOAT_EQ(child.frame.origin.y, 0.0f) << "a parent without a physics body leads nobody";

    resources::SphereBody body(1.0f, core::Vec4{});
    parent.physics_body = &body;
    child.follow_parent(0.0f);
    EXPECT_FLOAT_EQ(child.frame.origin.y, 0.0f) << "no time, no movement";
    child.follow_parent(0.02f);
    // The child keeps its place relative to the parent: it was at (1, 0, 0) beside a parent at the
    // origin, and the parent's move takes it to (1, 5, 0).
    EXPECT_FLOAT_EQ(child.frame.origin.x, 1.0f);
    EXPECT_FLOAT_EQ(child.frame.origin.y, 5.0f);
    EXPECT_TRUE(child.moved);
    parent.physics_body = nullptr;
}

TEST_F(EntityTest, DetailFactorGivesTheNearAndFarShadowWeights)
{
    struct Case {
        float f;
        float near;
        float far;
    };
    // The near weight falls from 1 at 0.25 to 0 at 0.0225, and the far weight takes up the rest:
    // 0.1 gives 0.0775 / 0.2275, about 0.34 near and 0.66 far. Much lower, the far weight fades
    // too: it is 1 at 0.0009, about 0.41 at 0.0005 and gone by 0.000225. The last row shows that
    // it stops at 0 and does not go negative.
    const Case cases[] = {
        {0.5f, 1.0f, 0.0f},
        {0.25f, (0.25f - 0.0225f) / 0.2275f, 1.0f - (0.25f - 0.0225f) / 0.2275f},
        {0.1f, (0.1f - 0.0225f) / 0.2275f, 1.0f - (0.1f - 0.0225f) / 0.2275f},
        {0.0009f, 0.0f, (0.0009f - 0.000225f) / 0.000675f},
        {0.0005f, 0.0f, (0.0005f - 0.000225f) / 0.000675f},
        {0.0f, 0.0f, 0.0f},
    };
    // One entity serves all the rows, so each result must depend on the new factor alone and not
    // on the one before.
    Entity entity;
    for (const Case& c : cases) {
        entity.set_detail_factor(c.f);
        EXPECT_FLOAT_EQ(entity.near_shadow_weight, c.near) << c.f;
        EXPECT_FLOAT_EQ(entity.far_shadow_weight, c.far) << c.f;
    }
}

TEST_F(EntityTest, LevelOfDetailSizeComesFromDistanceOrTheForcedLevel)
{
    Scene scene;
    scene.lod_factor = 1000.0f;
    Entity& entity = *scene.add_entity();
    // An empty meta mesh is enough to give the entity a level of detail size; the bare entity at
    // the end has none.
    entity.add_meta_mesh(std::make_unique<resources::MetaMesh>());
    entity.frame = frame_at(0, 0, 0);

    entity.update_lod_size({0, 0, 10});
    // The size is the scene's factor over the squared distance: 1000 / (10 * 10) = 10.
    EXPECT_FLOAT_EQ(entity.lod_size, 10.0f);
    entity.update_lod_size({0, 0, 0.5f});
    EXPECT_FLOAT_EQ(entity.lod_size, 1000.0f) << "distances below 1 count as 1";

    // A forced level k sits just below threshold k, where a mesh of five levels shows level k.
    entity.set_forced_lod(2);
    entity.update_lod_size({0, 0, 10});
    // Threshold 2 is 0.0025, and the size is set 0.000005 below it, whatever the distance. Exactly
    // on the threshold the choice of level would hang on how equality is treated.
    EXPECT_FLOAT_EQ(entity.lod_size, 0.0025f - 0.000005f);
    // Goes the whole way round for each level: the forced level gives a size, and choose_lod must
    // turn that size back into the same level.
    for (int32_t level = 0; level < 5; ++level) {
        resources::MetaMesh five_levels;
        five_levels.lod_count = 5;
        entity.set_forced_lod(level);
        entity.update_lod_size({0, 0, 10});
        EXPECT_EQ(resources::choose_lod(five_levels, entity.lod_size), level);
    }
    entity.set_forced_lod(9);  // past the table: the finest threshold's level
    entity.update_lod_size({0, 0, 10});
    EXPECT_FLOAT_EQ(entity.lod_size, 0.00015625f - 0.000005f);

    Entity& bare = *scene.add_entity();
    bare.update_lod_size({0, 0, 10});
    EXPECT_FLOAT_EQ(bare.lod_size, 1.0f) << "an entity without meta meshes keeps its size";
}

TEST_F(EntityTest, AgentEntitiesRunOnTheirAgentsTimeScale)
{
    // Slows agent 3 to half speed and leaves the others at full speed. It is declared before the
    // guard that installs it, so it outlives its use.
    struct HalfSpeed final : EntityOwners {
        float agent_time_scale(int32_t agent) const override { return agent == 3 ? 0.5f : 1.0f; }
    } owners;
    test_support::SeamGuard<EntityOwners> guard(entity_owners_seam(), &owners);
    test_support::SettingsGuard<config::settings::ThreadsSettings> threads{config::settings::threads};
    // With threading off, the animators are stepped directly and record the time they were given.
    // The second half of the test turns it on to see them submitted instead.
    config::settings::threads.bThreadedSkeletalAnimation = false;

    Scene scene;
    Entity& agent = *scene.add_entity();
    agent.kind = kAgentEntityKind;
    agent.owner_index = 3;
    RecordingAnimator& animator = give_animator(agent);
    Entity& prop = *scene.add_entity();
    // The prop has the same owner number but not the agent kind, so the time scale must not reach
    // it: it gets the full 0.04 s where the agent gets 0.02 s.
    prop.owner_index = 3;
    RecordingAnimator& prop_animator = give_animator(prop);

    scene.update(0.04f);
    EXPECT_FLOAT_EQ(animator.last_dt, 0.02f);
    EXPECT_FLOAT_EQ(prop_animator.last_dt, 0.04f);

    config::settings::threads.bThreadedSkeletalAnimation = true;
    animator.frozen = true;
    scene.update(0.04f);
    // The 1 is left from the first, unthreaded update. The sum covers both ways of stepping, so
    // the frozen animator was neither updated nor submitted in the second.
    EXPECT_EQ(animator.updates + animator.submitted, 1) << "a frozen animator is left alone";
    EXPECT_EQ(prop_animator.submitted, 1);
}

TEST_F(EntityTest, MovedEntityKeyframesItsRigidBodyForAtLeastAFortiethOfASecond)
{
    make_world();
    Scene scene;
    Entity& entity = *scene.add_entity();
    resources::SphereBody body(1.0f, core::Vec4{});
    FakePhysicsBody* rigid = give_bodies(entity, body, PhysicsMotion::keyframed);
    // A step of no time before the move. The count of 1 after the next update shows that this one
    // applies no keyframe.
    scene.update(0.0f);

    entity.set_frame(frame_at(3, 0, 0), {1, 1, 1});
    scene.update(0.01f);
    EXPECT_EQ(rigid->keyframes_applied, 1);
    // The step was 0.01 s, but the body gets 1 / 40 = 0.025 s to reach its target, which keeps a
    // very short frame from giving it a huge speed. The step of 0.05 s further down is longer than
    // that and is used as it is.
    EXPECT_FLOAT_EQ(rigid->keyframe_seconds, 0.025f);
    EXPECT_FLOAT_EQ(rigid->keyframe_target.position.x, 3.0f);
    EXPECT_FLOAT_EQ(body.world_center.x, 3.0f);

    // Standing still after a move puts the body there at once, at rest.
    rigid->linear = {1, 0, 0};
    scene.update(0.05f);
    EXPECT_EQ(rigid->keyframes_applied, 1);
    EXPECT_FLOAT_EQ(rigid->current.position.x, 3.0f);
    EXPECT_FLOAT_EQ(rigid->linear.x, 0.0f);

    entity.set_frame(frame_at(4, 0, 0), {1, 1, 1});
    scene.update(0.05f);
    EXPECT_FLOAT_EQ(rigid->keyframe_seconds, 0.05f);
    entity.physics_body = nullptr;
}

TEST_F(EntityTest, PhysicsDrivenEntityTakesTheRigidBodysFrame)
{
    make_world();
    Scene scene;
    Entity& entity = *scene.add_entity();
    resources::SphereBody body(1.0f, core::Vec4{});
    FakePhysicsBody* rigid = give_bodies(entity, body, PhysicsMotion::dynamic);
    entity.physics_driven = true;
    entity.set_frame(frame_at(0, 0, 0), {2, 2, 2});
    auto light = std::make_unique<core::Light>();
    scene.update(0.02f);
    entity.attach_light(std::move(light));
    scene.update(0.02f);

    rigid->current.position = {0, 0, -1};
    scene.update(0.02f);
    EXPECT_TRUE(entity.physics_active);
    EXPECT_FLOAT_EQ(entity.frame.origin.z, -1.0f);
    // A rigid body has no scale of its own, so taking over its frame must put the entity's scale
    // of 2 back on the axes.
    EXPECT_FLOAT_EQ(entity.frame.s.x, 2.0f) << "the scale stays on the axes";
    EXPECT_FLOAT_EQ(body.world_center.z, -1.0f);
    EXPECT_FLOAT_EQ(entity.light->position.z, -1.0f);

    // The body is moved while inactive, to show that the entity goes by the active flag and not by
    // a change in position.
    rigid->active = false;
    rigid->current.position = {0, 0, -2};
    scene.update(0.02f);
    EXPECT_FALSE(entity.physics_active);
    EXPECT_FLOAT_EQ(entity.frame.origin.z, -1.0f) << "a body at rest moves nothing";
    entity.physics_body = nullptr;
}

TEST_F(EntityTest, RemovedEntityTakesItsRigidBodyOutOfTheWorld)
{
    platform::FakePhysicsWorld& world = make_world();
    Scene scene;
    Entity& entity = *scene.add_entity();
    auto body = std::make_unique<resources::SphereBody>(1.0f, core::Vec4{});
    platform::PhysicsBodyInfo info;
    info.shape = kit->create_sphere_shape(1.0f);
    platform::PhysicsBody* rigid = world.add_body(info);
    // The bridge keeps its own link from the resource body to the rigid body, apart from the
    // entity's pointers. Removal has to clear this link as well, or a later lookup would return a
    // body that has left the world.
    physics_bridge().register_body(body.get(), rigid);
    entity.physics_body = body.get();
    entity.rigid_body = rigid;
    // Moving the unique_ptr hands the body to the scene without moving the object, so the
    // addresses held by the entity and the bridge stay good.
    scene.static_bodies.push_back(std::move(body));

    scene.remove_entity(entity.id);
    EXPECT_EQ(world.body_count(), 0);
    EXPECT_EQ(physics_bridge().find_rigid_body(scene.static_bodies[0].get()), nullptr);
    EXPECT_EQ(scene.static_bodies[0]->owner, -1) << "the body stays with the scene, ownerless";
}

TEST_F(EntityTest, ParticleSystemsAreFoundAndRemovedByKind)
{
    Entity entity;
    // Kind 4 comes twice, on both sides of 7, so removal has to take out more than one match. It
    // also moves kind 7 from index 1 to index 0, which means that an index found earlier is no
    // longer good after a removal.
    for (int32_t kind : {4, 7, 4}) {
        auto system = std::make_unique<ParticleSystem>(0);
        system->kind = kind;
        entity.attach_particle_system(std::move(system));
    }
    EXPECT_EQ(entity.find_particle_system(7), 1);
    EXPECT_EQ(entity.find_particle_system(9), -1);
    entity.remove_particle_systems(4);
    ASSERT_EQ(entity.particle_systems.size(), 1u);
    EXPECT_EQ(entity.find_particle_system(7), 0);
    // As an argument for removal, -1 stands for all kinds, whereas as the result of a search it
    // means that nothing was found.
    entity.remove_particle_systems(-1);
    EXPECT_TRUE(entity.particle_systems.empty());
}

// A prop the scene's frames found without particle systems catches fire:
// from the next frame the fire moves with the prop's mesh and the prop's
// bounds make room for it.
TEST_F(EntityTest, AParticleSystemLitOnAnEntitysMeshIsSteppedAndSizedFromTheNextFrame)
{
    Scene scene;
    Entity& prop = *scene.add_entity();
    prop.frame = frame_at(5, 0, 0);
    auto meta = std::make_unique<resources::MetaMesh>();
    for (int32_t level = 0; level < 2; ++level) {
        auto mesh = std::make_unique<resources::Mesh>();
        mesh->local_frame.origin = core::Vec4{0.0f, 1.0f, 0.0f, 0.0f};
        meta->add_mesh(level, std::move(mesh));
    }
    // The mesh is owned through a pointer, so this reference survives the move of the meta mesh
    // into the prop.
    resources::Mesh& drawn = *meta->lod_lists[0][0];
    prop.add_meta_mesh(std::move(meta));
    // A few frames without particles come first, so the scene has already dealt with the prop as
    // one that has none.
    for (int frame = 0; frame < 3; ++frame)
        scene.update(0.02f);
    const float radius_before = prop.bounds.radius;

    auto fire = std::make_unique<resources::CountingParticleSystem>();
    resources::CountingParticleSystem& lit = *fire;
    drawn.attach_particle_system(std::move(fire));
    // Particles step only once per interval: till then the smoke keeps the radius it is given.
    test_support::SettingsGuard<config::settings::ParticleSystemsSettings> particles{
        config::settings::particle_systems};
    config::settings::particle_systems.fParticleSystemUpdateInterval = 100.0f;
    auto smoke = std::make_unique<ParticleSystem>(0);
    // Larger than the prop's bounds by 7, so the new radius can come from the smoke alone.
    smoke->radius = radius_before + 7.0f;
    drawn.attach_particle_system(std::move(smoke));
    scene.update(0.02f);

    // The fire was attached after three updates and before the fourth, so it has been stepped
    // once.
    EXPECT_EQ(lit.steps, 1);
    // The fire gets the mesh's place in the world and not the prop's: the prop at (5, 0, 0) and
    // the mesh's offset of 1 in y give (5, 1, 0).
    EXPECT_TRUE(lit.last_frame.equals(prop.frame.transform_to_global(drawn.local_frame)));
    EXPECT_FLOAT_EQ(prop.bounds.radius, radius_before + 7.0f);
}

}  // namespace

}  // namespace zyn::scene
