// Stand-ins for the new campaign and the campaign step, which are built
// beside this branch; only what the campaign runner needs to run at all.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/parties/party_behaviour_codes.h"
#include "campaign/parties/party_flags.h"
#include "config/campaign_settings.h"
#include "core/random/crt_random.h"
#include "core/tasks/game_clock.h"
#include "script/triggers/campaign_triggers.h"
#include "script/triggers/simple_trigger.h"
#include "script/triggers/trigger.h"

namespace zyn::campaign {

namespace {

constexpr uint64_t kNewGameClockTicks = 600000;  // 06:00 of day 1
constexpr int32_t kCampaignStepCode = 1;
constexpr float kHoursPerDay = 24.0f;

}  // namespace

// Puts clock, timers, counters and parties at the start of a campaign. The clock comes first
// because the timers restarted after it take their start from it.
void Game::start_new_game(bool /*keep_tutorials*/)
{
    core::clock_ticks[core::kCampaignClock] = kNewGameClockTicks;
    // The trigger timers start again from the new game's moment.
    script::SimpleTriggerList& simple = script::campaign_simple_triggers();
    for (int32_t i = 0; i < simple.count(); ++i)
        simple.get(i).timer.reset();
    script::campaign_triggers().randomize_timers();
    campaign_timer.init(core::kCampaignClock);
    // Replaces the start that init left, so elapsed time counts from tick 0 and includes the hours
    // before 06:00.
    campaign_timer.start = 0;
    seed = core::crt_rand();
    hour_count = 0;
    // -1 lies below any real day, so the first step can raise the count to day 0.
    day_count = -1;
    week_count = -1;
    month_count = -1;
    year_count = -1;
    show_gold_changes = 0;
    (void)load_parties();
}

// Advances one step in a fixed order: clock, triggers, counters, parties. Triggers and parties
// therefore see the new time. When the map stands still the hours are 0, yet the triggers and the
// parties' steps still run.
void Game::advance_campaign(float dt)
{
    const float hours = map_speed_mode == kMapSpeedStill ? 0.0f : config::settings::campaign.fTimeMultiplier * dt;
    step_hours = hours;
    core::clock_delta[core::kCampaignClock] = hours;
    core::clock_ticks[core::kCampaignClock] += static_cast<uint64_t>(
        std::llround(hours * static_cast<float>(core::kClockTicksPerUnit)));
    script::campaign_simple_triggers().process(kCampaignStepCode);
    script::campaign_triggers().process(kCampaignStepCode);
    const float elapsed = campaign_timer.get_elapsed_seconds();
    // The maximum keeps the counts from going back. 30 elapsed hours give hour 30 and day 1, since
    // 30 / 24 is cut to 1.
    hour_count = std::max(hour_count, static_cast<int32_t>(elapsed));
    day_count = std::max(day_count, static_cast<int32_t>(elapsed / kHoursPerDay));
    int32_t leaving = -1;
    for (int32_t id = parties.first_id(); id < parties.ids_issued(); parties.next_id(id)) {
        Party& party = *parties.find_party(id);
        party.map_step(hours);
        if (party.current_behaviour == kBehaviourDone && (party.flags & kPartyRemoveAtBehaviourEnd) != 0)
            leaving = id;
    }
    // Removal waits until the walk has ended, so the table does not change under it. Only the last
    // party found is kept in leaving, so at most one goes per step.
    if (leaving >= 0)
        remove_party(leaving);
}

}  // namespace zyn::campaign
