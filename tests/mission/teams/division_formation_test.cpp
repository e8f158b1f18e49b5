// The formation step: places (side, depth) by slot under both formation
// schemes, the step back behind riders, divisions with one target sharing
// one formation, facing the enemy, attacker counts, follow targets, the
// 1.1 s rebuild, and a division without members having no centre.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mission/teams/division_fixture.h"

namespace zyn::mission {
namespace {

// Builds small teams by hand, runs the formation step and checks what it leaves behind: link,
// member count, centre, facing and rider marks on the divisions; slot, offset and attacker count
// on the agents. Tests that want a fresh result at once call rebuild(), while the two about the
// 1.1 s timer advance the clock and call update_divisions() themselves. Slots follow the order in
// which soldiers are created, so an index into a test's members vector doubles as the slot.
// Formation settings are globals, set before the rebuild that should see them.
class DivisionFormationTest : public DivisionTest {};

// With several ranks, rank is slot % ranks and column is slot / ranks. Side is 2 * column, plus 1
// in an odd rank, minus the number of columns rounded up; depth is minus the rank. Seven men in
// three ranks make 3 columns, so slot 4 (column 1, rank 1) stands at 2 + 1 - 3 = 0, depth -1. In
// one line the side is the slot minus half the men: slot 0 of five stands at -2.5.
TEST_F(DivisionFormationTest, MembersStandBySlotInRanksAndColumns)
{
    struct Case {
        const char* what;
        bool advanced;
        // Sets the ranks in the classic scheme: 5 - spacing below 4, one line from 4 up. The
        // advanced scheme does not look at it: spacing 6 with three rows still gives three ranks.
        int32_t spacing;
        // Sets the ranks in the advanced scheme. The classic case with spacing 6 and 5 rows stays
        // one line, so rows have no say there.
        int32_t rows;
        // Expected formation_offset[0] by slot. The length of this list is also the number of
        // soldiers created for the case.
        std::vector<float> sides;
        std::vector<float> depths;
    };
    const Case cases[] = {
        {"classic spacing 2: three ranks", false, 2, 2, {-3, -2, -3, -1, 0, -1, 1}, {0, -1, -2, 0, -1, -2, 0}},
        {"classic spacing 1: four ranks", false, 1, 2, {-2, -1, -2, -1, 0}, {0, -1, -2, -3, 0}},
        {"classic spacing 2: two full columns", false, 2, 2, {-2, -1, -2, 0, 1, 0}, {0, -1, -2, 0, -1, -2}},
        {"classic spacing 3: two ranks", false, 3, 2, {-3, -2, -1, 0, 1}, {0, -1, 0, -1, 0}},
        {"classic spacing 4: one line", false, 4, 2, {-2.5f, -1.5f, -0.5f, 0.5f, 1.5f}, {0, 0, 0, 0, 0}},
        {"classic spacing 6: one line", false, 6, 5, {-1.5f, -0.5f, 0.5f}, {0, 0, 0}},
        {"advanced: the division's rows", true, 6, 3, {-3, -2, -3, -1, 0, -1, 1}, {0, -1, -2, 0, -1, -2, 0}},
        {"advanced, one row: one line", true, 1, 1, {-1.5f, -0.5f, 0.5f}, {0, 0, 0}},
    };
    // Each case in a team of its own, its soldiers in division 2.
    int32_t team = 0;
    for (const Case& c : cases) {
        config::settings::battle_ai.bUseAdvancedFormation = c.advanced;
        division_of(team, 2).spacing = c.spacing;
        division_of(team, 2).rows = c.rows;
        std::vector<Agent*> members;
        for (size_t i = 0; i < c.sides.size(); ++i)
            members.push_back(&soldier(team, 2));
        rebuild();
        for (size_t i = 0; i < members.size(); ++i) {
            // Slots must match the creation order, or the two comparisons below would hold a man
            // against another man's place.
            EXPECT_EQ(members[i]->formation_slot, static_cast<int32_t>(i)) << c.what;
            EXPECT_FLOAT_EQ(members[i]->ai.formation_offset[0], c.sides[i]) << c.what << " slot " << i;
            EXPECT_FLOAT_EQ(members[i]->ai.formation_offset[1], c.depths[i]) << c.what << " slot " << i;
        }
        ++team;
    }
}

// Depth adds up along the column, so the wider gap behind a rider also moves the men further back:
// slot 1 goes to 0 - 3 = -3 and slot 2 to -3 - 1 = -4.
TEST_F(DivisionFormationTest, AMemberBehindARiderStandsThreeBackInsteadOfOne)
{
    division_of(0, 0).spacing = 2;  // three ranks
    Agent& rider = soldier(0, 0);
    Agent& behind = soldier(0, 0);
    Agent& third = soldier(0, 0);
    Agent& horse = add_agent(kAgentHorse, 0);
    rider.mount = horse.id();
    rebuild();
    EXPECT_EQ(division_of(0, 0).slot_mounted[0], 1);
    EXPECT_EQ(division_of(0, 0).slot_mounted[1], 0);
    EXPECT_FLOAT_EQ(rider.ai.formation_offset[1], 0.0f);
    EXPECT_FLOAT_EQ(behind.ai.formation_offset[1], -3.0f);
    EXPECT_FLOAT_EQ(third.ai.formation_offset[1], -4.0f) << "one behind the man behind the rider";

    (void)the_mission().agent_pool.free(horse.id());
    // rider.mount still holds the freed id here, so the mark has to depend on the horse being in
    // the pool and has to be worked out again on a rebuild.
    rebuild();
    EXPECT_EQ(division_of(0, 0).slot_mounted[0], 0) << "a horse that left no longer counts";
    EXPECT_FLOAT_EQ(behind.ai.formation_offset[1], -1.0f);
}

// Two wide steps can add up in one column. Slot 1 steps back 3 because slot 3 rides, then slot 2
// another 3 because slot 1 rides, which gives -6. Slot 5 gets there by the other route: slot 4 is
// at -3 behind rider 3, and rider 1 on the diagonal adds 3 more.
TEST_F(DivisionFormationTest, AMemberDiagonallyBehindARiderStandsThreeBackToo)
{
    // Three ranks, riders in slots 1 and 3: an odd rank looks ahead to the
    // slot a column on (slot 1 to 3), an even rank to the slot a column back
    // (slot 5 to 1).
    division_of(2, 0).spacing = 2;
    std::vector<Agent*> members;
    // Eight men leave the last column one short, so the diagonal of slot 7, 7 + 2 = 9, lies past
    // the last member and must read as no rider.
    for (int32_t i = 0; i < 8; ++i)
        members.push_back(&soldier(2, 0));
    for (int32_t slot : {1, 3}) {
        Agent& horse = add_agent(kAgentHorse, 2);
        members[static_cast<size_t>(slot)]->mount = horse.id();
    }
    rebuild();
    struct Case {
        int32_t slot;
        float depth;
    };
    const Case cases[] = {
        {1, -3.0f},  // diagonal (slot 3)
        {2, -6.0f},  // in front (slot 1)
        {4, -3.0f},  // in front (slot 3)
        {5, -6.0f},  // diagonal (slot 1)
        {7, -1.0f},  // its diagonal (slot 9) is nobody
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(members[static_cast<size_t>(c.slot)]->ai.formation_offset[1], c.depth) << "slot " << c.slot;
}

// The targets of divisions 4 and 6 lie 0.6 and 0.9 from that of division 1, under the limit of 1,
// while division 7 is 3 away. A linked division starts its slots at the leader's member count, so
// with two men in division 1 both linked divisions start at slot 2.
TEST_F(DivisionFormationTest, DivisionsSharingATargetFormOneFormation)
{
    const core::Vec4 target{30.0f, 30.0f, 0.0f, 0.0f};
    division_of(0, 1).target_position = target;
    division_of(0, 4).target_position = target + core::Vec4{0.6f, 0.0f, 0.0f, 0.0f};
    division_of(0, 6).target_position = target + core::Vec4{0.0f, 0.9f, 0.0f, 0.0f};  // near both
    division_of(0, 7).target_position = target + core::Vec4{3.0f, 0.0f, 0.0f, 0.0f};  // apart
    Agent& first = soldier(0, 1);
    Agent& second = soldier(0, 1);
    Agent& later = soldier(0, 4);
    Agent& third = soldier(0, 6);
    soldier(1, 0, 30.0f, 80.0f);  // an enemy to face
    // Unlike the facing the enemy's place calls for, so that equality with the leader afterwards
    // proves a copy.
    division_of(0, 4).facing = core::Vec4{1.0f, 0.0f, 0.0f, 0.0f};
    rebuild();
    // A link of -1 means the division follows no other and leads its own formation.
    EXPECT_EQ(division_of(0, 1).link, -1);
    EXPECT_EQ(division_of(0, 4).link, 1);
    EXPECT_EQ(division_of(0, 6).link, 1) << "the third links to the first, not the second";
    EXPECT_EQ(division_of(0, 7).link, -1);
    EXPECT_EQ(first.formation_slot, 0);
    EXPECT_EQ(second.formation_slot, 1);
    EXPECT_EQ(later.formation_slot, 2) << "after the earlier division's members";
    EXPECT_EQ(third.formation_slot, 2) << "counted after the leader's members only, as the later one";
    EXPECT_EQ(division_of(0, 4).facing, division_of(0, 1).facing) << "the linked one copies the leader's facing";
    EXPECT_EQ(&later.get_formation_division(), &division_of(0, 1));
    // The enemy at (30, 80) lies straight along +y from the shared target at (30, 30).
    EXPECT_GT(division_of(0, 1).facing.y, 0.99f);
}

// The centre is the mean of the living members: x = (40 + 60) / 2 = 50 and y = (60 + 20) / 2 = 40.
TEST_F(DivisionFormationTest, ADivisionWithoutMembersHasNoCentre)
{
    Agent& a = soldier(0, 3, 40.0f, 60.0f);
    Agent& b = soldier(0, 3, 60.0f, 20.0f);
    rebuild();
    const Division& full = division_of(0, 3);
    EXPECT_TRUE(full.centroid_valid);
    EXPECT_FLOAT_EQ(full.member_centroid.x, 50.0f);
    EXPECT_FLOAT_EQ(full.member_centroid.y, 40.0f);

    const Division& empty = division_of(0, 5);
    EXPECT_EQ(empty.member_count, 0);
    // Code that reads the centre has to ask this flag first. The fall back order does so, and
    // starts from the target when there is no centre.
    EXPECT_FALSE(empty.centroid_valid);
    // A zero sum divided by zero members would be NaN, so the mean must not be taken for an empty
    // division.
    EXPECT_FALSE(std::isnan(empty.member_centroid.x)) << "no mean of nothing";

    // Both soldiers stay in the pool but neither is alive; a wounded man is left out just like a
    // killed one.
    a.status = kAgentKilled;
    b.status = kAgentWounded;
    rebuild();
    EXPECT_FALSE(division_of(0, 3).centroid_valid) << "nobody alive left";
}

TEST_F(DivisionFormationTest, FormationsTurnTowardsTheEnemyGradually)
{
    Division& division = division_of(0, 0);
    division.target_position = core::Vec4{50.0f, 50.0f, 0.0f, 0.0f};
    soldier(0, 0);
    rebuild();
    // (0, 0.001) is what a division starts with. It is far too short for a unit vector, which is
    // how an unset facing can be told from a real one.
    EXPECT_EQ(division.facing, (core::Vec4{0.0f, 0.001f, 0.0f, 0.0f})) << "no enemy and under 10 s: kept";
    advance_clock(11.0f);
    rebuild();
    EXPECT_EQ(division.facing, (core::Vec4{0.0f, 1.0f, 0.0f, 0.0f})) << "past 10 s an unset facing settles";

    // Seen from the division's target at (50, 50) the enemy is at 90 degrees to the facing (0, 1),
    // beyond the 72 degree limit for a gradual turn.
    Agent& enemy = soldier(1, 0, 90.0f, 50.0f);  // along +x
    rebuild();
    EXPECT_NEAR(division.facing.x, 1.0f, 1e-6f) << "more than 72 degrees away: turns at once";
    division.facing = core::Vec4{0.0f, 1.0f, 0.0f, 0.0f};
    // A dot of 0.8 is about 37 degrees, so the facing is blended: 0.8 * (0, 1) + 0.2 * (0.6, 0.8)
    // = (0.12, 0.96). Normalised, x is about 0.124.
    enemy.position = core::Vec4{50.0f + 30.0f, 50.0f + 40.0f, 0.0f, 0.0f};  // (0.6, 0.8): dot 0.8
    rebuild();
    EXPECT_NEAR(division.facing.x, 0.12f / std::sqrt(0.12f * 0.12f + 0.96f * 0.96f), 1e-5f) << "a fifth of the way";
    EXPECT_NEAR(division.facing.z, 0.0f, 1e-6f);

    config::settings::battle.bCanCrouch = true;
    division.facing = core::Vec4{0.0f, 1.0f, 0.0f, 0.0f};
    rebuild();
    // With crouching allowed the blend is 1.5 * wanted - 0.5 * current = (0.9, 0.7). Normalised, x
    // is about 0.789, past the 0.6 that points at the enemy.
    const float x = 1.5f * 0.6f;
    const float y = 1.5f * 0.8f - 0.5f;
    EXPECT_NEAR(division.facing.x, x / std::sqrt(x * x + y * y), 1e-5f) << "crouching lines overshoot the turn";

    // Changing his side takes away the last enemy without freeing an agent. With nobody to face,
    // the facing must stay as it is.
    enemy.team = 0;  // no enemy left
    const core::Vec4 before = division.facing;
    rebuild();
    EXPECT_EQ(division.facing, before);
}

// The soldier of team 1 is an enemy to face, yet the division has no members and no other division
// linked to it, so the facing step passes it over.
TEST_F(DivisionFormationTest, AnEmptyDivisionNobodyLinksToKeepsItsFacing)
{
    soldier(1, 0, 90.0f, 50.0f);
    division_of(0, 2).facing = core::Vec4{0.0f, -1.0f, 0.0f, 0.0f};
    rebuild();
    EXPECT_EQ(division_of(0, 2).facing, (core::Vec4{0.0f, -1.0f, 0.0f, 0.0f}));
}

// Counts come from the combat_target ids of the attackers, so one alive, one wounded and one
// killed soldier make 3.
TEST_F(DivisionFormationTest, AttackersAreCountedWhateverTheirStatus)
{
    Agent& target = soldier(1, 0);
    const int32_t statuses[] = {kAgentAlive, kAgentWounded, kAgentKilled};
    for (int32_t status : statuses) {
        Agent& attacker = soldier(0, 0);
        attacker.ai.combat_target = target.id();
        attacker.status = status;
    }
    Agent& other = soldier(0, 0);
    other.ai.combat_target = 4000;  // no such agent
    // A stale count. The rebuild has to start from zero, or the result would be 7 + 3 = 10.
    target.attacker_count = 7;
    rebuild();
    EXPECT_EQ(target.attacker_count, 3);
    EXPECT_EQ(other.attacker_count, 0);
}

// The steps of 0.5 and 0.61 add up to 1.11 s, just over the limit. At 0.5 s the target has already
// moved with the commander, while the new soldier is not yet counted.
TEST_F(DivisionFormationTest, FollowTargetsMoveEveryFrameButStatisticsEvery1Point1Seconds)
{
    Mission& m = the_mission();
    Agent& commander = soldier(0, 0, 5.0f, 60.0f);
    // This velocity turns up unscaled as the division's target direction.
    commander.smoothed_velocity = {1.0f, 2.0f, 0.0f};
    Division& division = division_of(0, 0);
    division.movement_order = kMoveFollowCommander;
    // The follow step finds its man by this id; the test leaves the division's commander field
    // alone.
    division.last_commander = commander.id();
    m.update_divisions();
    EXPECT_EQ(division.target_position, (core::Vec4{15.0f, 60.0f, 0.0f, 0.0f})) << "kept 15 inside the area";
    EXPECT_EQ(division.target_direction, (core::Vec4{1.0f, 2.0f, 0.0f, 0.0f}));
    EXPECT_EQ(division.member_count, 1);

    soldier(0, 0);
    advance_clock(0.5f);
    commander.position.x = 50.0f;
    m.update_divisions();
    EXPECT_FLOAT_EQ(division.target_position.x, 50.0f) << "every frame";
    EXPECT_EQ(division.member_count, 1) << "not yet recounted";
    advance_clock(0.61f);
    m.update_divisions();
    EXPECT_EQ(division.member_count, 2);
}

// The soldier of team 0 has a command group that fits no record, so he is counted in the last
// team's division 0. That division has a member and there is a soldier at (90, 50), yet in a
// network game it keeps the facing it started with.
TEST_F(DivisionFormationTest, InNetworkGamesTheLastRecordGetsStatisticsButNoFacing)
{
    Mission& m = the_mission();
    core::game_context().network_mode = core::NetworkMode::hosted_server;
    const int32_t last = m.team_count() - 1;
    Agent& loose = soldier(0, 0);
    loose.command_group = 5000;  // outside every record: the last one takes it
    soldier(1, 0, 90.0f, 50.0f);
    rebuild();
    EXPECT_EQ(division_of(last, 0).member_count, 1);
    EXPECT_EQ(division_of(last, 0).facing, (core::Vec4{0.0f, 0.001f, 0.0f, 0.0f}));
}

// The riders tried stand in the first two ranks, as nobody is behind the last. Rider 4 moves slot
// 5 (he is in front) and slot 8 (diagonal, 8 - 4 = 4) to -4. Slot 7 stays at -1, since it looks at
// slots 6 and 9.
TEST_F(DivisionFormationTest, EachPlaceLooksAtTheManInFrontAndTheDiagonalAhead)
{
    // Nine men in three ranks (columns of three), one of them riding. A man
    // in a rank behind stands 3 back instead of 1 when the man in front of
    // him or the one diagonally ahead (two slots on in the middle rank, four
    // slots back in the last) rides.
    struct Case {
        int32_t rider;
        std::vector<float> depths;
    };
    const Case cases[] = {
        {0, {0, -3, -4, 0, -1, -2, 0, -1, -2}}, {1, {0, -1, -4, 0, -1, -4, 0, -1, -2}},
        {3, {0, -3, -4, 0, -3, -4, 0, -1, -2}}, {4, {0, -1, -2, 0, -1, -4, 0, -1, -4}},
        {6, {0, -1, -2, 0, -3, -4, 0, -3, -4}}, {7, {0, -1, -2, 0, -1, -2, 0, -1, -4}},
    };
    int32_t team = 0;
    for (const Case& c : cases) {
        division_of(team, 0).spacing = 2;
        std::vector<Agent*> members;
        for (size_t i = 0; i < c.depths.size(); ++i)
            members.push_back(&soldier(team, 0));
        members[static_cast<size_t>(c.rider)]->mount = add_agent(kAgentHorse, team).id();
        rebuild();
        for (size_t i = 0; i < members.size(); ++i)
            EXPECT_FLOAT_EQ(members[i]->ai.formation_offset[1], c.depths[i]) << "rider " << c.rider << " slot " << i;
        ++team;
    }
}

// In three ranks slot 1 counts two men, so one column, and stands at side 0 + 1 - 1 = 0. Slot 2
// counts five men, so two columns, and stands at 0 - 2 = -2.
TEST_F(DivisionFormationTest, ALinkedDivisionStandsInItsLeadersRanksAndMarksItsRidersThere)
{
    // Division 1 (two men) leads; division 4 (three men, the second riding)
    // shares its target. Ranks and riders' marks come from the leader; each
    // man counts the formation's width from his own division and those it
    // links to, so the leader's men count two and the later ones five.
    struct Case {
        const char* what;
        int32_t lead_spacing;
        std::vector<float> sides;
        std::vector<float> depths;
    };
    const Case cases[] = {
        {"one line", 4, {-1.0f, 0.0f, -0.5f, 0.5f, 1.5f}, {0, 0, 0, 0, 0}},
        {"three ranks", 2, {-1, 0, -2, 0, 1}, {0, -3, -4, 0, -3}},
    };
    int32_t team = 0;
    for (const Case& c : cases) {
        const core::Vec4 target{30.0f, 30.0f, 0.0f, 0.0f};
        division_of(team, 1).target_position = target;
        division_of(team, 1).spacing = c.lead_spacing;
        division_of(team, 4).target_position = target;
        division_of(team, 4).spacing = 1;  // not used: the leader's ranks count
        std::vector<Agent*> members{&soldier(team, 1), &soldier(team, 1), &soldier(team, 4), &soldier(team, 4),
                                    &soldier(team, 4)};
        members[3]->mount = add_agent(kAgentHorse, team).id();
        rebuild();
        // The rider is the second man of division 4 but the fourth of the formation, so his mark
        // belongs to slot 3 of the leader.
        EXPECT_EQ(division_of(team, 1).slot_mounted[3], 1) << c.what;
        EXPECT_EQ(division_of(team, 4).slot_mounted[1], 0) << c.what;
        EXPECT_EQ(division_of(team, 4).slot_mounted[3], 0) << c.what;
        for (size_t i = 0; i < members.size(); ++i) {
            EXPECT_EQ(members[i]->formation_slot, static_cast<int32_t>(i)) << c.what;
            EXPECT_FLOAT_EQ(members[i]->ai.formation_offset[0], c.sides[i]) << c.what << " slot " << i;
            EXPECT_FLOAT_EQ(members[i]->ai.formation_offset[1], c.depths[i]) << c.what << " slot " << i;
        }
        ++team;
    }
}

// The second rebuild would show anything kept from the first, such as an old link or sums added
// twice.
TEST_F(DivisionFormationTest, EachRebuildCountsLinksAndCentresAfresh)
{
    const core::Vec4 target{30.0f, 30.0f, 0.0f, 0.0f};
    division_of(0, 1).target_position = target;
    division_of(0, 4).target_position = target;
    soldier(0, 1, 20.0f, 40.0f);
    soldier(0, 1, 40.0f, 60.0f);
    soldier(0, 4, 70.0f, 70.0f);
    Agent& horse = add_agent(kAgentHorse, 0);  // in division 1 too, but no man of it
    horse.division = 1;
    horse.position = core::Vec4{90.0f, 90.0f, 0.0f, 0.0f};
    rebuild();
    ASSERT_EQ(division_of(0, 4).link, 1);

    division_of(0, 4).target_position = target + core::Vec4{5.0f, 0.0f, 0.0f, 0.0f};
    rebuild();
    EXPECT_EQ(division_of(0, 4).link, -1) << "apart again";
    const Division& division = division_of(0, 1);
    EXPECT_EQ(division.member_count, 2) << "the horse is no member";
    // With the horse counted in, x would be (20 + 40 + 90) / 3 = 50.
    EXPECT_FLOAT_EQ(division.member_centroid.x, 30.0f);
    EXPECT_FLOAT_EQ(division.member_centroid.y, 50.0f);
    EXPECT_FLOAT_EQ(division_of(0, 4).member_centroid.x, 70.0f);
}

// The distance is taken in 3D and must be strictly below 1. The last case is 0.85 on the ground
// but sqrt(3 * 0.36) = 1.04 with the height. No soldiers are added here, so linking does not
// depend on members.
TEST_F(DivisionFormationTest, DivisionsLinkOnlyWhenTheirTargetsLieUnderOneUnitApart)
{
    struct Case {
        const char* what;
        core::Vec4 apart;
        bool linked;
    };
    const Case cases[] = {
        {"0.99 apart", {0.99f, 0, 0, 0}, true},
        {"exactly 1 apart", {0, 1, 0, 0}, false},
        {"1.1 apart", {1.1f, 0, 0, 0}, false},
        {"under 1 on the ground but 1.04 in 3D", {0.6f, 0.6f, 0.6f, 0}, false},
    };
    for (const Case& c : cases) {
        division_of(0, 2).target_position = core::Vec4{30.0f, 30.0f, 0.0f, 0.0f};
        division_of(0, 3).target_position = core::Vec4{30.0f, 30.0f, 0.0f, 0.0f} + c.apart;
        // The same two divisions serve the whole table, so the link made by the first case has to
        // be dropped again for the second.
        rebuild();
        EXPECT_EQ(division_of(0, 3).link, c.linked ? 2 : -1) << c.what;
    }
}

// The wait counts from the rebuild() below: 1.05 s is under the limit and 1.05 + 0.06 = 1.11 s
// over it. The second soldier joins right after that rebuild, so the member count tells whether
// another one has run.
TEST_F(DivisionFormationTest, TheStatisticsWaitAFull1Point1SecondsBetweenRebuilds)
{
    Division& division = division_of(0, 0);
    soldier(0, 0);
    rebuild();
    ASSERT_EQ(division.member_count, 1);
    soldier(0, 0);
    advance_clock(1.05f);
    the_mission().update_divisions();
    EXPECT_EQ(division.member_count, 1) << "1.05 s: not yet";
    advance_clock(0.06f);
    the_mission().update_divisions();
    EXPECT_EQ(division.member_count, 2) << "1.11 s: rebuilt";
}

}  // namespace
}  // namespace zyn::mission
