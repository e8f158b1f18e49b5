// Divisions' commanders and order targets as scripts give them through the
// script machine: whether the player leads a division (in a network game,
// the player the team operand names), who takes command, the order target
// put on the ground inside the movement area, the bare target point, and
// the fire order read back as the order that gives it.

#include <gtest/gtest.h>

#include <string>

#include "config/campaign_settings.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "mission/teams/team.h"
#include "operations/mission_operation_fixture.h"
#include "support/settings_guard.h"

namespace zyn::operations {
namespace {

using test_support::kNeg;
using test_support::reg;

constexpr int64_t kDivisionCommandsDestination = reg(0);
constexpr int32_t kAllDivisions = 9;

class DivisionCommandTest : public MissionOperationTest {
protected:
    static mission::Division& division(int32_t team, int32_t d) { return the_mission().get_team(team).get_division(d); }
    static void clear_commanders(int32_t team)
    {
        for (int32_t d = 0; d < mission::kTeamDivisionCount; ++d)
            division(team, d).commander = -1;
    }
    static int32_t add_player(int32_t team)
    {
        mission::Agent& player = add_agent(mission::kAgentHuman, team);
        player.controller = mission::kControllerLocalPlayer;
        the_mission().player_agent = player.index;
        return player.index;
    }

    test_support::SettingsGuard<config::settings::BattleAiSettings> m_battle_ai{config::settings::battle_ai};
};

TEST_F(DivisionCommandTest, ThePlayerCommandsADivisionOfItsOwnTeamRecord)
{
    clear_commanders(2);
    EXPECT_FALSE(run(script::kOpPlayerCommandsDivision, {2, 4})) << "no player agent";
    EXPECT_TRUE(run(script::kOpPlayerCommandsDivision | kNeg, {2, 4}));

    const int32_t player = add_player(2);
    division(2, 4).commander = player;
    EXPECT_TRUE(run(script::kOpPlayerCommandsDivision, {2, 4}));
    EXPECT_FALSE(run(script::kOpPlayerCommandsDivision, {2, 5}));
    EXPECT_TRUE(run(script::kOpPlayerCommandsDivision, {5, 4})) << "the team operand is only checked";

    for (const int64_t outside : {-1, 9})
        EXPECT_FALSE(run(script::kOpPlayerCommandsDivision | kNeg, {2, outside}))
            << "division " << outside << " keeps the condition";
    EXPECT_FALSE(logged("SCRIPT ERROR"));

    clear_log();
    EXPECT_TRUE(run(script::kOpPlayerCommandsDivision, {8, 4}));
    EXPECT_TRUE(logged("SCRIPT ERROR: Invalid Group ID: 8"));
}

// In a network game the team operand is also the player: its agent leads
// the division of that team's record, and only an agent it has counts.
TEST_F(DivisionCommandTest, InANetworkGameTheTeamOperandNamesThePlayer)
{
    set_server();
    const int32_t agent = add_agent(mission::kAgentHuman, 0).index;
    clear_commanders(2);
    m_network.add_peer(2, agent, core::Vec3());
    m_network.add_peer(4, -1, core::Vec3());
    division(2, 1).commander = agent;
    EXPECT_TRUE(run(script::kOpPlayerCommandsDivision, {2, 1}));
    EXPECT_FALSE(run(script::kOpPlayerCommandsDivision, {2, 0}));
    clear_commanders(4);
    EXPECT_FALSE(run(script::kOpPlayerCommandsDivision, {4, 0})) << "a player without an agent leads no empty division";

    m_network.events.clear();
    ASSERT_TRUE(run(script::kOpMakePlayerDivisionCommander, {2, 6, 1}));
    EXPECT_EQ(division(2, 6).commander, agent);
    EXPECT_FALSE(m_network.events.empty()) << "the server tells the player";
    EXPECT_EQ(division(2, 1).commander, agent) << "kept";
    ASSERT_TRUE(run(script::kOpMakePlayerDivisionCommander, {2, 3, 0}));
    EXPECT_EQ(division(2, 3).commander, agent);
    EXPECT_EQ(division(2, 1).commander, -1) << "given up";
    EXPECT_EQ(division(2, 6).commander, -1);
}

// The player's own team only; keep 0 gives up its other divisions, a
// negative division gives up all, 9 takes every one it outranks.
TEST_F(DivisionCommandTest, ThePlayerTakesADivisionOfItsTeam)
{
    clear_commanders(1);
    ASSERT_TRUE(run(script::kOpMakePlayerDivisionCommander, {1, 2, 0}));
    EXPECT_EQ(division(1, 2).commander, -1) << "no player agent";

    const int32_t player = add_player(1);
    clear_commanders(0);
    ASSERT_TRUE(run(script::kOpMakePlayerDivisionCommander, {0, 2, 0}));
    EXPECT_EQ(division(0, 2).commander, -1) << "another team";

    ASSERT_TRUE(run(script::kOpMakePlayerDivisionCommander, {1, 2, 0}));
    ASSERT_TRUE(run(script::kOpMakePlayerDivisionCommander, {1, 5, int64_t{1} << 32}));
    EXPECT_EQ(division(1, 2).commander, player);
    EXPECT_EQ(division(1, 5).commander, player) << "a 64-bit keep";
    ASSERT_TRUE(run(script::kOpMakePlayerDivisionCommander, {1, 7, 0}));
    EXPECT_EQ(division(1, 2).commander, -1);
    EXPECT_EQ(division(1, 5).commander, -1);
    EXPECT_EQ(division(1, 7).commander, player);
    ASSERT_TRUE(run(script::kOpMakePlayerDivisionCommander, {1, -1, 0}));
    EXPECT_EQ(division(1, 7).commander, -1) << "a negative division gives up all";
    ASSERT_TRUE(run(script::kOpMakePlayerDivisionCommander, {1, kAllDivisions, 0}));
    for (int32_t d = 0; d < mission::kTeamDivisionCount; ++d)
        EXPECT_EQ(division(1, d).commander, player) << d;
}

TEST_F(DivisionCommandTest, AnAgentTakesTheTeamsDivisionsWhereItOutranksTheirCommanders)
{
    clear_commanders(3);
    mission::Agent& agent = add_agent(mission::kAgentHuman, 3);
    const int32_t other = add_agent(mission::kAgentHuman, 3).index;
    division(3, 0).commander = other;
    division(3, 4).commander = 99;  // no such agent
    ASSERT_TRUE(run(script::kOpMakeAgentTeamCommander, {3, agent.index}));
    EXPECT_EQ(division(3, 4).commander, agent.index) << "a dead commander is replaced";
    EXPECT_EQ(division(3, 0).commander, other) << "an equal does not outrank a live commander";
    EXPECT_NE(division(1, 4).commander, agent.index) << "only the named team";

    clear_log();
    EXPECT_TRUE(run(script::kOpMakeAgentTeamCommander, {3, 4096}));
    EXPECT_TRUE(logged("SCRIPT ERROR: Invalid Agent ID: 4096"));
    EXPECT_TRUE(run(script::kOpMakeAgentTeamCommander, {-2, agent.index}));
    EXPECT_TRUE(logged("SCRIPT ERROR: Invalid Group ID: -2"));
}

// The target stays 15 units inside the movement area; a point outside the
// scene rectangle gives none; division 9 reaches all nine.
TEST_F(DivisionCommandTest, AnOrderTargetIsKeptInsideTheMovementArea)
{
    mission::Mission& m = the_mission();
    m.outer_bounds = {0.0f, 0.0f, 100.0f, 200.0f};
    m.inner_bounds = m.outer_bounds;
    struct Case {
        const char* what;
        float x, y;
        int64_t division;
        bool set;
        float target_x, target_y;
    };
    const Case cases[] = {
        {"inside", 40.0f, 60.0f, 2, true, 40.0f, 60.0f},
        {"near the low edge", 3.0f, 190.0f, 2, true, 15.0f, 185.0f},
        {"near the high edge", 99.0f, 1.0f, 2, true, 85.0f, 15.0f},
        {"outside the scene", 120.0f, 60.0f, 2, false, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        division(0, 2).target_position = core::Vec4{-1.0f, -1.0f, -1.0f, 0.0f};
        pos(5) = frame_at(c.x, c.y, 7.0f);
        ASSERT_TRUE(run(script::kOpSetDivisionOrderTarget, {0, c.division, 5})) << c.what;
        const core::Vec4& target = division(0, 2).target_position;
        if (!c.set) {
            EXPECT_FLOAT_EQ(target.x, -1.0f) << c.what;
            continue;
        }
        EXPECT_FLOAT_EQ(target.x, c.target_x) << c.what;
        EXPECT_FLOAT_EQ(target.y, c.target_y) << c.what;
        EXPECT_FLOAT_EQ(target.z, 7.0f) << c.what << ": z is kept";
    }
    pos(5) = frame_at(50.0f, 50.0f, 0.0f);
    ASSERT_TRUE(run(script::kOpSetDivisionOrderTarget, {0, kAllDivisions, 5}));
    for (int32_t d = 0; d < mission::kTeamDivisionCount; ++d)
        EXPECT_FLOAT_EQ(division(0, d).target_position.x, 50.0f) << d;
    EXPECT_FLOAT_EQ(division(1, 0).target_position.x, 20.0f) << "another team keeps its target";
}

// Only the point changes; division 9 and above reach division 0; a negative
// division lies outside the records and is refused.
TEST_F(DivisionCommandTest, TheTargetPointAloneIsSet)
{
    const core::Vec4 direction{0.0f, 1.0f, 0.0f, 0.0f};
    for (int32_t d = 0; d < mission::kTeamDivisionCount; ++d)
        division(2, d).target_direction = direction;
    pos(1) = frame_at(11.0f, 12.0f, 13.0f);
    struct Case {
        int64_t division;
        int32_t reached;  // -1 none
    };
    for (const Case c : {Case{4, 4}, Case{9, 0}, Case{31, 0}, Case{-1, -1}}) {
        for (int32_t d = 0; d < mission::kTeamDivisionCount; ++d)
            division(2, d).target_position = core::Vec4{};
        ASSERT_TRUE(run(script::kOpSetDivisionTargetPoint, {1, 2, c.division}));
        for (int32_t d = 0; d < mission::kTeamDivisionCount; ++d) {
            EXPECT_FLOAT_EQ(division(2, d).target_position.x, d == c.reached ? 11.0f : 0.0f) << c.division << " " << d;
            EXPECT_FLOAT_EQ(division(2, d).target_direction.y, 1.0f) << "the direction stays";
        }
    }
    EXPECT_FLOAT_EQ(division(2, 4).target_position.z, 0.0f);
    EXPECT_FALSE(logged("SCRIPT ERROR"));
}

// Advanced formations keep a free-fire flag, the classic ones a fire order
// of which only "at will" and "hold" read back.
TEST_F(DivisionCommandTest, TheFireOrderReadsBackByTheFormationMode)
{
    struct Case {
        bool advanced;
        uint8_t free_fire;
        int32_t fire_order;
        int64_t stored;
    };
    const Case cases[] = {
        {true, 1, 5, 0}, {true, 0, 0, 1}, {false, 0, 0, 0}, {false, 1, 1, 1}, {false, 1, 2, -1},
    };
    for (const Case& c : cases) {
        config::settings::battle_ai.bUseAdvancedFormation = c.advanced;
        division(1, 8).free_fire = c.free_fire;
        division(1, 8).fire_order = c.fire_order;
        reg(0) = kUntouched;
        ASSERT_TRUE(run(script::kOpStoreDivisionFireOrder, {kDivisionCommandsDestination, 1, 30}))
            << "division 30 reads 8";
        EXPECT_EQ(reg(0), c.stored) << c.advanced << " " << int{c.free_fire} << " " << c.fire_order;
    }
    expect_refused({script::kOpStoreDivisionFireOrder, {kDivisionCommandsDestination, 9, 0}, "Invalid Group ID: 9"});
}

// Hold fire (order 12), fire at will (13) and fire at my command (17)
// given through the order operation read back in either formation mode.
TEST_F(DivisionCommandTest, AGivenFireOrderReadsBack)
{
    struct Case {
        bool advanced;
        int64_t order;
        int64_t stored;
    };
    const Case cases[] = {
        {false, 12, 1}, {false, 13, 0}, {false, 17, -1}, {true, 12, 1}, {true, 13, 0}, {true, 17, 1},
    };
    for (const Case& c : cases) {
        config::settings::battle_ai.bUseAdvancedFormation = c.advanced;
        ASSERT_TRUE(run_block({
            {script::kOpGiveDivisionOrder, {0, 3, c.order}},
            {script::kOpStoreDivisionFireOrder, {kDivisionCommandsDestination, 0, 3}},
        }));
        EXPECT_EQ(reg(0), c.stored) << c.advanced << " " << c.order;
    }
}

}  // namespace
}  // namespace zyn::operations
