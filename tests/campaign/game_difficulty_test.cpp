// The difficulty rating of the player's settings and its average weighted
// by the application-clock seconds played.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "campaign/game.h"
#include "config/battle_settings.h"
#include "config/campaign_settings.h"
#include "core/tasks/game_clock.h"
#include "support/settings_guard.h"

namespace zyn::campaign {
namespace {

namespace settings = config::settings;

// Checks the whole-number difficulty rating that Game derives from global settings and its own
// save_anytime, and the running average built from it. The fixture starts from settings that rate
// 100, so a test can change one thing and read its factor from the result. The average is fed by
// advancing the shared application clock: update_difficulty_average weighs the current rating by
// the seconds since reset_seconds, then moves that stamp. Clock and settings are shared by the
// process, so the fixture keeps copies of the clock and guards the settings.
class GameDifficultyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests push this shared clock forward, so its ticks and last step are kept for
        // TearDown to write back.
        m_clock = core::clock_ticks[core::kApplicationClock];
        m_delta = core::clock_delta[core::kApplicationClock];
        // The game must exist before the neutral settings are applied, as those also write its
        // save_anytime.
        m_game = std::make_unique<Game>();
        set_neutral_settings();
    }
    void TearDown() override
    {
        core::clock_ticks[core::kApplicationClock] = m_clock;
        core::clock_delta[core::kApplicationClock] = m_delta;
    }

    // Settings whose every factor is 1: a rating of 100.
    void set_neutral_settings()
    {
        // Neutral does not mean zero throughout: battle size is 0.5, lance control 1 and combat
        // speed 2. Changing one of these values shifts the expected ratings below.
        settings::battle_ai.iReduceBattleAi = 0;
        settings::campaign_ai.iReduceCampaignAi = 0;
        settings::battle.fBattleSize = 0.5f;
        settings::battle.fDamageToSelf = 1.0f;
        settings::battle.fDamageToFriends = 1.0f;
        settings::battle.iDefendControl = 0;
        settings::battle.iMountedDefendControl = 0;
        settings::battle.iLanceControl = 1;
        settings::battle.iCombatSpeed = 2;
        m_game->save_anytime = 0;
    }

    std::unique_ptr<Game> m_game;

private:
    // As members, these guards are constructed before SetUp overwrites the settings and destroyed
    // after TearDown has run.
    test_support::SettingsGuard<settings::BattleSettings> m_battle{settings::battle};
    test_support::SettingsGuard<settings::BattleAiSettings> m_battle_ai{settings::battle_ai};
    test_support::SettingsGuard<settings::CampaignAiSettings> m_campaign_ai{settings::campaign_ai};
    uint64_t m_clock = 0;
    float m_delta = 0.0f;
};

struct RatingCase {
    std::string what;
    // The change receives the game because save_anytime lives there; the other settings are
    // globals and are written directly.
    std::function<void(Game&)> change;
    int32_t expected;
};

TEST_F(GameDifficultyTest, EachSettingWeighsTheRating)
{
    // Factors multiply and the product is cut to a whole number, not rounded: the built-in
    // defaults come to about 33.94 and rate 33. The 100.01 in that product, instead of 100, keeps
    // a result such as 0.6 x 100 from being cut to 59 by a tiny float error.
    const std::vector<RatingCase> cases = {
        {"neutral", [](Game&) {}, 100},
        {"saving at any time", [](Game& g) { g.save_anytime = 1; }, 75},
        {"battle AI reduced twice", [](Game&) { settings::battle_ai.iReduceBattleAi = 2; }, 82},
        {"campaign AI reduced once", [](Game&) { settings::campaign_ai.iReduceCampaignAi = 1; }, 85},
        {"half the damage to self", [](Game&) { settings::battle.fDamageToSelf = 0.5f; }, 85},
        {"half the damage to friends", [](Game&) { settings::battle.fDamageToFriends = 0.5f; }, 60},
        {"manual defence, on foot and mounted",
         [](Game&) {
             settings::battle.iDefendControl = 2;
             settings::battle.iMountedDefendControl = 1;
         },
         121},
        {"automatic lance control", [](Game&) { settings::battle.iLanceControl = 0; }, 95},
        {"the fastest combat", [](Game&) { settings::battle.iCombatSpeed = 4; }, 110},
        {"a large battle", [](Game&) { settings::battle.fBattleSize = 2.5f; }, 130},
        {"the built-in defaults",
         [](Game& g) {
             // Fresh structs carry their default member values. save_anytime is no part of them
             // and has to be set separately.
             settings::battle_ai = settings::BattleAiSettings{};
             settings::campaign_ai = settings::CampaignAiSettings{};
             settings::battle = settings::BattleSettings{};
             g.save_anytime = 1;
         },
         // 0.82 x 0.97633 x 0.75 x 0.7 x 0.85 x 0.95 x 1.0 x 100.01
         33},
    };
    for (const RatingCase& c : cases) {
        // Applied again for each case, so that one case's change does not multiply into the next.
        set_neutral_settings();
        c.change(*m_game);
        EXPECT_EQ(m_game->get_difficulty_rating(), c.expected) << c.what;
    }
}

