// A map event's campaign frame: a battle without the player simulates its
// first round 0.1 campaign hours after it was placed and then every 0.36 to
// 0.72 hours; a battle of the main party is never simulated and hides its
// entity; a campaign client leaves the rounds to its server; the entity
// shows and fades with the event's visibility.

#include <gtest/gtest.h>

#include <memory>

#include "campaign/map_events/map_event_fixture.h"
#include "core/context/game_context.h"
#include "core/math/color.h"
#include "resources/meshes/mesh.h"

namespace zyn::campaign {
namespace {

// Drives step() with the campaign clock and watches two results: how many simulation rounds the
// scripts ran, and whether and how strongly the entity is drawn. The tests either move the clock
// and step one event by hand, to hit an exact moment, or let step_events_for run a stretch of
// hours. Tests that count rounds over several cases zero script register 0 before each, so that no
// count carries over.
class MapEventStepTest : public MapEventTest {
protected:
    void SetUp() override
    {
        MapEventTest::SetUp();
        campaign().main_party = make_party({hero(kPlayerHero), regulars(5)}, 1.0f, 1.0f);
        bandits = make_party({regulars(12)}, 3.0f, 3.0f);
        caravan = make_party({regulars(5)}, 4.0f, 3.0f);
        // The script would end a battle on round 1000, far beyond the few rounds run here, so no
        // battle ends while its rounds are counted.
        load_module_scripts({simulation_ending_on_round(1000)});
    }

    int32_t bandits = -1;
    int32_t caravan = -1;
};

TEST_F(MapEventStepTest, ABattleOfTheMainPartyIsNeverSimulatedAndKeepsItsEntityHidden)
{
    struct Case {
        const char* what;
        bool main_party_first, main_party_second;
        // Zero asks for exactly no rounds. Any other number selects the range check below and is
        // not itself compared.
        int64_t rounds;  // in two campaign hours
        bool shown;
    };
    const Case cases[] = {
        {"the main party attacks", true, false, 0, false},
        {"the main party is attacked", false, true, 0, false},
        {"two other parties", false, false, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core::script_registers().registers[0] = 0;
        const int32_t first = c.main_party_first ? campaign().main_party : bandits;
        const int32_t second = c.main_party_second ? campaign().main_party : caravan;
        MapEvent& event = make_battle(first, second);
        scene::Entity& entity = give_entity(event);
        step_events_for(2.0f);

        // Rounds at 0.1 h and then every 0.36 to 0.72 h: 3 to 6 in two hours.
        if (c.rounds == 0) {
            EXPECT_EQ(rounds_run(), 0);
        } else {
            // After the first round at 0.1 hours 1.9 hours are left. The longest gaps, 0.72, fit
            // in twice and make 3 rounds; the shortest, 0.36, fit in five times and make 6.
            EXPECT_GE(rounds_run(), 3);
            EXPECT_LE(rounds_run(), 6);
        }
        EXPECT_EQ(entity.visible, c.shown);
        EXPECT_TRUE(campaign().map_events.is_live(event.index)) << "the hook never ends these battles";
        // The cases share their parties, so each battle ends before the next is made.
        event.end();
    }
}

TEST_F(MapEventStepTest, TheFirstRoundComesAfterATenthOfAnHourAndEachNextWithinThreeAndSevenTenths)
{
    MapEvent& event = make_battle(bandits, caravan);
    // 0.099 hours falls just short of the first interval of 0.1, and the 0.002 added below takes
    // the total to 0.101.
    advance_campaign_hours(0.099f);
    event.step();
    EXPECT_EQ(rounds_run(), 0);
    advance_campaign_hours(0.002f);
    event.step();
    ASSERT_EQ(rounds_run(), 1);
    EXPECT_EQ(event.timer.start, core::clock_ticks[core::kCampaignClock]) << "the interval starts again";
    EXPECT_GE(event.interval, 0.36f);
    EXPECT_LT(event.interval, 0.72f);

    // Copied before stepping on, because a round that runs draws a new interval. With 0.5, for
    // example, nothing happens at 0.499 hours and the second round comes at 0.501.
    const float next = event.interval;
    advance_campaign_hours(next - 0.001f);
    event.step();
    EXPECT_EQ(rounds_run(), 1);
    advance_campaign_hours(0.002f);
    event.step();
    EXPECT_EQ(rounds_run(), 2);
}

TEST_F(MapEventStepTest, ACampaignClientLeavesTheRoundsToItsServer)
{
    struct Case {
        core::NetworkMode mode;
        bool simulates;
    };
    // Of these four modes only campaign_client is kept from simulating. A plain client runs the
    // rounds as a single player does.
    const Case cases[] = {
        {core::NetworkMode::single_player, true},
        {core::NetworkMode::campaign_client, false},
        {core::NetworkMode::campaign_server, true},
        {core::NetworkMode::client, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int32_t>(c.mode));
        core::game_context().network_mode = c.mode;
        core::script_registers().registers[0] = 0;
        MapEvent& event = make_battle(bandits, caravan);
        // Half an hour holds the first round at 0.1 and perhaps a second, at 0.46 at the earliest,
        // so the check asks only whether any ran.
        step_events_for(0.5f);
        EXPECT_EQ(rounds_run() > 0, c.simulates);
        event.end();
    }
}

TEST_F(MapEventStepTest, TheEntityShowsAndFadesWithTheEventsVisibility)
{
    struct Case {
        float visibility;
        bool shown;
    };
    // The entity goes from shown to hidden somewhere between 0.02 and 0.01, not only at the value
    // for hidden.
    const Case cases[] = {
        {1.0f, true}, {0.5f, true}, {0.02f, true}, {0.01f, false}, {kMapEventHiddenVisibility, false}};
    MapEvent& event = make_battle(bandits, caravan);
    scene::Entity& entity = give_entity(event);
    auto mesh = std::make_unique<resources::Mesh>();
    // The entity takes ownership of the mesh below, so a plain pointer is kept to read its colour
    // later.
    resources::Mesh* shown_mesh = mesh.get();
    entity.add_mesh(std::move(mesh));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.visibility);
        event.visibility = c.visibility;
        // The campaign clock is not moved between the cases, so these steps change the display
        // without a round falling due.
        event.step();
        EXPECT_EQ(entity.visible, c.shown);
        if (c.shown) {
            // Visibility becomes the alpha of a white mesh colour: 0.5 gives white at half alpha.
            // A hidden entity's colour is left unchecked.
            EXPECT_EQ(shown_mesh->color, core::Color(1.0f, 1.0f, 1.0f, c.visibility).to_argb());
        }
    }
}

}  // namespace
}  // namespace zyn::campaign
