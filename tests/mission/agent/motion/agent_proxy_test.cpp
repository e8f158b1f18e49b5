// The agent's character proxy against the fake physics kit: its capsule and
// settings by kind and scale, its layer by who controls the agent, mounting
// and dismounting, its release, and the root motion of a displacement
// action, which moves the agent but never stays in its velocity.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/context/game_context.h"
#include "mission/agent/motion/agent_proxy.h"
#include "mission/mission_fixture.h"
#include "mission/scene_floor.h"
#include "platform/physics/fake_physics_kit.h"
#include "scene/entities/entity.h"
#include "scene/physics/physics_bridge.h"
#include "scene/scene.h"

namespace zyn::mission {
namespace {

using platform::FakeCharacterProxy;
using platform::FakePhysicsShape;
using platform::PhysicsVector;

// Drives the agent's proxy code with a fake physics kit in place of a real engine, so what was
// asked of physics can be read back. SetUp hands the kit to the bridge and then creates the world;
// each test makes agents, triggers a proxy change through an agent method, and inspects the result
// through fake() or the kit's last world. The mission, the bridge and the game context are shared
// globals, so the tests work on state that every agent in them sees.
class AgentProxyTest : public MissionTest {
protected:
    void SetUp() override
    {
        MissionTest::SetUp();
        auto kit = std::make_unique<platform::FakePhysicsKit>();
        // Taken before the move below, which leaves the unique_ptr empty.
        m_kit = kit.get();
        scene::physics_bridge().start_with_kit(std::move(kit));
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without a
        // world.
        ASSERT_TRUE(
            scene::physics_bridge().create_world(core::Vec4{-100, -100, -100, 0}, core::Vec4{100, 100, 100, 0}));
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the bridge is still running while the mission is torn down.
        MissionTest::TearDown();
        scene::physics_bridge().shut_down();
    }

    // Needs an agent whose proxy already exists, as nothing is checked here. The cast holds only
    // because SetUp started the bridge with the fake kit.
    static FakeCharacterProxy& fake(const Agent& agent)
    {
        return static_cast<FakeCharacterProxy&>(*agent.proxy->character);
    }

