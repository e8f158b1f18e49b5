// Ragdolls on the fake kit, where what the agent asks of the physics can be
// read back: the bodies and joints built from the skeleton, the force
// scale of a push, the three purge times, the pose read back from the
// bodies, and the items a dead archer leaves on the ground.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "core/tasks/game_clock.h"
#include "mission/agent/ragdoll/ragdoll_bodies.h"
#include "mission/agent/ragdoll/ragdoll_mission_fixture.h"
#include "mission/objects/mission_object.h"
#include "resources/animation/skeleton.h"
#include "resources/animation/skeleton_animator.h"
#include "scene/entities/entity.h"
#include "scene/physics/physics_transform.h"
#include "scene/scene.h"
#include "scene/terrain/terrain_generator.h"
#include "resources/bodies/body.h"
#include "script/items/item_kind.h"
#include "support/settings_guard.h"

namespace zyn::mission {
namespace {

using platform::FakePhysicsBody;
using platform::FakePhysicsSystem;
using platform::FakePhysicsWorld;
using platform::PhysicsVector;

constexpr float kAgentRagdollFrame = 1.0f / 30.0f;
constexpr int32_t kHead = 9;  // given a second, wider capsule below
constexpr float kSecondHeadRadius = 0.2f;
constexpr int32_t kHeavyBone = 5;  // calf.R, made 40 kg below
constexpr int32_t kFoot = 3;       // 1 kg, a leaf
constexpr int32_t kCalf = 2;       // 4 kg, parent of the foot

class AgentRagdollTest : public RagdollMissionTest {
protected:
    void TearDown() override
    {
        core::clock_ticks[core::kMissionClock] = m_clock;
        RagdollMissionTest::TearDown();
    }
    void edit_skeleton_bodies() override
    {
        resources::SkeletonBodyDef& human = resources::skeleton_body_defs().front();
        ASSERT_STREQ(human.name.c_str(), "skel_human");
        resources::BoneCapsule wider = human.bones[kHead].capsules.back();
        wider.radius = kSecondHeadRadius;
        human.bones[kHead].capsules.push_back(wider);
        human.bones[kHeavyBone].mass = 40.0f;
    }
    // The battle's soldiers, stood in a row.
    static std::vector<Agent*> lined_up(size_t at_least)
    {
        std::vector<Agent*> all = soldiers();
        EXPECT_GE(all.size(), at_least);
        line_up(all);
        return all;
    }
    // Killed by the mission's frame, the body left dying.
    static Agent& kill(Agent& agent)
    {
        strike_dead(agent);
        the_mission().update(kAgentRagdollFrame, false);
        EXPECT_EQ(agent.death_state, kDeathDying);
        return agent;
    }

    Agent& dead_soldier() { return kill(*lined_up(1).front()); }
    // Whether a dead soldier's ragdoll gets a ground of its own when the
    // site's ground faces are the terrain's, with the terrain's body in the
    // world or without it.
    bool builds_own_ground(bool terrain_body)
    {
        scene::Scene& ground = *the_mission().scene;
        int32_t flagged = 0;
        for (const auto& body : ground.static_bodies) {
            if (body->type() == resources::BodyType::face) {
                body->flags |= scene::kTerrainFaceFlag;
                ++flagged;
            }
        }
        EXPECT_GT(flagged, 0) << "the site has ground faces";
        scene::TerrainGenerator& terrain = scene::terrain_generator();
        if (terrain_body) {
            terrain.collision_manifold = ground.collision_manifold.get();
            terrain.collision_points = {{-100.0f, -100.0f, 0.0f}, {100.0f, -100.0f, 0.0f}, {0.0f, 100.0f, 0.0f}};
            terrain.collision_indices = {0, 1, 2};
            terrain.create_terrain_body();
            EXPECT_TRUE(terrain.has_terrain_body_in_world());
        }
        Agent& agent = dead_soldier();
        EXPECT_NE(agent.build_ragdoll(), nullptr);
        const FakePhysicsWorld& world = *m_fake->last_world();
        const bool own_ground = std::any_of(world.bodies.begin(), world.bodies.end(), [](const auto& body) {
            return body->info.collision_layer == scene::kRagdollGroundLayer;
        });
        agent.destroy_ragdoll(false);
        terrain.remove_terrain_body();
        terrain.collision_manifold = nullptr;
        terrain.collision_points.clear();
        terrain.collision_indices.clear();
        return own_ground;
    }
    FakePhysicsSystem& system() { return *m_fake->last_world()->systems.back(); }
    static FakePhysicsBody& body_of(const Agent& agent, int32_t bone)
    {
        platform::PhysicsBody* body = ragdoll_bone_body(agent, bone);
        EXPECT_NE(body, nullptr) << "bone " << bone;
        return static_cast<FakePhysicsBody&>(*body);
    }
    static void run_clock(float seconds) { core::advance_clock(core::kMissionClock, seconds); }

