// A party's behaviour turned into movement: the order a decision gives at
// once, and the step that draws patrol legs and flight points on ground the
// party can tread, follows, escorts, and falls back to holding when its
// target is gone. Legs and flight points are checked on the world map
// fixture through the movement setters and the map's face lookup; where
// those are not in the build, the tests that need them say so and skip.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "campaign/parties/party_ai_fixture.h"
#include "core/math/math_constants.h"

namespace zyn::campaign {
namespace {

// With kLegTries this fixes the exact cost of a failed patrol search: 3 draws x 7 tries = 21 steps
// of the random sequence. A flight draws only its turn, so its failed search costs 7.
constexpr int32_t kLegDraws = 3;  // a patrol try draws its turn, its pull and its length
constexpr int32_t kLegTries = 7;

// Sets up parties whose face and terrain are already known, so the tests that don't skip can run
// the movement step without the map's own lookup. Several tests use the C random state as a
// witness: comparing it before and after a step shows how many candidates were drawn.
class PartyBehaviourMovementTest : public PartyAiTest {
protected:
    void SetUp() override
    {
        PartyAiTest::SetUp();
        // The map has to be loaded before any party is made, because make_party_on_cell reads the
        // terrain from the loaded mesh.
        load_fixture_map();
    }

    // The movement setters and the map's face lookup answer for real.
    static bool movement_is_built() { return find_map_face_id(3.5f, 3.5f, -1) == fixture_face(3, 3); }

