// The AI through the party's map step on the world map fixture: the step's
// timers run the decision and the movement, the path takes the raider to
// its quarry over land, and contact starts the encounter. Needs the map
// step and the movement setters; without them in the build the test says so
// and skips.

#include <gtest/gtest.h>

#include <vector>

#include "campaign/parties/party_ai_fixture.h"

namespace zyn::campaign {
namespace {

constexpr float kAiMapStepHours = 0.05f;
constexpr int32_t kMaxSteps = 200;  // ten campaign hours

class PartyAiMapTest : public PartyAiTest {
protected:
    void SetUp() override
    {
        PartyAiTest::SetUp();
        load_fixture_map();
    }
    static int32_t place(int32_t id)
    {
        party(id).place_on_map();
        return id;
    }
    void check_chase(const core::Vec2& caravan_point, bool ordered, const char* name, bool by_campaign_step = false);
    static void advance_clock(float hours)
    {
        core::clock_ticks[core::kCampaignClock] += static_cast<uint64_t>(hours * static_cast<float>(kTicksPerHour));
    }
};

TEST_F(PartyAiMapTest, ARaiderRunsDownAHoldingCaravanOverLandAndAnEncounterStarts)
{
    if (find_map_face_id(3.5f, 3.5f, -1) != fixture_face(3, 3))
        GTEST_SKIP() << "needs the map step, the movement setters and the map's face lookup";
    struct ChaseCase {
        const char* name;
        core::Vec2 caravan;
        bool ordered;  // a standing engage order, else a reaction to a party in sight
    };
    const std::vector<ChaseCase> cases = {
        {"in sight", core::Vec2(5.5f, 5.5f), false},
        {"across the river, by the bridge", core::Vec2(10.5f, 8.5f), true},
    };
    for (const ChaseCase& c : cases) {
        campaign().parties.reset();
        campaign().map_events.clear();
        check_chase(c.caravan, c.ordered, c.name);
    }
}

// The same chase run by the campaign's own step, with time always running:
// the clock, every party's map step and the map events' step in one frame.
TEST_F(PartyAiMapTest, TheCampaignStepLetsAnAggressiveBandEngageAWeakerCaravanIntoABattleEvent)
{
    campaign().map_speed_mode = 2;
    check_chase(core::Vec2(5.5f, 5.5f), false, "by the campaign step", true);
}

void PartyAiMapTest::check_chase(const core::Vec2& caravan_point, bool ordered, const char* name, bool by_campaign_step)
{
    campaign().main_party = make_party({hero(kPlayerHero)}, 200.0f, 200.0f);
    const int32_t raider = place(make_ai_party(kRaiders, 10, 2.5f, 2.5f, personality(8, 12, true)));
    const int32_t caravan = place(make_ai_party(kMerchants, 4, caravan_point.x, caravan_point.y, personality(8, 0)));
    party(caravan).flags |= kPartyNoReactions;
    party(caravan).ai_behaviour = kBehaviourHold;
    if (ordered) {
        party(raider).ai_behaviour = kBehaviourEngage;
        party(raider).ai_object = caravan;
    }
    core::crt_srand(78);
    int32_t steps = 0;
    for (; steps < kMaxSteps && party(raider).map_event < 0; ++steps) {
        if (by_campaign_step) {
            // A quarter of a campaign hour a second: this frame lasts kAiMapStepHours.
            campaign().advance_campaign(kAiMapStepHours / 0.25f);
        } else {
            advance_clock(kAiMapStepHours);
            party(raider).map_step(kAiMapStepHours);
            party(caravan).map_step(kAiMapStepHours);
        }
        const int32_t code = terrain_at(party(raider).position.x, party(raider).position.y);
        ASSERT_TRUE(is_land_terrain(code)) << name << ", step " << steps << ": code " << code;
    }
    ASSERT_LT(steps, kMaxSteps) << name;
    const int32_t event = party(raider).map_event;
    ASSERT_TRUE(campaign().map_events.is_live(event));
    EXPECT_EQ(party(caravan).map_event, event);
    EXPECT_EQ(campaign().map_events.get(event).party_a, raider);
    EXPECT_EQ(campaign().map_events.get(event).party_b, caravan);
    EXPECT_EQ(party(raider).current_behaviour, kBehaviourInBattle);
    EXPECT_EQ(party(caravan).current_behaviour, kBehaviourInBattle);
}

}  // namespace
}  // namespace zyn::campaign
