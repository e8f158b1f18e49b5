// What the main party sees: parties and map events fade in within its
// spotting range and out beyond it, the module's detect and undetect hooks
// run as the player starts and stops seeing a party, and revealing the map
// shows everything.

#include <gtest/gtest.h>

#include <vector>

#include "campaign/clock/campaign_clock_fixture.h"
#include "scene/entities/entity.h"
#include "script/records/troop.h"

namespace zyn::campaign {

namespace {

// Places parties and map events at chosen distances from the main party, runs one visibility
// update and checks the fade, the spotted mark and the hooks. The module hooks are replaced by
// ones that write a marker and the party's id to the executor's trace, which the tests take and
// empty between updates. Fading depends on the hours passed in, while spotting flips within a
// single update. Several tests run updates in sequence, where the spotted mark left by one decides
// what the next reports.
constexpr int64_t kDetectMarker = 1001;
constexpr int64_t kUndetectMarker = 1002;
constexpr float kDayRange = 6.5f;  // spotting 0: the multiplier alone

// Starts at noon, so that the day's range applies unless a test moves the clock.
class MapVisibilityTest : public CampaignClockTest {
protected:
    void SetUp() override
    {
        CampaignClockTest::SetUp();
        load_tracing_hooks(
            {{"game_event_detect_party", kDetectMarker}, {"game_event_undetect_party", kUndetectMarker}});
        core::clock_ticks[core::kCampaignClock] = 12 * 100000;  // noon
    }
    void TearDown() override
    {
        // Tests point parties at entities that are locals of the test body and are gone by now.
        // The pointers are cleared before the base fixture takes the campaign down.
        for (int32_t id = campaign().parties.first_id(); id < campaign().parties.ids_issued();
             campaign().parties.next_id(id))
            campaign().get_party(id)->map_entity = nullptr;
        CampaignClockTest::TearDown();
    }
    // Copies the trace and empties it, so the next call returns just what ran in between.
    std::vector<int64_t> take_trace()
    {
        std::vector<int64_t> trace = m_executor.trace;
        m_executor.trace.clear();
        return trace;
    }
};

}  // namespace

// Visibility rises by 30 an hour and falls by 5: 0.01 hours add 0.3 and 0.1 hours take 0.5, held
// between 0 and 1. A value of -1000 marks a party never seen yet, which appears at once instead of
// climbing. The entity keeps full detail while some visibility is left and drops to 0 with it.
TEST_F(MapVisibilityTest, APartyInSightFadesInQuicklyAndOutOfSightSlowly)
{
    const int32_t id = make_party({regulars(3)});
    scene::Entity entity;
    party(id).map_entity = &entity;
    struct Case {
        const char* what;
        float x;
        float before;
        float hours;
        float after;
        float detail;
    };
    const Case cases[] = {
        {"in sight", 0.0f, 0.0f, 0.01f, 0.3f, 1.0f},
        {"in sight, capped", 0.0f, 0.9f, 0.01f, 1.0f, 1.0f},
        {"never seen yet", 0.0f, -1000.0f, 0.01f, 1.0f, 1.0f},
        {"out of sight", 10.0f, 1.0f, 0.1f, 0.5f, 1.0f},
        {"out of sight, floored", 10.0f, 0.2f, 0.1f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        party(id).position = core::Vec3(c.x, 0.0f, 0.0f);
        party(id).visibility = c.before;
        campaign().update_map_visibility(c.hours);
        EXPECT_FLOAT_EQ(party(id).visibility, c.after) << c.what;
        EXPECT_EQ(entity.detail_factor, c.detail) << c.what;
    }
}

// The hooks run on the change, not on the state: a second update with the party in the same place
// adds nothing to the trace.
TEST_F(MapVisibilityTest, TheModuleHearsWhenThePlayerStartsAndStopsSeeingAParty)
{
    const int32_t id = make_party({regulars(3)});
    campaign().update_map_visibility(0.01f);
    EXPECT_EQ(take_trace(), (std::vector<int64_t>{kDetectMarker, id}));
    EXPECT_EQ(party(id).spotted, 1);
    campaign().update_map_visibility(0.01f);
    EXPECT_TRUE(take_trace().empty());

    party(id).position = core::Vec3(10.0f, 0.0f, 0.0f);
    // In 0.01 hours the fade takes just 0.05, so the party is reported lost while it is still
    // partly visible.
    campaign().update_map_visibility(0.01f);
    EXPECT_EQ(take_trace(), (std::vector<int64_t>{kUndetectMarker, id}));
    EXPECT_EQ(party(id).spotted, 0);
    campaign().update_map_visibility(0.01f);
    EXPECT_TRUE(take_trace().empty());
}

// By day half the range is 3.25 and twice it is 13. At 12.35 the party stays spotted because the
// case before spotted it, so the gap between the limits stops it flickering at one edge. By night
// the range is 3.25 and its half 1.625, which leaves 2.6 outside and 1.3 inside. The order of the
// cases matters, since each starts from the mark left by the one before.
TEST_F(MapVisibilityTest, AnAlwaysShownPartyIsSpottedWithinHalfTheRangeAndLostBeyondTwiceIt)
{
    const int32_t id = make_party({regulars(3)});
    party(id).flags |= kPartyAlwaysVisible;
    struct Case {
        const char* what;
        int64_t hour;
        float x;
        int32_t spotted;
        std::vector<int64_t> hooks;
    };
    const std::vector<Case> cases = {
        {"beyond half the range", 12, kDayRange * 0.6f, 0, {}},
        {"within half the range", 12, kDayRange * 0.4f, 1, {kDetectMarker, id}},
        {"between half and twice", 12, kDayRange * 1.9f, 1, {}},
        {"beyond twice the range", 12, kDayRange * 2.1f, 0, {kUndetectMarker, id}},
        {"by night the range is halved", 23, kDayRange * 0.4f, 0, {}},
        {"by night within its half", 23, kDayRange * 0.2f, 1, {kDetectMarker, id}},
    };
    for (const Case& c : cases) {
        core::clock_ticks[core::kCampaignClock] = static_cast<uint64_t>(c.hour * 100000);
        party(id).position = core::Vec3(c.x, 0.0f, 0.0f);
        // Starting from 0 shows that the flag brings full visibility in one update, where a fade
        // would reach 0.3.
        party(id).visibility = 0.0f;
        party(id).speed_dirty = false;
        campaign().update_map_visibility(0.01f);
        EXPECT_EQ(party(id).visibility, 1.0f) << c.what;
        EXPECT_EQ(party(id).spotted, c.spotted) << c.what;
        // The party's speed is marked for recalculation exactly when the spotted mark changes,
        // which is also when a hook runs.
        EXPECT_EQ(party(id).speed_dirty, !c.hooks.empty()) << c.what;
        EXPECT_EQ(take_trace(), c.hooks) << c.what;
    }
}

// Half of 9.75 is 4.875, so the party at 4.5 is spotted; at skill 0 the limit would be 3.25 and it
// would be missed.
TEST_F(MapVisibilityTest, TheSpottingSkillWidensTheRange)
{
    script::get_troop(kPlayerHero).set_skill_level(13, 5);  // range (5 x 0.1 + 1) x 6.5 = 9.75
    const int32_t id = make_party({regulars(3)});
    party(id).flags |= kPartyAlwaysVisible;
    party(id).position = core::Vec3(4.5f, 0.0f, 0.0f);
    campaign().update_map_visibility(0.01f);
    EXPECT_EQ(party(id).spotted, 1);
}

// The party and the event stand some 707 units away, far outside any range used here, so the
// result can come from the reveal alone.
TEST_F(MapVisibilityTest, RevealingTheMapShowsAndSpotsEveryPartyAndMapEvent)
{
    campaign().reveal_map = 1;
    const int32_t id = make_party({regulars(3)}, 500.0f, 500.0f);
    scene::Entity entity;
    party(id).map_entity = &entity;
    const int32_t event = campaign().map_events.allocate();
    campaign().map_events.get(event).position = core::Vec2(500.0f, 500.0f);
    campaign().update_map_visibility(0.01f);
    EXPECT_EQ(party(id).visibility, 1.0f);
    EXPECT_EQ(party(id).spotted, 1);
    // Full visibility does not bring full detail here, unlike for a party seen within range.
    EXPECT_EQ(entity.detail_factor, 0.0f);
    EXPECT_EQ(campaign().map_events.get(event).visibility, 1.0f);
}

// All three stand or start at 0.5, so a fade in either direction would show. The busy party is
// skipped because it has a map entity; the busy one without an entity gains the usual 0.3.
TEST_F(MapVisibilityTest, PartiesAttachedOrBusyOnTheMapAreLeftAsTheyAre)
{
    const int32_t host = make_party({regulars(3)}, 30.0f, 0.0f);
    const int32_t attached = make_party({regulars(3)});
    campaign().attach_party(attached, host);
    const int32_t busy = make_party({regulars(3)});
    scene::Entity entity;
    party(busy).map_entity = &entity;
    party(busy).flags |= kPartyBusy;
    const int32_t busy_off_map = make_party({regulars(3)});
    party(busy_off_map).flags |= kPartyBusy;
    for (const int32_t id : {attached, busy, busy_off_map})
        party(id).visibility = 0.5f;
    campaign().update_map_visibility(0.01f);
    EXPECT_EQ(party(attached).visibility, 0.5f);
    EXPECT_EQ(party(busy).visibility, 0.5f);
    EXPECT_FLOAT_EQ(party(busy_off_map).visibility, 0.8f);  // without an entity it is seen as any other
}

// Events fade at the same rates as parties: 0.01 hours add 0.3 in range and take 0.05 beyond it,
// again held between 0 and 1.
TEST_F(MapVisibilityTest, MapEventsFadeInWithinTheRangeAndOutBeyondIt)
{
    const int32_t event = campaign().map_events.allocate();
    MapEvent& record = campaign().map_events.get(event);
    struct Case {
        float x;
        float before;
        float after;
    };
    const Case cases[] = {{1.0f, 0.0f, 0.3f}, {1.0f, 0.9f, 1.0f}, {10.0f, 1.0f, 0.95f}, {10.0f, 0.02f, 0.0f}};
    for (const Case& c : cases) {
        record.position = core::Vec2(c.x, 0.0f);
        record.visibility = c.before;
        campaign().update_map_visibility(0.01f);
        EXPECT_FLOAT_EQ(record.visibility, c.after) << c.x << " " << c.before;
    }
}

TEST_F(MapVisibilityTest, TheMainPartyIsAlwaysDrawnInFullAndNeverSpotsItself)
{
    scene::Entity entity;
    main_party().map_entity = &entity;
    // Starts at no detail, so the 1 checked below must come from the update.
    entity.set_detail_factor(0.0f);
    campaign().update_map_visibility(0.01f);
    EXPECT_EQ(entity.detail_factor, 1.0f);
    // Its distance to itself is zero, so without an exception it would count as spotted and run
    // the detect hook.
    EXPECT_EQ(main_party().spotted, 0);
    EXPECT_TRUE(take_trace().empty());
}

}  // namespace zyn::campaign
