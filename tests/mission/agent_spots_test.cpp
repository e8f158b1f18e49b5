// The boxes around the chunks of the agents' spots: the least distance a
// box gives never exceeds the distance a search works out for any spot in
// it, bit for bit as rounded, wherever the spots and the asker stand.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "mission/agent_spots.h"

namespace zyn::mission {
namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kNotANumber = std::numeric_limits<float>::quiet_NaN();

float squared_gap(const core::Vec4& spot, const core::Vec4& position)
{
    const core::Vec4 difference = spot - position;
    return difference.dot3(difference);
}

// Spots and askers at every scale a field can hold, from a hand's width
// apart to far past any map, many where rounding decides: the bound is
// checked against each spot's own rounded distance.
TEST(SpotChunkTest, TheLeastDistanceNeverExceedsThatOfASpotInTheBox)
{
    std::mt19937 draw(4949);
    const float scales[] = {0.01f, 1.0f, 300.0f, 1.0e5f, 3.0e7f};
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    int32_t outside = 0;
    for (const float scale : scales) {
        for (int32_t round = 0; round < 200; ++round) {
            const core::Vec4 centre{scale * unit(draw), scale * unit(draw), scale * unit(draw), 0.0f};
            const float spread = scale * 0.01f * (1.0f + unit(draw));
            std::vector<core::Vec4> spots;
            SpotChunk chunk;
            for (int32_t i = 0; i < AgentSpots::kChunkSize; ++i) {
                spots.push_back(centre +
                                core::Vec4{spread * unit(draw), spread * unit(draw), spread * unit(draw), 0.0f});
                chunk.widen(spots.back());
            }
            for (int32_t ask = 0; ask < 20; ++ask) {
                // Askers near the box, on its faces and far off.
                const float reach = ask % 4 == 0 ? 0.0f : spread * static_cast<float>(ask);
                core::Vec4 asker = centre +
                                   core::Vec4{reach * unit(draw), reach * unit(draw), reach * unit(draw), 0.0f};
                if (ask % 5 == 1)
                    asker.x = chunk.high.x;
                if (ask % 5 == 2)
                    asker.y = std::nextafter(chunk.low.y, -kInfinity);
                const float least = chunk.least_squared_distance(asker);
                outside += least > 0.0f ? 1 : 0;
                for (const core::Vec4& spot : spots)
                    ASSERT_LE(least, squared_gap(spot, asker)) << "scale " << scale << ", round " << round;
            }
        }
    }
    EXPECT_GT(outside, 1000) << "most askers stand off the box";
}

TEST(SpotChunkTest, EmptyUnboundedAndUnknownPlacesGiveSafeBounds)
{
    const core::Vec4 origin{0.0f, 0.0f, 0.0f, 0.0f};
    struct Case {
        const char* what;
        std::vector<core::Vec4> spots;
        core::Vec4 asker;
        float least;
    };
    const std::vector<Case> cases = {
        {"no spot: nothing is near", {}, origin, kInfinity},
        {"inside the box", {{-1, -1, 0, 0}, {1, 1, 0, 0}}, origin, 0.0f},
        {"off two faces", {{1, 2, 0, 0}, {3, 4, 0, 0}}, origin, 1.0f + 4.0f},
        {"off the top", {{0, 0, -3, 0}, {0, 0, -2, 0}}, origin, 4.0f},
        {"an asker who is not a number", {{5, 5, 5, 0}}, {kNotANumber, kNotANumber, kNotANumber, 0}, 0.0f},
        {"an asker far past the float range", {{5, 5, 5, 0}}, {kInfinity, 0, 0, 0}, kInfinity},
        {"a spot far past the float range", {{5, 5, 5, 0}, {kInfinity, 0, 0, 0}}, origin, 0.0f},
        {"a spot that is not a number", {{5, 5, 5, 0}, {kNotANumber, 0, 0, 0}}, origin, 0.0f},
        {"a spot off the range, then a plain one", {{0, -kInfinity, 0, 0}, {5, 5, 5, 0}}, origin, 0.0f},
        {"an asker off the range at an unbounded box", {{kNotANumber, 0, 0, 0}}, {kInfinity, kInfinity, 0, 0}, 0.0f},
    };
    for (const Case& c : cases) {
        SpotChunk chunk;
        for (const core::Vec4& spot : c.spots)
            chunk.widen(spot);
        EXPECT_EQ(chunk.least_squared_distance(c.asker), c.least) << c.what;
    }
}

}  // namespace
}  // namespace zyn::mission
