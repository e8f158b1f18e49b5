// The calendar's updates: the hourly healing and weather walk, and the
// day's training of the main party by its heroes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "campaign/clock/campaign_clock_fixture.h"
#include "core/context/game_context.h"
#include "core/random/crt_random.h"
#include "script/records/troop.h"

namespace zyn::campaign {

namespace {

constexpr int32_t kTrainingSkill = 17;

// The hourly update draws random numbers, so the generator's state is saved and put back, and the
// seed a test sets does not reach the tests after it.
class CalendarUpdateTest : public CampaignClockTest {
protected:
    void SetUp() override
    {
        CampaignClockTest::SetUp();
        m_saved_rand = core::crt_rand_state();
    }
    void TearDown() override
    {
        core::crt_set_rand_state(m_saved_rand);
        CampaignClockTest::TearDown();
    }
    static void set_hour_of_day(int64_t hour)
    {
        // An hour is 100,000 ticks and the fixture's timer starts at 0, so hour 14 is written as
        // 1,400,000 ticks.
        core::clock_ticks[core::kCampaignClock] = static_cast<uint64_t>(hour * 100000);
    }

private:
    uint32_t m_saved_rand = 0;
};

// The levels are staggered, player 10, hero 2, recruits and veterans 1, so that the player can
// train everyone below and the hero only the two plain troops.
class DailyTrainingTest : public CalendarUpdateTest {
protected:
    void SetUp() override
    {
        CalendarUpdateTest::SetUp();
        use_upgrade_xp(1000);  // no stack earns an upgrade unless a test asks
        script::Troop& player = script::get_troop(kPlayerHero);
        player.level = 10;
        player.set_skill_level(kTrainingSkill, 3);  // trains 16 a day
        script::Troop& hero = script::get_troop(kHero);
        hero.level = 2;
        hero.set_skill_level(kTrainingSkill, 1);  // trains 4 a day
        script::get_troop(kRecruit).level = 1;
        script::get_troop(kVeteran).level = 1;
    }
    void use_upgrade_xp(int64_t xp)
    {
        // Loads a module with one script, whose result is the experience an upgrade costs. Loading
        // again replaces the price, which is how a test overrides the 1000 set in SetUp.
        load_scripts("1\ngame_get_upgrade_xp 0\n" + script::block_text({{kTestSetResult, {xp}}}));
    }
    // Recruits (5, one wounded), a hero, veterans that cannot upgrade and
    // prisoner recruits, behind the player.
    static void fill_main_party()
    {
        // The order fixes the indices the tests use: 0 the player, 1 the recruits, 2 the hero, 3
        // the veterans, 4 the prisoners. Of the five recruits four are healthy, and only those
        // count in the training totals.
        fill(main_party(), {hero(kPlayerHero),
                            {5, kRecruit, 0, 0, 1, 0, 0.0f},
                            hero(kHero),
                            {3, kVeteran},
                            {4, kRecruit, kPrisonerStack}});
    }
};

}  // namespace

TEST_F(CalendarUpdateTest, TheWeatherWalksWithinItsBoundsTowardFogInTheMorningAndAwayAtNoon)
{
    struct Case {
        int64_t hour;
        float lowest_mean_change;
        float highest_mean_change;
    };
    // Each row bounds the average change of haze in one update: up by about 0.03 at hour 3, down
    // by about 0.03 at hour 14 and close to none at hour 21.
    const Case cases[] = {{3, 0.02f, 0.04f}, {14, -0.04f, -0.02f}, {21, -0.01f, 0.01f}};
    // A fixed seed makes the averages the same on every run, so the narrow bounds cannot fail by
    // chance.
    core::crt_srand(11);
    for (const Case& c : cases) {
        set_hour_of_day(c.hour);
        float change = 0.0f;
        constexpr int32_t kRuns = 2000;
        for (int32_t run = 0; run < kRuns; ++run) {
            // Both values return to the middle before each update. The sum then holds 2000
            // separate single steps, none of them bent by the limits at 0 and 1.
            campaign().cloudiness = 0.5f;
            campaign().haze = 0.5f;
            campaign().hourly_update();
            change += campaign().haze - 0.5f;
        }
        EXPECT_GT(change / kRuns, c.lowest_mean_change) << c.hour;
        EXPECT_LT(change / kRuns, c.highest_mean_change) << c.hour;
    }

    // Here the values are not reset between updates. Starting from each corner, 200 steps in a row
    // push against the limits at every one of the three hours.
    const float edges[][2] = {{0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}, {1.0f, 0.0f}};
    for (const int64_t hour : {3, 14, 21}) {
        set_hour_of_day(hour);
        for (const auto& edge : edges) {
            campaign().cloudiness = edge[0];
            campaign().haze = edge[1];
            for (int32_t run = 0; run < 200; ++run) {
                campaign().hourly_update();
                ASSERT_GE(campaign().cloudiness, 0.0f);
                ASSERT_LE(campaign().cloudiness, 1.0f);
                ASSERT_GE(campaign().haze, 0.0f);
                ASSERT_LE(campaign().haze, 1.0f);
            }
        }
    }
}

TEST_F(CalendarUpdateTest, EachHourHealsTheMainPartyAndTheLabelledPartiesOnTheMap)
{
    struct Case {
        const char* what;
        uint64_t flags;
        core::NetworkMode network;
        bool heals;
    };
    const Case cases[] = {
        {"labelled", 0, core::NetworkMode::single_player, true},
        {"without a label", kPartyNoLabel, core::NetworkMode::single_player, false},
        {"disabled", kPartyDisabled, core::NetworkMode::single_player, false},
        {"on a campaign client", 0, core::NetworkMode::campaign_client, false},
    };
    // This flag stops the healing of other parties, as the second case shows, so setting it on the
    // main party proves that party is exempt.
    main_party().flags |= kPartyNoLabel;  // the main party heals all the same
    for (const Case& c : cases) {
        const int32_t id = make_party({hero(kHero)});
        party(id).flags |= c.flags;
        core::game_context().network_mode = c.network;
        // Hit points belong to the troop record, not to the party's stack, so they are lowered
        // again for each case.
        script::get_troop(kHero).hit_points = 1.0f;
        script::get_troop(kPlayerHero).hit_points = 1.0f;
        campaign().hourly_update();
        EXPECT_EQ(script::get_troop(kHero).hit_points > 1.0f, c.heals) << c.what;
        EXPECT_EQ(script::get_troop(kPlayerHero).hit_points > 1.0f, c.network != core::NetworkMode::campaign_client)
            << c.what;
        // Every case uses the same hero. A labelled party left on the map would go on healing him
        // and spoil the cases that expect no healing.
        campaign().remove_party(id);
    }
}

TEST_F(DailyTrainingTest, HeroesTrainTheLowerStacksThatCanLearnAndThePlayerIsTold)
{
    fill_main_party();
    // The hero's gain goes to the troop record, so it is measured as a difference, while the
    // recruits' gain is read from their stack.
    const int32_t hero_experience = script::get_troop(kHero).experience;
    campaign().daily_update();
    // The player gives 16 to the hero and 16 x 4 to the healthy recruits, the
    // hero 4 x 4 to the recruits; veterans cannot upgrade, prisoners learn nothing.
    EXPECT_EQ(shown_lines(), (std::vector<std::string>{"Day's training is complete.",
                                                       "Total experience gained through training: 96"}));
    EXPECT_EQ(script::get_troop(kHero).experience - hero_experience, 16);
    // 16 x 4 from the player and 4 x 4 from the hero make 80; with the hero's own 16 that is the
    // total of 96.
    EXPECT_FLOAT_EQ(main_party().get_stack(1).experience, 80.0f);
    EXPECT_FLOAT_EQ(main_party().get_stack(3).experience, 0.0f);
    EXPECT_FLOAT_EQ(main_party().get_stack(4).experience, 0.0f);
}

TEST_F(DailyTrainingTest, TrainingThatEarnsAnUpgradeSaysSoldiersAreReady)
{
    use_upgrade_xp(10);
    fill_main_party();
    campaign().daily_update();
    EXPECT_EQ(shown_lines(),
              (std::vector<std::string>{"Day's training is complete.", "Total experience gained through training: 96",
                                        "Some soldiers are ready to upgrade."}));
    // 80 experience at a price of 10 is enough for all five recruits, the wounded one included.
    EXPECT_EQ(main_party().get_stack(1).upgradable, 5);
}

TEST_F(DailyTrainingTest, AWoundedHeroNeitherTrainsNorLearnsAsAHero)
{
    struct Case {
        const char* what;
        float player_hit_points;
        float hero_hit_points;
        int32_t total;  // 0: nothing shown
    };
    // Fit, the total is 64 + 16 + 16 = 96. Without the player only the hero's 4 x 4 = 16 remains,
    // and without the hero only the player's 16 x 4 = 64.
    const Case cases[] = {
        {"both fit", 50.0f, 50.0f, 96},
        {"player wounded", 4.0f, 50.0f, 16},  // only the hero trains the recruits
        {"hero wounded", 50.0f, 14.0f, 64},   // a wounded hero learns only by upgrading, and cannot
        {"both wounded", 4.0f, 14.0f, 0},
    };
    for (const Case& c : cases) {
        // Filled anew for each case, so experience from the previous day's training does not stay
        // in the stacks.
        fill_main_party();
        script::get_troop(kPlayerHero).hit_points = c.player_hit_points;
        script::get_troop(kHero).hit_points = c.hero_hit_points;
        campaign().daily_update();
        const std::vector<std::string> lines = shown_lines();
        // When nobody trains, even the line that training is complete is left out.
        if (c.total == 0) {
            EXPECT_TRUE(lines.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(lines.size(), 2u) << c.what;
        EXPECT_EQ(lines[1], "Total experience gained through training: " + std::to_string(c.total)) << c.what;
    }
}

TEST_F(DailyTrainingTest, EachDayEveryPartyRecomputesItsSpeedEvenOnACampaignClient)
{
    fill_main_party();
    const int32_t other = make_party({regulars(2)});
    core::game_context().network_mode = core::NetworkMode::campaign_client;
    // Cleared first, so a true value afterwards can only come from the daily update.
    main_party().speed_dirty = false;
    party(other).speed_dirty = false;
    campaign().daily_update();
    EXPECT_TRUE(main_party().speed_dirty);
    EXPECT_TRUE(party(other).speed_dirty);
    EXPECT_TRUE(shown_lines().empty());  // the server trains
}

}  // namespace zyn::campaign
