// Ragdolls in a started battle on Bullet, driven by the mission's own
// frame alone: blows kill soldiers in Mission::update, the first deaths
// fall as ragdolls onto the ground and settle, and are purged; the deaths
// beyond the ragdoll limit lie down as corpses after three seconds; the
// corpse cap holds. A crossbow bolt that kills a soldier pushes the bone it
// struck along its flight.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "mission/agent/ragdoll/ragdoll_bodies.h"
#include "mission/agent/ragdoll/ragdoll_mission_fixture.h"
#include "platform/physics/physics_world.h"
#include "resources/animation/skeleton_animator.h"
#include "scene/scene.h"
#include "script/items/item_kind.h"
#include "script/items/item_slot.h"

namespace zyn::mission {
namespace {

constexpr float kRagdollMissionFrame = 1.0f / 30.0f;
constexpr int32_t kFrames = 30 * 45;  // the purge of the slowest ragdoll comes by 30 s
constexpr int32_t kRagdollLimit = 10;
constexpr int32_t kCorpseCap = 12;
constexpr size_t kDeaths = 14;
constexpr float kLying = 0.5f;  // a fallen body's root lies this close to the ground

// What one dead soldier went through.
struct Fate {
    bool ragdoll = false;
    bool settled = false;      // on the ground or asleep while a ragdoll
    float lowest_root = 1e9f;  // the root body's height above the ground
    float corpse_at = -1.0f;   // seconds after the blow
};

TEST_F(RagdollMissionTest, TheFirstDeathsFallAsRagdollsThatSettleAndLaterOnesLieDownAsCorpses)
{
    config::settings::battle.iMaxNumRagdolls = kRagdollLimit;
    config::settings::battle.iMaxNumCorpses = kCorpseCap;
    config::settings::battle.fBattleSize = 10.0f;  // every soldier of the parties takes the field
    // A ragdoll asleep stays past the three seconds a death waits for room,
    // so that the deaths beyond the limit find none.
    config::settings::physics.fRagdollInactivePurgeTime = 4.0f;
    start_battle(true, 8);
    Mission& m = the_mission();
    std::vector<Agent*> all = soldiers();
    ASSERT_GE(all.size(), kDeaths);
    line_up(all);
    all.resize(kDeaths);
    for (Agent* agent : all)
        strike_dead(*agent);

    std::vector<Fate> fates(kDeaths);
    int32_t most_ragdolls = 0;
    for (int32_t frame = 1; frame <= kFrames; ++frame) {
        m.update(kRagdollMissionFrame, false);
        most_ragdolls = std::max(most_ragdolls, scene::physics_bridge().slots_in_use());
        for (size_t i = 0; i < kDeaths; ++i) {
            Agent& agent = *all[i];
            Fate& fate = fates[i];
            if (agent.ragdoll.active) {
                fate.ragdoll = true;
                const platform::PhysicsBody* root = ragdoll_bone_body(agent, 0);
                ASSERT_NE(root, nullptr);
                const platform::PhysicsVector at = root->transform().position;
                const float ground = m.scene->ground_height_below({at.x, at.y, at.z + 1.0f});
                fate.lowest_root = std::min(fate.lowest_root, at.z - ground);
                const scene::PhysicsSlot* slot = scene::physics_bridge().slot(agent.ragdoll.index);
                fate.settled |= agent.ragdoll.on_ground != 0 || slot->state == scene::PhysicsSlotState::at_rest;
            }
            if (agent.death_state == kDeathCorpse && fate.corpse_at < 0.0f)
                fate.corpse_at = static_cast<float>(frame) * kRagdollMissionFrame;
        }
    }
    EXPECT_EQ(m.ragdoll_tally.made, kRagdollLimit);
    EXPECT_EQ(m.ragdoll_tally.purged, kRagdollLimit);
    EXPECT_EQ(most_ragdolls, kRagdollLimit) << "never more ragdolls than the limit";
    EXPECT_EQ(scene::physics_bridge().slots_in_use(), 0);
    EXPECT_EQ(std::count_if(fates.begin(), fates.end(), [](const Fate& fate) { return fate.ragdoll; }), kRagdollLimit);
    for (size_t i = 0; i < kDeaths; ++i) {
        const Fate& fate = fates[i];
        ASSERT_GT(fate.corpse_at, 0.0f) << "soldier " << i << " ends as a corpse";
        if (fate.ragdoll) {
            EXPECT_TRUE(fate.settled) << "soldier " << i;
            EXPECT_LT(fate.lowest_root, kLying) << "soldier " << i << " fell to the ground";
            EXPECT_GT(fate.lowest_root, -kLying) << "soldier " << i << " and not through it";
            EXPECT_LT(fate.corpse_at, 30.0f) << "soldier " << i << " was purged before the last purge time";
        } else {
            // Killed in the first frame, a corpse in the first frame more than 3 s later.
            EXPECT_GT(fate.corpse_at, 3.0f + kRagdollMissionFrame) << "soldier " << i << ": no room for a ragdoll";
            EXPECT_LE(fate.corpse_at, 3.0f + 2.0f * kRagdollMissionFrame + 1e-3f) << "soldier " << i;
        }
    }
    EXPECT_EQ(m.corpses.size(), static_cast<size_t>(kCorpseCap)) << "the oldest corpses faded";
}

// A crossbow bolt shot by an enemy kills a soldier from behind in the
// mission's frame: the shot records the bone it struck and its flight, the
// ragdoll starts at once, and in its first moments that bone's body is driven
// along the flight, far beyond where the same shot leaves it when shots push
// nothing (the setting off).
TEST_F(RagdollMissionTest, TheBoltThatKillsASoldierPushesTheBoneItStruckAlongItsFlight)
{
    struct Case {
        const char* name;
        bool shots_push;
        float x;  // where the victim stands, well apart from the other
    };
    const Case cases[] = {{"shots push ragdolls", true, -20.0f}, {"shots push nothing", false, 0.0f}};
    constexpr float kPushSeconds = 0.35f;  // the push lasts this long after the ragdoll starts
    constexpr float kBoltSpeed = 60.0f;
    constexpr float kBehind = 4.0f;  // the bolt starts this far behind the victim
    constexpr float kChestHeight = 1.3f;
    start_battle(true, 2);
    Mission& m = the_mission();
    const std::vector<Agent*> all = soldiers();
    ASSERT_FALSE(all.empty());
    line_up(all);
    std::vector<Agent*> victims;
    Agent* shooter = nullptr;
    for (Agent* agent : all) {
        if (agent->team == all.front()->team)
            victims.push_back(agent);
        else if (!shooter)
            shooter = agent;
    }
    ASSERT_GE(victims.size(), std::size(cases));
    ASSERT_NE(shooter, nullptr);
    place(*shooter, 20.0f, 20.0f);  // out of the bolts' way
    const int32_t crossbow = script::find_item_kind_by_id("itm_light_crossbow");
    const int32_t bolts = script::find_item_kind_by_id("itm_crossbow_bolts");
    ASSERT_GE(crossbow, 0);
    ASSERT_GE(bolts, 0);

    int32_t struck = -1;                  // the bone the pushing shot struck, measured again without the push
    float travel[std::size(cases)] = {};  // of that bone's body along the flight
    for (size_t which = 0; which < std::size(cases); ++which) {
        const Case& c = cases[which];
        SCOPED_TRACE(c.name);
        config::settings::physics.bRagdollHeadshots = c.shots_push;
        Agent& victim = *victims[which];
        place(victim, c.x, 0.0f);
        victim.set_health(2.0f);
        const core::Vec4 along = victim.facing;
        const core::Vec4 from{victim.position.x - along.x * kBehind, victim.position.y - along.y * kBehind,
                              victim.position.z + kChestHeight, 1.0f};
        ASSERT_GE(m.launch_missile(false, from, along, script::ItemSlot(crossbow, 0), script::ItemSlot(bolts, 0),
                                   shooter->id(), kBoltSpeed, kBoltSpeed, -1),
                  0);
        int32_t died_at = -1;
        int32_t ragdoll_at = -1;
        for (int32_t frame = 0; frame < 150 && !victim.ragdoll.active; ++frame) {
            m.update(kRagdollMissionFrame, false);
            if (died_at < 0 && victim.status != kAgentAlive)
                died_at = frame;
            ragdoll_at = frame;
        }
        ASSERT_GE(died_at, 0) << "the bolt killed him";
        ASSERT_EQ(victim.ragdoll.active, 1);
        if (c.shots_push) {
            EXPECT_LE(ragdoll_at - died_at, 1) << "the shot cuts the death animation short";
            struck = victim.ragdoll.force_bone;
            ASSERT_GE(struck, 0) << "the killing shot recorded the bone it struck";
            EXPECT_GT(victim.ragdoll.force_vector.dot(along.to_vec3()), 0.5f) << "along the bolt's flight";
            const resources::SkeletonAnimator* skeleton = agent_skeleton(victim);
            ASSERT_NE(skeleton, nullptr);
            while (struck >= 0 && !ragdoll_bone_body(victim, struck))
                struck = skeleton->bone(struck).parent;
            ASSERT_GE(struck, 0);
        } else {
            EXPECT_LT(victim.ragdoll.force_bone, 0) << "nothing recorded";
        }
        const platform::PhysicsBody* body = ragdoll_bone_body(victim, struck);
        ASSERT_NE(body, nullptr);
        const platform::PhysicsVector start = body->transform().position;
        for (float t = 0.0f; t < kPushSeconds + 0.1f; t += kRagdollMissionFrame)
            m.update(kRagdollMissionFrame, false);
        const platform::PhysicsVector end = body->transform().position;
        travel[which] = (end.x - start.x) * along.x + (end.y - start.y) * along.y;
    }
    EXPECT_GT(travel[0], 0.5f) << "the struck bone was pushed along the flight";
    EXPECT_GT(travel[0], travel[1] + 0.3f) << "further than without the push (" << travel[1] << ")";
}

}  // namespace
}  // namespace zyn::mission
