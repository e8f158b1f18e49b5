// Static collision: manifold faces as face bodies with smoothed vertex
// normals, bodies added with their rigid bodies (on the fake kit), the
// contacts of ragdoll bones, and sound occlusion geometry on the silent mixer.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "config/application_settings.h"
#include "core/log/log.h"
#include "core/math/position.h"
#include "platform/audio/silent_mixer.h"
#include "platform/physics/fake_physics_kit.h"
#include "resources/bodies/body.h"
#include "resources/bodies/manifold.h"
#include "scene/entity_fixture.h"
#include "scene/entities/entity_owners.h"
#include "scene/physics/physics_bridge.h"
#include "scene/occluding_sound.h"
#include "scene/scene.h"
#include "scene/physics/scene_static_collision.h"
#include "sound/sound_system.h"
#include "support/seam_guard.h"
#include "support/settings_guard.h"

namespace zyn::scene {

namespace {

using platform::FakePhysicsBody;
using platform::PhysicsMotion;
using platform::PhysicsShapeKind;

using SceneStaticCollisionTest = EntityTest;

// Two triangles folded along the x axis (one flat, one standing up), and a
// vertex no face uses.
std::unique_ptr<resources::Manifold> folded_manifold()
{
    auto manifold = std::make_unique<resources::Manifold>();
    // The vertices start with default normals, so the normals the test checks have to come from
    // the scene. The last point, vertex 4, is the one no face lists.
    for (const core::Vec3& p :
         {core::Vec3(0, 0, 0), core::Vec3(4, 0, 0), core::Vec3(0, 4, 0), core::Vec3(0, 0, 4), core::Vec3(9, 9, 9)})
        manifold->vertices.push_back(resources::ManifoldVertex{p, core::Vec3(), -1.0f});
    resources::ManifoldFace flat;
    flat.count = 3;
    // Only three of the four index places are used, and -1 fills the last. The winding sets the
    // normal: 0, 1, 2 gives +z here, and 0, 1, 3 gives -y for the wall.
    flat.vertex = {0, 1, 2, -1};
    flat.user_value = 7;
    flat.flags = 0x10;
    resources::ManifoldFace wall;
    wall.count = 3;
    wall.vertex = {0, 1, 3, -1};
    manifold->faces = {flat, wall};
    // Has to come after the faces are assigned, because the adjacency is worked out from them.
    manifold->build_adjacency();
    return manifold;
}

// A unit cube of six square faces around the origin.
std::unique_ptr<resources::CompositeBody> cube_body(uint32_t flags)
{
    auto cube = std::make_unique<resources::CompositeBody>();
    // Corners run from 0 to 1 and are shifted by half a unit below to centre the cube. Each face
    // is wound so that its normal points outwards by the right-hand rule; a new face has to keep
    // that order.
    const float corners[6][4][3] = {
        {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
        {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}},
        {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}},
    };
    for (const auto& face : corners) {
        core::Vec4 points[4];
        for (int i = 0; i < 4; ++i)
            points[i] = core::Vec4{face[i][0] - 0.5f, face[i][1] - 0.5f, face[i][2] - 0.5f, 0.0f};
        cube->add_part(std::make_unique<resources::FaceBody>(points, 4));
    }
    // The flags go on the composite, not on its six parts, so the tests see how the body as a
    // whole is treated.
    cube->flags = flags;
    core::Position identity;
    identity.set_identity();
    cube->set_frame(identity);
    return cube;
}

// A single face: a triangle mesh shape for the kit.
std::unique_ptr<resources::FaceBody> triangle_body(uint32_t flags)
{
    const core::Vec4 points[3] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}};
    auto face = std::make_unique<resources::FaceBody>(points, 3);
    face->flags = flags;
    core::Position identity;
    identity.set_identity();
    face->set_frame(identity);
    return face;
}

