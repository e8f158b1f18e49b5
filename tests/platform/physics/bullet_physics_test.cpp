// The physics layer on Bullet, run for real: bodies fall, rest, follow
// keyframes and pass through layers that must not collide.

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/physics/bullet_physics_kit.h"
#include "platform/physics/physics_world.h"

namespace zyn::platform {

namespace {

using platform::PhysicsBody;
using platform::PhysicsBodyInfo;
using platform::PhysicsKit;
using platform::PhysicsLayerFilter;
using platform::PhysicsMotion;
using platform::PhysicsShapeRef;
using platform::PhysicsTransform;
using platform::PhysicsVector;
using platform::PhysicsWorld;
using platform::PhysicsWorldInfo;

// In seconds, so one simulated second is 40 steps. Both run() and the bounce loop derive their
// step counts from it, so changing it changes how finely each test simulates, not how long.
constexpr float kBulletPhysicsStep = 0.025f;

// A function-local static, because keep_report is a free function with no object to store its
// texts in. The list outlives each fixture, which is why SetUp clears it.
std::vector<std::string>& reports()
{
    static std::vector<std::string> texts;
    return texts;
}

// Copies the text into a std::string, so the entry stays valid after the caller's buffer is gone.
void keep_report(const char* text) { reports().emplace_back(text); }

// Gives each test a kit, one world and helpers for the usual ground and sphere. Bodies are handled
// as plain pointers obtained from the world, so replacing the world means fetching new ones. Tests
// with several cases either call SetUp again or assign a new world, so that no body of one case
// can touch those of the next.
class BulletPhysicsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The list is shared by the whole process. Without this, RefusedShapesAndBodiesAreReported
        // would also count reports left by earlier tests.
        reports().clear();
        kit = platform::create_bullet_physics_kit();
        kit->set_report_handler(keep_report);
        world = kit->create_world(PhysicsWorldInfo{});
        ASSERT_NE(world, nullptr);
    }

    // A 20 x 20 square at z = 0 as a two-triangle mesh.
    PhysicsShapeRef ground_mesh()
    {
        // The triangles share the diagonal y = x and run counter-clockwise seen from above, so
        // their normals point to +z, which the contact tests check. Bodies dropped at (1, 2) land
        // on the second triangle, about 0.71 from the diagonal, so a sphere of radius 0.5 touches
        // one face and not the shared edge.
        return kit->create_mesh_shape({{-10, -10, 0}, {10, -10, 0}, {10, 10, 0}, {-10, 10, 0}}, {0, 1, 2, 0, 2, 3},
                                      0.05f);
    }

    // The transform stays at its default, and the tests count on the face then lying at z = 0. The
    // result is not checked here, so callers that depend on it assert it themselves.
    PhysicsBody* add_ground(PhysicsShapeRef shape, uint32_t layer)
    {
        PhysicsBodyInfo info;
        info.shape = std::move(shape);
        info.motion = PhysicsMotion::fixed;
        info.friction = 2.0f;
        info.restitution = 0.0f;
        info.collision_layer = layer;
        return world->add_body(info);
    }

    // z is the height of the centre. With a radius of 0.5 the sphere rests at z = 0.5, so a drop
    // from 3.0 leaves a gap of 2.5 to fall through. Restitution 0 keeps it from bouncing before
    // the rest height is checked.
    PhysicsBody* drop_sphere(float z, uint32_t layer)
    {
        PhysicsBodyInfo info;
        info.shape = kit->create_sphere_shape(0.5f);
        info.motion = PhysicsMotion::dynamic;
        info.mass = 1.0f;
        info.restitution = 0.0f;
        info.transform.position = {1.0f, 2.0f, z};
        info.collision_layer = layer;
        return world->add_body(info);
    }

    // The step count is cut down to a whole number, so a time that is not a multiple of the step
    // loses its remainder: 0.25 s makes 10 steps, and 0.26 s would make 10 as well.
    void run(float seconds)
    {
        for (int i = 0; i < static_cast<int>(seconds / kBulletPhysicsStep); ++i)
            world->step(kBulletPhysicsStep);
    }

    // Declared before the world because members are destroyed in reverse order: at the end of a
    // test the world goes first, then the kit that made it.
    std::unique_ptr<PhysicsKit> kit;
    std::unique_ptr<PhysicsWorld> world;
};

TEST_F(BulletPhysicsTest, DroppedSphereComesToRestOnStaticFace)
{
    struct Case {
        const char* name;
        bool single_triangle;
    };
    // The same drop is made onto a mesh and onto a single triangle shape, as both must hold a body
    // up.
    for (const Case c : {Case{"mesh", false}, Case{"triangle", true}}) {
        SCOPED_TRACE(c.name);
        // A fresh kit and world, so the first case's ground cannot hold up the second case's
        // sphere.
        SetUp();
        // At y = 2 this triangle spans x from -4 to 4, so the sphere coming down at (1, 2) lands
        // well inside it.
        PhysicsShapeRef face = c.single_triangle ? kit->create_triangle_shape({-10, -10, 0}, {10, -10, 0}, {0, 10, 0})
                                                 : ground_mesh();
        ASSERT_NE(add_ground(face, 0), nullptr);
        PhysicsBody* sphere = drop_sphere(3.0f, 0);
        ASSERT_NE(sphere, nullptr);
        run(4.0f);
        const PhysicsTransform at = sphere->transform();
        // The height shows that the face stopped the sphere. The x and y checks below show that it
        // neither slid nor rolled away, and the speed check that it has settled and is not just
        // passing this height.
        EXPECT_NEAR(at.position.z, 0.5f, 0.06f);
        EXPECT_NEAR(at.position.x, 1.0f, 0.05f);
        EXPECT_NEAR(at.position.y, 2.0f, 0.05f);
        const PhysicsVector v = sphere->linear_velocity();
        EXPECT_LT(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 0.05f);
    }
}

