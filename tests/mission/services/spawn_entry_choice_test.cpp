// The entry point a spawning team is given: which entries are sampled (the
// random sequence replayed beside the choice, so each seed's answer is known
// beforehand), and how nearby enemies and friends, height and the sides'
// reference entries weigh an entry.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/random/crt_random.h"
#include "core/random/random_draws.h"
#include "mission/mission.h"
#include "mission/mission_fixture.h"

namespace zyn::mission {
namespace {

constexpr int32_t kSampled = 64;
constexpr uint32_t kHeightPenalty = 0x2;
constexpr int32_t kMaxSeeds = 2000;

class SpawnEntryChoiceTest : public MissionTest {
protected:
    void SetUp() override
    {
        MissionTest::SetUp();
        m_saved_state = core::crt_rand_state();
    }
    void TearDown() override
    {
        core::crt_set_rand_state(m_saved_state);
        MissionTest::TearDown();
    }

    static void place_entry(int32_t entry, float x, float y, float z)
    {
        core::Position& frame = the_mission().entry_points[static_cast<size_t>(entry)].placed_frame;
        frame.set_identity();
        frame.origin = core::Vec4{x, y, z, 0.0f};
    }
    // Every entry 0..63 high in the air, which the height penalty all but rules out.
    static void raise_every_entry()
    {
        for (int32_t e = 0; e < kSampled; ++e)
            place_entry(e, 100.0f * static_cast<float>(e), 3000.0f, 100.0f);
    }
    static Agent& add_agent_at(int32_t team, float x, float y)
    {
        Agent& agent = add_agent(kAgentHuman, team);
        agent.position = core::Vec4{x, y, 0.0f, 0.0f};
        return agent;
    }
    // The entries one pass samples, drawing as the choice draws (one draw
    // per entry but the skipped one, and one more for a sampled entry's score).
    static std::vector<int32_t> replay_pass(int32_t divisor, int32_t skipped)
    {
        std::vector<int32_t> sampled;
        for (int32_t e = 0; e < kSampled; ++e) {
            if (e == skipped || core::random_int(divisor) != 0)
                continue;
            sampled.push_back(e);
            (void)core::random_unit_float();
        }
        return sampled;
    }
    [[nodiscard]] static bool holds(const std::vector<int32_t>& entries, int32_t e)
    {
        return std::find(entries.begin(), entries.end(), e) != entries.end();
    }

