// Rivers: when the code asks for one, a guided random walk from near one
// edge towards a goal on another edge, following the slope down, keeping its
// heading and shying from the borders; the course is then widened into a bed
// with banks, the bed lowered below the water line and the first bank ring
// pulled towards it. The stage draws its numbers even without a river.

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/math/vec2.h"
#include "core/random/crt_random.h"
#include "core/random/random_draws.h"
#include "scene/terrain/terrain_generator.h"

namespace zyn::scene {

namespace {

// Each attempt draws a new start, goal and walk; after the fourth failure the terrain stays
// without a river.
constexpr int32_t kRiverAttempts = 4;
constexpr int32_t kStartCandidates = 20;
constexpr int32_t kGoalTries = 50;
constexpr float kMaxRiverLow = 3.5f;  // a walk whose lowest vertex is this high is no river
// A second limit only: neighbours already in the bed are not entered again, and a grid of
// kMaxTerrainCells a side has 251 * 251 = 63001 vertices, so the walk runs out of vertices before
// it runs out of steps.
constexpr int32_t kMaxWalkSteps = 100000;
constexpr int32_t kJoinDistance = 30;  // steps after which meeting the own course ends the walk
constexpr int32_t kEdgeZone = 20;
// Returned by a walk that marked no step; it lies above kMaxRiverLow, so make_river rejects such a
// walk like one that stayed too high.
constexpr float kNoLowPoint = 10000.0f;

// rand() % n, or `fallback` without a draw when n <= 1 (never for a generated grid).
int32_t random_below_or(int32_t n, int32_t fallback) { return n <= 1 ? fallback : core::crt_rand() % n; }

// The two points must differ, as a zero vector has no direction. The walk keeps to this: goals lie
// on column or row 0 or one past the last vertex, where no start or course vertex lies.
core::Vec2 unit_towards(GridOffset from, GridOffset to)
{
    core::Vec2 v(static_cast<float>(to.x - from.x), static_cast<float>(to.y - from.y));
    v.normalize();
    return v;
}

}  // namespace

// Searches for a course with walk_river, then shapes it in a fixed order: the bed is widened, the
// banks are laid around the finished bed, the bed is set to its depth, and lower_banks pulls the
// ground beside it towards that depth. Flags carry the result from step to step, so a rejected
// walk has to be cleared before the next attempt.
void TerrainGenerator::make_river()
{
    bool placed = false;
    if (place_river) {
        GridOffset previous{0, 0};
        for (int32_t attempt = 0; attempt < kRiverAttempts && !placed; ++attempt) {
            // Every candidate is scored at the previous attempt's start, not
            // at itself, so the first candidate always wins; the stored
            // terrains were generated this way, so it stays.
            GridOffset start{0, 0};
            float best = -10000.0f;
            for (int32_t i = 0; i < kStartCandidates; ++i) {
                GridOffset candidate{};
                if (core::random_unit_float() >= 0.5f) {
                    // With 40 cells this gives x from 3 to 39, while y lies 3 to 6 vertices from
                    // the lower or the upper edge.
                    candidate.x = 3 + random_below_or(cells_x - 3, 0);
                    // Drawn in a statement of its own, before the side is chosen. Folded into the
                    // conditional below, the two draws would swap and the same random sequence
                    // would give another river.
                    const int32_t y0 = 3 + core::crt_rand() % 4;
                    candidate.y = core::random_unit_float() < 0.5f ? cells_y - y0 : y0;
                } else {
                    const int32_t x0 = 3 + core::crt_rand() % 4;
                    candidate.x = core::random_unit_float() < 0.5f ? cells_x - x0 : x0;
                    candidate.y = 3 + random_below_or(cells_y - 3, 0);
                }
                const float score = river_start_score(vertex(previous.x, previous.y));
                if (score > best) {
                    best = score;
                    start = candidate;
                }
            }

            GridOffset goal{};
            bool goal_found = false;
            // Measured as |dx| + |dy|, which rules out goals close to the start. On 100 by 80
            // cells the limit is 126: from (5, 4) the goal (101, 60) counts 96 + 56 = 152 and
            // passes, while (101, 10) counts 102 and is drawn again.
            const float min_distance = 0.7f * static_cast<float>(cells_x + cells_y);
            for (int32_t i = 0; i < kGoalTries && !goal_found; ++i) {
                if (core::random_unit_float() >= 0.5f) {
                    // One past the last vertex row: the goal only gives a direction and is not
                    // looked up in the grid.
                    goal.y = core::random_unit_float() < 0.5f ? cells_y + 1 : 0;
                    goal.x = random_below_or(cells_x + 1, 0);
                } else {
                    goal.x = core::random_unit_float() < 0.5f ? cells_x + 1 : 0;
                    goal.y = random_below_or(cells_y + 1, 0);
                }
                goal_found = static_cast<float>(std::abs(goal.x - start.x) + std::abs(goal.y - start.y)) > min_distance;
            }
            if (goal_found) {
                // The walk marks the bed as it goes but changes no heights, so a rejected course
                // is undone by its flags alone.
                if (walk_river(start, goal, 1.5f, 0.9f) >= kMaxRiverLow)
                    clear_river();
                else
                    placed = true;
            }
            previous = start;
        }
    }

    // Drawn before the limits below, so one number is used whatever the cell size. A draw of 2
    // becomes 1 with cells of 2.5 m and 0 with cells of 3.5 m, which keeps the bed from growing
    // too wide in metres.
    river_widen_steps = core::crt_rand() % 3;
    if (cell_size >= 2.1f && river_widen_steps == 2)
        river_widen_steps = 1;
    if (cell_size > 3.1f)
        river_widen_steps = 0;
    if (code.deep_water())
        river_widen_steps = 0;

    if (placed) {
        // The first pass thickens the course to one side and each widening step adds a ring all
        // around it. The last two passes then lay two rings of bank outside the bed, so they must
        // follow the widening.
        spread_river(1, kVertexRiverBed, kVertexRiverBed | kVertexRiverBank);
        for (int32_t i = 0; i < river_widen_steps; ++i)
            spread_river(2, kVertexRiverBed, kVertexRiverBed | kVertexRiverBank);
        spread_river(2, kVertexRiverBed, kVertexRiverBank);
        spread_river(2, kVertexRiverBank, kVertexRiverBank);
        set_river_depth(code.deep_water() ? -2.3f : -1.3f);
        lower_banks(0.5f);
    }
}

// Marks the bed from start vertex by vertex, choosing each step at random among the eight
// neighbours with a weight from slope, heading, goal and borders. Returns the lowest height among
// the vertices stepped on, without the start, or kNoLowPoint when there was no step.
float TerrainGenerator::walk_river(GridOffset start, GridOffset goal, float heading_weight, float slope_weight)
{
    core::Vec2 heading = unit_towards(start, goal);
    TerrainVertex& first = vertex(start.x, start.y);
    first.flags |= kVertexRiverBed;
    first.flow_x = heading.x;
    first.flow_y = heading.y;
    first.river_u = 0.0f;
    first.river_v = 0.0f;

    // Scales down the penalty for climbing. With a hill height of 50 it is 0.14, so higher hills
    // hold the river back less per metre climbed.
    const float uphill_factor = 0.25f - static_cast<float>(code.hill_height()) * 0.0022f;
    GridOffset current = start;
    float lowest = kNoLowPoint;
    for (int32_t step = 0; step < kMaxWalkSteps;) {
        const core::Vec2 to_goal = unit_towards(current, goal);
        const TerrainVertex& here = vertex(current.x, current.y);
        bool joined = false;
        std::array<float, 8> cubes{};
        float total = 0.0f;
        for (size_t k = 0; k < kNeighbourDirections.size(); ++k) {
            const GridOffset d = kNeighbourDirections[k];
            core::Vec2 u(static_cast<float>(d.x), static_cast<float>(d.y));
            u.normalize();
            const GridOffset n{current.x + d.x, current.y + d.y};
            // Counts how deep the neighbour lies in the edge zones, summed over the four sides: at
            // x = 10, far from the other borders, it is 10 and the term below is -0.4. The cap of
            // 24 limits the term to -0.96.
            const int32_t nearness = std::max(0, n.x - cells_x + kEdgeZone) + std::max(0, n.y - cells_y + kEdgeZone) +
                                     std::max(0, kEdgeZone - n.y) + std::max(0, kEdgeZone - n.x);
            // A step along the border counts as towards it too, since the comparisons include 0;
            // only steps that lead away from it escape the penalty.
            const bool towards_edge = (n.x <= kEdgeZone && u.x <= 0.0f) || (n.y <= kEdgeZone && u.y <= 0.0f) ||
                                      (n.x >= cells_x - kEdgeZone && u.x >= 0.0f) ||
                                      (n.y >= cells_y - kEdgeZone && u.y >= 0.0f);
            const float edge_term = nearness > 0 && towards_edge ? -0.04f * static_cast<float>(std::min(nearness, 24))
                                                                 : 0.0f;
            const float along_heading = u.x * heading.x + u.y * heading.y;
            float score = 0.0f;
            if (!has_vertex(n.x, n.y)) {
                score = (along_heading + 1.0f) * 0.5f;
            } else if (vertex(n.x, n.y).flags & kVertexRiverBed) {
                // A negative score keeps the walk from re-entering its bed. At step 50 a bed
                // neighbour marked at step 19 or earlier ends the walk after one more step; later
                // ones are just the course close behind.
                score = -1.0f;
                if (vertex(n.x, n.y).river_step < step - kJoinDistance)
                    joined = true;
            } else {
                float drop = (here.z - vertex(n.x, n.y).z) * slope_weight * 3.0f;
                if (drop < 0.0f)
                    drop = uphill_factor * drop;
                // On flat ground far from the borders, with the weights 1.5 and 0.9, a step
                // straight along both heading and goal scores 1.275 + 0.5525 = 1.83, and one at
                // right angles to both scores 0.75. Cubed they are 6.1 and 0.43, so the straight
                // step is about fourteen times as likely.
                score = (along_heading + 0.7f) * 0.5f * heading_weight + drop +
                        (u.x * to_goal.x + u.y * to_goal.y + 0.7f) * 0.5f * 0.65f + edge_term;
            }
            if (score > 0.0f) {
                cubes[k] = score * score * score;
                total += cubes[k];
            }
        }

        // Each neighbour owns a stretch of 0 to total as long as its cube. With cubes 6 and 2, a
        // draw of 0.8 gives 6.4, which falls in the second stretch, 6 to 8. If no score was
        // positive, nothing is chosen and the walk ends.
        const float pick = core::random_unit_float() * total;
        int32_t chosen = -1;
        float before = 0.0f;
        for (size_t k = 0; k < cubes.size() && chosen < 0; ++k) {
            if (cubes[k] <= 0.0f)
                continue;
            if (pick >= before && pick < before + cubes[k])
                chosen = static_cast<int32_t>(k);
            before += cubes[k];
        }
        if (chosen < 0)
            break;

        const GridOffset d = kNeighbourDirections[static_cast<size_t>(chosen)];
        current = GridOffset{current.x + d.x, current.y + d.y};
        // Tested before the vertex is marked, so the step that leaves this margin ends the course
        // without joining it.
        if (current.x < 3 || current.x > cells_x - 3 || current.y < 3 || current.y > cells_y - 3)
            break;
        core::Vec2 u(static_cast<float>(d.x), static_cast<float>(d.y));
        u.normalize();
        // Only a tenth of the step enters the heading, so the river bends slowly: a step along (1,
        // 0) turns the heading (0, 1) by about 6 degrees.
        heading = core::Vec2(0.9f * heading.x + 0.1f * u.x, 0.9f * heading.y + 0.1f * u.y);
        heading.normalize();
        ++step;
        TerrainVertex& v = vertex(current.x, current.y);
        v.flags |= kVertexRiverBed;
        v.river_step = step;
        v.flow_x = heading.x;
        v.flow_y = heading.y;
        v.river_u = 0.0f;
        v.river_v = static_cast<float>(step) * 0.7f;
        lowest = std::min(lowest, v.z);
        if (joined)
            break;
    }
    return lowest;
}

// Gives to_flag to each vertex that has a neighbour with from_flag, and averages flow and water
// coordinates from those neighbours. Vertices that already carry from_flag take part too, and pass
// their new averages on to vertices scanned after them.
void TerrainGenerator::spread_river(int32_t mode, uint32_t from_flag, uint32_t to_flag)
{
    // Mode 1 spreads to one side only: (1,0), (0,-1), (-1,-1), (-1,0).
    static constexpr int32_t kOneSide[] = {2, 4, 5, 6};
    static constexpr int32_t kAll[] = {0, 1, 2, 3, 4, 5, 6, 7};
    // The offsets lead from the examined vertex to its river neighbour, so a lone bed vertex in
    // mode 1 spreads to (-1,0), (0,1), (1,1) and (1,0).
    const int32_t* used = mode == 1 ? kOneSide : kAll;
    const int32_t used_count = mode == 1 ? 4 : 8;
    // Flags are set only after the scan. Set at once, a new bed vertex would feed the next one in
    // the row and a single pass would run across the grid.
    std::vector<uint8_t> marked(m_vertices.size(), 0);
    for (int32_t y = 0; y <= cells_y; ++y) {
        for (int32_t x = 0; x <= cells_x; ++x) {
            TerrainVertex& v = vertex(x, y);
            float sum_u = 0.0f;
            float sum_v = 0.0f;
            float sum_flow_x = 0.0f;
            float sum_flow_y = 0.0f;
            int32_t count = 0;
            for (int32_t i = 0; i < used_count; ++i) {
                const GridOffset d = kNeighbourDirections[static_cast<size_t>(used[i])];
                if (!has_vertex(x + d.x, y + d.y))
                    continue;
                const TerrainVertex& n = vertex(x + d.x, y + d.y);
                if ((n.flags & from_flag) == 0)
                    continue;
                // The offset from the neighbour, turned into its flow frame: u grows across the
                // flow, v along it. With flow (0, 1), a vertex 2 m further in x gets u + 0.6 and
                // the same v.
                const float dx = (v.x - n.x) * 0.3f;
                const float dy = (v.y - n.y) * 0.3f;
                sum_u += n.river_u + (n.flow_y * dx - n.flow_x * dy);
                sum_v += n.river_v + (n.flow_y * dy + n.flow_x * dx);
                sum_flow_x += n.flow_x;
                sum_flow_y += n.flow_y;
                ++count;
            }
            if (count == 0)
                continue;
            const float inv = 1.0f / static_cast<float>(count);
            v.river_u = sum_u * inv;
            v.river_v = sum_v * inv;
            core::Vec2 flow(sum_flow_x * inv, sum_flow_y * inv);
            flow.normalize();
            v.flow_x = flow.x;
            v.flow_y = flow.y;
            marked[vertex_index(x, y)] = 1;
        }
    }
    for (size_t i = 0; i < m_vertices.size(); ++i) {
        if (marked[i])
            m_vertices[i].flags |= to_flag;
    }
}

void TerrainGenerator::clear_river()
{
    for (TerrainVertex& v : m_vertices)
        v.flags &= ~(kVertexRiverBed | kVertexRiverBank);
}

// Gives the whole bed one flat height. base_height follows z because painting rebuilds z as
// base_height plus elevation.
void TerrainGenerator::set_river_depth(float depth)
{
    for (TerrainVertex& v : m_vertices) {
        if (v.flags & kVertexRiverBed) {
            v.z = depth;
            v.base_height = depth;
        }
    }
}

// Needs set_river_depth first. With the bed at one height it does not matter which neighbour
// supplies bed_height, bed vertices themselves stay put, and the order of the scan has no effect.
void TerrainGenerator::lower_banks(float factor)
{
    for (int32_t y = 0; y <= cells_y; ++y) {
        for (int32_t x = 0; x <= cells_x; ++x) {
            bool orthogonal = false;
            bool any = false;
            float bed_height = 0.0f;
            for (size_t k = 0; k < kNeighbourDirections.size(); ++k) {
                const GridOffset d = kNeighbourDirections[k];
                if (!has_vertex(x + d.x, y + d.y) || (vertex(x + d.x, y + d.y).flags & kVertexRiverBed) == 0)
                    continue;
                any = true;
                orthogonal = orthogonal || k % 2 == 0;
                bed_height = vertex(x + d.x, y + d.y).z;
            }
            if (!any)
                continue;
            // With factor 0.5 and the bed at -1.3, a vertex at 2.7 sinks to 0.7 beside the bed,
            // but only to 1.3 when it touches the bed at a corner (weight 0.35).
            const float weight = orthogonal ? factor : factor * 0.7f;
            TerrainVertex& v = vertex(x, y);
            v.z += (bed_height - v.z) * weight;
            v.base_height = v.z;
        }
    }
}

// Adds up the three noise components at the vertex's shifted position. The height is part of that
// position, so the score depends on the ground as it stands at the call.
float TerrainGenerator::river_start_score(const TerrainVertex& v)
{
    const core::Vec3 n = octave_noise(core::Vec3{v.x, v.y, v.z}.add(river_noise_offset), height_noise_scale, 2, 0.5f);
    return n.x + n.y + n.z;
}

}  // namespace zyn::scene