// A limb's capsule (from the body's origin along x, as a bone's lies)
// dropped flat on the ground: held from rolling and spinning, it comes to
// rest and sleeps; a round body free to roll rocks on and never does.
TEST_F(BulletPhysicsTest, ALyingCapsuleHeldFromRollingComesToRestAndSleeps)
{
    struct Case {
        const char* name;
        float rolling_friction;
        bool sleeps;
    };
    // The two cases differ in rolling friction alone, so a difference in sleeping can come from
    // nothing else.
    for (const Case c : {Case{"held", 0.1f, true}, Case{"free to roll", 0.0f, false}}) {
        SCOPED_TRACE(c.name);
        SetUp();
        ASSERT_NE(add_ground(ground_mesh(), 0), nullptr);
        PhysicsBodyInfo info;
        // The body's origin is one end of the axis, not its middle, so the limb covers x from 1.0
        // to 1.4 in the world. Its underside starts at 0.3 - 0.05 = 0.25 above the ground.
        info.shape = kit->create_capsule_shape({0.0f, 0.0f, 0.0f}, {0.4f, 0.0f, 0.0f}, 0.05f);
        info.motion = PhysicsMotion::dynamic;
        info.mass = 4.0f;
        info.linear_damping = 0.7f;
        info.angular_damping = 0.7f;
        info.friction = 1.23f;
        info.rolling_friction = c.rolling_friction;
        info.deactivation_level = 2;
        info.transform.position = {1.0f, 2.0f, 0.3f};
        PhysicsBody* limb = world->add_body(info);
        ASSERT_NE(limb, nullptr);
        run(6.0f);
        EXPECT_EQ(limb->is_active(), !c.sleeps);
        // The origin lies on the capsule's axis, so a limb lying on the ground has it roughly one
        // radius, 0.05, above the face.
        EXPECT_GT(limb->transform().position.z, 0.0f) << "lies on the ground, not below it";
    }
}

// A body lying still sleeps once it has stayed below its thresholds for the
// world's still time, and not before (the sphere lands at once).
TEST_F(BulletPhysicsTest, ABodyLyingStillSleepsAfterTheWorldsStillTime)
{
    struct Case {
        float still_seconds;
        float watched;  // seconds after the drop
        bool asleep;
    };
    // The cases bracket each still time from both sides. Watching for 1.5 s gives opposite answers
    // for 1 s and 2 s, which proves that the world's setting decides and not a fixed time.
    for (const Case c :
         {Case{1.0f, 0.5f, false}, Case{1.0f, 1.5f, true}, Case{2.0f, 1.5f, false}, Case{2.0f, 2.5f, true}}) {
        SCOPED_TRACE(testing::Message() << c.still_seconds << " s still, watched " << c.watched << " s");
        PhysicsWorldInfo info;
        info.still_seconds_before_sleep = c.still_seconds;
        // Only the world is replaced, since the still time belongs to it. The kit, and the shapes
        // it makes, serve all the cases.
        world = kit->create_world(info);
        ASSERT_NE(world, nullptr);
        ASSERT_NE(add_ground(ground_mesh(), 0), nullptr);
        // The gap is 0.02, so the fall takes next to nothing of the watched time and the still
        // time starts almost with the drop.
        PhysicsBody* sphere = drop_sphere(0.52f, 0);
        ASSERT_NE(sphere, nullptr);
        run(c.watched);
        EXPECT_EQ(!sphere->is_active(), c.asleep);
    }
    world = kit->create_world(PhysicsWorldInfo{});  // the kit's own still time again
}

// A body put to sleep in the air stays where it was, step after step,
// until a push wakes it; a fixed body is left as it is.
TEST_F(BulletPhysicsTest, ABodyPutToSleepStaysAsleepUntilAPushWakesIt)
{
    ASSERT_NE(add_ground(ground_mesh(), 0), nullptr);
    PhysicsBody* sphere = drop_sphere(3.0f, 0);
    ASSERT_NE(sphere, nullptr);
    // Eight steps are enough to get the sphere falling but leave it far above the ground, so the
    // sleep has to stop a body in motion.
    run(0.2f);
    ASSERT_TRUE(sphere->is_active());
    sphere->put_to_sleep();
    const PhysicsVector held = sphere->transform().position;
    run(2.0f);
    EXPECT_FALSE(sphere->is_active());
    // Compared exactly, without a tolerance: a sleeping body must not be moved at all, and two
    // seconds of even slight drift would show here.
    EXPECT_EQ(sphere->transform().position, held);
    EXPECT_EQ(sphere->linear_velocity(), (PhysicsVector{0, 0, 0}));

    // Applied at the centre, so it adds no spin. With a mass of 1 it gives a downward speed of 1.
    sphere->apply_point_impulse({0, 0, -1}, sphere->transform().position);
    run(1.0f);
    // The push alone would carry the sphere about 1 unit in the second, so going further down than
    // that shows that gravity acts on it again.
    EXPECT_LT(sphere->transform().position.z, held.z - 1.0f) << "woken, it falls again";

    PhysicsBody* ground = add_ground(ground_mesh(), 0);
    ASSERT_NE(ground, nullptr);
    // Whether a fixed body counts as active is left open. The test asks only that put_to_sleep
    // does not change the answer.
    const bool was_active = ground->is_active();
    ground->put_to_sleep();
    EXPECT_EQ(ground->is_active(), was_active);
}