    uint64_t m_clock = core::clock_ticks[core::kMissionClock];
};

TEST_F(AgentRagdollTest, EveryBoneWithCapsulesGetsABodyJoinedToItsNearestAncestorsBody)
{
    start_battle(false, 1);
    Agent& agent = dead_soldier();
    resources::SkeletonAnimator* skeleton = agent.build_ragdoll();
    ASSERT_NE(skeleton, nullptr);
    EXPECT_TRUE(skeleton->physics_driven);
    EXPECT_EQ(agent.ragdoll.active, 1);
    EXPECT_EQ(the_mission().ragdoll_tally.made, 1);

    FakePhysicsSystem& bones = system();
    int32_t with_capsules = 0;
    for (int32_t b = 0; b < skeleton->bone_count(); ++b)
        with_capsules += bone_has_ragdoll_body(*skeleton, b) ? 1 : 0;
    ASSERT_GT(with_capsules, 1);
    EXPECT_EQ(static_cast<int32_t>(bones.bodies.size()), with_capsules);
    EXPECT_EQ(static_cast<int32_t>(bones.joints.size()), with_capsules - 1) << "all but the root are joined";
    EXPECT_EQ(bones.system_group(), scene::kRagdollSystemGroup) << "joined bones do not collide";
    EXPECT_EQ(bones.inertia_root, ragdoll_bone_body(agent, 0)) << "the joint tree is balanced from the root bone";
    EXPECT_FLOAT_EQ(bones.inertia_factor, 1.5f);
    for (const FakePhysicsSystem::Joint& joint : bones.joints) {
        int32_t bone = -1;
        for (int32_t b = 0; b < skeleton->bone_count(); ++b)
            if (ragdoll_bone_body(agent, b) == joint.body)
                bone = b;
        ASSERT_GE(bone, 0);
        int32_t ancestor = skeleton->bone(bone).parent;
        while (ancestor >= 0 && !bone_has_ragdoll_body(*skeleton, ancestor))
            ancestor = skeleton->bone(ancestor).parent;
        EXPECT_EQ(joint.parent, ragdoll_bone_body(agent, ancestor)) << "bone " << bone;
    }
    // Each body lies where its bone is, and starts within the speed limits.
    for (int32_t b = 0; b < skeleton->bone_count(); ++b) {
        if (!bone_has_ragdoll_body(*skeleton, b))
            continue;
        const core::Vec3 bone_at = agent.render_frame.transform_point(skeleton->get_bone_frame(b).origin.to_vec3());
        const PhysicsVector body_at = body_of(agent, b).transform().position;
        EXPECT_NEAR(body_at.x, bone_at.x, 1e-3f);
        EXPECT_NEAR(body_at.z, bone_at.z, 1e-3f);
        for (const float v : {body_of(agent, b).linear.x, body_of(agent, b).linear.y, body_of(agent, b).linear.z})
            EXPECT_LE(std::fabs(v), 50.0f);
    }
    // A bone of two capsules takes the shape of the second.
    const auto& head_shape = static_cast<const platform::FakePhysicsShape&>(*body_of(agent, kHead).info.shape);
    EXPECT_FLOAT_EQ(head_shape.radius, kSecondHeadRadius * agent.scale);
    // The ground under the body meets ragdoll bones only, and goes with the ragdoll.
    const FakePhysicsWorld& world = *m_fake->last_world();
    const auto ground = std::find_if(world.bodies.begin(), world.bodies.end(), [](const auto& body) {
        return body->info.collision_layer == scene::kRagdollGroundLayer;
    });
    ASSERT_NE(ground, world.bodies.end());
    EXPECT_EQ((*ground)->motion(), platform::PhysicsMotion::fixed);
    const int32_t before = world.body_count();
    agent.destroy_ragdoll(false);
    EXPECT_EQ(world.body_count(), before - with_capsules - 1);
    EXPECT_EQ(agent.death_state, kDeathCorpse);
    EXPECT_EQ(the_mission().ragdoll_tally.purged, 1);
}

// Where the ground under the body is the terrain's and the terrain's body
// is in the world, the ragdoll lies on that body alone.
TEST_F(AgentRagdollTest, ARagdollOnTheTerrainsBodyGetsNoGroundOfItsOwn)
{
    start_battle(false, 1);
    EXPECT_FALSE(builds_own_ground(true));
}

// Without the terrain's body it gets a ground of its own, as on any ground
// without a rigid body.
TEST_F(AgentRagdollTest, ARagdollOnTerrainFacesWithoutTheirBodyGetsAGroundOfItsOwn)
{
    start_battle(false, 1);
    EXPECT_TRUE(builds_own_ground(false));
}

TEST_F(AgentRagdollTest, APushIsScaledByTheBonesMassBetweenOneAndTen)
{
    start_battle(false, 1);
    Agent& agent = dead_soldier();
    ASSERT_NE(agent.build_ragdoll(), nullptr);
    struct Case {
        const char* what;
        int32_t bone;
        float pushed_y;  // of a push of (0, 10, 0)
    };
    const Case cases[] = {
        {"4 kg: k = 2", kCalf, 20.0f},
        {"40 kg: k capped at 10", kHeavyBone, 100.0f},
        {"1 kg: k at least 1", kFoot, 10.0f},
    };
    for (const Case& c : cases) {
        FakePhysicsBody& body = body_of(agent, c.bone);
        body.forces.clear();
        body.active = false;
        agent.push_ragdoll_bone({0.0f, 10.0f, 0.0f}, c.bone);
        ASSERT_FALSE(body.forces.empty()) << c.what;
        EXPECT_FLOAT_EQ(body.forces.front().force.y, c.pushed_y) << c.what;
        EXPECT_FLOAT_EQ(body.forces.front().force.x, 0.0f) << c.what;
        EXPECT_GE(body.forces.front().seconds, 0.025f) << c.what;
        EXPECT_TRUE(body.active) << c.what << ": the push wakes the body";
    }
    // A child takes 0.4 to 0.7 of its parent's push (then its own k).
    FakePhysicsBody& foot = body_of(agent, kFoot);
    foot.forces.clear();
    agent.push_ragdoll_bone({0.0f, 10.0f, 0.0f}, kCalf);
    ASSERT_EQ(foot.forces.size(), 1u);
    EXPECT_GE(foot.forces[0].force.y, 4.0f);
    EXPECT_LE(foot.forces[0].force.y, 7.0f);
    // The chain pushes the bone and each ancestor once more, subtree and all.
    FakePhysicsBody& calf = body_of(agent, kCalf);
    calf.forces.clear();
    agent.push_ragdoll_chain({0.0f, 10.0f, 0.0f}, kFoot);
    EXPECT_GE(calf.forces.size(), 2u) << "directly, and again as the child of its parent";
    EXPECT_FLOAT_EQ(calf.forces[0].force.y, 20.0f);
}

// A body still in the way while its ragdoll falls soaks the hits on it:
// the hit is used up, pushes the ragdoll at the struck bone 100 along the
// blow (a 1 kg foot: k = 1) when the force is asked for, and counts no
// second kill; without the soak the hit waits.
TEST_F(AgentRagdollTest, AHitOnAFallingRagdollIsSoakedAndPushesIt)
{
    start_battle(false, 1);
    Agent& agent = dead_soldier();
    ASSERT_NE(agent.build_ragdoll(), nullptr);
    Agent* other = nullptr;
    for (Agent* soldier : soldiers())
        if (soldier != &agent)
            other = soldier;
    ASSERT_NE(other, nullptr);
    struct Case {
        const char* name;
        bool soak;
        bool force;
        bool used_up;
        bool pushed;
    };
    const Case cases[] = {
        {"soaked and pushed", true, true, true, true},
        {"soaked without force", true, false, true, false},
        {"no soak: the hit waits", false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        config::settings::physics.bRagdollSoak = c.soak;
        config::settings::physics.bRagdollSoakApplyForce = c.force;
        FakePhysicsBody& foot = body_of(agent, kFoot);
        foot.forces.clear();
        const int32_t kills = other->kill_count;
        agent.has_pending_hit = 0;
        Hit hit;
        hit.attacker = other->id();
        hit.bone = kFoot;
        hit.damage = 20.0f;
        hit.impact_direction = core::Vec4{0.0f, 3.0f, 0.0f, 0.0f};
        agent.keep_strongest_hit(hit);
        agent.apply_pending_hit();
        EXPECT_EQ(agent.has_pending_hit == 0, c.used_up);
        EXPECT_EQ(agent.status, kAgentKilled);
        EXPECT_EQ(other->kill_count, kills) << "the fall was counted once, when it came";
        ASSERT_EQ(!foot.forces.empty(), c.pushed);
        if (c.pushed) {
            EXPECT_FLOAT_EQ(foot.forces.front().force.y, 100.0f);
            EXPECT_FLOAT_EQ(foot.forces.front().force.x, 0.0f);
        }
    }
}

// The killing shot pushes the struck bone with 85 x 0.85, fading to
// nothing over the ragdoll's first 0.35 s, at most once in 0.025 s and
// only in a frame the physics stepped; a ragdoll thrown beyond a million
// units is taken down.
TEST_F(AgentRagdollTest, TheKillingShotsPushFadesOverItsFirstMoments)
{
    test_support::SettingsGuard<config::settings::PhysicsSettings> physics{config::settings::physics};
    config::settings::physics.bRagdollHeadshots = true;
    constexpr float kFullPush = 85.0f * 0.85f;
    struct Case {
        const char* what;
        float age;       // of the ragdoll, seconds
        float cooldown;  // left from the last push
        bool stepped;    // the physics stepped this frame
        float pushed_y;  // on the struck foot (1 kg), 0 for no push
    };
    const Case cases[] = {
        {"at once, in full", 0.0f, 0.0f, true, kFullPush},
        {"halfway, half", 0.175f, 0.0f, true, kFullPush * 0.5f},
        {"just before the end", 0.34f, 0.0f, true, kFullPush * (0.01f / 0.35f)},
        {"after 0.35 s, nothing", 0.36f, 0.0f, true, 0.0f},
        {"a push still cooling", 0.0f, 0.025f, true, 0.0f},
        {"a push just cooled", 0.0f, 0.0249f, true, kFullPush},
        {"a frame without a physics step", 0.0f, 0.0f, false, 0.0f},
    };
    start_battle(false, 2);
    Agent& agent = kill(*lined_up(1).front());
    ASSERT_NE(agent.build_ragdoll(), nullptr);
    scene::PhysicsBridge& bridge = scene::physics_bridge();
    test_support::SettingsGuard<float> delta{core::clock_delta[core::kMissionClock]};
    core::clock_delta[core::kMissionClock] = 0.01f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bridge.step(c.stepped ? 0.1f : 0.0f, false);
        ASSERT_EQ(bridge.steps_this_frame() > 0, c.stepped);
        agent.ragdoll_timer.reset_delayed(-c.age);
        agent.ragdoll.force_bone = kFoot;
        agent.ragdoll.force_vector = core::Vec3{0.0f, 1.0f, 0.0f};
        agent.ragdoll.force_cooldown = c.cooldown;
        FakePhysicsBody& foot = body_of(agent, kFoot);
        foot.forces.clear();
        agent.update_ragdoll_life();
        ASSERT_EQ(agent.ragdoll.active, 1);
        if (c.pushed_y == 0.0f) {
            EXPECT_TRUE(foot.forces.empty());
            continue;
        }
        ASSERT_FALSE(foot.forces.empty());
        EXPECT_NEAR(foot.forces.front().force.y, c.pushed_y, 1e-3f);
        EXPECT_FLOAT_EQ(foot.forces.front().seconds, 0.025f) << "a push acts 0.025 s at least";
        EXPECT_FLOAT_EQ(agent.ragdoll.force_cooldown, 0.025f - 0.01f);
    }
    // Thrown far off by the push: the ragdoll goes.
    bridge.step(0.1f, false);
    agent.ragdoll_timer.reset();
    agent.ragdoll.force_cooldown = 0.0f;
    body_of(agent, 0).current.position.x = 2.0e6f;
    agent.update_ragdoll_life();
    EXPECT_EQ(agent.ragdoll.active, 0);
}

TEST_F(AgentRagdollTest, ARagdollIsPurgedOnTheGroundAfterTenSecondsAsleepAfterOneAndAtThirtyAnyway)
{
    struct Case {
        const char* what;
        bool on_ground;
        bool asleep;
        float purge_after;
    };
    const Case cases[] = {
        {"lying on the ground", true, false, 10.0f},
        {"never settling", false, false, 30.0f},
        {"every body asleep", false, true, 1.0f},
    };
    start_battle(false, 2);
    const std::vector<Agent*> all = lined_up(std::size(cases));
    size_t which = 0;
    for (const Case& c : cases) {
        Agent& agent = kill(*all[which++]);
        ASSERT_NE(agent.build_ragdoll(), nullptr) << c.what;
        agent.ragdoll_timer.reset();  // the death animation ends now
        agent.ragdoll.on_ground = c.on_ground ? 1 : 0;
        for (FakePhysicsBody* body : system().bodies)
            body->active = !c.asleep;
        run_clock(c.purge_after - 0.05f);
        agent.update_ragdoll_life();
        EXPECT_EQ(agent.ragdoll.active, 1) << c.what << ": not yet";
        run_clock(0.1f);
        agent.update_ragdoll_life();
        EXPECT_EQ(agent.ragdoll.active, 0) << c.what;
        EXPECT_EQ(agent.corpse, 1) << c.what;
        EXPECT_EQ(agent.death_state, kDeathCorpse) << c.what;
    }
    EXPECT_EQ(the_mission().ragdoll_tally.purged, 3);
}

TEST_F(AgentRagdollTest, TheBodyFollowsTheRagdollsRootUntilItLeavesTheWorld)
{
    start_battle(false, 1);
    Agent& agent = dead_soldier();
    resources::SkeletonAnimator* skeleton = agent.build_ragdoll();
    ASSERT_NE(skeleton, nullptr);
    FakePhysicsBody& root = body_of(agent, 0);
    platform::PhysicsTransform moved = root.transform();
    moved.position = {5.0f, 6.0f, 0.3f};
    root.set_transform(moved);
    const PhysicsVector foot_before = body_of(agent, kFoot).transform().position;
    agent.update_body_frame();
    EXPECT_FLOAT_EQ(agent.frame.origin.x, 5.0f);
    EXPECT_FLOAT_EQ(agent.frame.origin.y, 6.0f);
    EXPECT_FLOAT_EQ(agent.entity->frame.origin.z, 0.3f);
    // A bone with a body is where its body is.
    const core::Vec3 foot = agent.render_frame.transform_point(skeleton->get_bone_frame(kFoot).origin.to_vec3());
    EXPECT_NEAR(foot.x, foot_before.x, 1e-3f);
    EXPECT_NEAR(foot.z, foot_before.z, 1e-3f);

    moved.position = {2.0e6f, 6.0f, 0.3f};
    root.set_transform(moved);
    agent.update_body_frame();
    EXPECT_FALSE(skeleton->physics_driven) << "the skeleton keeps its last pose";
    EXPECT_FLOAT_EQ(agent.frame.origin.x, 5.0f);
}

// A rider killed in the saddle: a fixed capsule lies along his horse's back
// (here a second soldier stands in for the horse; only its root bone and
// scale count), meets ragdoll bones only, follows the horse, carries the
// rider while he lies above it, and goes with the ragdoll.
TEST_F(AgentRagdollTest, ARiderKilledInTheSaddleLiesOnACapsuleInPlaceOfHisHorsesBack)
{
    start_battle(false, 1);
    const std::vector<Agent*> all = lined_up(2);
    Agent& horse = *all[1];
    horse.scale = 1.2f;
    horse.update_body_frame();
    const auto walk_on = [&horse] {
        horse.position.x += 1.0f;
        horse.update_body_frame();
    };
    Agent& rider = kill(*all[0]);
    rider.mount_at_death = horse.id();
    ASSERT_NE(rider.build_ragdoll(), nullptr);
    ASSERT_NE(rider.horse_body, nullptr);
    auto& back = static_cast<FakePhysicsBody&>(*rider.horse_body);
    EXPECT_NE(back.motion(), platform::PhysicsMotion::dynamic) << "the capsule does not fall";
    EXPECT_EQ(back.collision_layer(), scene::kRagdollGroundLayer);
    const auto& shape = static_cast<const platform::FakePhysicsShape&>(*back.info.shape);
    ASSERT_EQ(shape.shape_kind, platform::PhysicsShapeKind::capsule);
    EXPECT_FLOAT_EQ(shape.radius, 0.2414f * 1.2f);
    const core::Vec3 a{shape.points[0].x, shape.points[0].y, shape.points[0].z};
    const core::Vec3 b{shape.points[1].x, shape.points[1].y, shape.points[1].z};
    EXPECT_NEAR((b - a).length(), std::hypot(1.2886f, 0.06f) * 1.2f, 1e-4f);
    EXPECT_NEAR(((a + b) * 0.5f).y, 0.5443f * 1.2f, 1e-4f) << "centred along the root bone's forward axis";
    resources::SkeletonAnimator* horse_skeleton = agent_skeleton(horse);
    ASSERT_NE(horse_skeleton, nullptr);
    const core::Vec3 root_at = horse.render_frame.transform_point(horse_skeleton->get_bone_frame(0).origin.to_vec3());
    EXPECT_NEAR(back.transform().position.x, root_at.x, 1e-4f);
    EXPECT_NEAR(back.transform().position.z, root_at.z, 1e-4f);

    // The horse walks on: the capsule follows and the rider above it goes along.
    FakePhysicsBody& rider_root = body_of(rider, 0);
    platform::PhysicsTransform high = rider_root.transform();
    high.position.z = back.transform().position.z + 0.5f;
    rider_root.set_transform(high);
    const PhysicsVector foot_before = body_of(rider, kFoot).transform().position;
    walk_on();
    rider.update_body_frame();
    EXPECT_NEAR(back.transform().position.x, root_at.x + 1.0f, 1e-3f);
    EXPECT_NEAR(body_of(rider, kFoot).transform().position.x, foot_before.x + 1.0f, 1e-3f) << "carried along";
    EXPECT_EQ(back.collision_layer(), scene::kRagdollGroundLayer) << "the horse still stands";

    // A rider who slid off below its back stays where he lies.
    high.position.z = back.transform().position.z - 0.5f;
    rider_root.set_transform(high);
    const PhysicsVector fallen = body_of(rider, kFoot).transform().position;
    walk_on();
    rider.update_body_frame();
    EXPECT_NEAR(body_of(rider, kFoot).transform().position.x, fallen.x, 1e-4f);

    // The horse is down: its back holds no one any longer.
    horse.status = kAgentKilled;
    rider.update_body_frame();
    EXPECT_NE(back.collision_layer(), scene::kRagdollGroundLayer);

    const int32_t before = m_fake->last_world()->body_count();
    const int32_t bones = static_cast<int32_t>(system().bodies.size());
    rider.destroy_ragdoll(false);
    EXPECT_EQ(rider.horse_body, nullptr);
    EXPECT_EQ(m_fake->last_world()->body_count(), before - bones - 2) << "the bones, the ground and the capsule";
}

// A corpse's hand lays its sword along the ground: the bone that holds it
// (the forearm in place of the hand) turns its side row flat onto the
// ground when it lies at or below it, and keeps that pose through the
// freeze; one held high, or an empty hand, is left as it is.
TEST_F(AgentRagdollTest, ACorpsesHandLaysItsSwordAlongTheGround)
{
    struct Case {
        const char* what;
        bool holds_sword;
        float lowered;  // how far the body is let down before it becomes a corpse
        bool laid;
    };
    const Case cases[] = {
        {"the forearm on the ground", true, 2.0f, true},
        {"held high", true, -3.0f, false},
        {"an empty hand", false, 2.0f, false},
    };
    start_battle(false, 2);
    const int32_t sword = script::find_item_kind_by_id("itm_arming_sword");
    ASSERT_GE(sword, 0);
    const script::ItemKind* kind = script::find_item_kind(sword);
    ASSERT_NE(kind, nullptr);
    const std::vector<Agent*> all = lined_up(std::size(cases));
    size_t which = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Agent& soldier = *all[which++];
        for (script::ItemSlot& slot : soldier.items)
            slot = script::ItemSlot();
        soldier.items[0] = script::ItemSlot(sword);
        soldier.wielded = {c.holds_sword ? 0 : -1, -1};
        Agent& dead = kill(soldier);
        resources::SkeletonAnimator* skeleton = agent_skeleton(dead);
        ASSERT_NE(skeleton, nullptr);
        int32_t bone = kind->get_weapon_class();
        if (bone == 14 || bone == 19)
            bone = skeleton->bone(bone).parent;
        ASSERT_GE(bone, 0);
        dead.frame.origin.z -= c.lowered;
        dead.lay_weapons_on_ground();
        EXPECT_EQ(skeleton->bone(bone).hand_posed, c.laid);
        if (!c.laid)
            continue;
        const core::Position laid = dead.frame.transform_to_global(skeleton->get_bone_frame(bone));
        EXPECT_NEAR(laid.s.z, 0.0f, 1e-3f) << "the side row lies in the flat ground";
        EXPECT_NEAR(laid.s.to_vec3().length(), 1.0f, 1e-3f);
        dead.turn_into_corpse(false);
        const core::Position frozen = dead.frame.transform_to_global(skeleton->get_bone_frame(bone));
        EXPECT_NEAR(frozen.s.z, 0.0f, 0.02f)
            << "the freeze keeps the laid pose (carried by its parent's last evaluation)";
    }
}

TEST_F(AgentRagdollTest, ADeadArcherLeavesHisBowAndArrowsOnTheGround)
{
    struct Case {
        const char* what;
        bool drop_all;
        bool arrows_spent;
        bool players_own;
        bool bow;
        bool arrows;
    };
    const Case cases[] = {
        {"the bow takes its arrows along", false, false, false, true, true},
        {"even a spent quiver", false, true, false, true, true},
        {"dropping everything: a full quiver", true, false, false, true, true},
        {"dropping everything: not a spent quiver", true, true, false, true, false},
        {"the player's own agent drops nothing", false, false, true, false, false},
    };
    start_battle(false, 3);
    const int32_t bow = script::find_item_kind_by_id("itm_hunting_bow");
    const int32_t arrows = script::find_item_kind_by_id("itm_field_arrows");
    ASSERT_GE(bow, 0);
    ASSERT_GE(arrows, 0);
    Mission& m = the_mission();
    const std::vector<Agent*> all = lined_up(std::size(cases));
    size_t which = 0;
    for (const Case& c : cases) {
        config::settings::battle.bDropAllItemsOnDeath = c.drop_all;
        Agent& archer = *all[which++];
        for (script::ItemSlot& slot : archer.items)
            slot = script::ItemSlot();
        archer.items[0] = script::ItemSlot(bow);
        archer.items[2] = script::ItemSlot(arrows);
        if (c.arrows_spent)
            archer.items[2].set_ammo_left(0);
        archer.wielded = {0, -1};
        m.player_agent = c.players_own ? archer.id() : -1;
        Agent& dead = kill(archer);
        dead.turn_into_corpse(false);
        bool bow_found = false;
        bool arrows_found = false;
        for (int32_t id = m.mission_object_pool.first_live_index(); id < m.mission_object_pool.count_in_use();
             m.mission_object_pool.next_live_index(id)) {
            const MissionObject& object = m.mission_object_pool.get(id);
            if (object.type != kObjectSpilledItem || !object.entity)
                continue;
            const float apart = std::hypot(object.entity->frame.origin.x - dead.position.x,
                                           object.entity->frame.origin.y - dead.position.y);
            if (apart > 2.5f)
                continue;  // another archer's
            bow_found |= object.kind == bow;
            arrows_found |= object.kind == arrows;
            EXPECT_NEAR(object.entity->frame.origin.z,
                        m.scene->ground_height_below(object.entity->frame.origin.to_vec3()), 0.41f)
                << c.what << ": it lies on the ground";
        }
        EXPECT_EQ(bow_found, c.bow) << c.what;
        EXPECT_EQ(arrows_found, c.arrows) << c.what;
        EXPECT_EQ(dead.items[0].is_empty() && dead.items[2].is_empty(), !c.players_own)
            << c.what << ": the weapon slots are emptied by the drop";
    }
    m.player_agent = -1;
}

}  // namespace
}  // namespace zyn::mission
