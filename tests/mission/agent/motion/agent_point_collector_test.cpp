// The agent's point collectors: the rules by the layer of what the proxy
// met, as a table of points handed to the proxy's collectors by the fake
// kit, and a real Bullet run where the rules keep a human's proxy from
// climbing a slanted ledge face that an unflagged, idle ledge would lift it onto.

#include "mission/agent/motion/agent_point_collector.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/math/position.h"
#include "mission/agent/motion/agent_proxy.h"
#include "mission/mission_fixture.h"
#include "mission/physics_scene_fixture.h"
#include "mission/scene_floor.h"
#include "platform/physics/fake_physics_kit.h"
#include "resources/bodies/body.h"
#include "scene/physics/physics_bridge.h"
#include "scene/scene.h"

namespace zyn::mission {
namespace {

using platform::PhysicsCollectedPoint;
using platform::PhysicsShapeKind;
using platform::PhysicsVector;

constexpr PhysicsShapeKind kTriangle = PhysicsShapeKind::triangle;
constexpr PhysicsShapeKind kBox = PhysicsShapeKind::box;
constexpr PhysicsShapeKind kMesh = PhysicsShapeKind::mesh;
constexpr PhysicsShapeKind kList = PhysicsShapeKind::list;
constexpr uint32_t kFlaggedOwner = 0x80000;

class AgentPointCollectorTest : public MissionTest {
protected:
    void SetUp() override
    {
        MissionTest::SetUp();
        scene::physics_bridge().start_with_kit(std::make_unique<platform::FakePhysicsKit>());
        ASSERT_TRUE(
            scene::physics_bridge().create_world(core::Vec4{-100, -100, -100, 0}, core::Vec4{100, 100, 100, 0}));
        // A body whose owner carries the property flag, and one whose owner does not.
        for (uint32_t flags : {kFlaggedOwner, 0u}) {
            platform::PhysicsBodyInfo info;
            info.shape = scene::physics_bridge().kit()->create_sphere_shape(1.0f);
            info.collision_layer = 4;
            platform::PhysicsBody* rigid = scene::physics_bridge().world()->add_body(info);
            ASSERT_NE(rigid, nullptr);
            auto owner = std::make_unique<resources::SphereBody>();
            owner->flags = flags;
            scene::physics_bridge().register_body(owner.get(), rigid);
            (flags ? m_flagged : m_plain) = rigid;
            m_owners.push_back(std::move(owner));
        }
    }
    void TearDown() override
    {
        MissionTest::TearDown();
        scene::physics_bridge().shut_down();
    }

