// Healing the main party while a mission runs: the player's agent in the
// scene is healed with the party, through the base executor.

#include <gtest/gtest.h>

#include <memory>

#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "mission/mission.h"
#include "operations/agent_operation_fixture.h"
#include "script/interpreter/opcodes.h"
#include "script/records/troop.h"

namespace zyn::operations {
namespace {

// Builds a campaign whose main party is one stack holding the player troop, beside the scene the
// base fixture sets up. The test adds a fighter, names it as the mission's player agent, and runs
// the heal statement with and without that link. The agent's health and the troop's hit points are
// separate values, so both are checked.
constexpr int32_t kPlayer = 0;

class MainPartyHealingTest : public AgentOperationTest {
protected:
    void SetUp() override
    {
        AgentOperationTest::SetUp();
        script::TroopText player;
        player.id = "trp_player";
        player.flags = script::kTroopFlagHero;
        load_troops(player.text(), 1);
        campaign::set_game(std::make_unique<campaign::Game>());
        campaign::Game& game = *campaign::game();
        const int32_t id = game.parties.create_party();
        campaign::Party& main = *game.get_party(id);
        main.reset();
        // Written after reset, so the record carries its own id whatever reset leaves there.
        main.id = id;
        // Room has to exist before stacks[0] is assigned on the next line.
        ASSERT_TRUE(main.reserve_stacks(1));
        main.stacks[0] = campaign::PartyStack{1, kPlayer, 0, 0, 0, 0, 0.0f};
        game.main_party = id;
        game.player_troop = kPlayer;
    }
    void TearDown() override
    {
        campaign::set_game(nullptr);
        AgentOperationTest::TearDown();
    }
};

TEST_F(MainPartyHealingTest, ThePlayersAgentIsHealedWithTheParty)
{
    // Starts at 12 health; the full heal below is expected to reach 80.
    mission::Agent& agent = add_fighter(12.0f, 80.0f);
    the_mission().player_agent = agent.id();
    script::get_troop(kPlayer).hit_points = 3.0f;
    ASSERT_TRUE(run_statements({{script::kOpHealMainParty, {}}}));
    EXPECT_EQ(agent.health, 80.0f);
    EXPECT_EQ(script::get_troop(kPlayer).hit_points,
              static_cast<float>(script::get_troop(kPlayer).get_max_hit_points()));

    // With no live player agent only the party heals.
    agent.set_health(12.0f);
    // With -1 no agent is linked, so the same fighter must stay at 12.
    the_mission().player_agent = -1;
    ASSERT_TRUE(run_statements({{script::kOpHealMainParty, {}}}));
    EXPECT_EQ(agent.health, 12.0f);
}

}  // namespace
}  // namespace zyn::operations