// The body is given a target pose and a time, the world is stepped for just that time, and the
// pose is read back. No mass is set, as keyframed motion follows velocities and not forces.
TEST_F(BulletPhysicsTest, KeyframedBodyReachesItsTarget)
{
    PhysicsBodyInfo info;
    info.shape = kit->create_box_shape({0.5f, 0.5f, 0.5f}, 0.05f);
    info.motion = PhysicsMotion::keyframed;
    PhysicsBody* body = world->add_body(info);
    ASSERT_NE(body, nullptr);
    // A quarter turn about z while moving to (2, -1, 3).
    const float half = std::numbers::pi_v<float> / 4.0f;
    PhysicsTransform target{{2.0f, -1.0f, 3.0f}, {0.0f, 0.0f, std::sin(half), std::cos(half)}};
    // The time must match the run below. Covering (2, -1, 3) in 0.5 s takes a velocity of (4, -2,
    // 6), so running for longer would carry the body past the target.
    body->apply_hard_keyframe(target, 0.5f);
    run(0.5f);
    const PhysicsTransform at = body->transform();
    EXPECT_NEAR(at.position.x, 2.0f, 1e-3f);
    EXPECT_NEAR(at.position.y, -1.0f, 1e-3f);
    EXPECT_NEAR(at.position.z, 3.0f, 1e-3f);
    // Signs are dropped because q and -q describe the same rotation, and either may be read back.
    EXPECT_NEAR(std::fabs(at.rotation.z), std::sin(half), 1e-3f);
    EXPECT_NEAR(std::fabs(at.rotation.w), std::cos(half), 1e-3f);
    // Gravity does not pull a keyframed body, and zero velocities stop it.
    body->set_velocities({}, {});
    run(0.5f);
    EXPECT_NEAR(body->transform().position.z, 3.0f, 1e-3f);
}

TEST_F(BulletPhysicsTest, LayersThatMustNotCollidePassThrough)
{
    PhysicsLayerFilter filter;
    // Bit n of a mask stands for layer n. Bit 0 is clear in both masks, so layer 0 goes on meeting
    // every layer.
    filter.disable_collisions(0xFFFFFFFEu, 0xFFFFFFFEu);  // nothing among 1..31
    // Has to follow the call above, which covers the pair 4 and 2 as well and would disable it
    // again.
    filter.enable_collisions(1u << 4, 1u << 2);
    struct Case {
        uint32_t ground_layer;
        uint32_t sphere_layer;
        bool rests;
    };
    const Case cases[] = {
        {0, 9, true},   // layer 0 meets everything
        {4, 2, true},   // an enabled pair
        {4, 3, false},  // a disabled pair
        {1, 1, false},  // a layer with itself, disabled
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ground_layer << " under " << c.sphere_layer);
        SetUp();
        // SetUp made a new world that knows nothing of the filter, so it is set again for each
        // case, before any body is added.
        world->set_layer_filter(filter);
        ASSERT_NE(add_ground(ground_mesh(), c.ground_layer), nullptr);
        PhysicsBody* sphere = drop_sphere(2.0f, c.sphere_layer);
        run(2.0f);
        // A resting sphere ends at its radius above the face. One that passes must be 2 units
        // below it after 2 s, so that merely sinking into the ground does not count as passing.
        if (c.rests)
            EXPECT_NEAR(sphere->transform().position.z, 0.5f, 0.06f);
        else
            EXPECT_LT(sphere->transform().position.z, -2.0f);
    }
}

// The sphere starts in layer 4, which the filter lets meet layer 5, and first comes to rest. It is
// then moved to layer 6, which must not meet layer 5.
TEST_F(BulletPhysicsTest, LayerChangeOfARestingBodyLetsItFall)
{
    PhysicsLayerFilter filter;
    filter.disable_collisions(1u << 5, 1u << 6);
    world->set_layer_filter(filter);
    add_ground(ground_mesh(), 5);
    PhysicsBody* sphere = drop_sphere(1.0f, 4);
    run(2.0f);
    ASSERT_NEAR(sphere->transform().position.z, 0.5f, 0.06f);
    // The sphere already touches the ground here, so the new layer must also end a contact that
    // exists, not just keep new ones from forming.
    sphere->set_collision_layer(6);
    EXPECT_EQ(sphere->collision_layer(), 6u);
    run(1.0f);
    EXPECT_LT(sphere->transform().position.z, -1.0f);
}

TEST_F(BulletPhysicsTest, RefusedShapesAndBodiesAreReported)
{
    // Three vertices allow the indices 0 to 2, so the index 3 points past the end.
    EXPECT_EQ(kit->create_mesh_shape({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 3}, 0.05f), nullptr);
    // Refused for having no triangles at all, as the index list is empty.
    EXPECT_EQ(kit->create_mesh_shape({{0, 0, 0}, {1, 0, 0}}, {}, 0.05f), nullptr);
    EXPECT_EQ(kit->create_list_shape({}), nullptr);
    // The mass is left at its default while the motion is dynamic, and such a body has to be
    // refused.
    PhysicsBodyInfo massless;
    massless.shape = kit->create_sphere_shape(1.0f);
    massless.motion = PhysicsMotion::dynamic;
    EXPECT_EQ(world->add_body(massless), nullptr);
    // Three refused shapes and one refused body, with one report for each. The valid sphere shape
    // made in between must add none.
    EXPECT_EQ(reports().size(), 4u);
    EXPECT_EQ(world->body_count(), 0);
}