    const platform::PhysicsBody* m_flagged = nullptr;
    const platform::PhysicsBody* m_plain = nullptr;
    std::vector<std::unique_ptr<resources::SphereBody>> m_owners;
};

PhysicsCollectedPoint point_on(uint32_t layer, PhysicsShapeKind part, PhysicsShapeKind whole, const PhysicsVector& at,
                               const PhysicsVector& normal, const PhysicsVector& face)
{
    PhysicsCollectedPoint p;
    p.other_layer = layer;
    p.part_kind = part;
    p.other_kind = whole;
    p.position = at;
    p.normal = normal;
    p.triangle_normal = face;
    return p;
}

TEST_F(AgentPointCollectorTest, PointsAreKeptByTheLayerAndTheFaceOfWhatWasMet)
{
    const PhysicsVector up{0, 0, 1};
    const PhysicsVector wall{0, -1, 0};
    const PhysicsVector slope{0, -0.6f, 0.8f};     // normal z 0.8
    const PhysicsVector slant{0, -0.8f, 0.6f};     // normal z 0.6
    const PhysicsVector ledge{0, -0.87f, 0.493f};  // normal z above 0.45, below 0.8
    const PhysicsVector steep{0, -0.95f, 0.31f};   // normal z between 0.22 and 0.45
    const PhysicsVector low{0, 0.3f, 0.4f};        // 0.4 above the feet, off to the side
    const PhysicsVector mid{0, 0.3f, 0.6f};        // 0.6 above the feet
    const PhysicsVector high{0, 0.3f, 1.2f};
    const PhysicsVector under{0.03f, 0, 0.4f};  // within 5 cm of the feet horizontally
    struct Case {
        const char* what;
        uint32_t layer;
        PhysicsShapeKind part;
        PhysicsShapeKind whole;
        PhysicsVector at;  // relative to the feet at the origin
        PhysicsVector normal;
        PhysicsVector face;
        PhysicsVector forward;  // the other body's forward axis
        bool flagged_body;
        bool after_flagged;  // a point of a flagged body came first
        bool ai;
        bool horse;
        bool cooling_down;  // the kick cooldown has more than 0.1 s left
        bool kept;
    };
    const PhysicsVector y{0, 1, 0};
    const Case cases[] = {
        // One-sided bodies: within 60 degrees of their forward axis.
        {"layer 6 along its forward axis", 6, kBox, kBox, high, y, y, y, false, false, false, false, false, true},
        {"layer 7 at 60 degrees",
         7,
         kBox,
         kBox,
         high,
         {0.8660254f, 0.5f, 0},
         y,
         y,
         false,
         false,
         false,
         false,
         false,
         true},
        {"layer 16 beyond 60 degrees",
         16,
         kBox,
         kBox,
         high,
         {0.8829476f, 0.4694716f, 0},
         y,
         y,
         false,
         false,
         false,
         false,
         false,
         false},
        {"layer 16 from behind", 16, kTriangle, kMesh, high, wall, wall, y, false, false, false, false, false, false},
        // Props: faces.
        {"a wall face", 4, kTriangle, kMesh, high, wall, wall, y, false, false, false, false, false, true},
        {"a face met from behind",
         13,
         kTriangle,
         kMesh,
         high,
         wall,
         {0, 1, 0},
         y,
         false,
         false,
         false,
         false,
         false,
         false},
        {"a low ledge while idle", 15, kTriangle, kMesh, low, ledge, ledge, y, false, false, false, false, false, true},
        {"a low ledge while the kick cools down", 15, kTriangle, kMesh, low, ledge, ledge, y, false, false, false,
         false, true, false},
        {"a low ledge right under the feet", 17, kTriangle, kMesh, under, ledge, ledge, y, false, false, false, false,
         true, true},
        {"a high ledge while the kick cools down", 17, kTriangle, kMesh, high, ledge, ledge, y, false, false, false,
         false, true, true},
        {"a steep face at mid height: the player", 4, kTriangle, kMesh, mid, steep, steep, y, false, false, false,
         false, true, false},
        {"a steep face at mid height: the AI", 4, kTriangle, kMesh, mid, steep, steep, y, false, false, true, false,
         true, true},
        {"a steep face low down: the player", 4, kTriangle, kMesh, low, steep, steep, y, false, false, false, false,
         true, true},
        // Props: bodies whose owner carries the flag.
        {"a flagged body's slant: a human", 4, kBox, kBox, high, slant, slant, y, true, false, false, false, false,
         false},
        {"a flagged body's slope at 0.8: a human", 4, kBox, kBox, high, slope, slope, y, true, false, false, false,
         false, true},
        {"a flagged body's slant: a horse", 4, kBox, kBox, high, slant, slant, y, true, false, false, true, false,
         true},
        {"a face turned straight at the point after a flagged body", 13, kTriangle, kMesh, high, wall, wall, y, false,
         true, false, false, false, false},
        {"a face turned a little away after a flagged body",
         13,
         kTriangle,
         kMesh,
         high,
         wall,
         {0, -0.89f, 0.456f},
         y,
         false,
         true,
         false,
         false,
         false,
         true},
        // Props: other shapes.
        {"a box", 4, kBox, kBox, high, wall, wall, y, false, false, false, false, false, true},
        {"a list shape", 13, kBox, kList, high, up, up, y, false, false, false, false, false, false},
        // Other layers.
        {"layer 5, the ground", 5, kTriangle, kMesh, low, up, up, y, false, false, false, false, false, false},
        {"layer 0", 0, kBox, kBox, high, up, up, y, false, false, false, false, false, false},
        {"layer 9, a ragdoll bone", 9, kBox, kBox, high, up, up, y, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        Agent& agent = add_agent(c.horse ? kAgentHorse : kAgentHuman);
        agent.position = core::Vec4{5, 5, 2, 0};
        if (c.cooling_down)
            agent.state_timers[kTimerKickCooldown].reset_delayed(1.0f);
        agent.create_character_proxy();
        ASSERT_NE(agent.proxy, nullptr) << c.what;
        AgentProxy& proxy = *agent.proxy;
        proxy.cast_owner.ai_controlled = c.ai ? 1 : 0;
        auto& fake = static_cast<platform::FakeCharacterProxy&>(*proxy.character);
        PhysicsCollectedPoint p = point_on(c.layer, c.part, c.whole, {5 + c.at.x, 5 + c.at.y, 2 + c.at.z}, c.normal,
                                           c.face);
        p.other_forward = c.forward;
        p.other_body = c.flagged_body ? m_flagged : m_plain;
        if (c.after_flagged) {
            // A flat top of a flagged body: kept, and remembered.
            PhysicsCollectedPoint first = point_on(4, kBox, kBox, {5, 5, 3}, up, up);
            first.other_body = m_flagged;
            fake.cast_points.push_back(first);
        }
        fake.cast_points.push_back(p);
        proxy.cast_points.reset();
        proxy.start_points.reset();
        fake.integrate(0.02f, proxy.cast_points, proxy.start_points);
        const bool kept = !proxy.cast_points.points().empty() &&
                          proxy.cast_points.points().back().other_layer == c.layer &&
                          proxy.cast_points.points().back().normal == c.normal;
        EXPECT_EQ(kept, c.kept) << c.what;
        // The memory of a flagged body lasts until the collector is reset.
        proxy.cast_points.reset();
        EXPECT_FALSE(proxy.cast_owner.touched_flagged_body) << c.what;
        agent.destroy_character_proxy();
        (void)the_mission().agent_pool.free(agent.id());
    }
}

// Each of the proxy's collectors asks the agent's own collector, which
// knows the agent and who controls it.
TEST_F(AgentPointCollectorTest, TheProxysCollectorsAskTheAgentsCollectors)
{
    Agent& agent = add_agent(kAgentHorse);
    agent.create_character_proxy();
    ASSERT_NE(agent.proxy, nullptr);
    EXPECT_EQ(agent.proxy->cast_points.judge, &agent.proxy->cast_owner);
    EXPECT_EQ(agent.proxy->start_points.judge, &agent.proxy->start_owner);
    EXPECT_EQ(agent.proxy->start_owner.agent, &agent);
    EXPECT_EQ(agent.proxy->start_owner.horse, 1);
    auto& fake = static_cast<platform::FakeCharacterProxy&>(*agent.proxy->character);
    fake.start_points.push_back(point_on(5, kTriangle, kMesh, {}, {0, 0, 1}, {0, 0, 1}));
    fake.start_points.push_back(point_on(4, kTriangle, kMesh, {0, 0.3f, 1.2f}, {0, -1, 0}, {0, -1, 0}));
    agent.proxy->start_points.reset();
    fake.integrate(0.02f, agent.proxy->cast_points, agent.proxy->start_points);
    ASSERT_EQ(agent.proxy->start_points.points().size(), 1u) << "the ground's layer is left to the ground step";
    EXPECT_EQ(agent.proxy->start_points.points()[0].other_layer, 4u);
}

// On Bullet: a player's proxy (which leaves the feet free below 0.5 m)
// walks into a slanted face rising at 45 degrees. An ordinary face lifts it
// as it slides up; the slanted points of a flagged body, and a low ledge
// (topping out 0.7 m up) while the kick cools down, are dropped and the
// proxy goes on at its height.
class AgentPointCollectorBulletTest : public PhysicsSceneTest {};

TEST_F(AgentPointCollectorBulletTest, TheRulesKeepTheProxyOffALedgeFaceTheyDrop)
{
    struct Case {
        const char* what;
        float top;  // the face rises from z = 0 at y = 1 to this height at y = 1 + top
        uint32_t ledge_flags;
        bool cooling_down;
        bool lifted;
        float min_y;  // not lifted: how far it got into the face (it first touches at y = 1.35)
    };
    const Case cases[] = {
        {"an ordinary slope", 2.0f, 0, false, true, 0.0f},
        // Its points turned less than 0.2 up still stand in the way.
        {"a flagged body's slope", 2.0f, kFlaggedOwner, false, false, 1.5f},
        {"a low ledge", 0.7f, 0, false, true, 0.0f},
        {"a low ledge while the kick cools down", 0.7f, 0, true, false, 2.0f},
    };
    for (const Case& c : cases) {
        the_mission().scene.reset();
        scene::physics_bridge().reset();
        ASSERT_TRUE(
            scene::physics_bridge().create_world(core::Vec4{-200, -200, -200, 0}, core::Vec4{200, 200, 200, 0}));
        the_mission().scene = std::make_unique<scene::Scene>();
        add_scene_floor(*the_mission().scene, -20, -20, 20, 20, 0);
        // One quad face, as scene props have them: both its triangles must
        // face the walker for the rules to tell its front.
        const float end = 1.0f + c.top;
        const core::Vec4 points[4] = {{-5, 1, 0, 0}, {5, 1, 0, 0}, {5, end, c.top, 0}, {-5, end, c.top, 0}};
        auto face = std::make_unique<resources::FaceBody>(points, 4);
        core::Position identity;
        identity.set_identity();
        face->set_frame(identity);
        ASSERT_LT(face->normal.y, -0.7f) << c.what << ": the face looks at the walker";
        face->flags |= c.ledge_flags;
        ASSERT_NE(the_mission().scene->add_physics_body(std::move(face), identity, false), nullptr) << c.what;
        Agent& agent = add_agent();
        agent.position = core::Vec4{0, 0, 0, 0};
        if (c.cooling_down)
            agent.state_timers[kTimerKickCooldown].reset_delayed(5.0f);
        agent.create_character_proxy();
        ASSERT_NE(agent.proxy, nullptr) << c.what;
        agent.proxy->cast_owner.ai_controlled = 0;
        agent.proxy->start_owner.ai_controlled = 0;
        platform::PhysicsCharacterProxy& character = *agent.proxy->character;
        // The movement step's calls: placed at the feet, a velocity, both collectors reset, one step.
        for (int32_t frame = 0; frame < 40; ++frame) {
            character.set_velocity({0, 3, 0});
            agent.proxy->cast_points.reset();
            agent.proxy->start_points.reset();
            character.integrate(0.02f, agent.proxy->cast_points, agent.proxy->start_points);
        }
        const PhysicsVector at = character.position();
        if (c.lifted) {
            EXPECT_GT(at.z, 0.15f) << c.what << ": slid up the face";
        } else {
            EXPECT_NEAR(at.z, 0.0f, 0.01f) << c.what << ": not lifted";
            EXPECT_GT(at.y, c.min_y) << c.what << ": went on into the dropped face";
        }
        agent.destroy_character_proxy();
        (void)the_mission().agent_pool.free(agent.id());
    }
}

}  // namespace
}  // namespace zyn::mission
