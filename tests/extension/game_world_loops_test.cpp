// The program's script host walking a module block's loops over what the
// game keeps: the running mission's scene prop instances (of a kind, of an
// object type), the network's connected players, the campaign's live
// parties, the agents when the position register is bad, and every loop
// when no mission runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "campaign/game.h"
#include "config/application_settings.h"
#include "extension/game_world.h"
#include "mission/mission.h"
#include "mission/objects/mission_object.h"
#include "operations/mission_operation_fixture.h"
#include "script/interpreter/opcodes.h"
#include "script/interpreter/script_host.h"
#include "support/test_statements.h"

namespace zyn::extension {

namespace {

// Puts the game's own script host in place of the fixture's and fills the pools with gaps, so that
// a loop which fails to skip free slots shows up in the trace.
class GameWorldLoopsTest : public operations::MissionOperationTest {
protected:
    void SetUp() override
    {
        MissionOperationTest::SetUp();
        script::set_script_host(&game_script_host());
        // Slots 0..7 of each pool; agents 0, 3, 4 and objects 1, 2, 4, 6 live.
        mission::Mission& m = the_mission();
        // Both tables are indexed by slot id. Live objects have the kinds 5, 7, 5, 5 in slots 1,
        // 2, 4, 6; the zeros belong to slots freed below.
        const int32_t kinds[] = {0, 5, 7, 0, 5, 0, 5, 0};
        const int32_t types[] = {0, 0, 2, 0, 2, 0, 9, 0};
        // All slots are taken first and some freed afterwards, which leaves holes between the live
        // ids.
        for (int32_t id = 0; id < kSlots; ++id) {
            ASSERT_TRUE(m.agent_pool.allocate_at(id));
            ASSERT_TRUE(m.mission_object_pool.allocate_at(id));
            m.get_mission_object(id).kind = kinds[id];
            m.get_mission_object(id).type = types[id];
        }
        for (const int32_t id : {1, 2, 5, 6, 7})
            ASSERT_TRUE(m.agent_pool.free(id));
        for (const int32_t id : {0, 3, 5, 7})
            ASSERT_TRUE(m.mission_object_pool.free(id));
    }
    void TearDown() override
    {
        // The fixture's host goes back in before the base teardown runs.
        script::set_script_host(&m_host);
        MissionOperationTest::TearDown();
    }

    // Runs the loop with a body that traces its value, then traces the
    // value the loop left in its destination.
    std::vector<int64_t> run_loop(const test_support::TestStatement& opener)
    {
        m_executor.trace.clear();
        // The first trace statement runs once a round and the second once after the loop. A loop
        // without rounds therefore gives a single entry, the value left in the destination.
        script::StatementBlock block = test_support::make_block({opener,
                                                                 {script::kTestTrace, {test_support::reg(0)}},
                                                                 {script::kOpTryEnd},
                                                                 {script::kTestTrace, {test_support::reg(0)}}});
        EXPECT_TRUE(script::run_block(block));
        return m_executor.trace;
    }

