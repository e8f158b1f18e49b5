#pragma once
// Parties on the test map with its scene built (see world_map_fixture.h),
// a campaign clock the test moves by hand (noon at the start) and no main
// party unless the test names one. Parties made here stand on the map with
// their base speed computed and their AI held back, so only the orders the
// test gives move them.

#include <cmath>
#include <cstdint>
#include <vector>

#include "campaign/parties/party.h"
#include "campaign/world_map/world_map_fixture.h"
#include "core/tasks/game_clock.h"

namespace zyn::campaign {

class PartyMovementTest : public WorldMapTest {
protected:
    static constexpr uint64_t kTicksPerHour = 100000;
    // Steps of a hundredth of an hour: whole clock ticks.
    static constexpr float kStepHours = 0.01f;

    void SetUp() override
    {
        WorldMapTest::SetUp();
        m_saved_ticks = core::clock_ticks[core::kCampaignClock];
        load_fixture_map();
        campaign().main_party = -1;
        set_hour(12.0);
    }
    void TearDown() override
    {
        core::clock_ticks[core::kCampaignClock] = m_saved_ticks;
        WorldMapTest::TearDown();
    }

    // The campaign's hour of the day now.
    static void set_hour(double hour)
    {
        campaign().campaign_timer.start = core::clock_ticks[core::kCampaignClock] -
                                          static_cast<uint64_t>(std::llround(hour * kTicksPerHour));
    }
    static void advance_clock(float hours)
    {
        core::clock_ticks[core::kCampaignClock] += static_cast<uint64_t>(std::llround(hours * kTicksPerHour));
    }

    // The party's decisions wait for good: no AI decision, no behaviour
    // update; its path is due from now on (the timers run from the spawn).
    static void hold_ai(Party& party)
    {
        party.path_timer.reset();
        party.ai_decision_interval = 1e9f;
        party.ai_decision_timer.reset();
        party.behaviour_interval = 1e9f;
        party.behaviour_timer.reset();
    }
    // A party of these stacks placed on the map at (x, y), its speed known.
    static Party& spawn(const std::vector<PartyStack>& stacks, float x, float y)
    {
        Party& party = *campaign().get_party(make_party(stacks, x, y));
        party.place_on_map();
        party.base_speed = party.compute_base_speed();
        party.speed_dirty = false;
        hold_ai(party);
        return party;
    }
    // One campaign step of every party, the clock moved first.
    static void step(const std::vector<Party*>& parties, float hours = kStepHours)
    {
        advance_clock(hours);
        for (Party* party : parties)
            party->map_step(hours);
    }
    static int32_t terrain_of(const Party& party)
    {
        return map_mesh()->faces[static_cast<size_t>(party.current_face)].kind;
    }
    static float distance_2d(const core::Vec3& a, const core::Vec2& b) { return std::hypot(a.x - b.x, a.y - b.y); }
    static float distance_2d(const Party& a, const Party& b)
    {
        return std::hypot(a.position.x - b.position.x, a.position.y - b.position.y);
    }

private:
    uint64_t m_saved_ticks = 0;
};

}  // namespace zyn::campaign
