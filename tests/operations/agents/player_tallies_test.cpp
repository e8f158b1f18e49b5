// The player's casualty tallies as scripts read them, counted by the hits
// the script machine deals through the program's agent operations; and an
// agent's entity that a script shows or hides.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "campaign/game.h"
#include "mission/hits/player_tallies.h"
#include "operations/agent_operation_fixture.h"
#include "scene/entities/entity.h"

namespace zyn::operations {

namespace {

using test_support::reg;
using test_support::TestStatement;

// Fills the registers before the tallies are read, so a statement that stores nothing cannot pass
// for a tally of 0.
constexpr int64_t kPlayerTalliesUntouched = -777;
constexpr int32_t kPlayerTalliesNoAgent = 99;
// Far above the 10 hit points each victim starts with, so one hit is enough to bring it down.
constexpr int64_t kDeadlyBlow = 1000;

class PlayerTallyOperationsTest : public AgentOperationTest {
protected:
    void SetUp() override
    {
        AgentOperationTest::SetUp();
        load_items({script::ItemText{}});  // kind 0: no weapon of the hit's own
        // The tallies are global and would otherwise carry counts over from an earlier test.
        mission::player_tallies() = mission::PlayerTallies{};
        mission::Mission& m = the_mission();
        // Each team is reset with its own number, so friend and enemy do not depend on relations
        // changed by an earlier test.
        for (int32_t team = 0; team < mission::kRelationTeamCount; ++team)
            m.get_team_relations(team).reset(team);
    }

    // The four tallies as 1701 and 1705 read them: kills, knock-outs, friendly kills, friendly knock-outs.
    std::vector<int64_t> read_tallies()
    {
        for (int32_t i = 0; i < 4; ++i)
            r(i) = kPlayerTalliesUntouched;
        // The second operand picks the column: 0 reads kills, and a nonzero value, here 1 or -1,
        // reads knock-outs.
        run_statements({{script::kOpStorePlayerKillTally, {reg(0), 0}},
                        {script::kOpStorePlayerKillTally, {reg(1), 1}},
                        {script::kOpStorePlayerFriendKillTally, {reg(2), 0}},
                        {script::kOpStorePlayerFriendKillTally, {reg(3), -1}}});
        return {r(0), r(1), r(2), r(3)};
    }

    // Built with the fixture, before SetUp zeroes the tallies, so it is handed them as they stood
    // before the test.
    test_support::SettingsGuard<mission::PlayerTallies> m_tallies{mission::player_tallies()};
};

TEST_F(PlayerTallyOperationsTest, HitsOfThePlayersAgentCountAndFriendsCountTwice)
{
    mission::Mission& m = the_mission();
    mission::Agent& player = add_fighter(100.0f, 100.0f, 0);
    m.player_agent = player.id();
    mission::Agent& other = add_fighter(100.0f, 100.0f, 1);
    struct Step {
        const char* what;
        bool knock_out_only;
        int32_t attacker;              // -1: the player's agent
        int32_t team;                  // the victim's
        std::vector<int64_t> tallies;  // after the step
    };
    // The tallies are running totals. Killing a friend takes 1, 0, 0, 0 to 2, 0, 1, 0: it counts
    // once among all kills and once more among friendly ones. The last step repeats the totals
    // before it because another agent struck the blow.
    const Step steps[] = {
        {"an enemy killed", false, -1, 1, {1, 0, 0, 0}},
        {"a friend killed", false, -1, 0, {2, 0, 1, 0}},
        {"an enemy knocked out", true, -1, 1, {2, 1, 1, 0}},
        {"a friend knocked out", true, -1, 0, {2, 2, 1, 1}},
        {"another agent's kill is not the player's", false, other.id(), 0, {2, 2, 1, 1}},
    };
    for (const Step& step : steps) {
        // Set anew for each step, as the flag decides whether the same blow kills or knocks out.
        // It must be back at 0 for the last step.
        m.template_flags = step.knock_out_only ? mission::kTemplateKnockOutOnly : 0u;
        mission::Agent& victim = add_fighter(10.0f, 100.0f, step.team);
        const int32_t attacker = step.attacker < 0 ? player.id() : step.attacker;
        run_statements({{script::kOpDealAgentHit, {attacker, victim.id(), kDeadlyBlow, 0}}});
        // Holds for the knocked-out victims too: they also count as not alive, so the tallies
        // alone tell the two outcomes apart.
        EXPECT_FALSE(victim.is_alive()) << step.what;
        EXPECT_EQ(read_tallies(), step.tallies) << step.what;
    }
    EXPECT_FALSE(logged("SCRIPT ERROR"));
}

TEST_F(PlayerTallyOperationsTest, ANewGameCountsFromNought)
{
    mission::Mission& m = the_mission();
    mission::Agent& player = add_fighter(100.0f, 100.0f, 0);
    m.player_agent = player.id();
    mission::Agent& victim = add_fighter(10.0f, 100.0f, 1);
    run_statements({{script::kOpDealAgentHit, {player.id(), victim.id(), kDeadlyBlow, 0}}});
    ASSERT_EQ(read_tallies(), (std::vector<int64_t>{1, 0, 0, 0}));

    // The tallies outlive the mission: only the game's start clears them.
    const auto game = std::make_unique<campaign::Game>();
    // Nothing but the construction of the game lies between the two readings, so that alone must
    // bring the kill tally from 1 back to 0.
    EXPECT_EQ(read_tallies(), (std::vector<int64_t>{0, 0, 0, 0}));
}

TEST_F(PlayerTallyOperationsTest, EntityShownOrHiddenAndAgentsWithoutOneLeftAlone)
{
    mission::Agent& agent = add_fighter(10.0f, 10.0f);
    scene::Entity entity;
    agent.entity = &entity;
    struct Case {
        int64_t flag;
        bool visible;
    };
    // From the second case on, each flag reverses the state the one before it left, so a statement
    // that did nothing would be caught. Both 7 and -1 show the entity.
    const Case cases[] = {{0, false}, {7, true}, {0, false}, {-1, true}};
    for (const Case& c : cases) {
        run_statements({{script::kOpSetAgentEntityFlag, {agent.id(), c.flag}}});
        EXPECT_EQ(entity.visible, c.visible) << c.flag;
    }
    // The entity is a local of this test while the agent stays in the mission, so the pointer must
    // be dropped before the entity is destroyed.
    agent.entity = nullptr;

    mission::Agent& bare = add_fighter(10.0f, 10.0f);
    EXPECT_TRUE(run_statements({{script::kOpSetAgentEntityFlag, {bare.id(), 0}}}));
    // Must be checked before the next statement, which logs an error on purpose.
    EXPECT_FALSE(logged("SCRIPT ERROR"));

    EXPECT_TRUE(run_statements({{script::kOpSetAgentEntityFlag, {kPlayerTalliesNoAgent, 0}}}));
    EXPECT_TRUE(reported("Invalid Agent ID: 99"));
}

}  // namespace

}  // namespace zyn::operations