    uint32_t m_saved_state = 0;
};

// Entry e stands so high that the height penalty leaves 0.8^e of its score:
// the lowest sampled entry always wins, and entries from 6 on score below 0.2.
TEST_F(SpawnEntryChoiceTest, TheLowestSampledRungOfAHeightLadderWinsForEveryCrowdSize)
{
    constexpr float kRung = 0.8f;
    constexpr int32_t kLastGoodEnough = 5;  // 0.68 x 0.9 x 0.8^5 is still above 0.2
    constexpr int32_t kLastDistinct = 30;   // 0.8^30 is still above the penalty's floor 0.001
    struct Case {
        int32_t alive_friends;
        int32_t divisor;
    };
    const Case cases[] = {{0, 2}, {7, 2}, {8, 3}, {15, 3}, {16, 4}, {40, 5}, {64, 6}};
    for (const Case& c : cases) {
        Mission& m = the_mission();
        m.agent_pool.clear();
        for (int32_t e = 0; e < kSampled; ++e)
            place_entry(e, 100.0f * static_cast<float>(e), 0.0f,
                        0.1f + 2.0f * (1.0f - std::pow(kRung, static_cast<float>(e))));
        // Friends far away weigh nothing; dead ones do not count towards the crowd.
        for (int32_t i = 0; i < c.alive_friends; ++i)
            add_agent_at(0, 0.0f, 9000.0f);
        add_agent_at(0, 0.0f, 9000.0f).status = kAgentKilled;

        int32_t one_pass_seeds = 0;
        int32_t two_pass_seeds = 0;
        for (uint32_t seed = 1; seed < kMaxSeeds && (one_pass_seeds < 3 || two_pass_seeds < 2); ++seed) {
            core::crt_srand(seed);
            const std::vector<int32_t> first = replay_pass(c.divisor, -1);
            if (first.empty() || first.front() > kLastDistinct)
                continue;
            int32_t expected = first.front();
            const bool second_pass = expected > kLastGoodEnough;
            if (second_pass) {
                const std::vector<int32_t> second = replay_pass(c.divisor, expected);
                if (!second.empty() && second.front() < expected)
                    expected = second.front();
            }
            if (second_pass ? two_pass_seeds >= 2 : one_pass_seeds >= 3)
                continue;
            (second_pass ? two_pass_seeds : one_pass_seeds) += 1;
            core::crt_srand(seed);
            EXPECT_EQ(m.choose_spawn_entry_point(0, kHeightPenalty), expected)
                << "seed " << seed << ", " << c.alive_friends << " alive friends";
        }
        EXPECT_EQ(one_pass_seeds, 3) << c.alive_friends;
        EXPECT_EQ(two_pass_seeds, 2) << c.alive_friends;
    }
}

// Entries 0 and 1 stand on the ground 1000 apart, the rest high up; a seed
// that samples both in the first pass shows which of the two scores better.
TEST_F(SpawnEntryChoiceTest, NearbyEnemiesFriendsAndReferenceEntriesWeighAnEntry)
{
    constexpr int32_t kNobody = -1;
    struct Case {
        const char* what;
        int32_t team;
        uint32_t flags;  // the height penalty is added
        int32_t agent_team;
        float agent_dx;  // from entry 0
        int32_t expected;
    };
    const Case cases[] = {
        {"an enemy within 2 makes the entry worthless", 0, 0, 1, 1.5f, 1},
        {"an enemy close by weighs the entry down", 0, 0, 1, 2.5f, 1},
        {"a friend within 0.8 leaves 0.12", 0, 0, 0, 0.5f, 1},
        {"a friend at 10 spares the entry its lonely penalty", 0, 0, 0, 10.0f, 0},
        {"with flag 0x1 a man of the team is an enemy too", 0, 0x1, 0, 1.5f, 1},
        {"team 1 keeps away from entry 66", 1, 0x20, kNobody, 0.0f, 1},
        {"team 1 keeps away from entry 0", 1, 0x10, kNobody, 0.0f, 1},
        {"team 0 keeps near to entry 0", 0, 0x40, kNobody, 0.0f, 0},
        {"team 0 keeps near to entry 66", 0, 0x80, kNobody, 0.0f, 0},
        {"team 1 keeps near to entry 32", 1, 0x100, kNobody, 0.0f, 1},
    };
    for (const Case& c : cases) {
        Mission& m = the_mission();
        m.agent_pool.clear();
        raise_every_entry();
        place_entry(0, 0.0f, 0.0f, 0.0f);
        place_entry(1, 1000.0f, 0.0f, 0.0f);
        place_entry(32, 1000.0f, 10.0f, 0.0f);  // beside entry 1
        place_entry(66, 0.0f, 10.0f, 0.0f);     // beside entry 0
        if (c.agent_team != kNobody)
            add_agent_at(c.agent_team, c.agent_dx, 0.0f);
        // Entry 32 would tie with entry 1 in the reference cases: keep it out of the sample.
        uint32_t seed = 1;
        for (; seed < kMaxSeeds; ++seed) {
            core::crt_srand(seed);
            const std::vector<int32_t> first = replay_pass(2, -1);
            if (holds(first, 0) && holds(first, 1) && !holds(first, 32))
                break;
        }
        ASSERT_LT(seed, static_cast<uint32_t>(kMaxSeeds));
        core::crt_srand(seed);
        EXPECT_EQ(m.choose_spawn_entry_point(c.team, c.flags | kHeightPenalty), c.expected) << c.what;
    }
}

TEST_F(SpawnEntryChoiceTest, WithoutTheHeightPenaltyALowEntryIsPenalisedForItsSideOnly)
{
    constexpr int32_t kBlockers = 5;        // a team that is everyone's enemy here
    constexpr int32_t kCrowdedDivisor = 5;  // 62 blockers and a friend alive
    struct Case {
        int32_t team;
        uint32_t flags;
        int32_t expected;
    };
    // Entry 0 on the ground with a friend beside it scores 0.88, entry 1
    // 2.5 up and alone 0.68; the low-entry bit of the side halves entry 0
    // and takes a twelfth of entry 1.
    const Case cases[] = {
        {0, 0x200, 1}, {1, 0x400, 1}, {0, 0x400, 0}, {1, 0x200, 0}, {2, 0x200 | 0x400, 0},
    };
    for (const Case& c : cases) {
        Mission& m = the_mission();
        m.agent_pool.clear();
        // Every other entry has an enemy standing on it.
        for (int32_t e = 0; e < kSampled; ++e) {
            place_entry(e, 100.0f * static_cast<float>(e), 0.0f, 0.0f);
            if (e > 1)
                add_agent_at(kBlockers, 100.0f * static_cast<float>(e), 0.0f);
        }
        place_entry(1, 100.0f, 0.0f, 2.5f);
        add_agent_at(c.team, -10.0f, 0.0f);
        uint32_t seed = 1;
        for (; seed < kMaxSeeds; ++seed) {
            core::crt_srand(seed);
            const std::vector<int32_t> first = replay_pass(kCrowdedDivisor, -1);
            if (holds(first, 0) && holds(first, 1))
                break;
        }
        ASSERT_LT(seed, static_cast<uint32_t>(kMaxSeeds));
        core::crt_srand(seed);
        EXPECT_EQ(m.choose_spawn_entry_point(c.team, c.flags), c.expected) << c.team << " " << c.flags;
    }
}

}  // namespace
}  // namespace zyn::mission