    // Not owned; the bridge holds the kit from SetUp on.
    platform::FakePhysicsKit* m_kit = nullptr;
};

TEST_F(AgentProxyTest, TheCapsuleAndSettingsFollowTheKindAndScale)
{
    // Rows hold only what differs by kind or scale; a and b are compared with the shape's points 0
    // and 1.
    struct Case {
        const char* what;
        int32_t kind;
        float scale;
        PhysicsVector a;
        PhysicsVector b;
        float radius;
        float mass;
        float max_slope;
        float max_speed;
    };
    // Scale stretches the capsule's heights but not its radius: at 1.2 the human's 0.75 and 1.45
    // become 0.9 and 1.74, while 0.25 stays.
    const Case cases[] = {
        {"a human", kAgentHuman, 1.0f, {0, 0, 0.75f}, {0, 0, 1.45f}, 0.25f, 100.0f, 1.570796f, 10.0f},
        {"a tall human: the radius stays",
         kAgentHuman,
         1.2f,
         {0, 0, 0.9f},
         {0, 0, 1.74f},
         0.25f,
         100.0f,
         1.570796f,
         10.0f},
        {"a horse lies along its body",
         kAgentHorse,
         1.0f,
         {0, -0.3f, 1.05f},
         {0, 0.67f, 1.15f},
         0.3f,
         500.0f,
         0.6981317f,
         16.0f},
    };
    for (const Case& c : cases) {
        Agent& agent = add_agent(c.kind);
        agent.scale = c.scale;
        // Set before the proxy is made, because the proxy has to start where its agent stands.
        agent.position = core::Vec4{1, 2, 3, 0};
        agent.create_character_proxy();
        ASSERT_NE(agent.proxy, nullptr) << c.what;
        const FakeCharacterProxy& proxy = fake(agent);
        const auto& shape = static_cast<const FakePhysicsShape&>(*proxy.info.shape);
        EXPECT_NEAR(shape.points[0].y, c.a.y, 1e-6f) << c.what;
        EXPECT_NEAR(shape.points[0].z, c.a.z, 1e-6f) << c.what;
        EXPECT_NEAR(shape.points[1].y, c.b.y, 1e-6f) << c.what;
        EXPECT_NEAR(shape.points[1].z, c.b.z, 1e-6f) << c.what;
        EXPECT_EQ(shape.radius, c.radius) << c.what;
        EXPECT_EQ(proxy.info.mass, c.mass) << c.what;
        EXPECT_EQ(proxy.info.max_slope, c.max_slope) << c.what;
        EXPECT_EQ(proxy.info.max_speed, c.max_speed) << c.what;
        // These four are the same for every kind and scale, hence no columns for them in the
        // table.
        EXPECT_EQ(proxy.info.keep_distance, 0.05f);
        EXPECT_EQ(proxy.info.user_planes, 4);
        EXPECT_EQ(proxy.info.penetration_recovery_speed, 10.0f);
        EXPECT_EQ(proxy.info.cast_iterations, 3);
        EXPECT_EQ(proxy.position(), (PhysicsVector{1, 2, 3})) << c.what;
        // The proxy and its cast owner both point back to this very agent, so the agent has to
        // outlive them at its address.
        EXPECT_EQ(proxy.user_data, &agent);
        EXPECT_EQ(agent.proxy->cast_owner.agent, &agent);
        EXPECT_EQ(agent.proxy->start_owner.horse, c.kind == kAgentHorse ? 1 : 0);
        agent.destroy_character_proxy();
    }
}

// In single player the controller and the mount choose the layer; on a client the owning network
// player does. The two client rows pair each owner with the opposite kind of controller, so a
// layer taken from the controller would fail both.
TEST_F(AgentProxyTest, TheLayerFollowsWhoControlsTheAgent)
{
    Agent& horse = add_agent(kAgentHorse);
    struct Case {
        const char* what;
        core::NetworkMode mode;
        int32_t kind;
        int32_t controller;
        int32_t network_player;
        bool mounted;
        uint32_t layer;
    };
    const Case cases[] = {
        {"a player's human", core::NetworkMode::single_player, kAgentHuman, kControllerLocalPlayer, -1, false, 2},
        {"an AI human", core::NetworkMode::single_player, kAgentHuman, kControllerAi, -1, false, 3},
        {"a rider", core::NetworkMode::single_player, kAgentHuman, kControllerAi, -1, true, 10},
        {"a player's horse", core::NetworkMode::single_player, kAgentHorse, kControllerRemotePlayer, -1, false, 11},
        {"an AI horse", core::NetworkMode::single_player, kAgentHorse, kControllerAi, -1, false, 12},
        {"on a client: owned by a player", core::NetworkMode::client, kAgentHuman, kControllerAi, 3, false, 2},
        {"on a client: owned by no player", core::NetworkMode::client, kAgentHuman, kControllerRemotePlayer, -1, false,
         3},
    };
    for (const Case& c : cases) {
        core::game_context().network_mode = c.mode;
        Agent& agent = add_agent(c.kind);
        agent.controller = c.controller;
        agent.network_player = c.network_player;
        // Only the agent's side of the link is set, so the rider's layer has to come from its own
        // mount field; -1 means on foot.
        agent.mount = c.mounted ? horse.id() : -1;
        agent.create_character_proxy();
        ASSERT_NE(agent.proxy, nullptr) << c.what;
        EXPECT_EQ(fake(agent).collision_layer(), c.layer) << c.what;
        // The proxy goes before the agent's slot is freed, since its user_data points at that
        // agent.
        agent.destroy_character_proxy();
        (void)the_mission().agent_pool.free(agent.id());
    }
}

TEST_F(AgentProxyTest, MountingAndDismountingSwitchTheLayerAndStopTheProxy)
{
    Agent& agent = add_agent();
    // Decides the layer expected after dismounting: an AI human's, not a player's.
    agent.controller = kControllerAi;
    agent.set_proxy_mounted();  // nothing without a proxy
    agent.create_character_proxy();
    // Held across both switches, which therefore have to change this proxy in place; a replaced
    // one would leave the reference dangling.
    FakeCharacterProxy& proxy = fake(agent);
    // A velocity other than zero, so that the zero read after the switch proves it was cleared.
    proxy.set_velocity({1, 2, 3});
    agent.set_proxy_mounted();
    EXPECT_EQ(proxy.collision_layer(), kProxyLayerRider);
    EXPECT_EQ(proxy.velocity(), PhysicsVector{});
    // The agent moves while the proxy is left behind; going on foot has to bring the proxy to 4,
    // 5, 6.
    agent.position = core::Vec4{4, 5, 6, 0};
    proxy.set_velocity({1, 2, 3});
    agent.set_proxy_on_foot();
    EXPECT_EQ(proxy.collision_layer(), kProxyLayerHumanAi);
    EXPECT_EQ(proxy.position(), (PhysicsVector{4, 5, 6}));
    EXPECT_EQ(proxy.velocity(), PhysicsVector{});
}

TEST_F(AgentProxyTest, ARemovedProxyLeavesTheBridgeAndTheWorld)
{
    Agent& agent = add_agent();
    agent.create_character_proxy();
    // The bridge and the world keep separate records of the proxy, and removal has to clear both.
    EXPECT_EQ(scene::physics_bridge().character_proxy_count(), 1);
    EXPECT_EQ(m_kit->last_world()->proxies.size(), 1u);
    agent.destroy_character_proxy();
    EXPECT_EQ(agent.proxy, nullptr);
    EXPECT_EQ(scene::physics_bridge().character_proxy_count(), 0);
    EXPECT_TRUE(m_kit->last_world()->proxies.empty());
    agent.destroy_character_proxy();  // harmless twice

    // A refused proxy is asked for again at the next step.
    m_kit->last_world()->refuse_bodies = true;
    agent.update_movement(0.02f, false);
    EXPECT_EQ(agent.proxy, nullptr);
    m_kit->last_world()->refuse_bodies = false;
    agent.update_movement(0.02f, false);
    ASSERT_NE(agent.proxy, nullptr);
    // The proxy is new, so this single pass also shows that the step which created it already
    // moved with it.
    EXPECT_EQ(fake(agent).integrations.size(), 1u) << "one pass while nothing bends the move";
}

TEST_F(AgentProxyTest, RootMotionMovesTheAgentButNeverStaysInItsVelocity)
{
    ActionTable table;
    // Eight entries make index 7, the action used below, the last valid one.
    table.actions.resize(8);
    ActionSequence stride;
    stride.animation.duration = 1.0f;
    stride.displacement = core::Vec3{0.0f, 2.0f, 0.0f};
    table.actions[7].flags = kActionDisplacement;
    // Copies the stride into a list of one, so its duration and displacement have to be filled in
    // before this.
    table.actions[7].sequences = std::make_shared<const std::vector<ActionSequence>>(1, stride);
    table.actions[7].sequence_count = 1;
    the_mission().scene = std::make_unique<scene::Scene>();
    add_scene_floor(*the_mission().scene, -10, -10, 10, 10, 0);
    scene::Entity entity;
    Agent& agent = add_agent();
    agent.actions = &table;
    agent.entity = &entity;
    agent.channels[kLowerChannel].action = 7;
    agent.channels[kLowerChannel].sequence = 0;
    agent.update_movement(0.1f, false);
    // The entity is a local that ends with this test, while the agent stays until TearDown.
    agent.entity = nullptr;
    EXPECT_NEAR(agent.position.y, 0.2f, 1e-5f) << "2 m over the sequence's 1 s";
    // The stride's 2 m/s carries the agent during the step and has to be taken out again, or the
    // next step would add to it.
    EXPECT_NEAR(agent.velocity[1], 0.0f, 1e-5f);
    EXPECT_NEAR(fake(agent).integrations.front(), 0.1f, 1e-7f);
}

TEST_F(AgentProxyTest, ARiderThrownByItsDyingHorseGoesOnFoot)
{
    // With a proxy the fall has to switch its layer; without one it has to create it.
    for (const bool had_proxy : {true, false}) {
        Agent& horse = add_agent(kAgentHorse);
        Agent& rider = add_agent();
        rider.controller = kControllerAi;
        rider.mount = horse.id();
        horse.rider = rider.id();
        if (had_proxy) {
            rider.create_character_proxy();
            // Confirms the starting layer, so the on-foot layer below is a real change.
            ASSERT_EQ(fake(rider).collision_layer(), kProxyLayerRider);
        }
        horse.die(-1, 0);
        EXPECT_EQ(rider.mount, -1);
        ASSERT_NE(rider.proxy, nullptr) << "made when missing: " << !had_proxy;
        EXPECT_EQ(fake(rider).collision_layer(), kProxyLayerHumanAi) << "had a proxy: " << had_proxy;
        rider.destroy_character_proxy();
    }
}

}  // namespace
}  // namespace zyn::mission
