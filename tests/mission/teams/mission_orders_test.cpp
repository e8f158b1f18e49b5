// The orders' finer rules: the movement area's clamp (lower bound first),
// advance and fall back of a division linked into another's formation, a
// holding division falling back from its target, which members the
// server's prods reach, the advanced volley's aim, each volley timer on its
// own, and an issued order first taking back the commander's orphans.

#include <gtest/gtest.h>

#include <array>
#include <cstddef>

#include "core/random/crt_random.h"
#include "core/random/random_draws.h"
#include "mission/teams/division_fixture.h"

namespace zyn::mission {
namespace {

// Checks what an order does to a division's movement target, its members' weapon choice and its
// fire timers. The tests place soldiers through the fixture, call rebuild() where a members'
// centre or a link matters, then give a numbered order. apply_order() names the team and division
// itself, while issue_order() starts from the commanding agent. Facings and movement orders that
// an expected position depends on are set after rebuild(), so nothing it leaves behind can reach
// the order.
class MissionOrderTest : public DivisionTest {};

// An area holds low x, low y, high x, high y. A coordinate under low + 15 becomes low + 15,
// otherwise one over high - 15 becomes high - 15: in {-200, 100, -100, 300} the point (-250, 400)
// lands on (-185, 285). Only x and y are clamped; the third component passes through, as 7 and -2
// show.
TEST_F(MissionOrderTest, TheMovementAreaKeepsPointsFifteenInsideTestingTheLowerBoundFirst)
{
    struct Case {
        const char* what;
        std::array<float, 4> area;
        core::Vec4 point;
        core::Vec4 clamped;
    };
    // In the area 20 wide the limits cross, the low one at 15 and the high one at 5. A 2 is raised
    // to 15 and not tested against 5 afterwards; an 18 passes the low test and is cut to 5.
    const Case cases[] = {
        {"inside: unchanged", {0, 0, 100, 100}, {50, 50, 7, 0}, {50, 50, 7, 0}},
        {"near the low edges", {0, 0, 100, 100}, {3, 14, 7, 0}, {15, 15, 7, 0}},
        {"near the high edges", {0, 0, 100, 100}, {97, 86, -2, 0}, {85, 85, -2, 0}},
        {"on the margins: unchanged", {0, 0, 100, 100}, {15, 85, 0, 0}, {15, 85, 0, 0}},
        {"just inside the margins", {0, 0, 100, 100}, {84.5f, 15.5f, 0, 0}, {84.5f, 15.5f, 0, 0}},
        {"just inside the other margins", {0, 0, 100, 100}, {15.5f, 84.5f, 0, 0}, {15.5f, 84.5f, 0, 0}},
        {"an offset area", {-200, 100, -100, 300}, {-250, 400, 0, 0}, {-185, 285, 0, 0}},
        // Narrower than 30: the low bound wins when it applies, else the high one.
        {"narrow, low side", {0, 0, 20, 20}, {2, 2, 0, 0}, {15, 15, 0, 0}},
        {"narrow, high side", {0, 0, 20, 20}, {18, 18, 0, 0}, {5, 5, 0, 0}},
    };
    Mission& m = the_mission();
    for (const Case& c : cases) {
        m.inner_bounds = c.area;
        EXPECT_EQ(m.clamp_to_movement_area(c.point), c.clamped) << c.what;
    }
}

TEST_F(MissionOrderTest, ALinkedDivisionAdvancesAndFallsBackAlongItsLeadersFacing)
{
    // Division 4 shares division 1's target; the leader's target and facing
    // step an advance, the leader's facing steps a fall back from the
    // division's own target.
    Mission& m = the_mission();
    Division& lead = division_of(0, 1);
    Division& linked = division_of(0, 4);
    lead.target_position = core::Vec4{40.0f, 40.0f, 0.0f, 0.0f};
    // The half unit between the targets still lets rebuild() link the divisions, and it tells the
    // starting points apart: advancing from the leader's 40 gives 47, from 40.5 it would give
    // 47.5.
    linked.target_position = core::Vec4{40.5f, 40.0f, 0.0f, 0.0f};
    soldier(0, 4);
    rebuild();
    ASSERT_EQ(linked.link, 1);
    lead.facing = core::Vec4{1.0f, 0.0f, 0.0f, 0.0f};
    // At right angles to the leader's facing, so a step along the division's own facing would
    // change y and not x.
    linked.facing = core::Vec4{0.0f, 1.0f, 0.0f, 0.0f};
    // A charging division falls back from its members' centre, so it has to hold position for the
    // step to start at its target.
    linked.movement_order = kMoveHoldPosition;

    m.apply_order(0, 4, 5);  // advance
    EXPECT_EQ(linked.target_position, (core::Vec4{47.0f, 40.0f, 0.0f, 0.0f}));
    EXPECT_EQ(lead.target_position, (core::Vec4{40.0f, 40.0f, 0.0f, 0.0f})) << "the leader stays";

    // The advance moved this target to 47. Put back, it gives 40.5 - 7 = 33.5, where a step from
    // the leader's target would give 33.
    linked.target_position = core::Vec4{40.5f, 40.0f, 0.0f, 0.0f};
    m.apply_order(0, 4, 6);  // fall back
    EXPECT_EQ(linked.target_position, (core::Vec4{33.5f, 40.0f, 0.0f, 0.0f}));
    EXPECT_EQ(linked.movement_order, kMoveHoldPosition);
}

// The members at (60, 60) and (60, 70) have their centre at (60, 65). With facing (0, 1) a step
// back of seven ends at 65 - 7 = 58 from the centre and at 40 - 7 = 33 from the target; x differs
// too, so the two starts cannot be confused.
TEST_F(MissionOrderTest, OnlyAChargingDivisionFallsBackFromItsMembersCentre)
{
    struct Case {
        const char* what;
        int32_t movement_order;
        core::Vec4 target;
    };
    const Case cases[] = {
        {"charging: from the centre (60, 65)", kMoveCharge, {60, 58, 0, 0}},
        {"holding: from its target (40, 40)", kMoveHoldPosition, {40, 33, 0, 0}},
        {"standing ground: from its target", kMoveStandGround, {40, 33, 0, 0}},
    };
    soldier(0, 0, 60.0f, 60.0f);
    soldier(0, 0, 60.0f, 70.0f);
    Division& division = division_of(0, 0);
    for (const Case& c : cases) {
        // The previous pass moved the target and left the division holding position, so both are
        // set again for each case.
        division.target_position = core::Vec4{40.0f, 40.0f, 0.0f, 0.0f};
        rebuild();
        division.facing = core::Vec4{0.0f, 1.0f, 0.0f, 0.0f};
        division.movement_order = c.movement_order;
        the_mission().apply_order(0, 0, 6);
        EXPECT_EQ(division.target_position, c.target) << c.what;
        EXPECT_EQ(division.movement_order, kMoveHoldPosition) << c.what;
    }
}

// A member has to be alive and AI-controlled to be reached. Each refused case breaks just one of
// these two conditions.
TEST_F(MissionOrderTest, WeaponOrdersReachOnlyTheDivisionsLiveAiSoldiers)
{
    struct Case {
        const char* what;
        int32_t status;
        int32_t controller;
        bool refreshed;
    };
    const Case cases[] = {
        {"an alive AI soldier", kAgentAlive, kControllerAi, true},
        {"a man a player drives", kAgentAlive, kControllerRemotePlayer, false},
        {"a wounded AI soldier", kAgentWounded, kControllerAi, false},
        {"a killed AI soldier", kAgentKilled, kControllerAi, false},
    };
    for (const Case& c : cases) {
        Agent& member = soldier(0, 0);
        member.status = c.status;
        member.controller = c.controller;
        // Marks for the order to overwrite: a member it reaches ends with -1 and a flag of 1, one
        // it passes by keeps 2 and 0.
        member.ai_target_value = 2;
        member.order_flag = 0;
        the_mission().apply_order(0, 0, 16);  // ranged weapons
        EXPECT_EQ(member.ai_target_value, c.refreshed ? -1 : 2) << c.what;
        EXPECT_EQ(member.order_flag, c.refreshed ? 1 : 0) << c.what;
        (void)the_mission().agent_pool.free(member.id());
    }
}

TEST_F(MissionOrderTest, OnlyHoldFireReadiesTheAdvancedVolleysAim)
{
    config::settings::battle_ai.bUseAdvancedFormation = true;
    Agent& shooter = soldier(0, 0);
    struct Case {
        int32_t order;
        bool readied;
    };
    // Orders 12 and 19 set the aim timer to 0.3 s less a random draw; 17 and 13 leave it at the 5
    // s set before each order.
    const Case cases[] = {{17, false}, {13, false}, {12, true}, {19, true}};
    for (const Case& c : cases) {
        shooter.ai.aim_timer.set_elapsed(5.0f);
        // Seeding, drawing r and seeding again makes the order's own first draw equal r, so the
        // expected time can be computed. Another draw placed ahead of it inside the order would
        // break the match.
        core::crt_srand(11);
        const float r = core::random_unit_float();
        core::crt_srand(11);
        the_mission().apply_order(0, 0, c.order);
        // The timer counts in ticks of 10 microseconds.
        EXPECT_NEAR(shooter.ai.aim_timer.get_elapsed_seconds(), c.readied ? 0.3f - r : 5.0f, 2e-5f) << c.order;
    }
}

TEST_F(MissionOrderTest, EachFireNowOrderRestartsItsOwnVolleyTimer)
{
    Division& division = division_of(0, 0);
    advance_clock(5.0f);
    for (int32_t order = 18; order <= 21; ++order) {
        // The order before this one left a timer at zero, so all go back to 5 s first.
        for (core::Timer& timer : division.volley_timers)
            timer.set_elapsed(5.0f);
        the_mission().apply_order(0, 0, order);
        for (size_t i = 0; i < division.volley_timers.size(); ++i) {
            // Orders 18 to 21 belong to timers 0 to 3: order 19 zeroes timer 1 and the rest still
            // read 5 s.
            const bool restarted = static_cast<int32_t>(i) == order - 18;
            EXPECT_FLOAT_EQ(division.volley_timers[i].get_elapsed_seconds(), restarted ? 0.0f : 5.0f)
                << "order " << order << " timer " << i;
        }
        EXPECT_EQ(division.fire_order, 1) << order;
    }
}

TEST_F(MissionOrderTest, AnIssuedOrderFirstTakesBackTheCommandersOrphans)
{
    Mission& m = the_mission();
    Team& team = m.get_team(0);
    Agent& commander = soldier(0, 0);
    set_commanded(team, commander.id(), {0});  // the troops' division (no troop: 0)
    Agent& orphan = soldier(0, 4);             // division 4 has no commander
    // Set to exactly one, so that taking the orphan out shows as zero.
    team.get_division(4).member_count = 1;
    orphan.ai.behaviour_period = 50.0f;
    // The orphan is released before the order is handed to the commanded divisions. With his
    // division at -1 he counts in his troop's division 0 again, and so this same order already
    // reaches him.
    m.issue_order(commander.id(), 11);  // stand ground
    EXPECT_EQ(orphan.division, -1);
    EXPECT_EQ(team.get_division(4).member_count, 0);
    EXPECT_EQ(team.get_division(0).movement_order, kMoveStandGround);
    EXPECT_LT(orphan.ai.behaviour_period, 2.0f) << "back in the ordered division, it reconsiders";
    // Division 4 still has the order a reset gives, so the new one went to the commanded division
    // alone.
    EXPECT_EQ(team.get_division(4).movement_order, kMoveCharge);
}

}  // namespace
}  // namespace zyn::mission
