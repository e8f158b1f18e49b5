// What a session's mission side writes into the mission's own rules: the
// one-bit mission options the agents read (the first lets players choose
// their block, the fourth lets a friendly rider's horse bump infantry),
// and an old server's mount controls, which reach the horse the local
// player rides and nothing else.

#include <gtest/gtest.h>

#include "mission/mission.h"
#include "network/session/session_mission_side.h"

namespace zyn::network {
namespace {

mission::Agent& rules_test_agent(mission::Mission& m, int32_t id, int32_t kind)
{
    (void)m.agent_pool.allocate_at(id);
    mission::Agent& agent = m.get_agent(id);
    agent.reset();
    agent.kind = kind;
    agent.status = mission::kAgentAlive;
    return agent;
}

TEST(MissionSideRulesTest, TheOneBitMissionOptionsReachTheMissionsRules)
{
    mission::Mission m;
    SessionMissionSide side(&m);
    MissionOptions options;
    options.first = true;
    options.second = 3;
    options.third = 4;
    options.fourth = true;
    side.apply_mission_options(options);
    EXPECT_EQ(m.network_values.mission_option(0), 1) << "players choose their block";
    EXPECT_EQ(m.network_values.mission_option(3), 1) << "a friendly rider's horse bumps infantry";
    EXPECT_EQ(m.network_values.mission_option(4), 0);
    EXPECT_EQ(m.network_values.options, 0b1001u) << "the wider options 2 and 3 are no bits of the rules";
    side.apply_mission_options(MissionOptions{});
    EXPECT_EQ(m.network_values.options, 0u);
}

TEST(MissionSideRulesTest, AnOldServersMountControlsMoveOnlyTheLocalPlayersHorse)
{
    mission::Mission m;
    SessionMissionSide side(&m);
    mission::Agent& rider = rules_test_agent(m, 0, mission::kAgentHuman);
    mission::Agent& horse = rules_test_agent(m, 1, mission::kAgentHorse);
    m.player_agent = 0;

    side.apply_mount_controls(1.5f, -2.0f);
    EXPECT_EQ(horse.target_velocity, (std::array<float, 2>{0.0f, 0.0f})) << "the player rides no horse yet";

    rider.mount = 1;
    horse.rider = 0;
    side.apply_mount_controls(1.5f, -2.0f);
    EXPECT_EQ(horse.target_velocity, (std::array<float, 2>{1.5f, -2.0f}));

    rider.status = mission::kAgentKilled;
    side.apply_mount_controls(3.0f, 3.0f);
    EXPECT_EQ(horse.target_velocity, (std::array<float, 2>{1.5f, -2.0f})) << "a dead rider steers nothing";
}

}  // namespace
}  // namespace zyn::network
