// The id checks of the game's objects against the owners themselves: the
// running mission's pools and command groups, the network's players, the
// campaign's parties and the running presentation's overlays.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "config/application_settings.h"
#include "core/context/game_context.h"
#include "mission/mission.h"
#include "operations/checks/id_checks.h"
#include "operations/mission/mission_operands.h"
#include "operations/mission_operation_fixture.h"
#include "script/interpreter/script_errors.h"

namespace zyn::operations {

namespace {

class IdChecksTest : public MissionOperationTest {
protected:
    void SetUp() override
    {
        MissionOperationTest::SetUp();
        // Slots 0 and 2 live in each pool; 1 is free, 3 beyond.
        mission::Mission& m = the_mission();
        for (const int32_t id : {0, 1, 2}) {
            ASSERT_TRUE(m.agent_pool.allocate_at(id));
            ASSERT_TRUE(m.mission_object_pool.allocate_at(id));
            ASSERT_TRUE(m.missile_pool.allocate_at(id));
        }
        ASSERT_TRUE(m.agent_pool.free(1));
        ASSERT_TRUE(m.mission_object_pool.free(1));
        ASSERT_TRUE(m.missile_pool.free(1));
    }

    // Only these player slots are connected in the network's peer table.
    void connect_only(std::initializer_list<int32_t> slots)
    {
        m_network.disconnect_all();
        for (const int32_t slot : slots)
            (void)m_network.connect(slot);
    }

    struct Case {
        const char* message;
        std::function<bool(int32_t)> check;
        std::vector<int32_t> valid;
        std::vector<int32_t> invalid;
    };
    // Each valid id passes in silence; each invalid one fails with its message.
    void expect_checks(const std::vector<Case>& cases)
    {
        for (const Case& c : cases) {
            for (const int32_t id : c.valid) {
                clear_log();
                EXPECT_TRUE(c.check(id)) << c.message << " " << id;
                EXPECT_TRUE(log_lines().empty()) << c.message << " " << id;
            }
            for (const int32_t id : c.invalid) {
                clear_log();
                script::g_script_error_flag = false;
                EXPECT_FALSE(c.check(id)) << c.message << " " << id;
                char expected[128];
                std::snprintf(expected, sizeof expected, c.message, id);
                EXPECT_EQ(log_lines(), std::vector<std::string>{std::string("SCRIPT ERROR: ") + expected});
                EXPECT_EQ(screen_lines(), std::vector<std::string>{std::string("SCRIPT ERROR: ") + expected});
                EXPECT_TRUE(script::g_script_error_flag) << c.message;
            }
        }
    }
};

TEST_F(IdChecksTest, TheMissionsPoolsAndTheCampaignsParties)
{
    expect_checks({
        {"Invalid Scene_prop Instance ID: %d", check_scene_prop_instance_id, {0, 2}, {1, 3, -1, 100000}},
        {"Invalid Agent ID: %d", check_agent_id, {0, 2}, {1, 3, -1, 100000}},
        {"Invalid Missile ID: %d", check_missile_id, {0, 2}, {1, 3, -1}},
        // No campaign runs here: every id fails (a live party passes: tests/operations/campaign).
        {"Invalid Party ID: %d", check_party_id, {}, {0, 2, -1}},
        // No presentation runs (tests/extension/lua/lua_presentation_functions_test.cpp runs one).
        {"Invalid Overlay ID: %d", check_overlay_id, {}, {0, -1}},
    });
}

TEST_F(IdChecksTest, WithoutAMissionEveryObjectFails)
{
    mission::mission_holder().destroy_mission();
    expect_checks({
        {"Invalid Scene_prop Instance ID: %d", check_scene_prop_instance_id, {}, {0}},
        {"Invalid Agent ID: %d", check_agent_id, {}, {0}},
        {"Invalid Missile ID: %d", check_missile_id, {}, {0}},
    });
    core::game_context().network_mode = core::NetworkMode::hosted_server;
    connect_only({0, 1});
    expect_checks({{"Invalid Group ID: %d", check_group_id, {}, {0, 1}}});
    mission::mission_holder().create_mission();
}

TEST_F(IdChecksTest, SinglePlayerHasGroupsZeroToSevenAndNoPlayers)
{
    core::game_context().network_mode = core::NetworkMode::single_player;
    connect_only({0, 3});
    expect_checks({
        {"Invalid Group ID: %d", check_group_id, {0, 7}, {8, -1}},
        {"Invalid Player ID: %d", check_player_id, {}, {0, 3}},
    });
}

// A multiplayer group is a connected player's record, or the last record;
// a player is a connected slot below the player limit.
TEST_F(IdChecksTest, MultiplayerGroupsAndPlayersFollowTheConnectedSlotsAndThePlayerLimit)
{
    const int32_t last_record = the_mission().team_count() - 1;
    core::game_context().network_mode = core::NetworkMode::hosted_server;
    connect_only({0, 2});
    expect_checks({
        {"Invalid Group ID: %d", check_group_id, {0, 2, last_record}, {1, 3, last_record + 1, -1}},
        {"Invalid Player ID: %d", check_player_id, {0, 2}, {1, 3, -1}},
    });

    core::game_context().network_mode = core::NetworkMode::client;
    config::settings::network.iNumPlayersLimit = 4;
    connect_only({3, 4});
    expect_checks({
        {"Invalid Group ID: %d", check_group_id, {3, 4}, {5, 6}},
        {"Invalid Player ID: %d", check_player_id, {3}, {4}},
    });
}

// The operations' own checks report through the same path: a team
// operand of a group that is not in use refuses the operation.
TEST_F(IdChecksTest, AnOperationOnAGroupNotInUseIsRefusedWithTheGroupsMessage)
{
    core::game_context().network_mode = core::NetworkMode::hosted_server;
    connect_only({0});
    clear_log();
    mission::Mission* m = nullptr;
    EXPECT_EQ(get_team_operand(m, 1), nullptr);
    EXPECT_TRUE(logged("SCRIPT ERROR: Invalid Group ID: 1"));
    EXPECT_NE(get_team_operand(m, 0), nullptr);
}

}  // namespace

}  // namespace zyn::operations