TEST_F(SceneStaticCollisionTest, ManifoldFacesBecomeFaceBodiesAndVertexNormalsFollowTheFaces)
{
    Scene scene(core::Vec2(-10, -10), core::Vec2(10, 10), 2, 2, 0);
    scene.set_static_collision(folded_manifold());
    const resources::Manifold& manifold = *scene.collision_manifold;

    // One body for each face, in the order of the manifold's faces. The owner of a body is the
    // index of its face, and the face points back to the body, so the two can be found from each
    // other.
    ASSERT_EQ(scene.static_bodies.size(), 2u);
    const auto& flat = static_cast<const resources::FaceBody&>(*scene.static_bodies[0]);
    EXPECT_EQ(flat.owner, 0);
    EXPECT_EQ(scene.static_bodies[1]->owner, 1);
    EXPECT_EQ(flat.user_value, 7);
    EXPECT_EQ(flat.flags, 0x10u);
    EXPECT_EQ(manifold.faces[0].body, &flat);
    EXPECT_FLOAT_EQ(flat.normal.z, 1.0f);
    // The point (1, 1, 0) lies inside the flat triangle, so the grid cell that holds it must list
    // that face's body.
    const GridCell& cell = scene.cell(scene.cell_of_point({1, 1, 0}));
    EXPECT_NE(std::find(cell.objects.begin(), cell.objects.end(), &flat), cell.objects.end());

    struct Case {
        int vertex;
        core::Vec3 normal;
    };
    // One over the square root of two. Vertex 0 belongs to both faces: (0, 0, 1) + (0, -1, 0) =
    // (0, -1, 1), which normalises to (0, -0.7071, 0.7071). Both triangles have an area of 8, so
    // weighting by area would give the same result.
    const float half = 0.70710677f;
    const Case cases[] = {
        {2, {0, 0, 1}},         // only the flat face
        {3, {0, -1, 0}},        // only the wall
        {0, {0, -half, half}},  // both, of equal area
        {4, {0, 1, 0}},         // no face at all
    };
    for (const Case& c : cases) {
        const core::Vec3& n = manifold.vertices[static_cast<size_t>(c.vertex)].normal;
        EXPECT_NEAR(n.x, c.normal.x, 1e-6f) << c.vertex;
        EXPECT_NEAR(n.y, c.normal.y, 1e-6f) << c.vertex;
        EXPECT_NEAR(n.z, c.normal.z, 1e-6f) << c.vertex;
    }
}

TEST_F(SceneStaticCollisionTest, AddedBodiesGetRigidBodiesByTheirFlags)
{
    core::log_settings().edit_mode = true;  // the capture puts the log settings back
    core::log_settings().suppress_performance_warnings = false;
    // The first three fields are the input, the rest is what the rigid body and the log must show.
    struct Case {
        bool cube;
        uint32_t flags;
        bool keyframed;
        PhysicsMotion motion;
        float mass;
        float friction;
        uint32_t layer;
        bool warned;
    };
    // The first two rows differ only in the keyframed argument. Flag 0x20000 makes the body
    // dynamic with mass, lower friction and another layer, while 0x100 changes only the layer. The
    // warning is expected only for the lone triangle that moves, not for the moving cube.
    const Case cases[] = {
        {true, 0, false, PhysicsMotion::fixed, 0.0f, 2.0f, 4, false},
        {true, 0, true, PhysicsMotion::keyframed, 0.0f, 2.0f, 4, false},
        {true, 0x20000, false, PhysicsMotion::dynamic, 30.0f, 0.8f, 13, false},
        {false, 0x20000, false, PhysicsMotion::dynamic, 30.0f, 0.8f, 13, true},
        {true, 0x100, false, PhysicsMotion::fixed, 0.0f, 2.0f, 7, false},
    };
    for (const Case& c : cases) {
        // Each case starts with a fresh bridge and world and an empty log. Otherwise the body
        // count of 1 would not hold, and a warning from an earlier case could be taken for this
        // one's.
        physics_bridge().reset();
        platform::FakePhysicsWorld& world = make_world();
        log.clear();
        Scene scene;
        std::unique_ptr<resources::Body> body = c.cube ? std::unique_ptr<resources::Body>(cube_body(c.flags))
                                                       : triangle_body(c.flags);
        // The scene takes ownership of the body below, so this plain pointer is kept for
        // comparing. It stays usable while the scene holds the body.
        resources::Body* held = body.get();
        core::Position frame = frame_at(3, 0, 1);
        body->set_frame(frame);  // bodies arrive placed
        auto* rigid = static_cast<FakePhysicsBody*>(scene.add_physics_body(std::move(body), frame, c.keyframed));

        ASSERT_NE(rigid, nullptr);
        EXPECT_EQ(rigid->info.motion, c.motion) << c.flags;
        EXPECT_FLOAT_EQ(rigid->info.mass, c.mass) << c.flags;
        EXPECT_FLOAT_EQ(rigid->info.friction, c.friction) << c.flags;
        EXPECT_FLOAT_EQ(rigid->info.restitution, 0.0f);
        EXPECT_EQ(rigid->info.collision_layer, c.layer) << c.flags;
        EXPECT_FLOAT_EQ(rigid->current.position.x, 3.0f);
        // The link runs both ways: user_data leads from the rigid body to the collision body, and
        // the bridge finds the rigid body from the collision body.
        EXPECT_EQ(rigid->user_data, held);
        EXPECT_EQ(rigid->contact_listener != nullptr, c.motion == PhysicsMotion::dynamic)
            << c.flags << ": moving bodies get the contact filter";
        EXPECT_EQ(physics_bridge().find_rigid_body(held), rigid);
        EXPECT_EQ(world.body_count(), 1);
        EXPECT_EQ(scene.static_bodies.back().get(), held);
        // The collision manifold gains the faces of the added body, six for the cube and one for
        // the triangle.
        EXPECT_EQ(scene.collision_manifold->face_count(), c.cube ? 6 : 1);
        EXPECT_EQ(static_cast<const platform::FakePhysicsShape&>(*rigid->info.shape).shape_kind,
                  c.cube ? PhysicsShapeKind::translate : PhysicsShapeKind::mesh);
        EXPECT_EQ(log.logged("PERFORMANCE WARNING: Triangular collision mesh uses dynamic physics"), c.warned)
            << c.flags;
    }
}

