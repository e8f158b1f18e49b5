// Ships on the test map's river: they keep to the water and the bridge
// until they touch land; the player's ship asks the module's disembark hook
// there (at most once in 0.05 hours) and stops, an AI ship simply lands.
// A party sent to a ship event boards it.

#include <gtest/gtest.h>

#include "campaign/parties/party_behaviour_codes.h"
#include "campaign/parties/party_movement_fixture.h"
#include "campaign/world_map/map_terrain.h"
#include "core/context/script_registers.h"

namespace zyn::campaign {

namespace {

class PartyShipsTest : public PartyMovementTest {
protected:
    void SetUp() override
    {
        PartyMovementTest::SetUp();
        load_scripts("1\ngame_on_disembark 0\n" + script::block_text({{test_support::kTestTrace, {1}}}));
    }

    // A ship on the river below the bridge, sent up to the bridge and on
    // east onto the plain.
    Party& launch()
    {
        Party& ship = spawn({regulars(10)}, 7.5f, 0.5f);
        ship.flags |= kPartyOnWater;
        ship.speed_multiplier = 0.2f;  // 3 map units an hour on water
        return ship;
    }

    struct Voyage {
        bool kept_to_water_until_land = true;
        bool landed = false;
        std::vector<float> hook_hours;  // clock hours of every disembark hook run
    };
    Voyage sail(Party& ship, bool keep_ordering)
    {
        Voyage voyage;
        ship.move_to_point({7.5f, 4.5f});
        float hours = 0.0f;
        for (int32_t i = 0; i < 400; ++i) {
            if (ship.current_face == fixture_face(7, 4) || voyage.landed) {
                if (keep_ordering || ship.destination_point.x != 9.5f)
                    ship.move_to_point({9.5f, 4.5f});
            }
            const size_t runs = m_executor.trace.size();
            step({&ship});
            hours += kStepHours;
            if (m_executor.trace.size() != runs)
                voyage.hook_hours.push_back(hours);
            const int32_t code = terrain_of(ship);
            const bool on_land = !is_water_terrain(code) && code != kTerrainBridge;
            if (!voyage.landed && on_land) {
                voyage.landed = true;
                m_landing = ship.position;
            }
            if (!voyage.landed && !is_water_terrain(code) && code != kTerrainBridge)
                voyage.kept_to_water_until_land = false;
        }
        return voyage;
    }

    core::Vec3 m_landing;
};

}  // namespace

TEST_F(PartyShipsTest, AnAiShipKeepsToTheWaterAndSimplyLands)
{
    Party& ship = launch();
    const Voyage voyage = sail(ship, false);
    EXPECT_TRUE(voyage.kept_to_water_until_land);
    EXPECT_TRUE(voyage.landed);
    EXPECT_TRUE(voyage.hook_hours.empty());
    EXPECT_NEAR(distance_2d(ship.position, {9.5f, 4.5f}), 0.0f, 1e-4f);
}

TEST_F(PartyShipsTest, ThePlayersShipAsksTheDisembarkHookAtMostOnceInAFiftiethOfAnHour)
{
    Party& ship = launch();
    campaign().main_party = ship.id;
    const Voyage voyage = sail(ship, true);
    EXPECT_TRUE(voyage.kept_to_water_until_land);
    ASSERT_TRUE(voyage.landed);
    ASSERT_GE(voyage.hook_hours.size(), 2u);
    for (size_t i = 1; i < voyage.hook_hours.size(); ++i)
        EXPECT_GT(voyage.hook_hours[i] - voyage.hook_hours[i - 1], 0.05f + 1e-4f) << i;
    // The last landing point, on the ground: (x, y, 0) in position register 0.
    const core::Vec4& origin = core::script_registers().position_registers[0].origin;
    EXPECT_EQ(origin.z, 0.0f);
    EXPECT_NE(find_map_face_id(origin.x, origin.y, -1), -1);
    EXPECT_TRUE(is_land_terrain(terrain_at(origin.x, origin.y)));
}

TEST_F(PartyShipsTest, ThePlayersShipStopsWhereTheHookRan)
{
    Party& ship = launch();
    campaign().main_party = ship.id;
    const Voyage voyage = sail(ship, false);
    ASSERT_FALSE(voyage.hook_hours.empty());
    EXPECT_EQ(ship.movement_mode, PartyMovement::none);
    EXPECT_EQ(ship.position.x, m_landing.x);
    EXPECT_EQ(ship.position.y, m_landing.y);
}

TEST_F(PartyShipsTest, AShipSentOntoTheBridgeEndsAtThePointItWasSentTo)
{
    // The route's last point is the bridge face's centre; the order's point lies beside it.
    Party& ship = launch();
    const core::Vec2 mooring{7.3f, 4.6f};
    ship.move_to_point(mooring);
    for (int32_t i = 0; i < 300; ++i)
        step({&ship});
    EXPECT_EQ(ship.current_face, fixture_face(7, 4));
    EXPECT_NEAR(distance_2d(ship.position, mooring), 0.0f, 1e-4f);
}

TEST_F(PartyShipsTest, APartyReachingAShipEventBoardsIt)
{
    Party& party = spawn({regulars(10)}, 6.5f, 2.5f);
    const int32_t event_id = campaign().map_events.allocate();
    MapEvent& event = campaign().map_events.get(event_id);
    event.kind = kMapEventShip;
    event.position = {7.2f, 2.5f};  // on the river, by the west bank
    event.height = 0.85f;
    party.current_behaviour = kBehaviourBoardShip;
    party.current_target = event_id;
    party.move_to_point(event.position);
    for (int32_t i = 0; i < 100 && campaign().map_events.is_live(event_id); ++i)
        step({&party});
    EXPECT_FALSE(campaign().map_events.is_live(event_id));
    EXPECT_TRUE(party.is_on_water());
    EXPECT_EQ(party.position.x, 7.2f);
    EXPECT_EQ(party.position.z, 0.85f);
    EXPECT_EQ(party.current_face, fixture_face(7, 2));
    EXPECT_EQ(party.current_behaviour, 0);
    EXPECT_EQ(party.movement_mode, PartyMovement::none);
}

}  // namespace zyn::campaign
