// Which way the formation step turns a formation: who pulls it (live
// hostile humans only), how hard (by nearness, within 2..400 units), how
// far it turns from where it faced, when an unset facing settles, and an
// empty division that leads a linked one.

#include <gtest/gtest.h>

#include <cmath>

#include "mission/teams/division_fixture.h"

namespace zyn::mission {
namespace {

const core::Vec4 kCentre{50.0f, 50.0f, 0.0f, 0.0f};
const core::Vec4 kUnsetFacing{0.0f, 0.001f, 0.0f, 0.0f};

class DivisionFacingTest : public DivisionTest {
protected:
    // Division 0 of team 0 aims at the centre and has a member.
    void SetUp() override
    {
        DivisionTest::SetUp();
        division_of(0, 0).target_position = kCentre;
        soldier(0, 0);
    }
    static Division& formation() { return division_of(0, 0); }
    static void expect_facing(float x, float y, const char* what)
    {
        EXPECT_NEAR(formation().facing.x, x, 1e-5f) << what;
        EXPECT_NEAR(formation().facing.y, y, 1e-5f) << what;
        EXPECT_FLOAT_EQ(formation().facing.z, 0.0f) << what;
    }
};

TEST_F(DivisionFacingTest, OnlyLiveHostileHumansPullTheFormation)
{
    soldier(1, 0, 90.0f, 50.0f);  // the enemy, along +x
    struct Case {
        const char* what;
        int32_t team;
        int32_t kind;
        int32_t status;
        int32_t relation_to_team_0;
    };
    const Case cases[] = {
        {"a killed enemy", 1, kAgentHuman, kAgentKilled, kRelationHostile},
        {"a wounded enemy", 1, kAgentHuman, kAgentWounded, kRelationHostile},
        {"an enemy's horse", 1, kAgentHorse, kAgentAlive, kRelationHostile},
        {"an ally", 2, kAgentHuman, kAgentAlive, kRelationFriendly},
        {"a neutral", 3, kAgentHuman, kAgentAlive, kRelationNeutral},
        {"a man of no team", 9, kAgentHuman, kAgentAlive, kRelationHostile},
    };
    Mission& m = the_mission();
    for (const Case& c : cases) {
        if (is_relation_team(c.team))
            m.team_relations[static_cast<size_t>(c.team)].relations[0] = c.relation_to_team_0;
        Agent& bystander = soldier(c.team, 0, 50.0f, 90.0f);  // along +y, as near as the enemy
        bystander.kind = c.kind;
        bystander.status = c.status;
        formation().facing = kUnsetFacing;
        rebuild();
        expect_facing(1.0f, 0.0f, c.what);
        (void)m.agent_pool.free(bystander.id());
    }
    // The same man, hostile and alive, does pull.
    soldier(1, 0, 50.0f, 90.0f);
    formation().facing = kUnsetFacing;
    rebuild();
    expect_facing(std::sqrt(0.5f), std::sqrt(0.5f), "a second enemy as near");
}

TEST_F(DivisionFacingTest, NearerEnemiesPullHarderWithinTwoTo400Units)
{
    // One enemy along +x, one along +y (raised by `rise`); each pulls with
    // its unit direction over its distance clamped to 2..400.
    struct Case {
        const char* what;
        float along_x;
        float along_y;
        float rise;
        float pull_x;
        float pull_y;
    };
    const Case cases[] = {
        {"the nearer pulls harder", 10.0f, 40.0f, 0.0f, 1.0f / 10.0f, 1.0f / 40.0f},
        {"nearer than 2 weighs as at 2", 1.0f, 2.0f, 0.0f, 1.0f / 2.0f, 1.0f / 2.0f},
        {"just outside 2 weighs less", 3.0f, 6.0f, 0.0f, 1.0f / 3.0f, 1.0f / 6.0f},
        {"far enemies still differ below 400", 200.0f, 600.0f, 0.0f, 1.0f / 200.0f, 1.0f / 400.0f},
        {"beyond 400 weighs as at 400", 400.0f, 800.0f, 0.0f, 1.0f / 400.0f, 1.0f / 400.0f},
        // (0, 30, 40) from the target: 50 units away in 3D, 0.6 of it along +y.
        {"a raised enemy by its 3D distance", 50.0f, 30.0f, 40.0f, 1.0f / 50.0f, 0.6f / 50.0f},
    };
    Agent& east = soldier(1, 0);
    Agent& north = soldier(1, 0);
    for (const Case& c : cases) {
        east.position = kCentre + core::Vec4{c.along_x, 0.0f, 0.0f, 0.0f};
        north.position = kCentre + core::Vec4{0.0f, c.along_y, c.rise, 0.0f};
        formation().facing = kUnsetFacing;
        rebuild();
        const float length = std::sqrt(c.pull_x * c.pull_x + c.pull_y * c.pull_y);
        expect_facing(c.pull_x / length, c.pull_y / length, c.what);
    }
}

TEST_F(DivisionFacingTest, AFormationTurnsByHowFarTheEnemyLiesFromItsFacing)
{
    // The formation faces +y; the enemy lies at an angle whose cosine is
    // `dot`. Classic lines turn a fifth of the way while within about 72
    // degrees and at once beyond; crouching lines keep a facing within
    // about 18 degrees and otherwise overshoot the turn by half.
    enum class Turn { blend, at_once, kept, overshoot };
    struct Case {
        bool crouch;
        float dot;
        Turn turn;
    };
    const Case cases[] = {
        {false, 0.8f, Turn::blend},    {false, 0.35f, Turn::blend}, {false, 0.25f, Turn::at_once},
        {false, -0.5f, Turn::at_once}, {true, 0.97f, Turn::kept},   {true, 0.93f, Turn::overshoot},
        {true, 0.5f, Turn::overshoot},
    };
    Agent& enemy = soldier(1, 0);
    for (const Case& c : cases) {
        config::settings::battle.bCanCrouch = c.crouch;
        const float side = std::sqrt(1.0f - c.dot * c.dot);
        enemy.position = kCentre + core::Vec4{20.0f * side, 20.0f * c.dot, 0.0f, 0.0f};
        formation().facing = core::Vec4{0.0f, 1.0f, 0.0f, 0.0f};
        rebuild();
        float x = side;
        float y = c.dot;
        switch (c.turn) {
        case Turn::blend:
            x = 0.2f * side;
            y = 0.2f * c.dot + 0.8f;
            break;
        case Turn::kept:
            x = 0.0f;
            y = 1.0f;
            break;
        case Turn::overshoot:
            x = 1.5f * side;
            y = 1.5f * c.dot - 0.5f;
            break;
        case Turn::at_once:
            break;
        }
        const float length = std::sqrt(x * x + y * y);
        EXPECT_NEAR(formation().facing.x, x / length, 1e-5f) << "crouch " << c.crouch << " dot " << c.dot;
        EXPECT_NEAR(formation().facing.y, y / length, 1e-5f) << "crouch " << c.crouch << " dot " << c.dot;
    }
}

TEST_F(DivisionFacingTest, AnUnsetFacingSettlesOnlyAfterTenSecondsWithoutEnemies)
{
    struct Case {
        const char* what;
        float clock;
        core::Vec4 before;
        core::Vec4 after;
    };
    const Case cases[] = {
        {"unset, before 10 s: kept", 9.5f, kUnsetFacing, kUnsetFacing},
        {"unset, after 10 s: forward", 10.5f, kUnsetFacing, {0.0f, 1.0f, 0.0f, 0.0f}},
        {"short, after 10 s: made whole", 10.5f, {0.3f, -0.4f, 0.0f, 0.0f}, {0.6f, -0.8f, 0.0f, 0.0f}},
        {"set, after 10 s: kept", 10.5f, {0.0f, -2.0f, 0.0f, 0.0f}, {0.0f, -2.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        core::clock_ticks[core::kMissionClock] = 0;
        advance_clock(c.clock);
        formation().facing = c.before;
        rebuild();
        expect_facing(c.after.x, c.after.y, c.what);
    }
}

TEST_F(DivisionFacingTest, AnEmptyDivisionLedByALinkedOneTurnsAndPassesItsFacingOn)
{
    const core::Vec4 target{30.0f, 30.0f, 0.0f, 0.0f};
    division_of(0, 1).target_position = target;  // no members
    division_of(0, 4).target_position = target;
    soldier(0, 4);
    soldier(1, 0, 30.0f, 70.0f);  // along +y from the shared target
    division_of(0, 1).facing = core::Vec4{1.0f, 0.0f, 0.0f, 0.0f};
    rebuild();
    ASSERT_EQ(division_of(0, 4).link, 1);
    EXPECT_NEAR(division_of(0, 1).facing.y, 1.0f, 1e-6f) << "the empty leader turned at once";
    EXPECT_EQ(division_of(0, 4).facing, division_of(0, 1).facing);
}

}  // namespace
}  // namespace zyn::mission
