// The boxes around the chunks of the agents' spots: the least distance a
// box gives never exceeds the distance a search works out for any spot in
// it, bit for bit as rounded, wherever the spots and the asker stand. And
// the copy of every agent that track() lays holds, to the bit, what
// copying each live agent gives.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "core/containers/block_pool.h"
#include "mission/agent/agent.h"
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

bool same_bits(const core::Vec4& a, const core::Vec4& b)
{
    return std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
           std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y) &&
           std::bit_cast<uint32_t>(a.z) == std::bit_cast<uint32_t>(b.z) &&
           std::bit_cast<uint32_t>(a.w) == std::bit_cast<uint32_t>(b.w);
}

// Men of every team, horses, the fallen, freed slots, a man off the float
// range and a record that is not its id's: what track() lays for each is
// what copying each live agent lays.
TEST(AgentSpotsTest, TrackingLaysWhatCopyingEveryLiveAgentGives)
{
    core::BlockPool<Agent> pool;
    std::mt19937 draw(8080);
    std::uniform_real_distribution<float> field(-600.0f, 600.0f);
    constexpr int32_t kAgents = 150;
    for (int32_t i = 0; i < kAgents; ++i) {
        Agent& agent = pool.get(pool.allocate());
        agent.position = core::Vec4{field(draw), field(draw), field(draw) * 0.05f, 0.0f};
        agent.team = i % 7 == 6 ? -1 : i % 5;  // some without a team
        agent.kind = i % 9 == 4 ? kAgentHorse : kAgentHuman;
        agent.status = i % 11 == 3 ? kAgentKilled : kAgentAlive;
        agent.smoothed_velocity = {field(draw) * 0.01f, field(draw) * 0.01f, 0.0f};
    }
    pool.get(17).position.y = kInfinity;
    pool.get(23).position.x = kNotANumber;
    for (const int32_t id : {40, 41, 90})
        ASSERT_TRUE(pool.free(id));
    AgentSpots tracked;
    AgentSpots copied;
    // A first frame; then one whose spot for a record that is no longer
    // its id's stays as that frame left it, laid once by tracking and once
    // by copying each live agent.
    tracked.track(pool);
    copied.track(pool);
    pool.get(60).index = 61;
    pool.get(60).position.x += 2.0f;
    pool.get(12).position.x += 3.0f;
    tracked.track(pool);
    for (int32_t id = 0; id < pool.count_in_use(); ++id)
        if (pool.get(id).live)
            copied.copy(pool, pool.get(id));
    ASSERT_EQ(tracked.size(), copied.size());
    for (int32_t id = 0; id < tracked.size(); ++id) {
        EXPECT_TRUE(same_bits(tracked.at(id).position, copied.at(id).position)) << "agent " << id;
        EXPECT_EQ(tracked.at(id).team, copied.at(id).team) << "agent " << id;
        EXPECT_EQ(tracked.at(id).alive_human, copied.at(id).alive_human) << "agent " << id;
        EXPECT_EQ(tracked.sides()[static_cast<size_t>(id)], copied.sides()[static_cast<size_t>(id)]) << "agent " << id;
        EXPECT_TRUE(same_bits(tracked.velocity_at(id), copied.velocity_at(id))) << "agent " << id;
    }
    EXPECT_EQ(tracked.at(40).alive_human, 0) << "a freed slot";
    // Each chunk's box is its men's places widened one after the other.
    for (int32_t team = 0; team < kRelationTeamCount; ++team) {
        const std::vector<int32_t>& ids = tracked.team_ids(team);
        EXPECT_EQ(ids, copied.team_ids(team)) << "team " << team;
        for (size_t first = 0; first < ids.size(); first += AgentSpots::kChunkSize) {
            SpotChunk expected;
            for (size_t i = first; i < std::min(ids.size(), first + AgentSpots::kChunkSize); ++i)
                expected.widen(tracked.at(ids[i]).position);
            const SpotChunk& laid = tracked.chunk(team, static_cast<int32_t>(first / AgentSpots::kChunkSize));
            EXPECT_TRUE(same_bits(laid.low, expected.low) && same_bits(laid.high, expected.high))
                << "team " << team << ", chunk from " << first;
        }
    }
}

}  // namespace
}  // namespace zyn::mission
