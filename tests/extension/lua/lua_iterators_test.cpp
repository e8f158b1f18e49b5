// The game table's iterators in Lua's for loops: each visits every live
// entity of its pool once (the campaign's parties, the mission's agents and
// objects, the connected players), the agent iterator also near a point, by
// distance or by the agent grid's cells; and their argument errors.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "campaign/game.h"
#include "config/application_settings.h"
#include "core/context/script_registers.h"
#include "extension/lua/lua_fixture.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "mission/mission_fixture.h"
#include "mission/objects/mission_object.h"
#include "support/seam_guard.h"
#include "support/settings_guard.h"

namespace zyn::extension {

namespace {

using Results = std::vector<std::string>;

// The ids of a text like "4 2 1", as a sorted text ("1 2 4").
std::string sorted_ids(const std::string& text)
{
    std::vector<int> ids;
    std::istringstream in(text);
    for (int id = 0; in >> id;)
        ids.push_back(id);
    std::sort(ids.begin(), ids.end());
    std::string sorted;
    for (const int id : ids)
        sorted += (sorted.empty() ? "" : " ") + std::to_string(id);
    return sorted;
}

// Collects what a for loop over the iterator call yields, as one text.
std::string loop_over(const std::string& call)
{
    return "local seen = {}\n"
           "for id in " +
           call +
           " do seen[#seen + 1] = tostring(id) end\n"
           "visited = table.concat(seen, ' ')\n";
}

class LuaIteratorsTest : public LuaTest {
protected:
    void SetUp() override
    {
        LuaTest::SetUp();
        mission::mission_holder().create_mission();
        start_lua();
    }
    void TearDown() override
    {
        campaign::set_game(nullptr);
        mission::mission_holder().destroy_mission();
        LuaTest::TearDown();
    }

    // What the loop over `call` visited, or its error.
    std::string visited(const std::string& call)
    {
        const std::string error = run_lua(loop_over(call));
        if (!error.empty())
            return "error: " + error;
        return eval("visited").at(0);
    }

    // Live agents at these points, with a freed slot before each, on the
    // grid; their ids as one text each ("11").
    static std::vector<std::string> place_agents(const std::vector<core::Vec4>& points)
    {
        mission::Mission& m = *mission::mission();
        std::vector<int32_t> freed;
        std::vector<std::string> ids;
        for (const core::Vec4& point : points) {
            freed.push_back(m.agent_pool.allocate());
            mission::Agent& agent = m.get_agent(m.agent_pool.allocate());
            agent.reset();
            agent.status = mission::kAgentAlive;
            agent.position = point;
            m.agent_grid.update_agent(&agent, point, agent.grid_cell);
            ids.push_back(std::to_string(agent.id()));
        }
        for (const int32_t slot : freed)
            EXPECT_TRUE(m.agent_pool.free(slot));
        return ids;
    }