    // An AI party standing at the centre of cell (column, row) of the map.
    static int32_t make_party_on_cell(int32_t column, int32_t row, int32_t troops = 10)
    {
        // Cells are one unit wide, so adding 0.5 puts the party in the middle: cell (3, 3) gives
        // (3.5, 3.5), the point the distances in the tests are measured from.
        const int32_t id = make_ai_party(kKingdom, troops, static_cast<float>(column) + 0.5f,
                                         static_cast<float>(row) + 0.5f, personality(8, 8));
        Party& made = party(id);
        // Face and terrain are written directly and must agree with the position above; a party
        // moved by hand later needs all three changed together.
        made.current_face = fixture_face(column, row);
        made.current_terrain = map_mesh()->faces[static_cast<size_t>(made.current_face)].kind;
        // This interval enters the length of a flight: the fleeing test expects speed 1 x (0.25 x
        // 2 + 0.5) x 2 = 2, so changing it here breaks that number.
        made.ai_decision_interval = 0.25f;
        return id;
    }
    static int32_t face_terrain(int32_t face) { return map_mesh()->faces[static_cast<size_t>(face)].kind; }
    // The random state after `draws` further draws from `state`.
    static uint32_t state_after(uint32_t state, int32_t draws)
    {
        // The current state is saved and put back, so working out an expectation does not disturb
        // the sequence. It also lets a call stand beside crt_rand_state() in one EXPECT_EQ, where
        // the order of evaluating the arguments is not fixed.
        const uint32_t saved = core::crt_rand_state();
        core::crt_set_rand_state(state);
        for (int32_t i = 0; i < draws; ++i)
            (void)core::crt_rand();
        const uint32_t after = core::crt_rand_state();
        core::crt_set_rand_state(saved);
        return after;
    }
};

// A macro rather than a function because GTEST_SKIP returns from the function it is written in;
// inside a helper it would leave only the helper and the test body would run on.
#define SKIP_WITHOUT_MOVEMENT() \
    if (!movement_is_built())   \
    GTEST_SKIP() << "needs the movement setters and the map's face lookup"

TEST_F(PartyBehaviourMovementTest, EveryNewBehaviourRunsTheMovementStepAtOnce)
{
    const int32_t id = make_party_on_cell(3, 3);
    // The loop counts through the behaviours as integers, so it covers a new one only if its value
    // lies between hold and the frequent flight.
    for (int32_t behaviour = kBehaviourHold; behaviour <= kBehaviourFleeOften; ++behaviour) {
        party(id).current_behaviour = behaviour;
        party(id).current_target = -1;
        // Starts above zero so that the zero expected below can only come from the call that
        // starts the movement.
        party(id).behaviour_interval = 0.15f;
        party(id).start_behaviour_movement();
        EXPECT_EQ(party(id).behaviour_interval, 0.0f) << behaviour;
    }
}

// Covers the behaviours that depend on another party. A fresh pair is made on each pass, since the
// target is removed and the first party ends up holding.
TEST_F(PartyBehaviourMovementTest, AVanishedTargetTurnsTheBehaviourIntoHold)
{
    for (const int32_t behaviour :
         {kBehaviourTravelToParty, kBehaviourEngage, kBehaviourFlee, kBehaviourFleeOften, kBehaviourEscort}) {
        const int32_t id = make_party_on_cell(3, 3);
        const int32_t target = make_party_on_cell(4, 3);
        party(id).current_behaviour = behaviour;
        party(id).current_target = target;
        // The target is removed after it has been assigned, so the step meets an id that once
        // named a live party, not the -1 of a party without a target.
        campaign().remove_party(target);
        party(id).update_behaviour_movement();
        EXPECT_EQ(party(id).current_behaviour, kBehaviourHold) << behaviour;
        EXPECT_FALSE(party(id).patrol_leg_active) << behaviour;
    }
}

TEST_F(PartyBehaviourMovementTest, TravelToAPointEndsWithinAHundredthOfIt)
{
    const int32_t id = make_party_on_cell(3, 3);
    party(id).current_behaviour = kBehaviourTravelToPoint;
    // 0.02 from the party at (3.5, 3.5), just outside the hundredth, so the journey goes on.
    party(id).current_target_point = core::Vec2(3.52f, 3.5f);
    party(id).update_behaviour_movement();
    EXPECT_EQ(party(id).current_behaviour, kBehaviourTravelToPoint);
    // 0.009 away, this time along y: inside the hundredth, so the party counts as arrived and goes
    // over to holding.
    party(id).current_target_point = core::Vec2(3.5f, 3.509f);
    party(id).update_behaviour_movement();
    EXPECT_EQ(party(id).current_behaviour, kBehaviourHold);
}

TEST_F(PartyBehaviourMovementTest, APatrolLegUnderWayIsKeptWithoutADraw)
{
    const int32_t id = make_party_on_cell(3, 3);
    Party& patrol = party(id);
    patrol.current_behaviour = kBehaviourPatrolPoint;
    patrol.current_target_point = core::Vec2(3.5f, 3.5f);
    // The active flag, the to_point mode and a destination far enough off together describe a leg
    // under way. The distance of exactly 2 tests the edge, which still belongs to the kept leg.
    patrol.patrol_leg_active = true;
    patrol.movement_mode = PartyMovement::to_point;
    patrol.destination_point = core::Vec2(5.5f, 3.5f);  // exactly 2 away
    // An unchanged random state shows that no turn, pull or length was drawn, which is stronger
    // than finding the destination unchanged.
    const uint32_t before = core::crt_rand_state();
    patrol.update_behaviour_movement();
    EXPECT_EQ(core::crt_rand_state(), before);
    EXPECT_TRUE(patrol.patrol_leg_active);
    // A leg nearly done draws the next one.
    patrol.destination_point = core::Vec2(5.4f, 3.5f);
    // The destination is now 1.9 away, below the limit of 2, so the step draws again although the
    // flag still says a leg is active.
    patrol.update_behaviour_movement();
    EXPECT_NE(core::crt_rand_state(), before);
    EXPECT_TRUE(patrol.patrol_leg_active);
}

TEST_F(PartyBehaviourMovementTest, APatrolThatFindsNoGroundGivesUpAfterSevenTries)
{
    // A land party stranded in the lake with no speed: every candidate is
    // its own point, on water.
    const int32_t id = make_party_on_cell(8, 13, 0);
    Party& stranded = party(id);
    stranded.base_speed = 0.0f;
    stranded.current_behaviour = kBehaviourPatrolPoint;
    stranded.current_target_point = core::Vec2(8.5f, 13.5f);
    // A course left over from before. All three values are set so that the checks below can tell a
    // cleared course from one that never existed.
    stranded.movement_mode = PartyMovement::to_point;
    stranded.path_valid = 1;
    stranded.replan_requested = 1;
    const uint32_t before = core::crt_rand_state();
    stranded.update_behaviour_movement();
    // Exactly 21 draws: each of the seven tries makes its three draws even though zero speed makes
    // their outcome irrelevant, and nothing more is drawn after the last.
    EXPECT_EQ(core::crt_rand_state(), state_after(before, kLegDraws * kLegTries));
    EXPECT_EQ(stranded.movement_mode, PartyMovement::none);
    EXPECT_EQ(stranded.path_valid, 0);
    EXPECT_EQ(stranded.replan_requested, 0);
    // The flag is set even though no ground was found, so it does not by itself mean that the
    // party has somewhere to go; the mode above is none.
    EXPECT_TRUE(stranded.patrol_leg_active);
}

TEST_F(PartyBehaviourMovementTest, AFlightThatFindsNoGroundDrawsSevenTurns)
{
    const int32_t id = make_party_on_cell(8, 13, 0);
    // The pursuer has to be alive, or the step would turn the flight into a hold before drawing
    // anything.
    const int32_t pursuer = make_party_on_cell(9, 13);
    party(id).base_speed = 0.0f;
    party(id).current_behaviour = kBehaviourFlee;
    party(id).current_target = pursuer;
    // Set beforehand so that the false expected at the end shows the flight step clearing it.
    party(id).patrol_leg_active = true;
    const uint32_t before = core::crt_rand_state();
    party(id).update_behaviour_movement();
    EXPECT_EQ(core::crt_rand_state(), state_after(before, kLegTries));
    // Failing to find ground does not end the flight. Only a missing pursuer does that, so the
    // party can try again at a later step.
    EXPECT_EQ(party(id).current_behaviour, kBehaviourFlee);
    EXPECT_FALSE(party(id).patrol_leg_active);
}

TEST_F(PartyBehaviourMovementTest, PatrolLegsStayOnLandWithinReachAroundTheAnchor)
{
    SKIP_WITHOUT_MOVEMENT();
    const int32_t id = make_party_on_cell(3, 3);
    Party& patrol = party(id);
    patrol.base_speed = 1.0f;  // legs of 1 to 3
    patrol.current_behaviour = kBehaviourPatrolPoint;
    patrol.current_target_point = core::Vec2(3.5f, 3.5f);
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        core::crt_srand(seed);
        // Clearing the flag and the mode makes each seed draw a new leg; otherwise a long leg from
        // the seed before would be kept and the same destination checked again.
        patrol.patrol_leg_active = false;
        patrol.movement_mode = PartyMovement::none;
        patrol.update_behaviour_movement();
        ASSERT_EQ(patrol.movement_mode, PartyMovement::to_point) << seed;
        // The party stands on its anchor and the step only sets a destination, so this distance is
        // the leg's length whichever of the two it is measured from.
        const float leg = (patrol.destination_point - core::Vec2(3.5f, 3.5f)).length();
        EXPECT_GE(leg, 1.0f - 1e-4f) << seed;
        EXPECT_LE(leg, 3.0f + 1e-4f) << seed;
        EXPECT_TRUE(is_land_terrain(face_terrain(patrol.destination_face))) << seed;
        EXPECT_TRUE(patrol.patrol_leg_active);
    }
}

TEST_F(PartyBehaviourMovementTest, AShipPatrolsOnlyOnWater)
{
    SKIP_WITHOUT_MOVEMENT();
    const int32_t id = make_party_on_cell(8, 13);
    Party& ship = party(id);
    ship.flags |= kPartyOnWater;
    ship.speed_multiplier = 0.1f;  // 1.5 an hour on water
    ship.current_behaviour = kBehaviourPatrolPoint;
    ship.current_target_point = core::Vec2(8.5f, 13.5f);
    int32_t legs = 0;
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        core::crt_srand(seed);
        ship.patrol_leg_active = false;
        ship.movement_mode = PartyMovement::none;
        ship.update_behaviour_movement();
        // All seven tries of a seed may fall on land, which leaves the ship without a course. Such
        // a seed is passed over, not counted as a failure.
        if (ship.movement_mode != PartyMovement::to_point)
            continue;
        ++legs;
        const int32_t code = face_terrain(ship.destination_face);
        EXPECT_TRUE(is_water_terrain(code) || code == kTerrainBridge) << seed << " code " << code;
    }
    // More than half of the 60 seeds must give a leg, so the test cannot pass merely by skipping
    // them.
    EXPECT_GT(legs, 30);
}