TEST_F(SceneStaticCollisionTest, WithoutAWorldOrWhenTheKitRefusesTheBodyStaysInTheScene)
{
    Scene scene;
    // No world has been made yet, so there is no rigid body to return, but the scene still keeps
    // the collision body. A null result therefore does not mean that the body was dropped.
    EXPECT_EQ(scene.add_physics_body(cube_body(0), frame_at(0, 0, 0), false), nullptr);
    EXPECT_EQ(scene.static_bodies.size(), 1u);

    make_world().refuse_bodies = true;
    EXPECT_EQ(scene.add_physics_body(cube_body(0), frame_at(0, 0, 0), false), nullptr);
    EXPECT_TRUE(log.logged("WARNING: The physics kit could not make a rigid body for a collision body"));
    EXPECT_EQ(scene.static_bodies.size(), 2u);
    // Both cubes left their faces in the manifold, 6 + 6 = 12, though neither got a rigid body.
    EXPECT_EQ(scene.collision_manifold->face_count(), 12);
}

TEST_F(SceneStaticCollisionTest, RagdollBoneContactsReachTheEntityOwners)
{
    // Stands in for the entity owners and notes each contact in four parallel lists, where the
    // same index means the same contact. The normal's z is copied out, so the contact point itself
    // need not outlive the call.
    struct Recorder final : EntityOwners {
        void ragdoll_contact(const RagdollBodyListener& listener, const platform::PhysicsBody& other,
                             const platform::PhysicsContactPoint& point) override
        {
            flags.push_back(listener.flag);
            bodies.push_back(listener.body);
            others.push_back(&other);
            normals_z.push_back(point.normal.z);
        }
        std::vector<int32_t> flags;
        std::vector<const platform::PhysicsBody*> bodies;
        std::vector<const platform::PhysicsBody*> others;
        std::vector<float> normals_z;
    } recorder;
    // Declared after the recorder, so it is destroyed first and the recorder is still alive for as
    // long as the guard exists.
    test_support::SeamGuard<EntityOwners> guard(entity_owners_seam(), &recorder);
    platform::FakePhysicsWorld& world = make_world();
    const int32_t slot = physics_bridge().take_slot();
    ASSERT_TRUE(physics_bridge().create_system(slot));
    // The final argument, 6, is what the listener hands back as its flag, which is how a contact
    // is traced to its bone.
    platform::PhysicsBody* bone = physics_bridge().add_ragdoll_bone(10.0f, slot, nullptr, frame_at(0, 0, 1), 0.1f, 0.3f,
                                                                    frame_at(0, 0, 0), {}, 6);
    ASSERT_NE(bone, nullptr);
    platform::PhysicsBodyInfo ground_info;
    ground_info.shape = kit->create_sphere_shape(5.0f);
    platform::PhysicsBody* ground = world.add_body(ground_info);

    // The ground is passed first with a normal of -z, yet the bone's listener is expected to
    // report +z. The bone sits above the contact at z 1, so the normal has been turned to point
    // towards it.
    world.touch(*ground, *bone, {{0, 0, 0.9f}, {0, 0, -1}, 0.01f});
    ASSERT_EQ(recorder.flags.size(), 1u) << "the ground has no listener";
    EXPECT_EQ(recorder.flags[0], 6);
    EXPECT_EQ(recorder.bodies[0], bone);
    EXPECT_EQ(recorder.others[0], ground);
    EXPECT_FLOAT_EQ(recorder.normals_z[0], 1.0f) << "the normal points towards the bone";

    physics_bridge().release_slot(slot);
}

