// The contact filter of entities' moving bodies: the rules by the layer of
// the deciding body as a table on the fake kit, the filter a moving body
// gets from the scene, and a real Bullet run where a box falls through a
// ground face seen from behind but rests on one seen from the front.

#include "scene/physics/contact_filter_listener.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/physics/bullet_physics_kit.h"
#include "platform/physics/fake_physics_kit.h"
#include "platform/physics/physics_world.h"

namespace zyn::scene {

namespace {

using platform::PhysicsBody;
using platform::PhysicsBodyInfo;
using platform::PhysicsContactAdded;
using platform::PhysicsMotion;
using platform::PhysicsShapeKind;
using platform::PhysicsVector;

constexpr PhysicsShapeKind kTriangle = PhysicsShapeKind::triangle;
constexpr PhysicsShapeKind kBox = PhysicsShapeKind::box;
constexpr PhysicsShapeKind kList = PhysicsShapeKind::list;

TEST(ContactFilterListenerTest, TheDecidingBodysLayerAndFaceRejectPoints)
{
    struct Case {
        const char* what;
        uint32_t own_layer;
        uint32_t other_layer;
        PhysicsShapeKind own_part;
        PhysicsVector own_face;
        PhysicsShapeKind other_part;
        PhysicsVector other_face;
        PhysicsVector normal;  // from the other body towards the listener's
        bool accepted;
    };
    const PhysicsVector up{0, 0, 1};
    const PhysicsVector down{0, 0, -1};
    const Case cases[] = {
        {"a prop face met from the front", 13, 4, kBox, down, kTriangle, up, up, true},
        {"a prop face met from behind", 13, 4, kBox, down, kTriangle, down, up, false},
        {"a moving prop's face at 0.2", 13, 13, kBox, down, kTriangle, {0, 0.9797959f, 0.2f}, up, true},
        {"a moving prop's face below 0.2", 13, 13, kBox, down, kTriangle, {0, 0.9823441f, 0.187f}, up, false},
        {"a prop's box is not a face", 13, 4, kBox, down, kBox, down, down, true},
        {"a prop's list shape", 13, 4, kBox, down, kList, up, up, false},
        {"a moving prop's list shape", 4, 13, kBox, down, kList, up, up, false},
        {"the ground pushing up along its face", 13, 5, kBox, down, kTriangle, up, up, true},
        {"the ground barely pushing up",
         13,
         5,
         kBox,
         down,
         kTriangle,
         {0, 0.995f, 0.0998f},
         {0, 0.995f, 0.0998f},
         false},
        {"the ground at 0.8 to its face", 13, 5, kBox, down, kTriangle, up, {0, 0.6f, 0.8f}, true},
        {"the ground below 0.8 to its face", 13, 5, kBox, down, kTriangle, up, {0, 0.6156f, 0.788f}, false},
        {"a ground box pushing up", 13, 5, kBox, down, kBox, {0, 0.6f, 0.8f}, {0, 0.6f, 0.8f}, true},
        {"a ground list shape", 13, 5, kBox, down, kList, up, up, false},
        {"another layer keeps a point from below", 13, 6, kBox, down, kTriangle, down, up, true},
        {"a capsule body's layer keeps it too", 13, 15, kBox, down, kList, up, down, true},
        {"an agent: the own face decides, met from the front", 4, 2, kTriangle, up, kBox, down, down, true},
        {"an agent: the own face decides, met from behind", 4, 3, kTriangle, down, kBox, down, down, false},
        {"a horse against an own ground list", 5, 11, kList, up, kBox, down, down, false},
    };
    platform::FakePhysicsKit kit;
    for (const Case& c : cases) {
        std::unique_ptr<platform::PhysicsWorld> owned = kit.create_world({});
        auto& world = static_cast<platform::FakePhysicsWorld&>(*owned);
        PhysicsBodyInfo info;
        info.shape = kit.create_sphere_shape(1.0f);
        info.collision_layer = c.own_layer;
        PhysicsBody* own = world.add_body(info);
        info.collision_layer = c.other_layer;
        PhysicsBody* other = world.add_body(info);
        ContactFilterListener listener;
        own->contact_listener = &listener;
        PhysicsContactAdded point;
        point.normal = c.normal;
        point.body_part = c.own_part;
        point.body_surface_normal = c.own_face;
        point.other_part = c.other_part;
        point.other_surface_normal = c.other_face;
        EXPECT_EQ(world.add_contact(*own, *other, point), c.accepted) << c.what;
        // A point between an agent's body and the listener's own is heard
        // the same from the agent's side: the same body and face decide,
        // and the normal is turned for it.
        const bool agent_other = c.other_layer == 2 || c.other_layer == 3 || c.other_layer == 11 || c.other_layer == 12;
        if (agent_other) {
            own->contact_listener = nullptr;
            other->contact_listener = &listener;
            PhysicsContactAdded agent_side;
            agent_side.normal = {-c.normal.x, -c.normal.y, -c.normal.z};
            agent_side.body_part = c.other_part;
            agent_side.body_surface_normal = c.other_face;
            agent_side.other_part = c.own_part;
            agent_side.other_surface_normal = c.own_face;
            EXPECT_EQ(world.add_contact(*other, *own, agent_side), c.accepted) << c.what << ", from the agent's side";
        }
    }
}

// On Bullet, a box of the moving props' layer with the filter falls onto a
// ground mesh: it rests on a face wound upwards and falls through one
// wound downwards (the face's back), which an unfiltered box would rest on.
TEST(ContactFilterListenerTest, OnBulletABoxFallsThroughTheBackOfAGroundFace)
{
    struct Case {
        const char* what;
        bool face_up;
        bool filtered;
        bool rests;
    };
    const Case cases[] = {
        {"the front of the ground, filtered", true, true, true},
        {"the back of the ground, filtered", false, true, false},
        {"the back of the ground, unfiltered", false, false, true},
    };
    for (const Case& c : cases) {
        std::unique_ptr<platform::PhysicsKit> kit = platform::create_bullet_physics_kit();
        std::unique_ptr<platform::PhysicsWorld> world = kit->create_world({});
        ASSERT_NE(world, nullptr);
        PhysicsBodyInfo ground;
        const std::vector<int32_t> up_indices{0, 1, 2, 0, 2, 3};
        const std::vector<int32_t> down_indices{0, 2, 1, 0, 3, 2};
        ground.shape = kit->create_mesh_shape({{-10, -10, 0}, {10, -10, 0}, {10, 10, 0}, {-10, 10, 0}},
                                              c.face_up ? up_indices : down_indices, 0.0f);
        ground.motion = PhysicsMotion::fixed;
        ground.restitution = 0.0f;
        ground.collision_layer = 5;
        ASSERT_NE(world->add_body(ground), nullptr);
        PhysicsBodyInfo box;
        box.shape = kit->create_box_shape({0.5f, 0.5f, 0.5f}, 0.0f);
        box.motion = PhysicsMotion::dynamic;
        box.mass = 30.0f;
        box.restitution = 0.0f;
        box.transform.position = {0, 0, 1.0f};
        box.collision_layer = 13;
        PhysicsBody* falling = world->add_body(box);
        ASSERT_NE(falling, nullptr);
        ContactFilterListener listener;
        if (c.filtered)
            falling->contact_listener = &listener;
        for (int32_t i = 0; i < 60; ++i)
            world->step(1.0f / 60.0f);
        const float z = falling->transform().position.z;
        if (c.rests)
            EXPECT_NEAR(z, 0.5f, 0.1f) << c.what;
        else
            EXPECT_LT(z, -0.5f) << c.what;
    }
}

}  // namespace

}  // namespace zyn::scene