// A body given its mass, surface and damping after it was made (as a
// shield that breaks off gets them) moves by them: damping slows it, a
// lively surface bounces it back, and every value reads back as given.
TEST_F(BulletPhysicsTest, AMaterialGivenAfterCreationChangesHowTheBodyMoves)
{
    using platform::PhysicsBodyMaterial;
    // In order: mass, friction, restitution and linear damping, as the read-back at the end of the
    // test confirms.
    const PhysicsBodyMaterial shield{8.0f, 0.2f, 0.65f, 0.5f};

    // Damping, with nothing else acting: 4 m/s halves over a second at 0.5.
    PhysicsWorldInfo still;
    // Without gravity or a ground, damping is the one thing that can change the speed.
    still.gravity = {0.0f, 0.0f, 0.0f};
    world = kit->create_world(still);
    struct DampingCase {
        const char* name;
        bool damped;
        float speed;
    };
    // Bullet scales the velocity by (1 - damping) to the power of the step time. Over 40 steps of
    // 0.025 s that multiplies up to 0.5, so 4 becomes 2. A plain factor of 1 - 0.5 x 0.025 per
    // step would leave about 2.4, outside the tolerance.
    for (const DampingCase& c : {DampingCase{"as made", false, 4.0f}, DampingCase{"damped", true, 2.0f}}) {
        SCOPED_TRACE(c.name);
        PhysicsBody* body = drop_sphere(10.0f, 0);
        ASSERT_NE(body, nullptr);
        if (c.damped)
            body->set_material(shield);
        body->set_velocities({4.0f, 0.0f, 0.0f}, {});
        run(1.0f);
        EXPECT_NEAR(body->linear_velocity().x, c.speed, 0.1f);
        world->remove_body(body);
    }

    // Restitution: a sphere dropped 2 m onto a lively floor comes back up
    // only when it is lively itself.
    world = kit->create_world(PhysicsWorldInfo{});
    PhysicsBody* floor = add_ground(ground_mesh(), 0);
    ASSERT_NE(floor, nullptr);
    // A restitution of 1 lets the sphere's own value decide the bounce. With the two multiplied,
    // as Bullet does by default, the pairs give 0 for the dead sphere and 0.65 for the lively one.
    floor->set_material({0.0f, 0.5f, 1.0f, 0.0f});
    struct BounceCase {
        const char* name;
        float restitution;
        bool bounces;
    };
    for (const BounceCase& c : {BounceCase{"dead", 0.0f, false}, BounceCase{"lively", 0.65f, true}}) {
        SCOPED_TRACE(c.name);
        PhysicsBody* sphere = drop_sphere(2.5f, 0);
        ASSERT_NE(sphere, nullptr);
        sphere->set_material({1.0f, 0.5f, c.restitution, 0.0f});
        bool landed = false;
        // Recorded only once the sphere has landed. Otherwise the drop height of 2.5 would be the
        // maximum in both cases.
        float highest_after = 0.0f;
        // Stepped by hand because run() shows only the final state, and the peak of the bounce
        // lies somewhere between two steps.
        for (int i = 0; i < static_cast<int>(2.0f / kBulletPhysicsStep); ++i) {
            world->step(kBulletPhysicsStep);
            const float z = sphere->transform().position.z;
            landed = landed || z < 0.6f;
            if (landed)
                highest_after = std::max(highest_after, z);
        }
        EXPECT_TRUE(landed);
        // The bounce keeps 0.65 of the speed and so about 0.42 of the height: a fall of 2 gives a
        // rise of about 0.85, to z = 1.35. The limit of 1.0 lies between that and the rest height
        // of 0.5.
        EXPECT_EQ(highest_after > 1.0f, c.bounces) << "rose to " << highest_after;
        world->remove_body(sphere);
    }

    // Read back; a fixed body keeps no mass, and a mass of 0 is refused.
    PhysicsBody* body = drop_sphere(5.0f, 0);
    ASSERT_NE(body, nullptr);
    body->set_material(shield);
    const PhysicsBodyMaterial read = body->material();
    EXPECT_FLOAT_EQ(read.mass, 8.0f);
    EXPECT_FLOAT_EQ(read.friction, 0.2f);
    EXPECT_FLOAT_EQ(read.restitution, 0.65f);
    EXPECT_FLOAT_EQ(read.linear_damping, 0.5f);
    // All values but the mass repeat those already set, so the check that follows is about the
    // refused mass alone.
    body->set_material({0.0f, 0.2f, 0.65f, 0.5f});
    EXPECT_FLOAT_EQ(body->material().mass, 8.0f);
    // The floor was given a mass of 0 together with a restitution of 1. The material is taken for
    // a fixed body while its mass stays 0.
    EXPECT_FLOAT_EQ(floor->material().mass, 0.0f);
    EXPECT_FLOAT_EQ(floor->material().restitution, 1.0f);
}

// The second call passes the same pointer after the body has left the world. It must return false
// and leave the count at 0.
TEST_F(BulletPhysicsTest, RemovedBodyLeavesTheWorldOnce)
{
    PhysicsBody* body = add_ground(ground_mesh(), 0);
    ASSERT_EQ(world->body_count(), 1);
    EXPECT_TRUE(world->remove_body(body));
    EXPECT_FALSE(world->remove_body(body));
    EXPECT_EQ(world->body_count(), 0);
}

