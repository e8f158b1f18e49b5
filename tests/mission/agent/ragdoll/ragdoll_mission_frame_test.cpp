// Ragdolls in a started battle on Bullet, driven by the mission's own
// frame alone: blows kill soldiers in Mission::update, the first deaths
// fall as ragdolls onto the ground and settle, and are purged; the deaths
// beyond the ragdoll limit lie down as corpses after three seconds; the
// corpse cap holds.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "mission/agent/ragdoll/ragdoll_bodies.h"
#include "mission/agent/ragdoll/ragdoll_mission_fixture.h"
#include "platform/physics/physics_world.h"
#include "scene/scene.h"

namespace zyn::mission {
namespace {

constexpr float kFrame = 1.0f / 30.0f;
constexpr int32_t kFrames = 30 * 45;  // the purge of the slowest ragdoll comes by 30 s
constexpr int32_t kRagdollLimit = 10;
constexpr int32_t kCorpseCap = 12;
constexpr size_t kDeaths = 14;
constexpr float kLying = 0.5f;         // a fallen body's root lies this close to the ground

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
        m.update(kFrame, false);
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
                fate.corpse_at = static_cast<float>(frame) * kFrame;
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
            EXPECT_GT(fate.corpse_at, 3.0f + kFrame) << "soldier " << i << ": no room for a ragdoll";
            EXPECT_LE(fate.corpse_at, 3.0f + 2.0f * kFrame + 1e-3f) << "soldier " << i;
        }
    }
    EXPECT_EQ(m.corpses.size(), static_cast<size_t>(kCorpseCap)) << "the oldest corpses faded";
}

}  // namespace
}  // namespace zyn::mission