TEST_F(SceneStaticCollisionTest, SoundGeometryIsPlacedByTheFrameAndSilentBodiesAreInactive)
{
    OccludingSound occluding;
    ASSERT_NE(occluding.mixer, nullptr);
    platform::SilentMixer* mixer = occluding.mixer;
    sound::SoundSystem& sound = occluding.sound;

    struct Case {
        uint32_t flags;
        bool active;
    };
    // Either 0x8000 or 0x0002 alone is enough to make the geometry inactive, while 0x10 has no
    // such effect. Inactive geometry is still created, with all six polygons.
    const Case cases[] = {{0, true}, {0x8000, false}, {0x0002, false}, {0x10, true}};
    core::Position frame = frame_at(5, 6, 7);
    // The turn makes the axes differ from the identity, so that mixed-up components show in the
    // checks below.
    frame.rotate_z(1.0f);
    for (const Case& c : cases) {
        std::unique_ptr<resources::CompositeBody> cube = cube_body(c.flags);
        const platform::GeometryHandle geometry = create_entity_sound_geometry(sound, *cube, frame, {2.0f, 2.0f, 3.0f});
        ASSERT_TRUE(geometry) << c.flags;
        // Taken by value from the end of the list, where the geometry just made is found.
        const platform::MixerGeometry made = mixer->live_geometries().back();
        EXPECT_EQ(made.polygons.size(), 6u);
        EXPECT_EQ(made.active, c.active) << c.flags;
        EXPECT_FLOAT_EQ(made.position.y, 6.0f);
        EXPECT_FLOAT_EQ(made.scale.z, 3.0f);
        // The mixer's vectors are gathered across the frame's axes: forward takes their z
        // components and up their y components, so up.x is s.y and up.y is f.y.
        EXPECT_FLOAT_EQ(made.forward.x, frame.s.z);
        EXPECT_FLOAT_EQ(made.up.x, frame.s.y);
        EXPECT_FLOAT_EQ(made.up.y, frame.f.y);
        // The geometry is released through its body, so this has to happen before the cube is
        // destroyed at the end of the pass.
        sound.release_body_sound_geometry(cube.get());
    }

    // The occlusion factor scales what each face muffles (flora: half).
    std::unique_ptr<resources::CompositeBody> cube = cube_body(0);
    ASSERT_TRUE(create_entity_sound_geometry(sound, *cube, frame, {1, 1, 1}));
    const float full = mixer->live_geometries().back().polygons[0].direct_occlusion;
    sound.release_body_sound_geometry(cube.get());
    ASSERT_TRUE(create_entity_sound_geometry(sound, *cube, frame, {1, 1, 1}, 0.5f));
    // Without this check a full value of zero would let the halved comparison pass with 0 = 0.
    EXPECT_GT(full, 0.0f);
    EXPECT_FLOAT_EQ(mixer->live_geometries().back().polygons[0].direct_occlusion, full * 0.5f);
    sound.release_body_sound_geometry(cube.get());

    // With occlusion switched off in the settings no geometry is made and the handle comes back
    // empty, so there is nothing to release for this temporary cube.
    config::settings::sound.bOcclusion = false;
    EXPECT_FALSE(create_entity_sound_geometry(sound, *cube_body(0), frame, {1, 1, 1}));
}

}  // namespace

}  // namespace zyn::scene
