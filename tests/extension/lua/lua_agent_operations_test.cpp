// Agent operations called from module Lua through the game table, on the
// program's mission: the value stored comes back to Lua, and an agent that
// is not live is reported and changes nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "extension/lua/lua_fixture.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"

namespace zyn::extension {

namespace {

using Results = std::vector<std::string>;

// Runs agent operations from module Lua against a real mission. Each test starts with a fresh
// mission and a Lua state whose operation names come from a small header file; agents are then
// added straight to the mission's pool, so a test can compare what Lua reads or sets with the
// agent's own fields.
class LuaAgentOperationsTest : public LuaTest {
protected:
    void SetUp() override
    {
        LuaTest::SetUp();
        mission::mission_holder().create_mission();
        write_module_file("lua/msfiles/header_operations.py", "# operations\n"
                                                              "store_agent_hit_points = 1720\n"
                                                              "agent_set_hit_points = 1721\n"
                                                              "agent_set_mount = 3313\n"
                                                              "lhs_operations = [store_agent_hit_points]\n");
        start_lua();
    }
    void TearDown() override
    {
        mission::mission_holder().destroy_mission();
        LuaTest::TearDown();
    }

    // Needs the mission made in SetUp. The agent lives in that mission's pool, so the reference
    // must not be used after TearDown destroys it.
    static mission::Agent& add_agent(float health, float maximum)
    {
        mission::Mission& m = *mission::mission();
        mission::Agent& agent = m.get_agent(m.agent_pool.allocate());
        // Must come before the assignments below, which it could otherwise undo.
        agent.reset();
        agent.kind = mission::kAgentHuman;
        agent.status = mission::kAgentAlive;
        agent.max_health = maximum;
        agent.set_health(health);
        return agent;
    }
};

TEST_F(LuaAgentOperationsTest, HitPointsThroughTheGameTable)
{
    mission::Agent& agent = add_agent(37.8f, 50.0f);
    const std::string id = std::to_string(agent.id());
    // The last argument 1 asks for points, not a percentage: 37.8 comes back as 37, its fraction
    // dropped.
    EXPECT_EQ(eval("game.store_agent_hit_points(0, " + id + ", 1)"), (Results{"37", "0"}));
    // With a last argument of 0 the value is a percentage of max_health: 50% of 50 gives 25.
    EXPECT_EQ(run_lua("game.agent_set_hit_points(" + id + ", 50, 0)"), "");
    EXPECT_FLOAT_EQ(agent.health, 25.0f);
    EXPECT_TRUE(screen_lines().empty());

    // Only one agent was added, so this id is not live. The empty result shows that the script
    // gets no Lua error; the problem is only logged.
    EXPECT_EQ(run_lua("game.agent_set_hit_points(" + std::to_string(agent.id() + 3) + ", 10, 1)"), "");
    EXPECT_TRUE(logged("SCRIPT ERROR: Invalid Agent ID: " + std::to_string(agent.id() + 3)));
    EXPECT_FLOAT_EQ(agent.health, 25.0f);
    // Here the agent is live but the mount is not, so the second id is checked too.
    EXPECT_EQ(run_lua("game.agent_set_mount(" + id + ", 77)"), "");
    EXPECT_TRUE(logged("SCRIPT ERROR: Invalid Agent ID: 77"));
    EXPECT_EQ(agent.mount, -1);
}

}  // namespace

}  // namespace zyn::extension
