// Teams and team relations: the relations a reset gives, hostility to all,
// the nine fresh divisions of a team, its division target and links, and
// which command groups are active.

#include "mission/teams/team.h"
#include "mission/teams/team_relations.h"

#include <gtest/gtest.h>

#include "core/context/game_context.h"
#include "core/tasks/game_clock.h"
#include "mission/mission_fixture.h"
#include "scene/navigation/nav_face.h"

namespace zyn::mission {
namespace {

// Checks the relations between teams, then a team's own divisions. In a relation row 1 stands for
// the team itself, -1 for a hostile team and 0 for a neutral one; team 7 is neutral both ways,
// even to itself. The later tests use the mission fixture, because a team's reset starts timers on
// the mission clock and its activity depends on the network mode. reset() has to come first in
// both parts, as it fills the values the other calls change or read.
TEST(TeamRelationsTest, AResetMakesEveryTeamHostileToTheOthersAndTeamSevenNeutral)
{
    std::array<TeamRelations, kRelationTeamCount> teams;
    for (int32_t i = 0; i < kRelationTeamCount; ++i) {
        // Written before the reset, so that an empty slot list afterwards shows the reset cleared
        // it.
        teams[static_cast<size_t>(i)].slots.set(3, 9);
        teams[static_cast<size_t>(i)].reset(i);
    }
    struct Case {
        int32_t a;
        int32_t b;
        int32_t relation;
    };
    for (const Case& c : {Case{2, 2, 1}, Case{2, 5, -1}, Case{2, 7, 0}, Case{7, 2, 0}, Case{7, 7, 0}, Case{0, 6, -1}})
        EXPECT_EQ(teams[static_cast<size_t>(c.a)].relations[static_cast<size_t>(c.b)], c.relation) << c.a << "," << c.b;
    EXPECT_EQ(teams[2].team, 2);
    EXPECT_EQ(teams[2].slots.size(), 0) << "slots emptied";
    EXPECT_EQ(teams[2].slots.get(3), 0);
}

// Team 7's own row stays at 0 even when it is told to be hostile, while the other teams do turn
// hostile to team 7 and to themselves.
TEST(TeamRelationsTest, HostileToAllIncludesItselfAndTeamSevenButNotTeamSevensRow)
{
    std::array<TeamRelations, kRelationTeamCount> teams;
    for (int32_t i = 0; i < kRelationTeamCount; ++i) {
        teams[static_cast<size_t>(i)].reset(i);
        teams[static_cast<size_t>(i)].make_hostile_to_all();
    }
    for (int32_t b = 0; b < kRelationTeamCount; ++b) {
        EXPECT_EQ(teams[3].relations[static_cast<size_t>(b)], -1) << b;
        EXPECT_EQ(teams[7].relations[static_cast<size_t>(b)], 0) << b;
    }
}

// Writing slot 5 of an empty list grows it to six, with the skipped slots reading 0. A negative
// index is refused on writing and reads as 0.
TEST(TeamRelationsTest, SlotsReadZeroBeyondTheEndAndGrowOnWrite)
{
    TeamRelations team;
    EXPECT_EQ(team.slots.get(5), 0);
    EXPECT_TRUE(team.slots.set(5, -12));
    EXPECT_EQ(team.slots.size(), 6);
    EXPECT_EQ(team.slots.get(5), -12);
    EXPECT_EQ(team.slots.get(4), 0);
    EXPECT_FALSE(team.slots.set(-1, 3));
    EXPECT_EQ(team.slots.get(-1), 0);
}

class TeamTest : public MissionTest {};

TEST_F(TeamTest, AResetGivesNineFreshDivisionsOnTheMissionClock)
{
    // The clock runs at 100000 ticks a second, so 500000 is 5 s.
    core::clock_ticks[core::kMissionClock] = 500000;  // 5 s
    Team team;
    // More than nine, so that the reset has to drop divisions as well as refresh them.
    team.divisions.resize(12);
    team.reset(4);
    EXPECT_EQ(team.index, 4);
    ASSERT_EQ(team.divisions.size(), 9u);
    // The clock now stands at 7 s. Timers started by the reset at 5 s therefore read 2 s, which
    // also shows that they follow this clock.
    core::clock_ticks[core::kMissionClock] = 700000;
    for (const Division& division : team.divisions) {
        EXPECT_EQ(division.commander, 0) << "a reset names agent 0, not -1";
        EXPECT_EQ(division.last_commander, 0);
        EXPECT_EQ(division.movement_order, kMoveCharge);
        EXPECT_EQ(division.riding_order, 0);
        EXPECT_EQ(division.weapon_order, 0);
        EXPECT_EQ(division.free_fire, 1);
        EXPECT_EQ(division.fire_order, 0);
        EXPECT_EQ(division.target_position, (core::Vec4{20.0f, 20.0f, 20.0f, 0.0f}));
        EXPECT_EQ(division.member_centroid, (core::Vec4{20.0f, 20.0f, 20.0f, 0.0f}));
        EXPECT_EQ(division.target_direction, core::Vec4{});
        EXPECT_EQ(division.target_nav_face, nullptr);
        EXPECT_EQ(division.facing, (core::Vec4{0.0f, 0.001f, 0.0f, 0.0f}));
        EXPECT_EQ(division.member_count, 0);
        EXPECT_EQ(division.spacing, 4);
        EXPECT_EQ(division.rows, 2);
        EXPECT_EQ(division.link, -1);
        EXPECT_EQ(division.formation_offset, 0.0f);
        for (const core::Timer& timer : division.volley_timers) {
            EXPECT_EQ(timer.clock, core::kMissionClock);
            EXPECT_FLOAT_EQ(timer.get_elapsed_seconds(), 2.0f);
        }
    }
}

// A target can be read for divisions 0 to 8; an index beyond them or below zero, such as 9 or -2,
// gives division 0's target. resolve_division() follows links until it meets a division without
// one.
TEST_F(TeamTest, TargetsOutsideTheNineReadDivisionZeroAndLinksLeadToTheFormation)
{
    Team team;
    team.reset(0);
    team.get_division(0).target_position = core::Vec4{1.0f, 2.0f, 3.0f, 0.0f};
    team.get_division(5).target_position = core::Vec4{5.0f, 5.0f, 5.0f, 0.0f};
    struct Case {
        int32_t index;
        float x;
    };
    for (const Case& c : {Case{5, 5.0f}, Case{0, 1.0f}, Case{9, 1.0f}, Case{11, 1.0f}, Case{-2, 1.0f}})
        EXPECT_FLOAT_EQ(team.get_division_target(c.index).x, c.x) << c.index;

    // Division 6 leads to 3 and 3 to 1, which has no link, so the formation is division 1's.
    team.get_division(6).link = 3;
    team.get_division(3).link = 1;
    EXPECT_EQ(team.resolve_division(6), 1);
    EXPECT_EQ(team.resolve_division(2), 2);
    // This closes the circle 6, 3, 1, 6. The walk has no proper end there, so any division of the
    // circle is accepted as long as the call returns.
    team.get_division(1).link = 6;  // a damaged loop still ends
    const int32_t reached = team.resolve_division(6);
    EXPECT_TRUE(reached == 1 || reached == 3 || reached == 6);
}

// In single player a team is active when its index is below 8. In a network game the index is
// taken as a player number and that player has to be connected.
TEST_F(TeamTest, ActiveGroupsAreTheRelationTeamsOrConnectedPlayers)
{
    Team team;
    team.index = 7;
    EXPECT_TRUE(team.is_active(251));
    team.index = 8;
    EXPECT_FALSE(team.is_active(251)) << "single player: only the eight relation teams";

    core::game_context().network_mode = core::NetworkMode::hosted_server;
    m_network.connect(8);
    EXPECT_TRUE(team.is_active(251)) << "player 8 is connected";
    team.index = 9;
    EXPECT_FALSE(team.is_active(251));
    // The argument 251 is the number of records, which makes 250 the last one; it is active
    // although no player 250 is connected.
    team.index = 250;
    EXPECT_TRUE(team.is_active(251)) << "the last record takes the agents nobody owns";
}

TEST_F(TeamTest, AResetDivisionForgetsWhatItHeld)
{
    Division division;
    division.reset();
    // A copy taken right after a reset, so the comparisons below hold the second reset to the same
    // values as the first.
    const Division fresh = division;
    division.commander = 7;
    division.last_commander = 7;
    division.movement_order = kMoveRetreat;
    division.target_direction = core::Vec4{1.0f, 0.0f, 0.0f, 0.0f};
    // Only the address matters: the division keeps a plain pointer, and the reset has to clear it.
    const scene::NavFace face{};
    division.target_nav_face = &face;
    division.facing = core::Vec4{1.0f, 0.0f, 0.0f, 0.0f};
    division.member_count = 12;
    division.spacing = 6;
    division.rows = 5;
    division.centroid_valid = true;
    division.link = 3;
    division.formation_offset = -4.0f;
    division.reset();
    EXPECT_EQ(division.commander, fresh.commander);
    EXPECT_EQ(division.last_commander, fresh.last_commander);
    EXPECT_EQ(division.movement_order, fresh.movement_order);
    EXPECT_EQ(division.target_direction, fresh.target_direction);
    EXPECT_EQ(division.target_nav_face, nullptr);
    EXPECT_EQ(division.facing, fresh.facing);
    EXPECT_EQ(division.member_count, 0);
    EXPECT_EQ(division.spacing, 4);
    EXPECT_EQ(division.rows, 2);
    EXPECT_FALSE(division.centroid_valid);
    EXPECT_EQ(division.link, -1);
    EXPECT_EQ(division.formation_offset, 0.0f);
}

}  // namespace
}  // namespace zyn::mission