TEST_F(GameDifficultyTest, TheAverageWeighsEachRatingByTheSecondsSinceTheLastFold)
{
    Game& g = *m_game;
    // The weight already gathered, in seconds: adding 100 seconds of play makes it 200.
    g.difficulty_hours = 100.0f;
    g.difficulty_average = 50.0f;
    // Stamped with the clock's present reading, which need not be 0, so the first fold sees
    // exactly the 100 seconds added next.
    g.reset_seconds = core::get_app_clock_seconds();
    core::advance_clock(core::kApplicationClock, 100.0f);
    g.update_difficulty_average();
    EXPECT_FLOAT_EQ(g.difficulty_average, 75.0f) << "(100 x 100 + 50 x 100) / 200";
    EXPECT_FLOAT_EQ(g.difficulty_hours, 200.0f);

    // The new rating equals the average, so the average stays at 75 and the growing weight, 200 to
    // 250, is the sign that the fold took place.
    g.save_anytime = 1;  // a rating of 75 from now on
    core::advance_clock(core::kApplicationClock, 50.0f);
    g.update_difficulty_average();
    EXPECT_FLOAT_EQ(g.difficulty_average, 75.0f);
    EXPECT_FLOAT_EQ(g.difficulty_hours, 250.0f);

    // save_anytime is still on, so the factors combine: 0.75 x 0.6 gives 45.
    settings::battle.fDamageToFriends = 0.5f;  // 45
    core::advance_clock(core::kApplicationClock, 50.0f);
    g.update_difficulty_average();
    EXPECT_FLOAT_EQ(g.difficulty_average, 70.0f) << "(45 x 50 + 75 x 250) / 300";
    EXPECT_FLOAT_EQ(g.difficulty_hours, 300.0f);

    // If the stamp had not moved with the last fold, its 50 seconds would count twice and pull the
    // average to about 66.4.
    g.update_difficulty_average();
    EXPECT_FLOAT_EQ(g.difficulty_average, 70.0f) << "no time passed: nothing changes";
}

TEST_F(GameDifficultyTest, AnAverageWithoutWeightStaysANumber)
{
    Game& g = *m_game;
    // The weights after adding the seconds are 0 + 0 = 0 and -100 + 40 = -60. The first would
    // divide by zero, the second would turn 60 into about 33.3. In both cases the average and the
    // old weight must stay as they were.
    const std::vector<std::pair<float, float>> weights_and_seconds = {{0.0f, 0.0f}, {-100.0f, 40.0f}};
    for (const auto& [weight, seconds] : weights_and_seconds) {
        g.difficulty_hours = weight;
        g.difficulty_average = 60.0f;
        g.reset_seconds = core::get_app_clock_seconds();
        core::advance_clock(core::kApplicationClock, seconds);
        g.update_difficulty_average();
        EXPECT_FLOAT_EQ(g.difficulty_average, 60.0f) << weight;
        EXPECT_FLOAT_EQ(g.difficulty_hours, weight) << weight;
        // The stamp moves even when nothing is folded in, so those seconds are dropped and do not
        // turn up in a later average.
        EXPECT_FLOAT_EQ(g.reset_seconds, core::get_app_clock_seconds()) << "the stamp moves on";
    }
}

}  // namespace
}  // namespace zyn::campaign