    // Must match the length of the kind and type tables in SetUp, which are read up to this index.
    static constexpr int32_t kSlots = 8;
};

TEST_F(GameWorldLoopsTest, TheMissionsSceneProps)
{
    // A loop that finds nothing leaves this value in its destination, so it is read from the pool
    // and not written as a number.
    const int64_t end = the_mission().mission_object_pool.count_in_use();
    struct Case {
        const char* what;
        std::vector<int64_t> operands;  // after the destination
        std::vector<int64_t> trace;     // each round's value, then what the destination kept
    };
    // The first operand after the destination is the kind, where 0 means any kind. The next is the
    // object type plus one, so 3 asks for type 2. Kind 5 is live in slots 1, 4 and 6 and type 2 in
    // slots 2 and 4, so both together leave slot 4, traced as {4, 4}: one round, then the value
    // kept.
    const Case cases[] = {
        {"every scene prop instance", {}, {1, 2, 4, 6, 6}},
        {"instances of kind 5", {5}, {1, 4, 6, 6}},
        {"instances of type 2", {0, 3}, {2, 4, 4}},
        {"instances of kind 5 and type 2", {5, 3}, {4, 4}},
        {"no instance of kind 9: the pool's end", {9}, {end}},
    };
    for (const Case& c : cases) {
        std::vector<int64_t> operands = {test_support::reg(0)};
        operands.insert(operands.end(), c.operands.begin(), c.operands.end());
        EXPECT_EQ(run_loop({script::kOpLoopPropInstances, operands}), c.trace) << c.what;
    }
    EXPECT_TRUE(log_lines().empty());
}

TEST_F(GameWorldLoopsTest, TheConnectedPlayersAndTheCampaignsParties)
{
    // The loop stops at this limit, so the connection in slot 12 does not appear in the traces
    // below.
    config::settings::network.iNumPlayersLimit = 10;
    for (const int32_t slot : {0, 3, 7, 12})
        (void)m_network.connect(slot);
    EXPECT_EQ(run_loop({script::kOpLoopPlayers, {test_support::reg(0)}}), (std::vector<int64_t>{0, 3, 7, 7}));
    // The second operand is the slot to start from, so the player in slot 0 is passed over.
    EXPECT_EQ(run_loop({script::kOpLoopPlayers, {test_support::reg(0), 1}}), (std::vector<int64_t>{3, 7, 7}))
        << "from slot 1";
    m_network.disconnect_all();
    EXPECT_EQ(run_loop({script::kOpLoopPlayers, {test_support::reg(0)}}), std::vector<int64_t>{10})
        << "none: the player limit";

    EXPECT_EQ(run_loop({script::kOpLoopParties, {test_support::reg(0)}}), std::vector<int64_t>{0})
        << "no campaign: no party";
    EXPECT_TRUE(log_lines().empty());
}

TEST_F(GameWorldLoopsTest, ThePartiesLoopWalksTheCampaignsLivePartiesInSlotOrder)
{
    campaign::set_game(std::make_unique<campaign::Game>());
    campaign::PartyTable& parties = campaign::game()->parties;
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < 5; ++i)
        ids.push_back(parties.create_party());
    // Removing one party from the middle and the last one made leaves three live parties for the
    // loop to find.
    parties.remove(ids[1]);
    parties.remove(ids[4]);
    // With no live party the loop leaves the number of ids issued, which removing parties does not
    // lower in this test.
    const int64_t end = parties.ids_issued();
    // Slot order, which is not the order of the ids; the destination keeps
    // the last party's id.
    std::vector<int32_t> live = {ids[0], ids[2], ids[3]};
    // The expected list is sorted by the table's own index, because the loop goes by slot and a
    // party's id says nothing about its slot.
    std::sort(live.begin(), live.end(),
              [&](int32_t a, int32_t b) { return parties.find_index(a) < parties.find_index(b); });
    EXPECT_EQ(run_loop({script::kOpLoopParties, {test_support::reg(0)}}),
              (std::vector<int64_t>{live[0], live[1], live[2], live[2]}));
    for (const int32_t id : {ids[0], ids[2], ids[3]})
        parties.remove(id);
    EXPECT_EQ(run_loop({script::kOpLoopParties, {test_support::reg(0)}}), std::vector<int64_t>{end})
        << "every party gone: the ids issued";
    // The campaign is global, and the test above relies on there being none, so it must be taken
    // down again.
    campaign::set_game(nullptr);
    EXPECT_TRUE(log_lines().empty());
}

TEST_F(GameWorldLoopsTest, AnAgentLoopWithABadPositionRegisterWalksEveryAgentAndEnds)
{
    // Register 200 does not exist. The radius 250 and the grid flag 1 then have no effect, and the
    // loop falls back to all live agents.
    script::StatementBlock block = test_support::make_block(
        {{script::kOpLoopAgents, {test_support::reg(0), 200, 250, 1}},
         {script::kTestTrace, {test_support::reg(0)}},
         {script::kOpTryEnd}});
    EXPECT_TRUE(script::run_block(block));
    EXPECT_EQ(m_executor.trace, (std::vector<int64_t>{0, 3, 4}));
    // The error is logged once, when the loop opens, and not again for each of its three rounds.
    EXPECT_EQ(log_lines(), (std::vector<std::string>{"SCRIPT ERROR: Invalid Register ID: 200",
                                                     "- test block (line 0, opcode 12, modifier 0x0)"}));
}

TEST_F(GameWorldLoopsTest, WithoutAMissionNoLoopOverItRunsARound)
{
    // From here on the loops have no pools to walk. They must end at once instead of reaching into
    // a missing mission.
    mission::mission_holder().destroy_mission();
    const test_support::TestStatement openers[] = {
        {script::kOpLoopAgents, {test_support::reg(0)}},
        {script::kOpLoopAgents, {test_support::reg(0), 1, 250}},
        {script::kOpLoopPropInstances, {test_support::reg(0)}},
    };
    for (const test_support::TestStatement& opener : openers)
        EXPECT_EQ(run_loop(opener), std::vector<int64_t>{0}) << opener.word;
    // The grid search leaves -1 when it finds nothing, where the other openers leave 0. Scripts
    // that read the destination after the loop can see the difference.
    EXPECT_EQ(run_loop({script::kOpLoopAgents, {test_support::reg(0), 1, 250, 1}}), std::vector<int64_t>{-1})
        << "the grid's search";
    // The mission holder is shared, so a mission is put back after the test has emptied it.
    mission::mission_holder().create_mission();
}

}  // namespace

}  // namespace zyn::extension