    mission::RecordingNetwork m_network;
    test_support::SeamGuard<mission::MissionNetwork> m_network_guard{mission::mission_network_seam(), &m_network};
    test_support::SettingsGuard<int32_t> m_player_limit{config::settings::network.iNumPlayersLimit};
};

TEST_F(LuaIteratorsTest, PartiesItVisitsEachLiveParty)
{
    EXPECT_EQ(visited("game.partiesIt()"), "") << "no campaign: nothing";
    campaign::set_game(std::make_unique<campaign::Game>());
    campaign::PartyTable& parties = campaign::game()->parties;
    for (int i = 0; i < 5; ++i)
        (void)parties.create_party();
    parties.remove(0);
    parties.remove(3);
    // Pool order is the table's slot order; each live party comes once.
    EXPECT_EQ(sorted_ids(visited("game.partiesIt()")), "1 2 4");
    EXPECT_EQ(visited("game.partiesI()"), visited("game.partiesIt()")) << "the name without its final t";
}

TEST_F(LuaIteratorsTest, AgentsItVisitsEachLiveAgentOrThoseNearAPoint)
{
    const std::vector<std::string> a = place_agents({{0, 0, 0, 0}, {3, 4, 0, 0}, {0, 0, 9, 0}, {40, 0, 0, 0}});
    const std::string every = a[0] + " " + a[1] + " " + a[2] + " " + a[3];
    EXPECT_EQ(visited("game.agentsIt()"), sorted_ids(every)) << "each live agent once, in pool order";
    core::script_registers().position_registers[4].origin = {0, 0, 0, 0};
    struct Case {
        const char* call;
        std::string agents;
    };
    const Case cases[] = {
        {"game.agentsIt(4, 5)", a[0] + " " + a[1]},    // a straight distance of 5 is within
        {"game.agentsIt(4, 8.9)", a[0] + " " + a[1]},  // the height counts too
        {"game.agentsIt(4, 0)", a[0]},                 // only the one standing at the point
        {"game.agentsIt(4, 0, false)", a[0]},
        {"game.agentsIt(4, 5, 0)", a[0] + " " + a[1]},  // a flag of 0 is false
        {"game.agentsIt({o = {x = 40, y = 0, z = 0}, rot = {s = {x = 1, y = 0, z = 0}, f = {x = 0, y = 1, z = 0}, "
         "u = {x = 0, y = 0, z = 1}}}, 1)",
         a[3]},
    };
    for (const Case& c : cases)
        EXPECT_EQ(visited(c.call), sorted_ids(c.agents)) << c.call;
    // The grid's cells around the point: the agent 9 above it is in them (no
    // distance test beyond the cells), the one 5 away is not.
    EXPECT_EQ(sorted_ids(visited("game.agentsIt(4, 1, true)")), sorted_ids(a[0] + " " + a[2]));
    EXPECT_EQ(visited("game.agentsI(4, 1, 1)"), visited("game.agentsIt(4, 1, true)"));
}

TEST_F(LuaIteratorsTest, AgentsItWithoutALiveAgentYieldsNothing)
{
    EXPECT_EQ(visited("game.agentsIt()"), "");
    EXPECT_EQ(visited("game.agentsIt(4, 100, true)"), "");
}

TEST_F(LuaIteratorsTest, AgentsItRefusesBadArguments)
{
    EXPECT_NE(visited("game.agentsIt(128, 5)").find("pos index out of range"), std::string::npos);
    EXPECT_NE(visited("game.agentsIt(-1, 5)").find("pos index out of range"), std::string::npos);
    EXPECT_NE(visited("game.agentsIt(4)").find("not enough arguments"), std::string::npos);
    EXPECT_NE(visited("game.agentsIt('near', 5)").find("arg 1 must have type"), std::string::npos);
}

TEST_F(LuaIteratorsTest, PropInstItFiltersByKindAndType)
{
    mission::Mission& m = *mission::mission();
    const int32_t kinds[] = {3, 3, 5, 3, 7};
    const int32_t types[] = {0, 2, 0, 4, 0};  // a prop, an item, a prop, flora, a prop
    for (int32_t id = 0; id < 5; ++id) {
        ASSERT_TRUE(m.mission_object_pool.allocate_at(id));
        m.get_mission_object(id).kind = kinds[id];
        m.get_mission_object(id).type = types[id];
    }
    ASSERT_TRUE(m.mission_object_pool.free(2));
    EXPECT_EQ(visited("game.propInstIt()"), "0 1 3 4") << "items and flora too";
    EXPECT_EQ(visited("game.propInstIt(0, 0)"), "0 1 3 4");
    EXPECT_EQ(visited("game.propInstIt(3)"), "0 1 3");
    EXPECT_EQ(visited("game.propInstIt(3, 3)"), "1") << "type 2 plus one";
    EXPECT_EQ(visited("game.propInstI(0, 1)"), "0 4");
    EXPECT_EQ(visited("game.propInstIt(9)"), "");
}

TEST_F(LuaIteratorsTest, PlayersItVisitsConnectedSlotsAndCanSkipTheFirst)
{
    config::settings::network.iNumPlayersLimit = 10;
    for (const int32_t slot : {0, 2, 9, 12})
        (void)m_network.connect(slot);
    EXPECT_EQ(visited("game.playersIt()"), "0 2 9") << "slot 12 is past the player limit";
    EXPECT_EQ(visited("game.playersIt(true)"), "2 9");
    EXPECT_EQ(visited("game.playersIt(1)"), "2 9");
    EXPECT_EQ(visited("game.playersI(false)"), "0 2 9");
}

TEST_F(LuaIteratorsTest, AnExhaustedIteratorKeepsAnsweringNil)
{
    const std::vector<std::string> a = place_agents({{0, 0, 0, 0}});
    EXPECT_EQ(eval("(function() local it = game.agentsIt(); return it(), it(), it() end)()"),
              (Results{a[0], "nil", "nil"}));
    mission::mission_holder().destroy_mission();
    EXPECT_EQ(visited("game.agentsIt()"), "") << "no mission: nothing";
    EXPECT_EQ(visited("game.propInstIt()"), "");
    mission::mission_holder().create_mission();
}

}  // namespace

}  // namespace zyn::extension
