#pragma once
// AgentGrid: finds the agents near a point. A fixed 256 x 256 array of
// cells of 1.5 m that wraps around, so it covers any area: positions 384 m
// apart share a cell, and callers check the real distance of what a query
// returns. Each cell holds a chain of nodes, newest first; every agent keeps
// a handle to its node and the agent step moves it when the agent changes
// cell. Nodes come from chunks of 1024 that live as long as the grid.
//
// Cell of (x, y): trunc(x / cell size) & 255, trunc(y / cell size) & 255,
// truncated toward zero on 32 bits, so cell 0 spans -1.5..1.5 and -2 lies
// in cell 255.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/math/vec4.h"

namespace zyn::mission {

class Agent;

struct AgentGridNode {
    AgentGridNode* next = nullptr;
    Agent* agent = nullptr;
};

// Held by every agent: its cell and node; all zero when not in the grid.
struct AgentGridHandle {
    int32_t cell_x = 0;
    int32_t cell_y = 0;
    AgentGridNode* node = nullptr;
};

// A walk over the agents of the cells a square touches.
struct AgentGridQuery {
    int32_t first_x = 0;
    int32_t first_y = 0;
    int32_t last_x = 0;
    int32_t last_y = 0;
    int32_t cell_x = 0;
    int32_t cell_y = 0;
    AgentGridNode* node = nullptr;  // the current agent's node
    bool started = false;           // the first cell has been looked at

    [[nodiscard]] Agent* agent() const { return node ? node->agent : nullptr; }
};

class AgentGrid {
public:
    static constexpr int32_t kAxisBits = 8;
    static constexpr int32_t kNodesPerChunk = 1024;

    AgentGrid() = default;
    AgentGrid(const AgentGrid&) = delete;
    AgentGrid& operator=(const AgentGrid&) = delete;

    // 256 x 256 empty cells of `cell_size` metres.
    void init(float cell_size);
    // Inserts a node for the agent at the head of its cell's chain.
    AgentGridHandle add(Agent* agent, const core::Vec4& position);
    // Moves the entry when the cell changed (true at once when it did not).
    // False when the handle's node was not in its cell: nothing is unlinked
    // and a fresh node is inserted.
    bool update_agent(Agent* agent, const core::Vec4& position, AgentGridHandle& handle);
    // Unlinks the node and clears the handle; false (chains unchanged) when
    // the node was not in its cell.
    bool remove(AgentGridHandle& handle);
    // Every cell empty; every node free again, in chunk order.
    void clear();
    // Starts a walk over the cells of the square of half-size r around the
    // position; both return true while the query holds an agent.
    bool begin_query(const core::Vec4& position, float r, AgentGridQuery& query) const;
    bool next_in_query(AgentGridQuery& query) const;

    [[nodiscard]] int32_t cell_of_x(float x) const;
    [[nodiscard]] int32_t cell_of_y(float y) const;
    [[nodiscard]] float cell_size() const { return m_cell_size; }
    [[nodiscard]] int32_t free_node_count() const;
    [[nodiscard]] int32_t chunk_count() const { return static_cast<int32_t>(m_chunks.size()); }

private:
    AgentGridNode*& head(int32_t x, int32_t y) { return m_cells[static_cast<size_t>(x * m_count_y + y)]; }
    [[nodiscard]] AgentGridNode* head(int32_t x, int32_t y) const
    {
        return m_cells[static_cast<size_t>(x * m_count_y + y)];
    }
    AgentGridNode* take_node();
    void give_back(AgentGridNode* node);
    bool unlink(const AgentGridHandle& handle);

    int32_t m_bits_x = kAxisBits;
    int32_t m_bits_y = kAxisBits;
    int32_t m_count_x = 1 << kAxisBits;
    int32_t m_count_y = 1 << kAxisBits;
    float m_cell_size = 1.0f;
    float m_extent_x = 0.0f;
    float m_extent_y = 0.0f;
    std::vector<AgentGridNode*> m_cells;  // x-major chain heads
    int32_t m_mask_x = (1 << kAxisBits) - 1;
    int32_t m_mask_y = (1 << kAxisBits) - 1;
    std::vector<std::unique_ptr<AgentGridNode[]>> m_chunks;
    AgentGridNode* m_free = nullptr;
};

}  // namespace zyn::mission
