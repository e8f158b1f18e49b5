// The difficulty rating of the player's settings and its running average
// over the time played.

#include <cmath>

#include "campaign/game.h"
#include "config/battle_settings.h"
#include "config/campaign_settings.h"
#include "core/tasks/game_clock.h"

namespace zyn::campaign {

namespace {

// The weight each setting takes off or adds to the rating.
constexpr double kBattleAiStep = 0.09;
constexpr double kBattleSizeStep = 0.15;
constexpr double kBattleSizeBase = 0.5;
constexpr double kRealisticSavingWeight = 1.0;
constexpr double kSaveAnytimeWeight = 0.75;
constexpr double kCampaignAiStep = 0.15;
constexpr double kDamageToSelfStep = 0.3;
constexpr double kDamageToFriendsStep = 0.8;
constexpr double kManualDefenceWeight = 1.1;
constexpr double kLanceControlStep = 0.05;
constexpr double kLanceControlBase = 0.95;
constexpr double kCombatSpeedStep = 0.05;
constexpr double kCombatSpeedBase = 0.9;
constexpr double kPercent = 100.01;  // a touch above 100 so that exact products do not truncate one short

}  // namespace

int32_t Game::get_difficulty_rating() const
{
    const auto& battle = config::settings::battle;
    double g = (1.0 - config::settings::battle_ai.iReduceBattleAi * kBattleAiStep) *
               ((static_cast<double>(battle.fBattleSize) - kBattleSizeBase) * kBattleSizeStep + 1.0) *
               (save_anytime ? kSaveAnytimeWeight : kRealisticSavingWeight) *
               (1.0 - config::settings::campaign_ai.iReduceCampaignAi * kCampaignAiStep) *
               (1.0 - (1.0 - static_cast<double>(battle.fDamageToSelf)) * kDamageToSelfStep) *
               (1.0 - (1.0 - static_cast<double>(battle.fDamageToFriends)) * kDamageToFriendsStep);
    if (battle.iDefendControl != 0)
        g *= kManualDefenceWeight;
    if (battle.iMountedDefendControl != 0)
        g *= kManualDefenceWeight;
    return static_cast<int32_t>(std::trunc(g * (battle.iLanceControl * kLanceControlStep + kLanceControlBase) *
                                           (battle.iCombatSpeed * kCombatSpeedStep + kCombatSpeedBase) * kPercent));
}

void Game::update_difficulty_average()
{
    const float now = core::get_app_clock_seconds();
    const float seconds = now - reset_seconds;
    reset_seconds = now;
    // A weight that is not above 0 (a clock set back, a savegame's value)
    // leaves the average as it is rather than dividing by nothing.
    const float weight = difficulty_hours + seconds;
    if (!(weight > 0.0f))
        return;
    difficulty_average = (static_cast<float>(get_difficulty_rating()) * seconds +
                          difficulty_average * difficulty_hours) /
                         weight;
    difficulty_hours = weight;
}

}  // namespace zyn::campaign
