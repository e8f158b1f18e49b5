// The mission's answers to the scene's entities: agents' time scales and
// the scene props of mission objects, through the seam the program sets.

#include "mission/mission_entity_owners.h"

#include <gtest/gtest.h>

#include "platform/physics/fake_physics_kit.h"
#include "scene/entities/entity_owners.h"
#include "scene/physics/physics_bridge.h"
#include "script/records/scene_prop_kind.h"
#include "support/seam_guard.h"

namespace zyn::mission {

namespace {

// Checks both directions of the link between mission and scene: values set on a
// MissionEntityOwners are read back through scene::entity_owners(), and contacts reported to it
// wait in a list until they are taken. The guard installs the local object behind the seam for the
// length of the test. Whatever was not set has a neutral answer, a time scale of 1 or a null prop,
// and clear brings everything back to that.
TEST(MissionEntityOwnersTest, UnsetAgentsRunAtNormalSpeedAndObjectsAreNoProps)
{
    MissionEntityOwners owners;
    test_support::SeamGuard<scene::EntityOwners> guard(scene::entity_owners_seam(), &owners);
    EXPECT_TRUE(owners.set_agent_time_scale(5, 0.25f));
    EXPECT_FALSE(owners.set_agent_time_scale(-1, 0.25f));
    script::ScenePropKind gate;
    resources::ScenePropInstance prop;
    prop.instance_id = 9;
    prop.kind = &gate;
    EXPECT_TRUE(owners.set_object_scene_prop(2, prop));

    struct Case {
        int32_t agent;
        float scale;
    };
    // Agents 4 and 6 are the neighbours of the one that was set, and -3 shows that a negative
    // number is answered with 1 too.
    for (const Case& c : {Case{5, 0.25f}, Case{4, 1.0f}, Case{6, 1.0f}, Case{-3, 1.0f}})
        EXPECT_FLOAT_EQ(scene::entity_owners().agent_time_scale(c.agent), c.scale) << c.agent;
    ASSERT_NE(scene::entity_owners().scene_prop_of_object(2), nullptr);
    EXPECT_EQ(scene::entity_owners().scene_prop_of_object(2)->instance_id, 9);
    EXPECT_EQ(scene::entity_owners().scene_prop_of_object(1), nullptr);
    // Object 40 lies far past the one that was set, and asking for it must give null like the
    // unset object 1.
    EXPECT_EQ(scene::entity_owners().scene_prop_of_object(40), nullptr);

    owners.clear();
    EXPECT_FLOAT_EQ(scene::entity_owners().agent_time_scale(5), 1.0f);
    EXPECT_EQ(scene::entity_owners().scene_prop_of_object(2), nullptr);
}

TEST(MissionEntityOwnersTest, RagdollContactsWaitUntilTakenAndStopAtTheLimit)
{
    // The kit is declared before the world it makes, so the world is destroyed first.
    platform::FakePhysicsKit kit;
    std::unique_ptr<platform::PhysicsWorld> world = kit.create_world(platform::PhysicsWorldInfo{});
    platform::PhysicsBodyInfo info;
    info.shape = kit.create_sphere_shape(1.0f);
    platform::PhysicsBody* ground = world->add_body(info);
    MissionEntityOwners owners;
    scene::RagdollBodyListener listener;
    listener.flag = 3;
    platform::PhysicsContactPoint point;
    point.depth = 0.01f;
    // Five contacts more than the limit are offered; the extra ones are dropped and the list does
    // not grow.
    for (size_t i = 0; i < MissionEntityOwners::kMaxRagdollContacts + 5; ++i)
        owners.ragdoll_contact(listener, *ground, point);

    std::vector<RagdollContact> taken = owners.take_ragdoll_contacts();
    ASSERT_EQ(taken.size(), MissionEntityOwners::kMaxRagdollContacts);
    EXPECT_EQ(taken[0].flag, 3);
    EXPECT_EQ(taken[0].other, ground);
    EXPECT_FLOAT_EQ(taken[0].point.depth, 0.01f);
    EXPECT_TRUE(owners.take_ragdoll_contacts().empty());
}

}  // namespace

}  // namespace zyn::mission
