/*
 * Turns the campaign clock into ticks since the campaign's start, and those into an hour that
 * tells day from night. All the Game forms end in the tick form of is_daytime, so a single test
 * decides.
 */
#include <cmath>

#include "campaign/game.h"
#include "campaign/world_map/world_map.h"
#include "config/campaign_settings.h"
#include "core/tasks/game_clock.h"

namespace zyn::campaign {

namespace {

constexpr double kTicksPerHour = 100000.0;
constexpr double kHoursPerDay = 24.0;

}  // namespace

int64_t campaign_ticks(const Game& game)
{
    const core::Timer& timer = game.campaign_timer;
    return static_cast<int64_t>(core::clock_ticks[timer.clock] - timer.start);
}

bool is_daytime(int64_t ticks)
{
    const auto hour = static_cast<float>(std::fmod(static_cast<double>(ticks) / kTicksPerHour, kHoursPerDay));
    const config::settings::CampaignSettings& campaign = config::settings::campaign;
    // The end hour is already night. A start at or past the end gives no daytime.
    return campaign.fDayStartHour <= hour && hour < campaign.fDayEndHour;
}

bool is_daytime(const Game& game) { return is_daytime(campaign_ticks(game)); }

bool is_night(const Game& game) { return !is_daytime(game); }

}  // namespace zyn::campaign