TEST_F(PartyBehaviourMovementTest, AFleeingPartyRunsAheadAwayFromItsPursuer)
{
    SKIP_WITHOUT_MOVEMENT();
    const int32_t id = make_party_on_cell(3, 3);
    const int32_t pursuer = make_party_on_cell(2, 3);
    Party& runner = party(id);
    runner.base_speed = 1.0f;
    runner.bearing = -core::kHalfPi;  // heading east, away from the pursuer
    runner.current_behaviour = kBehaviourFlee;
    runner.current_target = pursuer;
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        core::crt_srand(seed);
        runner.update_behaviour_movement();
        ASSERT_EQ(runner.movement_mode, PartyMovement::to_point) << seed;
        // Speed x (0.25 x 2 + 0.5) x 2 = 2 ahead, turned by at most 0.3 rad.
        const core::Vec2 run = runner.destination_point - core::Vec2(3.5f, 3.5f);
        EXPECT_NEAR(run.length(), 2.0f, 1e-4f) << seed;
        // The length is already fixed at 2, so x alone bounds the turn to either side: 2 x cos 0.3
        // is about 1.911, and a wider turn would fall below it.
        EXPECT_GT(run.x, 2.0f * std::cos(0.3f) - 1e-4f) << seed;
    }
}

TEST_F(PartyBehaviourMovementTest, EngagingFollowsAMovingTargetAndHeadsForASettlement)
{
    SKIP_WITHOUT_MOVEMENT();
    const int32_t hunter = make_party_on_cell(3, 3);
    const int32_t quarry = make_party_on_cell(5, 3);
    const int32_t town = make_party_on_cell(2, 9);
    // The static flag is what makes the town a fixed destination: the party travels to its point
    // instead of following it as it does the quarry.
    party(town).flags |= kPartyStatic;
    party(hunter).current_behaviour = kBehaviourEngage;
    party(hunter).current_target = quarry;
    party(hunter).start_behaviour_movement();
    EXPECT_EQ(party(hunter).movement_mode, PartyMovement::follow);
    EXPECT_EQ(party(hunter).followed_party, quarry);

    party(hunter).current_behaviour = kBehaviourTravelToParty;
    party(hunter).current_target = town;
    party(hunter).start_behaviour_movement();
    EXPECT_EQ(party(hunter).movement_mode, PartyMovement::to_point);
    EXPECT_EQ(party(hunter).destination_point, core::Vec2(2.5f, 9.5f));
    EXPECT_EQ(party(hunter).destination_face, fixture_face(2, 9));
    // The movement step keeps that course.
    party(hunter).update_behaviour_movement();
    EXPECT_EQ(party(hunter).movement_mode, PartyMovement::to_point);
    // The earlier quarry is still stored after the order changed, so followed_party alone does not
    // show that a party is following; movement_mode has to be read with it.
    EXPECT_EQ(party(hunter).followed_party, quarry);

    party(hunter).current_behaviour = kBehaviourTravelToPoint;
    party(hunter).current_target_point = core::Vec2(10.5f, 2.5f);
    // The destination and its face are checked straight after the start call, with no separate
    // update, because the order itself must set the course.
    party(hunter).start_behaviour_movement();
    EXPECT_EQ(party(hunter).destination_point, core::Vec2(10.5f, 2.5f));
    EXPECT_EQ(party(hunter).destination_face, fixture_face(10, 2));

    // Boarding heads for the ship event's point on the face under it.
    const int32_t ship = campaign().map_events.allocate();
    campaign().map_events.get(ship).kind = kMapEventShip;
    campaign().map_events.get(ship).position = core::Vec2(6.5f, 12.5f);
    party(hunter).current_behaviour = kBehaviourBoardShip;
    // For boarding, current_target is a slot in map_events and not a party id, so the same number
    // means different things under different behaviours.
    party(hunter).current_target = ship;
    party(hunter).start_behaviour_movement();
    EXPECT_EQ(party(hunter).destination_point, core::Vec2(6.5f, 12.5f));
    EXPECT_EQ(party(hunter).destination_face, fixture_face(6, 12));
}

TEST_F(PartyBehaviourMovementTest, AnEscortAccompaniesAndAHoldingPartyStops)
{
    SKIP_WITHOUT_MOVEMENT();
    const int32_t guard = make_party_on_cell(3, 3);
    const int32_t ward = make_party_on_cell(4, 4);
    party(guard).current_behaviour = kBehaviourEscort;
    party(guard).current_target = ward;
    party(guard).update_behaviour_movement();
    EXPECT_EQ(party(guard).movement_mode, PartyMovement::accompany);
    EXPECT_EQ(party(guard).followed_party, ward);
    for (const int32_t behaviour : {kBehaviourHold, kBehaviourInBattle, kBehaviourDone}) {
        // The mode is put back to to_point on each pass, so the none expected below is the work of
        // that behaviour and not left by the one before.
        party(guard).movement_mode = PartyMovement::to_point;
        party(guard).current_behaviour = behaviour;
        party(guard).update_behaviour_movement();
        EXPECT_EQ(party(guard).movement_mode, PartyMovement::none) << behaviour;
    }
}

}  // namespace
}  // namespace zyn::campaign
