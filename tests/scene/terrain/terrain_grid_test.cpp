/*
 * Tests the height grid without a generator: grids are filled by hand, then sampled for height and
 * face or asked whether a segment clears the ground. Heights belong to vertices, so a grid has one
 * more entry per axis than it has cells, while flags and faces at an index belong to the cell that
 * starts there. Segment queries either read the edges or, after note_heights, skip low tiles, and
 * both ways must give the same answer. Writing through the non-const at drops the noted tops, so
 * the order of writing, noting and asking matters.
 */
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <utility>

#include "core/math/vec2.h"
#include "core/math/vec3.h"
#include "scene/terrain/terrain_grid.h"

namespace zyn::scene {

namespace {

// A 4 x 4 grid of 2 m cells at height `flat`.
TerrainGrid make_grid(float flat = 0.0f)
{
    TerrainGrid grid;
    grid.cell_size = 2.0f;
    // Four cells per axis need five vertices, hence the loops up to 4 inclusive. The ground spans
    // 0 to 8 m on both axes.
    grid.init(4, 4);
    for (int32_t x = 0; x <= 4; ++x)
        for (int32_t y = 0; y <= 4; ++y)
            grid.at(x, y).height = flat;
    return grid;
}

TEST(TerrainGridTest, InitClearsFlagsAndFaces)
{
    TerrainGrid grid = make_grid(3.0f);
    grid.at(1, 1).flags = 3;
    grid.at(1, 1).face0 = 9;
    // Initialises a grid that is already in use, with another size; nothing written to the old
    // entry may show through. For 2 x 3 cells the last entry is (2, 3).
    grid.init(2, 3);
    EXPECT_EQ(grid.cells_x(), 2);
    EXPECT_EQ(grid.cells_y(), 3);
    EXPECT_EQ(grid.at(1, 1).flags, 0u);
    EXPECT_EQ(grid.at(1, 1).face0, -1);
    EXPECT_EQ(grid.at(2, 3).face1, -1);
}

TEST(TerrainGridTest, AFlatGridSamplesItsHeightOnEitherDiagonal)
{
    for (uint32_t flags : {0u, kGridCellDiagonal00, kGridCellDiagonal00 | kGridCellTwoFaces}) {
        TerrainGrid grid = make_grid(5.0f);
        for (int32_t x = 0; x < 4; ++x)
            for (int32_t y = 0; y < 4; ++y)
                grid.at(x, y).flags = flags;
        // The third point lies just inside the 8 m end, and the last one is off the grid on both
        // axes and still has to get the ground's height.
        for (const core::Vec2 p :
             {core::Vec2(0.1f, 0.1f), core::Vec2(3.9f, 1.2f), core::Vec2(7.99f, 7.99f), core::Vec2(-3.0f, 20.0f)}) {
            float height = 0.0f;
            int32_t face = 0;
            grid.sample(p, height, face);
            EXPECT_FLOAT_EQ(height, 5.0f) << p.x << ", " << p.y << " flags " << flags;
        }
    }
}

TEST(TerrainGridTest, SamplingPicksTheTriangleAndItsFace)
{
    struct Case {
        const char* what;
        uint32_t flags;
        core::Vec2 fraction;
        float height;
        int32_t face;
    };
    // Cell (1, 1) with h00 = 0, h10 = 1, h01 = 0, h11 = 1: a ramp along x.
    const Case cases[] = {
        {"first triangle below (1,0)-(0,1)", 0, {0.5f, 0.25f}, 0.5f, 10},
        {"second triangle, one face", 0, {0.75f, 0.75f}, 0.75f, 10},
        {"second triangle, two faces", kGridCellTwoFaces, {0.75f, 0.75f}, 0.75f, 11},
        {"first triangle of (0,0)-(1,1)", kGridCellTwoFaces | kGridCellDiagonal00, {0.75f, 0.25f}, 0.75f, 10},
        {"second triangle of (0,0)-(1,1)", kGridCellTwoFaces | kGridCellDiagonal00, {0.25f, 0.75f}, 0.25f, 11},
    };
    // Without the diagonal flag, fractions adding up to less than 1 fall in the first triangle:
    // 0.5 + 0.25 does, 0.75 + 0.75 does not. With the flag, the first triangle is the one where x
    // exceeds y. Without the two-face flag the second triangle also answers with face0, so 10 is
    // expected although face1 holds 11.
    for (const Case& c : cases) {
        TerrainGrid grid = make_grid();
        // Vertices (2, 1) and (2, 2) are the far-x corners of cell (1, 1). That cell starts at 2
        // m, so a fraction of 0.75 is sampled at 3.5 m.
        grid.at(2, 1).height = 1.0f;
        grid.at(2, 2).height = 1.0f;
        grid.at(1, 1).flags = c.flags;
        grid.at(1, 1).face0 = 10;
        grid.at(1, 1).face1 = 11;
        float height = -1.0f;
        int32_t face = -1;
        grid.sample(core::Vec2(2.0f + 2.0f * c.fraction.x, 2.0f + 2.0f * c.fraction.y), height, face);
        EXPECT_FLOAT_EQ(height, c.height) << c.what;
        EXPECT_EQ(face, c.face) << c.what;
    }

    TerrainGrid grid = make_grid();
    grid.at(0, 0).face0 = 4;
    grid.at(0, 0).height = 2.0f;
    float height = 0.0f;
    int32_t face = -1;
    grid.sample(core::Vec2(-0.5f, -0.5f), height, face);
    EXPECT_EQ(face, 4) << "negative coordinates use cell (0, 0)";
}

TEST(TerrainGridTest, SegmentsAreClearUnlessTheGroundRisesAboveThem)
{
    TerrainGrid grid = make_grid();
    // A ridge along x = 4 m (vertex column 2), 3 m high.
    for (int32_t y = 0; y <= 4; ++y)
        grid.at(2, y).height = 3.0f;
    struct Case {
        const char* what;
        core::Vec3 from;
        core::Vec3 to;
        bool clear;
    };
    // The ridge climbs from 0 at x = 2 m to 3 m at x = 4 m and falls to 0 at 6 m. The rising
    // segment is half way at x = 4 m, at 0.5 + 5.1 / 2 = 3.05 m, just above the top. Vertical and
    // outside segments count as clear even below the ground, and so does one with a NaN
    // coordinate.
    const Case cases[] = {
        {"over the ridge", {1.0f, 3.0f, 4.0f}, {7.0f, 3.0f, 4.0f}, true},
        {"through the ridge", {1.0f, 3.0f, 2.0f}, {7.0f, 3.0f, 2.0f}, false},
        {"through the ridge, the other way", {7.0f, 5.0f, 2.0f}, {1.0f, 5.0f, 2.0f}, false},
        {"diagonally through the ridge", {0.5f, 0.5f, 2.5f}, {7.5f, 7.0f, 2.5f}, false},
        {"rising over the ridge's top", {0.5f, 3.0f, 0.5f}, {7.5f, 3.0f, 5.6f}, true},
        {"along the ridge's foot", {1.0f, 0.5f, 0.5f}, {1.0f, 7.5f, 0.5f}, true},
        {"vertical, even below the ground", {4.0f, 4.0f, -10.0f}, {4.0f, 4.0f, 10.0f}, true},
        {"wholly outside the grid", {-20.0f, -20.0f, -5.0f}, {-10.0f, 50.0f, -5.0f}, true},
        {"from outside, through the ridge", {-30.0f, 3.0f, 1.0f}, {30.0f, 3.0f, 1.0f}, false},
        {"a point", {3.0f, 3.0f, -1.0f}, {3.0f, 3.0f, -1.0f}, true},
        {"not a number", {std::numeric_limits<float>::quiet_NaN(), 3.0f, 1.0f}, {30.0f, 3.0f, 1.0f}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(grid.segment_clear(c.from, c.to), c.clear) << c.what;
    // Up to here the heights were written but not noted, so the first loop tested the reading of
    // edges. Noting must not change an answer.
    grid.note_heights();
    for (const Case& c : cases)
        EXPECT_EQ(grid.segment_clear(c.from, c.to), c.clear) << c.what << ", with the tile tops noted";
}

// The tile tops let a segment pass over the edges of low tiles unread; on
// hills and hollows of every size, sloped, level and vertical segments,
// along cell edges, through vertices, from outside the grid, and grazing
// the tops, every answer is that of the grid that reads every edge.
TEST(TerrainGridTest, NotedTileTopsGiveTheAnswersOfReadingEveryEdge)
{
    // The fixed seed makes a failure repeatable. The standard leaves the algorithms of the
    // distributions open, so another library may draw other segments.
    std::mt19937 random(49261218u);
    int32_t blocked = 0;
    int32_t segments = 0;
    for (int32_t round = 0; round < 6; ++round) {
        TerrainGrid plain;
        plain.cell_size = round % 2 == 0 ? 2.0f : 3.0f;
        // The grids grow from 9 x 5 cells in round 0 to 24 x 30 in round 5.
        const int32_t cells_x = 9 + round * 3;
        const int32_t cells_y = 5 + round * 5;
        plain.init(cells_x, cells_y);
        std::uniform_real_distribution<float> ground(-2.0f, 2.0f);
        std::uniform_real_distribution<float> hill(0.0f, 12.0f);
        // Vertices form blocks of 5 x 3, and a block is hilly when its two block indices add up to
        // a multiple of 4: x 0 to 4 with y 0 to 2 is, x 5 to 9 with y 0 to 2 is not. High and low
        // tiles thus lie side by side.
        for (int32_t x = 0; x <= cells_x; ++x) {
            for (int32_t y = 0; y <= cells_y; ++y)
                plain.at(x, y).height = (x / 5 + y / 3) % 4 == 0 ? hill(random) : ground(random);
        }
        // Copied before noting, so plain goes on reading the edges and serves as the reference.
        TerrainGrid noted = plain;
        noted.note_heights();
        const float size_x = static_cast<float>(cells_x) * plain.cell_size;
        const float size_y = static_cast<float>(cells_y) * plain.cell_size;
        std::uniform_real_distribution<float> along_x(-5.0f, size_x + 5.0f);
        std::uniform_real_distribution<float> along_y(-5.0f, size_y + 5.0f);
        std::uniform_real_distribution<float> height(-3.0f, 14.0f);
        std::uniform_int_distribution<int32_t> vertex_x(0, cells_x);
        std::uniform_int_distribution<int32_t> vertex_y(0, cells_y);
        const auto vertex = [&](float z) {
            return core::Vec3(static_cast<float>(vertex_x(random)) * plain.cell_size,
                              static_cast<float>(vertex_y(random)) * plain.cell_size, z);
        };
        for (int32_t i = 0; i < 3000; ++i) {
            core::Vec3 from(along_x(random), along_y(random), height(random));
            core::Vec3 to(along_x(random), along_y(random), height(random));
            switch (i % 6) {
            case 1:  // along a cell edge
                from = vertex(from.z);
                to = core::Vec3(from.x, to.y, to.z);
                break;
            case 2:  // vertex to vertex, often through others
                from = vertex(from.z);
                to = vertex(to.z);
                break;
            case 3:  // level, a hair above or below a vertex (read without writing: a write unnotes)
                // Here i is odd, so i % 4 is 1 or 3 and the offset is -1e-6 or +1e-6, never 0.
                from.z = std::as_const(noted).at(vertex_x(random), vertex_y(random)).height +
                         static_cast<float>(i % 4 - 2) * 1e-6f;
                to.z = from.z;
                break;
            case 4:  // vertical, or nowhere
                // In this case i % 12 is 4 or 10: 4 gives a single point, 10 a vertical segment.
                to = i % 12 == 4 ? from : core::Vec3(from.x, from.y, to.z);
                break;
            default:
                break;
            }
            const bool expected = plain.segment_clear(from, to);
            ASSERT_EQ(noted.segment_clear(from, to), expected)
                << "round " << round << " segment " << i << " (" << from.x << ", " << from.y << ", " << from.z
                << ") - (" << to.x << ", " << to.y << ", " << to.z << ")";
            ++segments;
            blocked += expected ? 0 : 1;
        }
    }
    // Both answers came up often enough to mean something.
    EXPECT_GT(blocked, segments / 10);
    // Of 6 * 3000 = 18000 segments, more than 1800 have to be blocked and more than 1800 clear.
    EXPECT_LT(blocked, segments - segments / 10);
}

// A height written after the tops were noted counts at once.
TEST(TerrainGridTest, AHeightWrittenAfterNotingBlocksSegments)
{
    TerrainGrid grid = make_grid();
    grid.note_heights();
    const core::Vec3 from(1.0f, 3.0f, 1.0f);
    const core::Vec3 to(7.0f, 3.0f, 1.0f);
    EXPECT_TRUE(grid.segment_clear(from, to));
    for (int32_t y = 0; y <= 4; ++y)
        grid.at(2, y).height = 3.0f;
    // No note_heights comes between the writes and this call. Tops still noted as 0 would let the
    // segment pass at 1 m.
    EXPECT_FALSE(grid.segment_clear(from, to));
    grid.note_heights();
    EXPECT_FALSE(grid.segment_clear(from, to));
    // Heights that are not numbers, or too large to subtract safely, note
    // nothing, and the edges are read.
    for (float odd : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -3e38f}) {
        // The odd height sits at (0, 0), away from the cells that the segment crosses at y = 3 m,
        // so the ridge still decides the answer.
        grid.at(0, 0).height = odd;
        grid.note_heights();
        EXPECT_FALSE(grid.segment_clear(from, to)) << odd;
    }
}

TEST(TerrainGridTest, AnEmptyGridAnswersWithoutGround)
{
    TerrainGrid grid;
    // The start values differ from the expected ones, which shows that sample writes both results
    // even without cells.
    float height = 1.0f;
    int32_t face = 7;
    grid.sample(core::Vec2(1.0f, 1.0f), height, face);
    EXPECT_EQ(height, 0.0f);
    EXPECT_EQ(face, -1);
    EXPECT_TRUE(grid.segment_clear({0, 0, -1}, {5, 5, -1}));
}

}  // namespace

}  // namespace zyn::scene