TEST_F(BulletPhysicsTest, RagdollJointHoldsTwoBodiesTogetherUntilTheSystemGoes)
{
    add_ground(ground_mesh(), 0);
    platform::PhysicsSystem* system = world->create_system();
    system->set_system_group(1);  // the ends overlap at the pivot
    PhysicsBodyInfo info;
    // The axis runs 0.25 to each side of the origin. With the bodies at x = 0 and x = 0.5, the
    // right end of one and the left end of the other meet at x = 0.25, where the joint has its
    // pivot.
    info.shape = kit->create_capsule_shape({-0.25f, 0, 0}, {0.25f, 0, 0}, 0.1f);
    info.motion = PhysicsMotion::dynamic;
    info.mass = 5.0f;
    info.transform.position = {0.0f, 0.0f, 2.0f};
    PhysicsBody* upper = system->add_body(info);
    info.transform.position = {0.5f, 0.0f, 2.0f};
    PhysicsBody* lower = system->add_body(info);
    ASSERT_NE(upper, nullptr);
    ASSERT_NE(lower, nullptr);
    platform::PhysicsRagdollJoint joint;
    // Given in world coordinates at the height of the bodies, not relative to either of them.
    joint.pivot = {0.25f, 0.0f, 2.0f};
    joint.twist_axis = {1, 0, 0};
    joint.plane_axis = {0, 1, 0};
    joint.cone_min = -0.5f;
    joint.cone_max = 0.5f;
    joint.plane_max = 0.3f;
    joint.twist_min = -0.2f;
    joint.twist_max = 0.2f;
    EXPECT_TRUE(system->add_ragdoll_joint(*lower, *upper, joint));
    // Despite its name this is a small sphere far from the rest. It is added to the world and not
    // to the system, so a joint to it must be refused.
    PhysicsBody* ground = world->add_body([&] {
        PhysicsBodyInfo other;
        other.shape = kit->create_sphere_shape(0.1f);
        other.transform.position = {50, 50, 50};
        return other;
    }());
    EXPECT_FALSE(system->add_ragdoll_joint(*lower, *ground, joint)) << "not a body of the system";
    run(3.0f);
    // The ends that met at the pivot still meet, within the solver's slack.
    auto end_of = [](PhysicsBody* body, float x) {
        const PhysicsTransform t = body->transform();
        const platform::PhysicsQuaternion& q = t.rotation;
        // The body's x axis turned by q.
        const float ax = 1 - 2 * (q.y * q.y + q.z * q.z);
        const float ay = 2 * (q.x * q.y + q.w * q.z);
        const float az = 2 * (q.x * q.z - q.w * q.y);
        return PhysicsVector{t.position.x + ax * x, t.position.y + ay * x, t.position.z + az * x};
    };
    const PhysicsVector a = end_of(upper, 0.25f);
    const PhysicsVector b = end_of(lower, -0.25f);
    EXPECT_LT(std::hypot(a.x - b.x, a.y - b.y, a.z - b.z), 0.05f);
    EXPECT_LT(upper->transform().position.z, 0.5f) << "the ragdoll fell to the ground";
    // The mesh, the two limbs and the far sphere make four. Removing the system takes its two
    // limbs along and leaves the other two.
    EXPECT_EQ(world->body_count(), 4);
    EXPECT_TRUE(world->remove_system(system));
    EXPECT_EQ(world->body_count(), 2);
    EXPECT_FALSE(world->remove_system(system));
}

}  // namespace

