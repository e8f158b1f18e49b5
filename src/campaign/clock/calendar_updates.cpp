// The calendar's updates: what happens once each campaign hour (healing,
// the weather's slow walk) and once each day (speeds recomputed, then the
// day's training, daily_training.cpp).

#include <algorithm>
#include <cmath>

#include "campaign/campaign_draws.h"
#include "campaign/clock/daily_training.h"
#include "campaign/clock/campaign_client_mode.h"
#include "campaign/game.h"

namespace zyn::campaign {

namespace {

constexpr float kHoursPerDay = 24.0f;

// The weather walks by random steps: cloudiness freely, haze toward fog in
// the early morning and away from it around noon, pulled by the clouds.
constexpr float kCloudStep = 0.1f;
constexpr float kHazeStep = 0.05f;
constexpr float kHazeBias = 0.1f;  // the draw's offset: haze mostly moves the hour's way
constexpr float kMorningStart = 1.0f;
constexpr float kMorningEnd = 7.0f;
constexpr float kNoonStart = 11.0f;
constexpr float kNoonEnd = 17.0f;
constexpr float kFoggyMorningLimit = 0.9f;
constexpr float kClearNoonLimit = 0.1f;
constexpr float kCloudyMorning = 0.4f;  // clouds above this thicken the morning haze faster
constexpr float kClearNoon = 0.6f;      // clouds below this clear the noon haze faster
constexpr float kFastHaze = 1.5f;
constexpr float kCloudPullCentre = 0.55f;
constexpr float kCloudPull = 0.01f;
constexpr float kHazeNoise = 0.1f;

void walk_weather(Game& game)
{
    game.cloudiness += (draw_campaign_fraction() - 0.5f) * kCloudStep;
    const float hour = std::fmod(game.campaign_timer.get_elapsed_seconds(), kHoursPerDay);
    if (hour >= kMorningStart && hour <= kMorningEnd && game.haze < kFoggyMorningLimit) {
        const float factor = game.cloudiness > kCloudyMorning ? kFastHaze : 1.0f;
        game.haze += (draw_campaign_fraction() - kHazeBias) * kHazeStep * factor;
    } else if (hour >= kNoonStart && hour <= kNoonEnd && game.haze > kClearNoonLimit) {
        const float factor = game.cloudiness < kClearNoon ? kFastHaze : 1.0f;
        game.haze -= (draw_campaign_fraction() - kHazeBias) * kHazeStep * factor;
    }
    game.haze += (game.cloudiness - kCloudPullCentre) * kCloudPull * draw_campaign_fraction();
    game.haze += (draw_campaign_fraction() - 0.5f) * kHazeNoise;
    game.haze = std::clamp(game.haze, 0.0f, 1.0f);
    game.cloudiness = std::clamp(game.cloudiness, 0.0f, 1.0f);
}

}  // namespace

void Game::hourly_update()
{
    if (!is_campaign_client()) {
        for (int32_t id = parties.first_id(); id < parties.ids_issued(); parties.next_id(id)) {
            Party& party = *parties.find_party(id);
            // Parties without a label and disabled ones are not on the map: they do not heal.
            if (id == main_party || (party.flags & (kPartyNoLabel | kPartyDisabled)) == 0)
                party.heal_hourly();
        }
    }
    walk_weather(*this);
}

void Game::daily_update()
{
    for (int32_t id = parties.first_id(); id < parties.ids_issued(); parties.next_id(id))
        parties.find_party(id)->speed_dirty = true;
    if (is_campaign_client())
        return;
    train_main_party(*this);
}

}  // namespace zyn::campaign
