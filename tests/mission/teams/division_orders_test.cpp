// The orders on a division: the spacing limits, what each order changes,
// advance and fall back against the scene's edges, the server's prods of
// the members (weapons, volleys, a fresh behaviour soon), and how an
// issued order is applied and announced.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "core/log/log.h"
#include "core/random/crt_random.h"
#include "mission/teams/division_fixture.h"
#include "mission/teams/order_message.h"

namespace zyn::mission {
namespace {

// Gives orders by number and checks what they leave in the division, its members and the recorded
// network events. Tests of a single effect call apply_order() on one division; issue_order()
// starts from an agent, reaches the divisions he commands and announces the order, and
// announce_order() is called by itself to check the message. Expected values build on a reset
// division, which charges with spacing 4 and two rows. This hook serves the test of invalid
// orders, where it prints the fatal message and ends the process with a code the test can
// recognise.
void print_fatal_and_exit(const core::EngineString& message)
{
    std::fprintf(stderr, "<fatal>%s</fatal>\n", message.c_str());
    // std::_Exit() need not flush open streams, so the message is pushed out first; the test
    // matches its pattern against it.
    std::fflush(stderr);
    std::_Exit(42);
}

// Adds a commander to the common fixture, for orders that depend on where he stands.
class DivisionOrderTest : public DivisionTest {
protected:
    // Division 0 of team 0 commanded by a live AI agent at (50, 40).
    Agent& commanded_division()
    {
        Agent& commander = soldier(0, 0, 50.0f, 40.0f);
        division_of(0, 0).commander = commander.id();
        return commander;
    }
};

// Counted from the reset spacing of 4. Five steps down stop at 1 in the classic scheme and at 3 in
// the advanced one; both stop at 6 going up. Two classic steps down end at 2, inside the limits.
TEST_F(DivisionOrderTest, SpacingStaysBetweenItsLimits)
{
    struct Case {
        bool advanced;
        int32_t delta;
        int32_t times;
        int32_t spacing;
    };
    const Case cases[] = {
        {false, -1, 5, 1}, {true, -1, 5, 3}, {false, 1, 3, 6}, {false, 1, 4, 6}, {true, 1, 9, 6}, {false, -1, 2, 2},
    };
    for (const Case& c : cases) {
        config::settings::battle_ai.bUseAdvancedFormation = c.advanced;
        Division division;
        division.reset();
        for (int32_t i = 0; i < c.times; ++i)
            division.change_spacing(c.delta);
        EXPECT_EQ(division.spacing, c.spacing) << c.advanced << " " << c.delta << " x" << c.times;
    }
}

// A reader function picks the one field an order should change, so a single table covers movement,
// riding, weapons, fire, spacing and rows. The row orders listed give order - 21 rows: 22 gives
// one and 26 gives five.
TEST_F(DivisionOrderTest, EachOrderChangesItsFieldOfTheDivision)
{
    using Read = std::function<int32_t(const Division&)>;
    const Read movement = [](const Division& d) { return d.movement_order; };
    const Read riding = [](const Division& d) { return d.riding_order; };
    const Read weapons = [](const Division& d) { return d.weapon_order; };
    const Read fire = [](const Division& d) { return d.fire_order; };
    const Read spacing = [](const Division& d) { return d.spacing; };
    const Read rows = [](const Division& d) { return d.rows; };
    struct Case {
        int32_t order;
        Read read;
        int32_t value;
    };
    const Case cases[] = {
        {0, movement, kMoveHoldPosition},
        {1, movement, kMoveFollowCommander},
        {11, movement, kMoveStandGround},
        {14, movement, kMoveRetreat},
        {3, riding, 1},
        {4, riding, 2},
        {9, weapons, 1},
        {15, weapons, 2},
        {16, weapons, 3},
        {12, fire, 1},
        {17, fire, 2},
        {18, fire, 1},
        {21, fire, 1},
        {7, spacing, 3},
        {8, spacing, 5},
        {22, rows, 1},
        {26, rows, 5},
        {24, rows, 3},
    };
    for (const Case& c : cases) {
        Division& division = division_of(0, 0);
        // Starting afresh keeps the cases apart; spacing orders 7 and 8 are relative and would
        // otherwise build on each other.
        division.reset();  // charge, any weapon, fire at will, spacing 4, two rows
        the_mission().apply_order(0, 0, c.order);
        EXPECT_EQ(c.read(division), c.value) << "order " << c.order;
    }
    // Orders 2, 10 and 13 set what reset() has already set, so each field is first moved to
    // another value to make the change visible.
    Division& division = division_of(0, 0);
    division.movement_order = kMoveHoldPosition;
    the_mission().apply_order(0, 0, 2);
    EXPECT_EQ(division.movement_order, kMoveCharge);
    division.weapon_order = 2;
    the_mission().apply_order(0, 0, 10);
    EXPECT_EQ(division.weapon_order, 0);
    division.fire_order = 1;
    the_mission().apply_order(0, 0, 13);
    EXPECT_EQ(division.fire_order, 0);
}

TEST_F(DivisionOrderTest, AnOrderOutsideTheTwentySevenEndsTheProgram)
{
    // The nearest numbers on either side of the valid range 0 to 26.
    for (int32_t order : {27, -1}) {
        // The statement runs in a child process, so the hook set inside it does not stay behind
        // for other tests.
        EXPECT_EXIT(
            {
                core::set_fatal_error_hook(&print_fatal_and_exit);
                the_mission().apply_order(0, 0, order);
            },
            ::testing::ExitedWithCode(42), "<fatal>.*invalid order type " + std::to_string(order) + "</fatal>");
    }
}

TEST_F(DivisionOrderTest, VolleyOrdersRestartTheirTimerAndAdvancedFireOrdersSetFreeFire)
{
    Division& division = division_of(0, 0);
    advance_clock(5.0f);
    the_mission().apply_order(0, 0, 20);  // middle fire now
    EXPECT_FLOAT_EQ(division.volley_timers[2].get_elapsed_seconds(), 0.0f);
    // A timer that was not ordered keeps running, which shows that order 20 restarts the middle
    // one alone.
    EXPECT_FLOAT_EQ(division.volley_timers[1].get_elapsed_seconds(), 5.0f);

    config::settings::battle_ai.bUseAdvancedFormation = true;
    Agent& shooter = soldier(0, 0);
    // A known value, so the loop can show that the advanced scheme leaves this field untouched and
    // writes free_fire instead.
    division.fire_order = 0;
    struct Case {
        int32_t order;
        uint8_t free_fire;
    };
    for (const Case& c : {Case{17, 0}, Case{13, 1}, Case{12, 0}}) {
        the_mission().apply_order(0, 0, c.order);
        EXPECT_EQ(division.free_fire, c.free_fire) << c.order;
        EXPECT_EQ(division.fire_order, 0) << "the classic fire order is not used";
    }
    // The random part is at least 0 and below 1, so the timer reads between just over -0.7 and
    // 0.3. A part of 0.5 gives -0.2, a timer that reaches zero 0.2 s from now.
    const float elapsed = shooter.ai.aim_timer.get_elapsed_seconds();
    EXPECT_GT(elapsed, -0.7f + 1e-6f) << "hold fire gives the shooters' aim 0.3 - rand";
    EXPECT_LE(elapsed, 0.3f);
}

// The commander at (95, 5) is outside the 15 unit margin on both axes, so the target becomes (100
// - 15, 0 + 15) = (85, 15). His height of 2 is kept and the old direction is cleared.
TEST_F(DivisionOrderTest, HoldThisPositionTakesTheCommandersPlaceInsideTheArea)
{
    Agent& commander = commanded_division();
    commander.position = core::Vec4{95.0f, 5.0f, 2.0f, 0.0f};
    Division& division = division_of(0, 0);
    division.target_direction = core::Vec4{1.0f, 1.0f, 0.0f, 0.0f};
    the_mission().apply_order(0, 0, 0);
    EXPECT_EQ(division.target_position, (core::Vec4{85.0f, 15.0f, 2.0f, 0.0f}));
    EXPECT_EQ(division.target_direction, core::Vec4{});
    EXPECT_EQ(division.movement_order, kMoveHoldPosition);

    // The agent still exists and has moved to (40, 40), so a target that stays at (85, 15) shows
    // that the place is taken by way of the commander id.
    division.commander = -1;  // nobody to stand at: only the movement order
    division.movement_order = kMoveCharge;
    commander.position = core::Vec4{40.0f, 40.0f, 0.0f, 0.0f};
    the_mission().apply_order(0, 0, 0);
    EXPECT_EQ(division.target_position, (core::Vec4{85.0f, 15.0f, 2.0f, 0.0f}));
    EXPECT_EQ(division.movement_order, kMoveHoldPosition);
}

// A charging division ignores the advance, but falls back from its members' centre and then holds.
// Once it holds, steps start from its target, so an advance undoes the fall back: 65 - 7 = 58,
// then 58 + 7 = 65.
TEST_F(DivisionOrderTest, AdvanceAndFallBackStepSevenAlongTheFacing)
{
    Mission& m = the_mission();
    Division& division = division_of(0, 0);
    division.facing = core::Vec4{0.0f, 1.0f, 0.0f, 0.0f};
    division.target_position = core::Vec4{40.0f, 40.0f, 0.0f, 0.0f};

    m.apply_order(0, 0, 5);
    EXPECT_EQ(division.target_position, (core::Vec4{40.0f, 40.0f, 0.0f, 0.0f}))
        << "a charging division does not advance";
    EXPECT_EQ(division.movement_order, kMoveCharge);

    soldier(0, 0, 60.0f, 60.0f);
    soldier(0, 0, 60.0f, 70.0f);
    // Needed before the order: the centre at (60, 65) exists after a rebuild has counted the two
    // soldiers.
    rebuild();
    // Set again because a rebuild may turn the facing, and the expected step runs straight along
    // +y.
    division.facing = core::Vec4{0.0f, 1.0f, 0.0f, 0.0f};
    m.apply_order(0, 0, 6);
    EXPECT_EQ(division.target_position, (core::Vec4{60.0f, 58.0f, 0.0f, 0.0f})) << "from the members' centre, 7 back";
    EXPECT_EQ(division.movement_order, kMoveHoldPosition);

    m.apply_order(0, 0, 5);
    EXPECT_EQ(division.target_position, (core::Vec4{60.0f, 65.0f, 0.0f, 0.0f}));

    division.target_position = core::Vec4{60.0f, 84.0f, 0.0f, 0.0f};
    m.apply_order(0, 0, 5);
    // 84 + 7 = 91 is still inside the scene, so the step is made and then cut to 100 - 15 = 85.
    EXPECT_EQ(division.target_position, (core::Vec4{60.0f, 85.0f, 0.0f, 0.0f})) << "clamped 15 inside";

    // With the wider area the clamp would let 96 + 7 = 103 through, which leaves the scene's edge
    // as the one thing to refuse the step.
    m.inner_bounds = {0.0f, 0.0f, 200.0f, 200.0f};  // a movement area beyond the scene
    division.target_position = core::Vec4{60.0f, 96.0f, 0.0f, 0.0f};
    m.apply_order(0, 0, 5);
    EXPECT_EQ(division.target_position, (core::Vec4{60.0f, 96.0f, 0.0f, 0.0f})) << "outside the scene: nothing";
    EXPECT_EQ(division.movement_order, kMoveHoldPosition);
}

// The target is at x = 30 and the facing is +x, so falling back 7 must give 23.
TEST_F(DivisionOrderTest, AnEmptyChargingDivisionFallsBackFromItsTargetNotFromAnEmptyCentre)
{
    Mission& m = the_mission();
    // Both bounds take in the origin, so a step wrongly started from an empty centre at (0, 0)
    // would go through and show as (-7, 0).
    m.inner_bounds = {-100.0f, -100.0f, 100.0f, 100.0f};
    m.outer_bounds = {-100.0f, -100.0f, 100.0f, 100.0f};  // (0, 0) lies inside
    rebuild();                                            // no members anywhere
    Division& division = division_of(0, 4);
    ASSERT_FALSE(division.centroid_valid);
    division.facing = core::Vec4{1.0f, 0.0f, 0.0f, 0.0f};
    division.target_position = core::Vec4{30.0f, 20.0f, 0.0f, 0.0f};
    m.apply_order(0, 4, 6);
    EXPECT_EQ(division.target_position, (core::Vec4{23.0f, 20.0f, 0.0f, 0.0f}));
}

// A target value of -1 is what a prodded soldier is left with; 2 is just a start value that
// differs from it. The player's agent and other divisions must keep the 2, and so must the archer
// under hold fire.
TEST_F(DivisionOrderTest, WeaponAndFireOrdersProdTheServersSoldiers)
{
    Mission& m = the_mission();
    Agent& archer = soldier(0, 0);
    archer.ai.behaviour = 5;
    Agent& swordsman = soldier(0, 0);
    swordsman.ai.behaviour = 4;
    Agent& player = soldier(0, 0);
    m.player_agent = player.id();
    Agent& other = soldier(0, 1);
    for (Agent* a : {&archer, &swordsman, &player, &other}) {
        a->ai.behaviour_period = 3.0f;
        a->ai_target_value = 2;
    }
    m.apply_order(0, 0, 9);  // blunt weapons
    EXPECT_EQ(swordsman.ai_target_value, -1) << "forgets its weapon choice";
    EXPECT_EQ(swordsman.order_flag, 1);
    EXPECT_EQ(player.ai_target_value, 2) << "the player's agent is left alone";
    EXPECT_EQ(other.ai_target_value, 2) << "another division";

    // Both start values are put back, since the weapon order before may have changed them.
    swordsman.ai_target_value = 2;
    archer.ai_target_value = 2;
    m.apply_order(0, 0, 12);  // hold fire
    EXPECT_EQ(archer.ai_target_value, 2) << "a shooter chooses its behaviour again instead";
    EXPECT_EQ(swordsman.ai_target_value, -1);

    // As a client the same order 9 that reset the swordsman above must leave him alone.
    core::game_context().network_mode = core::NetworkMode::client;
    swordsman.ai_target_value = 2;
    m.apply_order(0, 0, 9);
    EXPECT_EQ(swordsman.ai_target_value, 2) << "a client leaves decisions to the server";
}

// The order restarts the behaviour timer and draws a new period from 1 up to but not including 2,
// so the members choose again soon but not all in the same frame. The seed makes the draw
// repeatable.
TEST_F(DivisionOrderTest, AfterAnOrderTheDivisionReconsidersWithinOneToTwoSeconds)
{
    core::crt_srand(7);
    Agent& a = soldier(0, 3);
    Agent& b = soldier(0, 3);
    b.status = kAgentKilled;  // whatever its status
    Agent& c = soldier(0, 2);
    for (Agent* agent : {&a, &b, &c}) {
        // Far outside the new range, so a period the order did not touch cannot pass for a fresh
        // one.
        agent->ai.behaviour_period = 50.0f;
        agent->ai.behaviour_timer.set_elapsed(3.0f);
    }
    the_mission().apply_order(0, 3, 11);
    for (Agent* agent : {&a, &b}) {
        EXPECT_FLOAT_EQ(agent->ai.behaviour_timer.get_elapsed_seconds(), 0.0f);
        EXPECT_GE(agent->ai.behaviour_period, 1.0f);
        EXPECT_LT(agent->ai.behaviour_period, 2.0f);
    }
    EXPECT_FLOAT_EQ(c.ai.behaviour_period, 50.0f) << "another division";
}

TEST_F(DivisionOrderTest, AnIssuedOrderReachesEveryDivisionTheAgentCommandsAndIsSentToItsPlayer)
{
    Mission& m = the_mission();
    Team& team = m.get_team(4);
    // A division beyond the ones the team starts with, to show that the order reaches it although
    // the message leaves it out.
    const int32_t added = team.add_division();
    Agent& commander = network_commander(4, {1, 2, added});
    m.issue_order(commander.id(), 14);  // retreat
    // Walks the whole list, the added division too, so that one wrongly given or denied the order
    // is noticed.
    for (int32_t d = 0; d < static_cast<int32_t>(team.divisions.size()); ++d) {
        const bool commanded = d == 1 || d == 2 || d == added;
        EXPECT_EQ(team.get_division(d).movement_order, commanded ? kMoveRetreat : kMoveCharge) << d;
    }
    ASSERT_EQ(m_network.events.size(), 1u);
    const MissionEvent& event = m_network.events.front();
    EXPECT_EQ(event.kind, MissionEventKind::order_message);
    EXPECT_EQ(event.player, 4);
    EXPECT_EQ(event.agent, commander.id());
    EXPECT_EQ(event.value, kOrderMessageOrder);
    // The order number comes first, then the divisions. The commander lacks division 0, so those
    // he has are listed one by one.
    EXPECT_EQ(event.values, (std::vector<int32_t>{14, 1, 2})) << "network games list divisions 0..2 only";
}

// The second value says who is meant. Divisions 5 and 8 are passed on as given, while 9, 10 and -1
// come out as -1 for a commander who holds 0, 1 and 2.
TEST_F(DivisionOrderTest, AnnouncedDivisionsNameOneAllOrTheCommandedList)
{
    Mission& m = the_mission();
    Agent& commander = network_commander(2, {0, 1, 2});
    struct Case {
        int32_t division;
        std::vector<int32_t> values;
    };
    const Case cases[] = {{5, {7, 5}}, {8, {7, 8}}, {9, {7, -1}}, {10, {7, -1}}, {-1, {7, -1}}};
    for (const Case& c : cases) {
        // Events pile up in the recorder, so they are cleared for the size check and front() to
        // speak of this case.
        m_network.events.clear();
        m.announce_order(2, c.division, commander.id(), 7);
        ASSERT_EQ(m_network.events.size(), 1u) << c.division;
        EXPECT_EQ(m_network.events.front().values, c.values) << c.division;
    }
    // The line of player 0 never leaves the server.
    Agent& host = network_commander(0, {0, 1});
    // Cleared so that an empty list proves the call below sent nothing.
    m_network.events.clear();
    m.announce_order(0, 1, host.id(), 7);
    EXPECT_TRUE(m_network.events.empty()) << "player 0 is not sent its line";
}

}  // namespace
}  // namespace zyn::mission