namespace {

// Each call appends to all three lists, so equal indices describe the same contact point. The
// points are stored as copies, as they are read after the step that delivered them.
struct ContactRecorder final : platform::PhysicsContactListener {
    void contact_point(PhysicsBody& body, PhysicsBody& other, const platform::PhysicsContactPoint& point) override
    {
        bodies.push_back(&body);
        others.push_back(&other);
        points.push_back(point);
    }
    std::vector<PhysicsBody*> bodies;
    std::vector<PhysicsBody*> others;
    std::vector<platform::PhysicsContactPoint> points;
};

TEST_F(BulletPhysicsTest, ListenersHearTheContactsOfTheirBodiesAfterEachStep)
{
    PhysicsBody* ground = add_ground(ground_mesh(), 0);
    // The underside starts 0.1 above the ground, more than a single step of falling covers, so the
    // first step must report nothing.
    PhysicsBody* sphere = drop_sphere(0.6f, 0);
    ContactRecorder on_sphere;
    ContactRecorder on_ground;
    sphere->contact_listener = &on_sphere;
    world->step(kBulletPhysicsStep);
    EXPECT_TRUE(on_sphere.points.empty()) << "still falling";

    run(1.0f);
    // Fatal on purpose: calling back() on an empty list is undefined, so the test must stop here
    // if nothing was heard.
    ASSERT_FALSE(on_sphere.points.empty());
    const platform::PhysicsContactPoint& last = on_sphere.points.back();
    EXPECT_EQ(on_sphere.bodies.back(), sphere);
    EXPECT_EQ(on_sphere.others.back(), ground);
    // The normal points towards the body that listens. The same contact heard by the ground
    // further down must therefore point to -z.
    EXPECT_GT(last.normal.z, 0.99f) << "from the ground towards the sphere";
    EXPECT_NEAR(last.position.z, 0.0f, 0.06f);
    EXPECT_GE(last.depth, 0.0f);

    // Detached before the ground's listener is attached, so the next step tests the ground's side
    // on its own.
    sphere->contact_listener = nullptr;
    ground->contact_listener = &on_ground;
    world->step(kBulletPhysicsStep);
    ASSERT_FALSE(on_ground.points.empty());
    EXPECT_EQ(on_ground.others.back(), sphere);
    EXPECT_LT(on_ground.points.back().normal.z, -0.99f);
}

// A listener that rejects points as they are found: the step neither
// solves nor reports them, so a sphere whose ground contacts are all
// rejected falls through the ground; accepted points rest it on the
// ground. Each point found tells the parts met and the face's own normal.
struct ContactVeto final : platform::PhysicsContactListener {
    // Counts the points that reach the stage after solving. Together with the list of added points
    // it tells a rejected contact from one that never arose.
    void contact_point(PhysicsBody&, PhysicsBody&, const platform::PhysicsContactPoint&) override { ++reported; }
    // Every point is recorded before the answer is given, so the details of rejected points can be
    // checked too. Returning false drops the point from the step.
    bool contact_point_added(PhysicsBody& body, PhysicsBody& other, const platform::PhysicsContactAdded& point) override
    {
        bodies.push_back(&body);
        others.push_back(&other);
        added.push_back(point);
        return accept;
    }
    bool accept = true;
    int32_t reported = 0;
    std::vector<PhysicsBody*> bodies;
    std::vector<PhysicsBody*> others;
    std::vector<platform::PhysicsContactAdded> added;
};

// The three cases show that accepting leaves the contact as it was, and that a rejection by the
// listener of either body is enough to cancel it.
TEST_F(BulletPhysicsTest, ContactListenersRejectPointsBeforeTheyAreSolved)
{
    struct Case {
        const char* what;
        bool listen_on_sphere;
        bool accept;
        bool rests_on_ground;
    };
    const Case cases[] = {
        {"the sphere's listener accepts", true, true, true},
        {"the sphere's listener rejects", true, false, false},
        {"the ground's listener rejects", false, false, false},
    };
    for (const Case& c : cases) {
        SetUp();
        PhysicsBody* ground = add_ground(ground_mesh(), 0);
        PhysicsBody* sphere = drop_sphere(0.6f, 0);
        ContactVeto veto;
        veto.accept = c.accept;
        (c.listen_on_sphere ? sphere : ground)->contact_listener = &veto;
        run(1.0f);
        const float z = sphere->transform().position.z;
        if (c.rests_on_ground) {
            EXPECT_NEAR(z, 0.5f, 0.1f) << c.what;
            EXPECT_GT(veto.reported, 0) << c.what;
        } else {
            EXPECT_LT(z, -1.0f) << c.what << ": fell through";
            EXPECT_EQ(veto.reported, 0) << c.what << ": rejected points are not reported";
        }
        ASSERT_FALSE(veto.added.empty()) << c.what;
        // The first point found is the one to check: the sphere then still comes from above, while
        // one falling through may meet the face from other directions later.
        const platform::PhysicsContactAdded& first = veto.added.front();
        PhysicsBody* listened = c.listen_on_sphere ? sphere : ground;
        EXPECT_EQ(veto.bodies.front(), listened) << c.what;
        EXPECT_EQ(veto.others.front(), c.listen_on_sphere ? ground : sphere) << c.what;
        // The same contact is told from the listener's side, so the ground's triangle is the other
        // part when the sphere listens and the body's own part when the ground does.
        const platform::PhysicsShapeKind face_part = c.listen_on_sphere ? first.other_part : first.body_part;
        const PhysicsVector face = c.listen_on_sphere ? first.other_surface_normal : first.body_surface_normal;
        EXPECT_EQ(face_part, platform::PhysicsShapeKind::triangle) << c.what;
        EXPECT_GT(face.z, 0.99f) << c.what << ": the ground face's own normal";
        EXPECT_EQ(c.listen_on_sphere ? first.body_part : first.other_part, platform::PhysicsShapeKind::sphere)
            << c.what;
        EXPECT_NEAR(first.normal.z, c.listen_on_sphere ? 1.0f : -1.0f, 0.01f)
            << c.what << ": towards the listened body";
    }
}

// A blow at a point of a free body: the linear velocity changes by
// impulse / mass wherever it lands, a blow off the centre also spins the
// body, and a body that is not dynamic takes no blow at all.
TEST_F(BulletPhysicsTest, PointImpulseSetsALooseBodyMovingAndSpinning)
{
    struct Case {
        const char* name;
        PhysicsMotion motion;
        PhysicsVector impulse;
        PhysicsVector offset;  // from the body's centre
        PhysicsVector linear;  // expected, units per second
        float spin_z_sign;     // -1, 0 or 1
    };
    // With a mass of 2, an impulse of 4 gives a speed of 2. The spin follows offset x impulse:
    // (0.5, 0, 0) x (0, 4, 0) is +2 about z, and the same blow at -0.5 gives -2.
    const Case cases[] = {
        {"through the centre",
         PhysicsMotion::dynamic,
         {4.0f, 0.0f, 0.0f},
         {0.0f, 0.0f, 0.0f},
         {2.0f, 0.0f, 0.0f},
         0.0f},
        {"on the +x side", PhysicsMotion::dynamic, {0.0f, 4.0f, 0.0f}, {0.5f, 0.0f, 0.0f}, {0.0f, 2.0f, 0.0f}, 1.0f},
        {"on the -x side", PhysicsMotion::dynamic, {0.0f, 4.0f, 0.0f}, {-0.5f, 0.0f, 0.0f}, {0.0f, 2.0f, 0.0f}, -1.0f},
        {"keyframed", PhysicsMotion::keyframed, {4.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.0f},
        {"fixed", PhysicsMotion::fixed, {4.0f, 0.0f, 0.0f}, {0.5f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorldInfo weightless;
        weightless.gravity = {0.0f, 0.0f, 0.0f};
        world = kit->create_world(weightless);
        PhysicsBodyInfo info;
        info.shape = kit->create_box_shape({0.5f, 0.5f, 0.5f}, 0.01f);
        info.motion = c.motion;
        info.mass = c.motion == PhysicsMotion::dynamic ? 2.0f : 0.0f;
        info.angular_damping = 0.0f;
        info.transform.position = {3.0f, 4.0f, 5.0f};
        PhysicsBody* body = world->add_body(info);
        ASSERT_NE(body, nullptr);
        // The point is given in world coordinates, so the body's position (3, 4, 5) is added to
        // the offset.
        body->apply_point_impulse(c.impulse, {3.0f + c.offset.x, 4.0f + c.offset.y, 5.0f + c.offset.z});
        // Read before any step, so neither damping nor the solver has touched the velocity and the
        // tolerance can be tight.
        const PhysicsVector v = body->linear_velocity();
        EXPECT_NEAR(v.x, c.linear.x, 1e-4f);
        EXPECT_NEAR(v.y, c.linear.y, 1e-4f);
        EXPECT_NEAR(v.z, c.linear.z, 1e-4f);
        const PhysicsVector w = body->angular_velocity();
        // Multiplying by the expected sign checks direction and size at once: a spin the wrong way
        // comes out negative and fails.
        if (c.spin_z_sign == 0.0f)
            EXPECT_NEAR(w.z, 0.0f, 1e-4f);
        else
            EXPECT_GT(w.z * c.spin_z_sign, 0.5f);
        run(0.5f);
        // A speed of 2 over 0.5 s moves the body by 1, from x = 3 to 4 in the first case. Bodies
        // that take no blow must stay where they are.
        EXPECT_NEAR(body->transform().position.x, 3.0f + c.linear.x * 0.5f, 0.03f);
        EXPECT_NEAR(body->transform().position.y, 4.0f + c.linear.y * 0.5f, 0.03f);
    }
}

// Two capsules lying in each other, joined between their centres:
// without a system group their collision moves them; in one they stay put.
TEST_F(BulletPhysicsTest, JoinedBodiesOfASystemGroupDoNotCollide)
{
    struct Case {
        const char* name;
        int32_t group;
        bool pushed_apart;
    };
    const Case cases[] = {{"no group", 0, true}, {"a group", 9, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorldInfo weightless;
        weightless.gravity = {0.0f, 0.0f, 0.0f};
        world = kit->create_world(weightless);
        platform::PhysicsSystem* system = world->create_system();
        system->set_system_group(c.group);
        EXPECT_EQ(system->system_group(), c.group);
        PhysicsBodyInfo info;
        info.shape = kit->create_capsule_shape({-0.5f, 0, 0}, {0.5f, 0, 0}, 0.2f);
        info.motion = PhysicsMotion::dynamic;
        info.mass = 2.0f;
        info.transform.position = {0.0f, 0.0f, 0.0f};
        PhysicsBody* a = system->add_body(info);
        // The axes lie 0.1 apart while the radii add up to 0.4, so the capsules overlap by 0.3 and
        // a collision between them would push hard.
        info.transform.position = {0.0f, 0.1f, 0.0f};
        PhysicsBody* b = system->add_body(info);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        platform::PhysicsRagdollJoint joint;
        joint.pivot = {0.0f, 0.05f, 0.0f};
        joint.twist_axis = {1, 0, 0};
        joint.plane_axis = {0, 1, 0};
        // The limits are wide and the starting pose lies within them, so the joint has no reason
        // to move the bodies and any motion comes from their collision.
        joint.cone_min = -1.0f;
        joint.cone_max = 1.0f;
        joint.plane_min = -1.0f;
        joint.plane_max = 1.0f;
        joint.twist_min = -1.0f;
        joint.twist_max = 1.0f;
        ASSERT_TRUE(system->add_ragdoll_joint(*b, *a, joint));
        run(0.5f);
        const PhysicsVector pa = a->transform().position;
        const PhysicsVector pb = b->transform().position;
        // Adds up how far both bodies are from where they began. The second started at y = 0.1,
        // hence the subtraction.
        const float moved = std::hypot(pa.x, pa.y, pa.z) + std::hypot(pb.x, pb.y - 0.1f, pb.z);
        if (c.pushed_apart)
            EXPECT_GT(moved, 0.01f);
        else
            EXPECT_LT(moved, 1e-4f);
    }
}

// A light hand joined to a heavy trunk: balancing the tree from the trunk
// makes the hand turn far less under the same blow off its centre, while
// its mass (and so its linear response) stays; from a body that is not the
// system's nothing changes.
TEST_F(BulletPhysicsTest, BalancedInertiasSteadyALightBodyJoinedToAHeavyOne)
{
    struct Case {
        const char* name;
        bool balance;
        bool from_a_stranger;
    };
    const Case cases[] = {{"as built", false, false}, {"balanced", true, false}, {"a stranger root", true, true}};
    // Filled by the first case and used as the measure for the other two, so "as built" has to
    // stay first in the list.
    float spin_as_built = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorldInfo weightless;
        weightless.gravity = {0.0f, 0.0f, 0.0f};
        world = kit->create_world(weightless);
        platform::PhysicsSystem* system = world->create_system();
        PhysicsBodyInfo info;
        info.motion = PhysicsMotion::dynamic;
        info.shape = kit->create_capsule_shape({-0.4f, 0, 0}, {0.4f, 0, 0}, 0.25f);
        info.mass = 40.0f;
        PhysicsBody* trunk = system->add_body(info);
        info.shape = kit->create_capsule_shape({-0.05f, 0, 0}, {0.05f, 0, 0}, 0.04f);
        info.mass = 0.5f;
        info.transform.position = {1.0f, 0.0f, 0.0f};
        PhysicsBody* hand = system->add_body(info);
        ASSERT_NE(trunk, nullptr);
        ASSERT_NE(hand, nullptr);
        platform::PhysicsRagdollJoint joint;
        // Lies in the gap between the two: the trunk ends at x = 0.65 and the hand begins at 0.91.
        // They do not overlap, so no system group is needed.
        joint.pivot = {0.9f, 0.0f, 0.0f};
        joint.twist_axis = {1, 0, 0};
        joint.plane_axis = {0, 1, 0};
        ASSERT_TRUE(system->add_ragdoll_joint(*hand, *trunk, joint));
        PhysicsBodyInfo other_info = info;
        other_info.transform.position = {20.0f, 0.0f, 0.0f};
        // Has the hand's shape and mass but belongs to the world and not to the system, so the
        // balancing finds no tree to start from.
        PhysicsBody* stranger = world->add_body(other_info);
        ASSERT_NE(stranger, nullptr);
        if (c.balance)
            system->balance_inertias(c.from_a_stranger ? *stranger : *trunk, 1.5f);
        // Hits 0.05 beside the hand's centre at x = 1. The impulse of 0.1 on a mass of 0.5 gives a
        // speed of 0.2, and the lever arm makes the hand spin about y. No step is run, so the
        // joint has had no chance to act on either value.
        hand->apply_point_impulse({0.0f, 0.0f, 0.1f}, {1.05f, 0.0f, 0.0f});
        EXPECT_NEAR(hand->linear_velocity().z, 0.2f, 1e-4f) << "the mass stays";
        const float spin = std::fabs(hand->angular_velocity().y);
        if (!c.balance) {
            spin_as_built = spin;
            EXPECT_GT(spin, 1.0f);
        } else if (c.from_a_stranger) {
            EXPECT_NEAR(spin, spin_as_built, spin_as_built * 1e-4f);
        } else {
            // Balancing must cut the spin to less than a twentieth, while the stranger root above
            // may change it by no more than one part in ten thousand.
            EXPECT_LT(spin, spin_as_built * 0.05f);
        }
    }
}

// A force over a time changes a dynamic body's velocity by force x time /
// mass, and wakes it; other bodies take no force.
TEST_F(BulletPhysicsTest, AForceOverAStepChangesTheVelocityByForceTimesTimeOverMass)
{
    struct Case {
        const char* name;
        PhysicsMotion motion;
        float mass;
        PhysicsVector force;
        float seconds;
        PhysicsVector linear;
    };
    // The first case gives 4 x 0.5 / 2 = 1 along x and 2 x 0.5 / 2 = 0.5 along z. The second gives
    // 100 x 0.025 / 10 = 0.25 along y.
    const Case cases[] = {
        {"2 kg pushed for half a second", PhysicsMotion::dynamic, 2.0f, {4.0f, 0.0f, 2.0f}, 0.5f, {1.0f, 0.0f, 0.5f}},
        {"10 kg pushed for a step", PhysicsMotion::dynamic, 10.0f, {0.0f, 100.0f, 0.0f}, 0.025f, {0.0f, 0.25f, 0.0f}},
        {"keyframed", PhysicsMotion::keyframed, 0.0f, {4.0f, 0.0f, 0.0f}, 0.5f, {0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorldInfo weightless;
        weightless.gravity = {0.0f, 0.0f, 0.0f};
        world = kit->create_world(weightless);
        PhysicsBodyInfo info;
        info.shape = kit->create_capsule_shape({-0.3f, 0, 0}, {0.3f, 0, 0}, 0.1f);
        info.motion = c.motion;
        info.mass = c.mass;
        PhysicsBody* body = world->add_body(info);
        ASSERT_NE(body, nullptr);
        body->apply_force(c.force, c.seconds);
        // No step lies between, so the whole change must be made by the call itself rather than
        // spread over later steps.
        const PhysicsVector v = body->linear_velocity();
        EXPECT_NEAR(v.x, c.linear.x, 1e-5f);
        EXPECT_NEAR(v.y, c.linear.y, 1e-5f);
        EXPECT_NEAR(v.z, c.linear.z, 1e-5f);
    }
    // A sleeping body wakes.
    world = kit->create_world(PhysicsWorldInfo{});
    add_ground(ground_mesh(), 0);
    // Starts exactly at its rest height, so the 5 s are spent lying still and the sphere is asleep
    // by the end.
    PhysicsBody* sphere = drop_sphere(0.5f, 0);
    run(5.0f);
    ASSERT_FALSE(sphere->is_active());
    sphere->apply_force({0.0f, 0.0f, 100.0f}, 0.1f);
    EXPECT_TRUE(sphere->is_active());
    // 100 x 0.1 / 1 = 10. Gravity is on in this world, but no step has run since the push, so it
    // has taken nothing away yet.
    EXPECT_NEAR(sphere->linear_velocity().z, 10.0f, 1e-4f);
}

// A body asleep on the ground wakes when struck and leaves the ground.
TEST_F(BulletPhysicsTest, PointImpulseWakesABodyAtRest)
{
    add_ground(ground_mesh(), 0);
    PhysicsBody* sphere = drop_sphere(0.5f, 0);
    ASSERT_NE(sphere, nullptr);
    run(5.0f);
    ASSERT_FALSE(sphere->is_active());
    // Struck at its centre, so it rises without spinning. A speed of 5 for 0.25 s would lift it by
    // 1.25 to z = 1.75. Gravity takes back a part, which the limit of 1.0 leaves room for.
    sphere->apply_point_impulse({0.0f, 0.0f, 5.0f}, {1.0f, 2.0f, 0.5f});
    EXPECT_TRUE(sphere->is_active());
    run(0.25f);
    EXPECT_GT(sphere->transform().position.z, 1.0f);
}

}  // namespace

}  // namespace zyn::platform
