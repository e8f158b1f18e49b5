// A map event's slot and its place on the map: handed out fresh or again
// after an event ended, it starts as a plain, hidden, silent event without
// an entity or parties; placed, it finds the face and the height under it,
// and a ship off water or landing off land is told once per run.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "campaign/map_events/map_event_fixture.h"
#include "core/containers/block_pool.h"

namespace zyn::campaign {
namespace {

// Covers two stages of an event: its allocation from the pool, where a used slot must come back
// with starting values, and init_position(), which looks up the face and height and reports badly
// placed ships. The first test needs only a pool of its own. The others take events from the
// campaign's pool through make_event, may put stale values in them, and then place them. What was
// reported is read back from the log.
TEST(MapEventRecordTest, ASlotHandedOutAgainStartsAsAPlainHiddenSilentEvent)
{
    core::BlockPool<MapEvent> events;
    const int32_t first = events.allocate();
    MapEvent& event = events.get(first);
    // The slot is filled with a battle's values so that anything left over shows in the checks
    // after it is handed out again.
    event.kind = kMapEventBattle;
    event.position = core::Vec2(5.0f, 6.0f);
    event.entity = reinterpret_cast<scene::Entity*>(&event);  // any non-null value
    event.scale = 2.0f;
    event.visibility = 0.8f;
    event.sound.set(3);
    event.party_a = 4;
    event.party_b = 5;
    event.track_size = 30;
    event.face = 9;
    ASSERT_TRUE(events.free(first));

    // The same id is required because `event` still refers to that slot, and the checks below read
    // the new event through it.
    ASSERT_EQ(events.allocate(), first) << "a freed id is the next one handed out";
    EXPECT_EQ(event.kind, kMapEventPlain);
    EXPECT_FLOAT_EQ(event.position.x, 0.0f);
    EXPECT_FLOAT_EQ(event.position.y, 0.0f);
    EXPECT_EQ(event.entity, nullptr);
    EXPECT_FLOAT_EQ(event.scale, kMapEventScale);
    EXPECT_FLOAT_EQ(event.visibility, kMapEventHiddenVisibility);
    EXPECT_EQ(event.sound.get(), kNoSoundChannel);
    EXPECT_EQ(event.party_a, -1) << "a new ship must not name the last battle's parties";
    EXPECT_EQ(event.party_b, -1);
    EXPECT_EQ(event.track_size, 0);
    EXPECT_EQ(event.face, kNoMapFace);
}

class MapEventPlacementTest : public MapEventTest {
protected:
    // Fills in the event without placing it: face and height wait for init_position(), so a test
    // can change fields in between. The landing point matters only to a ship, and the others may
    // leave it at (0, 0).
    MapEvent& make_event(int32_t kind, float x, float y, float land_x = 0.0f, float land_y = 0.0f)
    {
        MapEvent& event = campaign().map_events.get(campaign().map_events.allocate());
        event.kind = kind;
        event.position = core::Vec2(x, y);
        event.land_position = core::Vec2(land_x, land_y);
        return event;
    }
    [[nodiscard]] int64_t times_logged(const std::string& text) const
    {
        // Only the end of a line is compared, so whatever the log writes ahead of the message does
        // not matter. The count covers all lines held, not just those of the latest placement.
        return std::count_if(log_lines().begin(), log_lines().end(),
                             [&text](const std::string& line) { return line.ends_with(text); });
    }
};

TEST_F(MapEventPlacementTest, APlacedEventStandsOnItsFaceAtTheMapsHeightAndWaitsForItsFirstRound)
{
    MapEvent& event = make_event(kMapEventBattle, 2.5f, 3.5f);
    // These three values stand for an event already in use; placing it must set all of them back.
    event.interval = 0.6f;
    event.visibility = 0.7f;
    event.sound.set(2);
    // The clock moves on after the event was made, so a timer that init_position() failed to
    // restart would not match it.
    advance_campaign_hours(5.0f);
    event.init_position();

    EXPECT_EQ(event.face, fixture_face(2, 3));
    // At (2.5, 3.5) the plane gives 0.25 + 0.175 = 0.425.
    EXPECT_NEAR(event.height, 0.1f * 2.5f + 0.05f * 3.5f, 1e-5f) << "the fixture map's plane";
    EXPECT_EQ(event.timer.start, core::clock_ticks[core::kCampaignClock]);
    EXPECT_FLOAT_EQ(event.interval, kMapEventFirstInterval);
    EXPECT_FLOAT_EQ(event.visibility, kMapEventHiddenVisibility);
    EXPECT_EQ(event.sound.get(), kNoSoundChannel);
    EXPECT_EQ(event.land_face, kNoMapFace) << "only a ship looks for a landing";
}

TEST_F(MapEventPlacementTest, AnEventOffTheMapHasNoFaceAndStandsAtHeightZero)
{
    MapEvent& event = make_event(kMapEventBattle, -5.0f, 3.5f);
    // A height other than zero is set first, to show that placing off the map overwrites it and
    // does not merely skip it.
    event.height = 3.0f;
    event.init_position();
    EXPECT_EQ(event.face, kNoMapFace);
    EXPECT_FLOAT_EQ(event.height, 0.0f);
}

TEST_F(MapEventPlacementTest, EachShipPlacementMessageIsLoggedOncePerRunWhateverTheShip)
{
    struct Case {
        const char* what;
        float x, y, land_x, land_y;
        int64_t not_in_water, not_on_land;  // times logged, the cases run in order
    };
    // Column 7 is the river (water), (7, 4) the bridge (both), (2, 2) plain land.
    const Case cases[] = {
        {"in the river, landing on plain land", 7.5f, 2.5f, 2.5f, 2.5f, 0, 0},
        {"on the bridge, landing on the bridge", 7.5f, 4.5f, 7.5f, 4.5f, 0, 0},
        {"on land, landing in the river", 2.5f, 2.5f, 7.5f, 9.5f, 1, 1},
        {"a second ship on land, landing off the map", 3.5f, 2.5f, -4.0f, 2.0f, 1, 1},
        {"off the map, landing on land", -4.0f, 2.0f, 2.5f, 2.5f, 1, 1},
    };
    // The order of the cases matters because the counts are running totals. The first two ships
    // are well placed and log nothing, the third brings both messages to 1, and the last two are
    // misplaced again without raising either count.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MapEvent& ship = make_event(kMapEventShip, c.x, c.y, c.land_x, c.land_y);
        ship.init_position();
        EXPECT_EQ(times_logged("Ship position not in water"), c.not_in_water);
        EXPECT_EQ(times_logged("Ship land position not on land"), c.not_on_land);
    }
}

TEST_F(MapEventPlacementTest, AShipFindsTheFaceUnderItsLandingPoint)
{
    // Position and landing lie in different cells, (7, 2) and (2, 5), so mixing up the two lookups
    // would show.
    MapEvent& ship = make_event(kMapEventShip, 7.5f, 2.5f, 2.5f, 5.5f);
    ship.init_position();
    EXPECT_EQ(ship.face, fixture_face(7, 2));
    EXPECT_EQ(ship.land_face, fixture_face(2, 5));
    EXPECT_EQ(times_logged("Ship position not in water") + times_logged("Ship land position not on land"), 0);
}

TEST_F(MapEventPlacementTest, ABattleOnLandIsNoShipAndTellsNothing)
{
    // As a ship, this event would be reported as not in water.
    make_event(kMapEventBattle, 2.5f, 2.5f).init_position();
    // As a ship, this one would pass for its position in the river but be reported for its landing
    // there. Together the two events cover both messages.
    make_event(kMapEventPlain, 7.5f, 2.5f, 7.5f, 2.5f).init_position();
    EXPECT_EQ(times_logged("Ship position not in water"), 0);
    EXPECT_EQ(times_logged("Ship land position not on land"), 0);
}

}  // namespace
}  // namespace zyn::campaign
