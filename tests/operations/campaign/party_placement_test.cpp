// A party's faction, troop counts and room, and its place on the world map
// through the real script machine: the small campaign on the test world map
// (plain around (3.5, 3.5), a lake around (8, 13)), frames in position
// registers both ways, random map points, and points off the map refused.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "campaign/world_map/map_file.h"
#include "campaign/world_map/world_map.h"
#include "campaign/world_map_cells.h"
#include "campaign/world_map/world_map_fixture.h"
#include "core/files/text_file_reader.h"
#include "core/math/position.h"
#include "operations/campaign/campaign_scenario_fixture.h"
#include "resources/bodies/manifold.h"
#include "script/interpreter/opcodes.h"
#include "script/interpreter/script_context.h"

namespace zyn::operations {
namespace {

using test_support::reg;

// Loads a small map mesh, stands the campaign's parties in a row on it, and runs operations that
// read or change a party's troop counts, faction and place. Results come back in script register
// 10, in the position registers, or in the party itself. The set-up order counts: the mesh is
// read, the search grid is built, and only then are the parties placed. Map and faction count are
// global, so the tear-down clears them again.
constexpr int64_t kPlacementUntouched = 777;
constexpr int32_t kPlacementNoParty = 999;
constexpr int32_t kPlacementNoTroop = 99;
constexpr int32_t kFrom = 1;  // position registers
constexpr int32_t kTo = 2;
// Positions and directions pass through float arithmetic, so they are compared within this margin.
constexpr float kTolerance = 1e-4f;

// Returns a reference into the script context, so the tests can fill a register before an
// operation and read it afterwards.
core::Position& position_register(int32_t i) { return script::script_context().position_registers[i]; }

class PartyPlacementTest : public CampaignScenarioTest {
protected:
    void SetUp() override
    {
        CampaignScenarioTest::SetUp();
        // Sets the bound for faction ids: 0 to kFactionCount - 1 are accepted and kFactionCount
        // itself is refused.
        script::script_record_counts().factions = kFactionCount;
        campaign::clear_world_map();
        core::TextFileReader reader;
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a map that
        // did not load.
        ASSERT_TRUE(reader.open(core::EngineString(campaign::fixture_map_path().c_str())));
        campaign::world_map_cells().world_map_mesh = std::make_unique<resources::Manifold>();
        core::EngineString error;
        ASSERT_TRUE(campaign::read_map_mesh(reader, *campaign::world_map_cells().world_map_mesh, error));
        // Has to follow the reading of the mesh and come before place_on_map(), which needs to
        // find the ground under a party.
        campaign::build_map_scene_grid();
        for (int32_t id = 0; id < kPartyCount; ++id) {
            // Puts the parties one unit apart along y = 3.5: town at x = 4.5, outlaws at 5.5,
            // caravan at 6.5. The distances and faces expected in the tests start from these
            // places.
            party(id).position = core::Vec3(3.5f + static_cast<float>(id), 3.5f, 0.0f);
            // Called after the position is written, since the ground and map face depend on it.
            // The caravan at (6.5, 3.5) ends on the face of cell (6, 3).
            party(id).place_on_map();
        }
    }
    void TearDown() override
    {
        // Undoes this class's own set-up before the base class undoes its part.
        campaign::clear_world_map();
        script::script_record_counts().factions = 0;
        CampaignScenarioTest::TearDown();
    }
    static void set_origin(int32_t i, float x, float y)
    {
        // Resets the axes as well, so a heading left in the register by an earlier step does not
        // carry over.
        position_register(i).set_identity();
        position_register(i).origin = core::Vec4{x, y, 0.0f, 0.0f};
    }
};

TEST_F(PartyPlacementTest, TroopsAreCountedAsMembersPrisonersOrBoth)
{
    // Adds a third stack directly. stack_count has to be raised along with the vector, because
    // stacks are walked up to that count and not to the vector's size.
    party(kOutlaws).stacks.resize(3);
    party(kOutlaws).stacks[2] = campaign::PartyStack{4, kBandit, campaign::kPrisonerStack, 0, 0, 0, 0.0f};
    party(kOutlaws).stack_count = 3;
    struct Case {
        script::Opcode opcode;
        int32_t troop;
        int64_t count;
    };
    // The outlaws now have 8 bandits as members and 4 as prisoners, 12 in all. Their one soldier
    // is a captive, so he counts as 0 members. A valid troop the party lacks gives 0 and no
    // report.
    for (const Case c :
         {Case{script::kOpStorePartyTroopCount, kBandit, 12}, Case{script::kOpStorePartyMemberTroopCount, kBandit, 8},
          Case{script::kOpStorePartyPrisonerTroopCount, kBandit, 4},
          Case{script::kOpStorePartyPrisonerTroopCount, kSoldier, 1},
          Case{script::kOpStorePartyMemberTroopCount, kSoldier, 0},
          Case{script::kOpStorePartyTroopCount, kVeteran, 0}}) {
        ASSERT_TRUE(run(c.opcode, {reg(10), kOutlaws, c.troop}));
        EXPECT_EQ(context().registers[10], c.count) << c.opcode << " troop " << c.troop;
    }
    clear_log();
    // A known value in the target register shows that a refused count writes nothing there, not
    // even 0.
    context().registers[10] = kPlacementUntouched;
    ASSERT_TRUE(run(script::kOpStorePartyTroopCount, {reg(10), kOutlaws, kPlacementNoTroop}));
    EXPECT_TRUE(logged("Invalid Troop ID: 99"));
    EXPECT_EQ(context().registers[10], kPlacementUntouched);
}

// Without skills a party may hold 20 companions and no prisoners.
TEST_F(PartyPlacementTest, RoomForMembersIsNeverBelowZeroWhileRoomForPrisonersMayBe)
{
    // Five more than the limit of 20, so the plain difference would be -5.
    party(kTown).get_stack(0).count = 25;
    struct Case {
        script::Opcode opcode;
        int32_t party;
        int64_t room;
    };
    // The caravan has 20 - 5 = 15 places and the overfull town is given as 0. For prisoners the
    // result is not held at 0: with a limit of 0 and one captive, the outlaws get -1.
    for (const Case c :
         {Case{script::kOpStorePartyMemberRoom, kCaravan, 15}, Case{script::kOpStorePartyMemberRoom, kTown, 0},
          Case{script::kOpStorePartyPrisonerRoom, kTown, 0}, Case{script::kOpStorePartyPrisonerRoom, kOutlaws, -1}}) {
        ASSERT_TRUE(run(c.opcode, {reg(10), c.party}));
        EXPECT_EQ(context().registers[10], c.room) << c.opcode << " party " << c.party;
    }
}

TEST_F(PartyPlacementTest, TheFactionChangesOnlyToAFactionThatExists)
{
    ASSERT_TRUE(run(script::kOpSetPartyFaction, {kCaravan, kOutlawFaction}));
    EXPECT_EQ(party(kCaravan).faction, kOutlawFaction);
    clear_log();
    // The first id past the end, here 3.
    ASSERT_TRUE(run(script::kOpSetPartyFaction, {kCaravan, kFactionCount}));
    EXPECT_TRUE(logged("Invalid Faction ID: 3"));
    EXPECT_EQ(party(kCaravan).faction, kOutlawFaction);
}

TEST_F(PartyPlacementTest, APartysFrameStandsAtItAndLooksAlongItsHeading)
{
    // Already of length 1, so the frame's forward axis can be compared with it directly.
    party(kCaravan).direction = core::Vec2{0.6f, 0.8f};
    ASSERT_TRUE(run(script::kOpStorePartyFrame, {kFrom, kCaravan}));
    const core::Position& frame = position_register(kFrom);
    EXPECT_NEAR(frame.origin.x, 6.5f, kTolerance);
    EXPECT_NEAR(frame.origin.y, 3.5f, kTolerance);
    EXPECT_NEAR(frame.origin.z, party(kCaravan).position.z, kTolerance);
    EXPECT_NEAR(frame.f.x, 0.6f, kTolerance);
    EXPECT_NEAR(frame.f.y, 0.8f, kTolerance);
    // The ground slopes here, but the frame stays level: forward has no height and up is vertical.
    // It follows the party's heading, not the map face.
    EXPECT_NEAR(frame.f.z, 0.0f, kTolerance);
    EXPECT_NEAR(frame.u.z, 1.0f, kTolerance);
    EXPECT_NEAR(frame.s.dot3(frame.f), 0.0f, kTolerance);
}

TEST_F(PartyPlacementTest, AFrameMovesThePartyOntoTheMapFaceUnderItWithItsHeading)
{
    set_origin(kFrom, 12.5f, 8.5f);
    // Neither flat nor of length 1. The heading drops the height and is scaled to length 1: (0,
    // -3) becomes (0, -1).
    position_register(kFrom).f = core::Vec4{0.0f, -3.0f, 2.0f, 0.0f};
    ASSERT_TRUE(run(script::kOpSetPartyFrame, {kCaravan, kFrom}));
    const campaign::Party& moved = party(kCaravan);
    EXPECT_NEAR(moved.position.x, 12.5f, kTolerance);
    EXPECT_NEAR(moved.position.y, 8.5f, kTolerance);
    // The height comes from the map, not from the frame, whose z is 0: 1.25 + 0.425 = 1.675.
    EXPECT_NEAR(moved.position.z, 0.1f * 12.5f + 0.05f * 8.5f, kTolerance);
    EXPECT_NEAR(moved.direction.x, 0.0f, kTolerance);
    EXPECT_NEAR(moved.direction.y, -1.0f, kTolerance);
    EXPECT_EQ(moved.current_face, campaign::fixture_face(12, 8));
}

TEST_F(PartyPlacementTest, APointOffTheMapIsRefusedAndThePartyStaysWhereItWas)
{
    // The report quotes the party's name.
    party(kCaravan).set_name(core::EngineString("Caravan"));
    set_origin(kFrom, -4.0f, 3.0f);
    ASSERT_TRUE(run(script::kOpSetPartyFrame, {kCaravan, kFrom}));
    EXPECT_TRUE(logged("Unable to position party Caravan at (-4.00, 3.00)."));
    EXPECT_NEAR(party(kCaravan).position.x, 6.5f, kTolerance);
    EXPECT_EQ(party(kCaravan).current_face, campaign::fixture_face(6, 3));

    // A party off the map is no centre to place another near.
    party(kTown).position = core::Vec3(-2.0f, 1.0f, 0.0f);
    clear_log();
    // The report gives the centre (-2, 1), so the refusal rests on the other party's place and not
    // on a point drawn around it.
    ASSERT_TRUE(run(script::kOpPlacePartyNearParty, {kCaravan, kTown, 1}));
    EXPECT_TRUE(logged("Unable to position party Caravan at (-2.00, 1.00)."));
    EXPECT_NEAR(party(kCaravan).position.x, 6.5f, kTolerance);
}

TEST_F(PartyPlacementTest, APartyIsPlacedWithinTheRadiusOfAnother)
{
    // The point is random, so one draw could fall inside the radius by luck. Twenty draws make a
    // wrong spread more likely to show.
    for (int32_t i = 0; i < 20; ++i) {
        ASSERT_TRUE(run(script::kOpPlacePartyNearParty, {kCaravan, kOutlaws, 2}));
        const campaign::Party& placed = party(kCaravan);
        EXPECT_LE(std::hypot(placed.position.x - 5.5f, placed.position.y - 3.5f), 2.0f + kTolerance);
        // The face stored in the party must be the one a new search finds at its place, so a move
        // that left the old face behind would fail.
        EXPECT_EQ(placed.current_face, campaign::find_map_face_id(placed.position.x, placed.position.y, -1));
    }
}

TEST_F(PartyPlacementTest, RandomMapPointsLieWithinTheRadiusOnTheGroundAsked)
{
    set_origin(kFrom, 3.5f, 3.5f);
    for (int32_t i = 0; i < 20; ++i) {
        // The origin is about 4.9 from the centre, outside the radius of 2, so an operation that
        // wrote nothing would fail the distance check.
        set_origin(kTo, 0.0f, 0.0f);
        ASSERT_TRUE(run(script::kOpStoreRandomMapPointNear, {kTo, kFrom, 2}));
        // Refers to the register itself, so it has to be checked before the next operation
        // overwrites that register.
        const core::Vec4& near = position_register(kTo).origin;
        EXPECT_LE(std::hypot(near.x - 3.5f, near.y - 3.5f), 2.0f + kTolerance);
        ASSERT_TRUE(run(script::kOpStoreRandomLandPointNear, {kTo, kFrom, 2}));
        // A face id of 0 or more means the point lies on the map.
        EXPECT_GE(campaign::find_map_face_id(position_register(kTo).origin.x, position_register(kTo).origin.y, -1), 0);
    }
    set_origin(kFrom, 8.0f, 13.0f);
    ASSERT_TRUE(run(script::kOpStoreRandomWaterPointNear, {kTo, kFrom, 1}));
    EXPECT_LE(std::hypot(position_register(kTo).origin.x - 8.0f, position_register(kTo).origin.y - 13.0f), 1.0f);
    // No water within reach of the plain: the condition fails.
    set_origin(kFrom, 2.5f, 2.5f);
    // Finding no water makes the operation itself fail, which a script can use as a test. Bad ids,
    // by contrast, are only reported.
    EXPECT_FALSE(run(script::kOpStoreRandomWaterPointNear, {kTo, kFrom, 1}));
    // A negative radius leaves the register as it was.
    set_origin(kTo, 9.0f, 9.0f);
    // The negative radius is no failure for the script: the operation succeeds and writes nothing.
    ASSERT_TRUE(run(script::kOpStoreRandomMapPointNear, {kTo, kFrom, -1}));
    EXPECT_EQ(position_register(kTo).origin.x, 9.0f);
}

TEST_F(PartyPlacementTest, BadIdsAreReportedAndMoveNothing)
{
    struct Case {
        script::Opcode opcode;
        // The meaning depends on the opcode: a is the party to move or the register to fill, b the
        // register or party to start from.
        int64_t a;
        int64_t b;
        const char* report;
    };
    const Case cases[] = {
        {script::kOpSetPartyFrame, kPlacementNoParty, kFrom, "Invalid Party ID: 999"},
        {script::kOpSetPartyFrame, kCaravan, 128, "Invalid Register ID: 128"},
        {script::kOpPlacePartyNearParty, kCaravan, kPlacementNoParty, "Invalid Party ID: 999"},
        {script::kOpPlacePartyNearParty, -1, kTown, "Invalid Party ID: -1"},
        {script::kOpStoreRandomMapPointNear, -1, kFrom, "Invalid Register ID: -1"},
    };
    for (const Case& c : cases) {
        clear_log();
        // The 1 is the radius for the operations that take one. Setting a party's frame needs only
        // the first two operands.
        ASSERT_TRUE(run(c.opcode, {c.a, c.b, 1}));
        EXPECT_TRUE(logged(c.report)) << c.opcode << " " << c.report;
        // Checked in all rows, including those that do not name the caravan.
        EXPECT_NEAR(party(kCaravan).position.x, 6.5f, kTolerance) << c.opcode;
    }
}

}  // namespace
}  // namespace zyn::operations
