#include "mission/agent_grid.h"

#include <cmath>

#include "core/math/numeric_helpers.h"

namespace zyn::mission {

void AgentGrid::init(float cell_size)
{
    m_bits_x = kAxisBits;
    m_bits_y = kAxisBits;
    m_count_x = 1 << m_bits_x;
    m_count_y = 1 << m_bits_y;
    m_cell_size = cell_size;
    m_extent_x = static_cast<float>(m_count_x) * cell_size;
    m_extent_y = static_cast<float>(m_count_y) * cell_size;
    m_mask_x = m_count_x - 1;
    m_mask_y = m_count_y - 1;
    m_cells.assign(static_cast<size_t>(m_count_x) * static_cast<size_t>(m_count_y), nullptr);
}

int32_t AgentGrid::cell_of_x(float x) const { return core::truncate_float_to_int32(x / m_cell_size) & m_mask_x; }
int32_t AgentGrid::cell_of_y(float y) const { return core::truncate_float_to_int32(y / m_cell_size) & m_mask_y; }

AgentGridNode* AgentGrid::take_node()
{
    if (!m_free) {
        m_chunks.push_back(std::make_unique<AgentGridNode[]>(kNodesPerChunk));
        AgentGridNode* chunk = m_chunks.back().get();
        for (int32_t i = 0; i < kNodesPerChunk - 1; ++i)
            chunk[i].next = &chunk[i + 1];
        chunk[kNodesPerChunk - 1].next = nullptr;
        m_free = chunk;
    }
    AgentGridNode* node = m_free;
    m_free = node->next;
    node->next = nullptr;
    return node;
}

void AgentGrid::give_back(AgentGridNode* node)
{
    node->agent = nullptr;
    node->next = m_free;
    m_free = node;
}

AgentGridHandle AgentGrid::add(Agent* agent, const core::Vec4& position)
{
    AgentGridHandle handle;
    handle.cell_x = cell_of_x(position.x);
    handle.cell_y = cell_of_y(position.y);
    AgentGridNode* node = take_node();
    node->agent = agent;
    AgentGridNode*& first = head(handle.cell_x, handle.cell_y);
    node->next = first;
    first = node;
    handle.node = node;
    return handle;
}

bool AgentGrid::unlink(const AgentGridHandle& handle)
{
    if (!handle.node || m_cells.empty())
        return false;
    AgentGridNode*& first = head(handle.cell_x & m_mask_x, handle.cell_y & m_mask_y);
    if (first == handle.node) {
        first = handle.node->next;
        give_back(handle.node);
        return true;
    }
    for (AgentGridNode* before = first; before; before = before->next) {
        if (before->next == handle.node) {
            before->next = handle.node->next;
            give_back(handle.node);
            return true;
        }
    }
    return false;
}

bool AgentGrid::update_agent(Agent* agent, const core::Vec4& position, AgentGridHandle& handle)
{
    const int32_t x = cell_of_x(position.x);
    const int32_t y = cell_of_y(position.y);
    if (handle.node && x == handle.cell_x && y == handle.cell_y)
        return true;
    // A node that is not in its cell is not the grid's to give back (it may
    // already be free after a clear): the agent gets a fresh one.
    const bool unlinked = unlink(handle);
    handle = add(agent, position);
    return unlinked;
}

bool AgentGrid::remove(AgentGridHandle& handle)
{
    // Either way the agent is out of the grid: a stale handle is forgotten too.
    const bool unlinked = unlink(handle);
    handle = AgentGridHandle{};
    return unlinked;
}

void AgentGrid::clear()
{
    m_cells.assign(m_cells.size(), nullptr);
    // The free list rebuilt in chunk order makes the grid hand out the same
    // nodes in the same order after every clear.
    m_free = nullptr;
    AgentGridNode** tail = &m_free;
    for (const std::unique_ptr<AgentGridNode[]>& chunk : m_chunks) {
        for (int32_t i = 0; i < kNodesPerChunk; ++i) {
            chunk[i].agent = nullptr;
            *tail = &chunk[i];
            tail = &chunk[i].next;
        }
    }
    *tail = nullptr;
}

namespace {

// The cells of one axis a span touches. A span as wide as the grid or wider
// (a half-size of about 192 m at 1.5 m cells, or a script's radius of any
// size) would bring its two ends to the same cell through the mask, and the
// walk would see a handful of far cells and miss the centre: such a span
// covers the whole axis instead, each cell once.
struct AxisCells {
    int32_t first;
    int32_t last;
};

AxisCells axis_cells(float low, float high, float cell_size, int32_t count, int32_t first, int32_t last)
{
    const double touched = std::trunc(static_cast<double>(high) / cell_size) -
                           std::trunc(static_cast<double>(low) / cell_size) + 1.0;
    if (!(touched < static_cast<double>(count)))  // also a span of NaN
        return {0, count - 1};
    return {first, last};
}

}  // namespace

bool AgentGrid::begin_query(const core::Vec4& position, float r, AgentGridQuery& query) const
{
    const AxisCells x = axis_cells(position.x - r, position.x + r, m_cell_size, m_count_x, cell_of_x(position.x - r),
                                   cell_of_x(position.x + r));
    const AxisCells y = axis_cells(position.y - r, position.y + r, m_cell_size, m_count_y, cell_of_y(position.y - r),
                                   cell_of_y(position.y + r));
    query.first_x = x.first;
    query.first_y = y.first;
    query.last_x = x.last;
    query.last_y = y.last;
    query.cell_x = query.first_x;
    query.cell_y = query.first_y;
    query.node = nullptr;
    query.started = false;
    return next_in_query(query);
}

bool AgentGrid::next_in_query(AgentGridQuery& query) const
{
    if (query.node) {
        query.node = query.node->next;
        if (query.node)
            return true;
    }
    if (m_cells.empty())
        return false;
    for (;;) {
        if (!query.started) {
            query.started = true;
        } else if (query.cell_x == query.last_x && query.cell_y == query.last_y) {
            return false;
        } else if (query.cell_x == query.last_x) {
            query.cell_x = query.first_x;
            query.cell_y = (query.cell_y + 1) & m_mask_y;
        } else {
            query.cell_x = (query.cell_x + 1) & m_mask_x;
        }
        query.node = head(query.cell_x, query.cell_y);
        if (query.node)
            return true;
    }
}

int32_t AgentGrid::free_node_count() const
{
    int32_t count = 0;
    for (const AgentGridNode* node = m_free; node; node = node->next)
        ++count;
    return count;
}

}  // namespace zyn::mission
