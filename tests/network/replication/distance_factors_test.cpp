// The distance factors a packet build ranks by: the one-agent form gives
// the factor each kind of agent should have, and the four- and
// eight-at-a-time forms give every agent exactly (bit for bit) the
// one-agent form's factor.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "network/memory/vector_lanes.h"
#include "network/replication/distance_factors.h"

namespace zyn::network {
namespace {

// Checks the one-agent distance_factor against a table of expected factors, then uses it as the
// reference for work_out_distance_factors on random agents. Both forms read the same AgentPlaces
// and DistanceViewer, so a difference can only come from the calculation. AgentPlaces pads the
// agents to a multiple of four, and the wide form writes a factor for the padding too, so its
// output array must have padded_count() places, not just one for each agent.
AgentSnapshot agent_at(float x, float y, float z, bool live)
{
    AgentSnapshot agent;
    agent.position = core::Vec3(x, y, z);
    agent.live = live;
    return agent;
}

TEST(DistanceFactorsTest, EachKindOfAgentHasItsFactor)
{
    struct FactorCase {
        const char* name;
        AgentSnapshot agent;
        bool has_agent;
        int32_t host_agent;  // 0 names the agent of the case
        float factor;
    };
    // At 30 m the factor is 5 ahead and 5 * 0.2 = 1 behind, but a viewer without an agent has no
    // behind and keeps 5. The host's agent gets 10000 even 300 m behind. Being gone outweighs
    // everything: the last agent is near and is the host's, yet gets 10.
    const FactorCase cases[] = {
        {"within 5 m", agent_at(3.0f, 3.0f, 0.0f, true), true, -1, 1000.0f},
        {"far ahead", agent_at(0.0f, 30.0f, 0.0f, true), true, -1, 5000.0f / 1000.0f},
        {"far behind", agent_at(0.0f, -30.0f, 0.0f, true), true, -1, 5000.0f / 1000.0f * 0.2f},
        {"behind a camera counts whole", agent_at(0.0f, -30.0f, 0.0f, true), false, -1, 5000.0f / 1000.0f},
        {"height counts in the distance", agent_at(0.0f, 0.0f, 30.0f, true), true, -1, 5000.0f / 1000.0f},
        {"the host's agent", agent_at(0.0f, -300.0f, 0.0f, true), true, 0, 10000.0f},
        {"gone", agent_at(1.0f, 1.0f, 0.0f, false), true, 0, 10.0f},
    };
    for (const FactorCase& c : cases) {
        AgentPlaces places;
        places.take({c.agent});
        DistanceViewer viewer;
        // Facing along +y makes a negative y behind the viewer.
        viewer.facing = core::Vec3(0.0f, 1.0f, 0.0f);
        viewer.has_agent = c.has_agent;
        viewer.host_agent = c.host_agent;
        EXPECT_FLOAT_EQ(distance_factor(places, 0, viewer), c.factor) << c.name;
        // One agent is padded to four, so four floats are written for it.
        float four[4];
        work_out_distance_factors(places, viewer, four);
        EXPECT_FLOAT_EQ(four[0], c.factor) << c.name;
        for (int32_t padding = 1; padding < 4; ++padding)
            EXPECT_EQ(four[padding], 10.0f) << c.name << ": padding counts as gone";
    }
}

// Random agents around random viewers, near and far, ahead and behind, gone
// ones and the host's among them, in counts that leave padding.
TEST(DistanceFactorsTest, FourAtATimeGivesTheOneAgentFormsBits)
{
    // The fixed seed repeats the same rounds on each run, so the round named in a failure can be
    // run again.
    std::mt19937 random(2051);
    std::uniform_real_distribution<float> coordinate(-150.0f, 150.0f);
    std::uniform_real_distribution<float> nearby(-6.0f, 6.0f);
    for (int32_t round = 0; round < 200; ++round) {
        // From 0 to 69 agents, so the empty list and every remainder of a division by four or
        // eight can occur.
        const size_t count = static_cast<size_t>(random() % 70);
        DistanceViewer viewer;
        viewer.viewpoint = core::Vec3(coordinate(random), coordinate(random), coordinate(random) * 0.1f);
        viewer.facing = core::Vec3(nearby(random), nearby(random), 0.0f);
        viewer.has_agent = random() % 4 != 0;
        // The test for a count above zero comes first, since the remainder by a count of 0 would
        // be undefined.
        viewer.host_agent = count > 0 && random() % 2 == 0 ? static_cast<int32_t>(random() % count) : -1;
        std::vector<AgentSnapshot> agents;
        for (size_t agent = 0; agent < count; ++agent) {
            // About a third are placed within 6 m of the viewer on each axis, which puts agents on
            // both sides of the 5 m limit; the wide range alone would seldom do so.
            const bool near = random() % 3 == 0;
            const core::Vec3 at = near ? viewer.viewpoint + core::Vec3(nearby(random), nearby(random), nearby(random))
                                       : core::Vec3(coordinate(random), coordinate(random), coordinate(random) * 0.1f);
            agents.push_back(agent_at(at.x, at.y, at.z, random() % 8 != 0));
        }
        AgentPlaces places;
        places.take(agents);
        ASSERT_EQ(places.padded_count() % 4, 0u);
        ASSERT_GE(places.padded_count(), count);
        // Four lanes everywhere, and eight where the processor has them.
        for (const bool eight : {false, true}) {
            if (eight && !eight_lanes_supported())
                continue;
            const char* width = eight ? ", eight lanes" : ", four lanes";
            // One float more than needed, filled with -1, serves as a guard. If the padded count
            // were 12, a second store of eight lanes would run past the end and overwrite it.
            std::vector<float> factors(places.padded_count() + 1, -1.0f);
            work_out_distance_factors(places, viewer, factors.data(), eight);
            // Runs over the padding as well, where both forms must agree too.
            for (size_t agent = 0; agent < places.padded_count(); ++agent) {
                const float plain = distance_factor(places, agent, viewer);
                // Comparing bytes is stricter than ==: it also tells 0.0 from -0.0, and a rounding
                // difference in the last bit fails.
                EXPECT_EQ(std::memcmp(&factors[agent], &plain, sizeof(plain)), 0)
                    << "round " << round << width << ", agent " << agent << ": " << factors[agent] << " against "
                    << plain;
            }
            EXPECT_EQ(factors.back(), -1.0f) << "round " << round << width << ": stored past the padding";
        }
    }
}

}  // namespace
}  // namespace zyn::network
