// Ragdolls on Bullet that have come to rest sleep, and stay asleep while
// the battle goes on around them: nothing the mission does each frame (the
// pose read back from the bodies, the joints' projections, the contacts'
// reports) wakes a body lying still, so a body at rest costs nothing.

#include <gtest/gtest.h>

#include <vector>

#include "mission/agent/ragdoll/ragdoll_bodies.h"
#include "mission/agent/ragdoll/ragdoll_mission_fixture.h"
#include "platform/physics/physics_world.h"
#include "scene/physics/physics_bridge.h"

namespace zyn::mission {
namespace {

constexpr float kRagdollSleepFrame = 1.0f / 60.0f;
constexpr int32_t kRagdollSleepFramesPerSecond = 60;

// The awake bodies of the dead soldiers' ragdolls; -1 when one has none.
int32_t awake_ragdoll_bodies(const std::vector<Agent*>& dead)
{
    int32_t awake = 0;
    for (const Agent* agent : dead) {
        const scene::PhysicsSlot* slot = scene::physics_bridge().slot(agent->ragdoll.index);
        if (!agent->ragdoll.active || !slot || slot->bodies.empty())
            return -1;
        for (const platform::PhysicsBody* body : slot->bodies)
            awake += body->is_active() ? 1 : 0;
    }
    return awake;
}

TEST_F(RagdollMissionTest, RagdollsAtRestFallAsleepAndStayAsleep)
{
    constexpr float kSettleSeconds = 8.0f;  // from the blows: the falls, the landings and the settling
    constexpr float kWatchSeconds = 10.0f;  // then watched this long
    constexpr size_t kDead = 3;             // the third ragdoll sleeps as a battle's many do
    // Kept in the world while asleep, so that whatever wakes them is seen.
    config::settings::physics.fRagdollInactivePurgeTime = 1000.0f;
    config::settings::physics.fRagdollOnGroundPurgeTime = 1000.0f;
    config::settings::physics.fRagdollPurgeTime = 1000.0f;
    start_battle(true, 2);
    Mission& m = the_mission();
    std::vector<Agent*> all = soldiers();
    ASSERT_GT(all.size(), kDead) << "one lives on";
    line_up(all);
    all.resize(kDead);
    for (Agent* agent : all)
        strike_dead(*agent);
    for (int32_t frame = 0; frame < kSettleSeconds * kRagdollSleepFramesPerSecond; ++frame)
        m.update(kRagdollSleepFrame, false);
    ASSERT_EQ(awake_ragdoll_bodies(all), 0) << "asleep " << kSettleSeconds << " s after the blows";
    int32_t woken_frames = 0;
    for (int32_t frame = 0; frame < kWatchSeconds * kRagdollSleepFramesPerSecond; ++frame) {
        m.update(kRagdollSleepFrame, false);
        woken_frames += awake_ragdoll_bodies(all) != 0 ? 1 : 0;
    }
    EXPECT_EQ(woken_frames, 0) << "frames of the next " << kWatchSeconds << " s with a body awake";
}

}  // namespace
}  // namespace zyn::mission
