// The agent grid: cells that wrap around, a query's row-by-row walk, moves
// within and between cells, and clearing back to free nodes.

#include "mission/agent_grid.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "mission/agent/agent.h"

namespace zyn::mission {
namespace {

class AgentGridTest : public ::testing::Test {
protected:
    void SetUp() override { grid.init(1.5f); }

    Agent* agent_at(float x, float y)
    {
        agents.push_back(std::make_unique<Agent>());
        Agent* agent = agents.back().get();
        agent->position = core::Vec4{x, y, 0.0f, 0.0f};
        agent->grid_cell = grid.add(agent, agent->position);
        return agent;
    }

    std::vector<Agent*> query(float x, float y, float r) const
    {
        std::vector<Agent*> found;
        AgentGridQuery q;
        for (bool more = grid.begin_query(core::Vec4{x, y, 0.0f, 0.0f}, r, q); more; more = grid.next_in_query(q))
            found.push_back(q.agent());
        return found;
    }

    AgentGrid grid;
    std::vector<std::unique_ptr<Agent>> agents;
};

TEST_F(AgentGridTest, CellsTruncateTowardZeroAndWrap)
{
    struct Case {
        float x;
        int32_t cell;
    };
    for (const Case& c : {Case{0.0f, 0}, Case{1.4f, 0}, Case{-1.4f, 0}, Case{1.5f, 1}, Case{-1.5f, 255},
                          Case{-2.0f, 255}, Case{383.0f, 255}, Case{384.0f, 0}, Case{-384.5f, 0}})
        EXPECT_EQ(grid.cell_of_x(c.x), c.cell) << c.x;
}

// A square of half-size 2 around (0.5, 0.5) reaches from -1.5 to 2.5 on
// both axes: cells 255, 0 and 1 each way, visited row by row along x.
TEST_F(AgentGridTest, AQueryAroundTheOriginVisitsTheWrappingCells)
{
    const float centres[] = {-2.0f, 0.5f, 2.0f};  // cells 255, 0, 1
    std::vector<Agent*> expected;
    for (float y : centres) {
        for (float x : centres)
            expected.push_back(agent_at(x, y));
    }
    agent_at(4.0f, 0.5f);   // cell 2: outside
    agent_at(0.5f, -4.0f);  // cell 254 on y (trunc(-2.67) = -2): outside
    EXPECT_EQ(query(0.5f, 0.5f, 2.0f), expected);
}

// A square as wide as the grid or wider covers every cell once: its two ends
// would otherwise meet in one cell through the mask and the walk would miss
// the centre. One agent stands in each cell of a row through the centre.
TEST_F(AgentGridTest, AQueryAsWideAsTheGridOrWiderVisitsEveryCellOnce)
{
    std::vector<Agent*> row;
    for (int32_t cell = 0; cell < 256; ++cell)
        row.push_back(agent_at(static_cast<float>(cell) * 1.5f + 0.75f, 0.5f));
    Agent* centre = row[0];
    struct Case {
        float half_size;
        size_t found;  // agents of the row, each once
    };
    const float huge = std::numeric_limits<float>::max();
    const Case cases[] = {
        {2.0f, 3},      // cells 255, 0 and 1
        {191.0f, 255},  // 255 cells: all but the one opposite the centre
        {192.0f, 256},
        {200.0f, 256},
        {384.0f, 256},
        {1000.0f, 256},
        {1e9f, 256},
        {huge, 256},
        {std::numeric_limits<float>::infinity(), 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.half_size);
        const std::vector<Agent*> found = query(0.5f, 0.5f, c.half_size);
        const std::set<Agent*> distinct(found.begin(), found.end());
        EXPECT_EQ(found.size(), c.found);
        EXPECT_EQ(distinct.size(), found.size()) << "no cell twice";
        EXPECT_EQ(distinct.count(centre), 1u) << "the agent at the centre";
    }
}

TEST_F(AgentGridTest, AgentsOfOneCellComeNewestFirst)
{
    Agent* older = agent_at(0.2f, 0.2f);
    Agent* newer = agent_at(0.9f, 0.4f);
    EXPECT_EQ(query(0.5f, 0.5f, 0.0f), (std::vector<Agent*>{newer, older})) << "half-size 0: one cell";
}

TEST_F(AgentGridTest, PositionsThreeHundredEightyFourApartShareACell)
{
    Agent* near = agent_at(3.0f, 3.0f);
    Agent* far = agent_at(3.0f + 384.0f, 3.0f);
    EXPECT_EQ(query(3.0f, 3.0f, 0.5f), (std::vector<Agent*>{far, near}));
    EXPECT_EQ(query(387.0f, 3.0f, 0.5f), (std::vector<Agent*>{far, near}));
}

TEST_F(AgentGridTest, MovingWithinACellKeepsTheNodeAndBetweenCellsMovesIt)
{
    Agent* agent = agent_at(0.1f, 0.1f);
    AgentGridNode* node = agent->grid_cell.node;
    EXPECT_TRUE(grid.update_agent(agent, core::Vec4{1.2f, 1.2f, 0.0f, 0.0f}, agent->grid_cell));
    EXPECT_EQ(agent->grid_cell.node, node);
    EXPECT_TRUE(grid.update_agent(agent, core::Vec4{10.0f, 1.2f, 0.0f, 0.0f}, agent->grid_cell));
    EXPECT_EQ(agent->grid_cell.cell_x, 6);
    EXPECT_EQ(agent->grid_cell.node, node) << "the freed node is taken again";
    EXPECT_TRUE(query(0.5f, 0.5f, 0.0f).empty());
    EXPECT_EQ(query(10.0f, 1.0f, 0.0f), (std::vector<Agent*>{agent}));
    EXPECT_TRUE(grid.remove(agent->grid_cell));
    EXPECT_EQ(agent->grid_cell.node, nullptr);
    EXPECT_FALSE(grid.remove(agent->grid_cell)) << "not in the grid any more";
}

// After a clear an agent's old handle names a node that is free again: an
// update gives it a fresh node and takes nothing back twice.
TEST_F(AgentGridTest, AStaleHandleGetsAFreshNodeAndFreesNothingTwice)
{
    Agent* agent = agent_at(20.0f, 20.0f);
    AgentGridHandle stale = agent->grid_cell;
    grid.clear();
    EXPECT_EQ(grid.free_node_count(), AgentGrid::kNodesPerChunk);
    EXPECT_FALSE(grid.update_agent(agent, core::Vec4{40.0f, 20.0f, 0.0f, 0.0f}, stale));
    EXPECT_EQ(grid.free_node_count(), AgentGrid::kNodesPerChunk - 1);
    EXPECT_EQ(query(40.0f, 20.0f, 0.0f), (std::vector<Agent*>{agent}));
    AgentGridHandle also_stale = agent->grid_cell;  // the original, from before the clear
    EXPECT_FALSE(grid.remove(also_stale));
    EXPECT_EQ(grid.free_node_count(), AgentGrid::kNodesPerChunk - 1);
    EXPECT_EQ(also_stale.node, nullptr) << "the stale handle is forgotten";
    EXPECT_EQ(query(40.0f, 20.0f, 0.0f), (std::vector<Agent*>{agent})) << "and the live entry stays";
}

TEST_F(AgentGridTest, ClearFreesEveryNodeOfEveryChunk)
{
    for (int i = 0; i < AgentGrid::kNodesPerChunk + 1; ++i)
        agent_at(static_cast<float>(i % 50), static_cast<float>(i / 50));
    EXPECT_EQ(grid.chunk_count(), 2);
    grid.clear();
    EXPECT_EQ(grid.free_node_count(), 2 * AgentGrid::kNodesPerChunk);
    EXPECT_TRUE(query(10.0f, 10.0f, 100.0f).empty());
}

}  // namespace
}  // namespace zyn::mission
