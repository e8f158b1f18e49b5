// Map battles as the world map's encounters start them: the Game's
// encounter makes the event, the event's steps simulate it through the
// module's hook until the hook ends it, and the parties that joined the
// fight on the way go home with it.

#include <gtest/gtest.h>

#include "campaign/map_events/map_event_fixture.h"

namespace zyn::campaign {
namespace {

class MapEventEncounterTest : public MapEventTest {
protected:
    void SetUp() override
    {
        MapEventTest::SetUp();
        campaign().main_party = make_party({hero(kPlayerHero)}, 12.0f, 12.0f);
        campaign().factions.resize(1);
        bandits = make_party({regulars(12)}, 3.0f, 3.0f);
        caravan = make_party({regulars(4)}, 4.0f, 3.4f);
    }
    static Party& party(int32_t id) { return *campaign().get_party(id); }

    int32_t bandits = -1;
    int32_t caravan = -1;
};

TEST_F(MapEventEncounterTest, ABattleInAReusedSlotWaitsATenthOfAnHourForItsFirstRound)
{
    load_module_scripts({simulation_ending_on_round(2)});
    campaign().start_encounter(bandits, caravan);
    step_events_for(2.0f);
    ASSERT_EQ(rounds_run(), 2);
    ASSERT_EQ(campaign().map_events.live_count(), 0);

    core::script_registers().registers[0] = 0;
    advance_campaign_hours(5.0f);
    campaign().start_encounter(caravan, bandits);
    ASSERT_EQ(campaign().map_events.live_count(), 1);
    step_events_for(0.08f);
    EXPECT_EQ(rounds_run(), 0) << "the slot's last interval and stamp are not the new battle's";
    step_events_for(0.04f);
    EXPECT_EQ(rounds_run(), 1);
}

TEST_F(MapEventEncounterTest, AnEncounteredBattleRunsToTheHooksEndAndSendsItsNewcomersHome)
{
    load_module_scripts({simulation_ending_on_round(3)});
    campaign().start_encounter(bandits, caravan);
    const int32_t id = party(caravan).map_event;
    ASSERT_TRUE(campaign().map_events.is_live(id));
    EXPECT_EQ(campaign().map_events.get(id).face, fixture_face(3, 3)) << "placed between the two";

    // A passer-by runs into the caravan and joins the bandits against it.
    const int32_t newcomer = make_party({regulars(6)}, 4.0f, 3.0f);
    campaign().start_encounter(newcomer, caravan);
    ASSERT_EQ(party(newcomer).attached_to, bandits);
    ASSERT_TRUE(party(newcomer).joined_for_battle);

    step_events_for(3.0f);
    EXPECT_EQ(rounds_run(), 3);
    EXPECT_FALSE(campaign().map_events.is_live(id));
    EXPECT_EQ(party(newcomer).attached_to, -1);
    EXPECT_FALSE(party(newcomer).joined_for_battle);
    for (const int32_t side : {bandits, caravan}) {
        EXPECT_EQ(party(side).map_event, -1);
        EXPECT_EQ(party(side).current_behaviour, 0);
    }
}

}  // namespace
}  // namespace zyn::campaign
