// Gold given and taken with the player's messages, and the money and date
// texts: the module's hooks first, the engine's wording otherwise.

#include <gtest/gtest.h>

#include <limits>

#include "campaign/economy/economy_fixture.h"
#include "campaign/economy/economy_texts.h"
#include "core/context/script_registers.h"

namespace zyn::campaign {
namespace {

using GoldTest = EconomyTest;

TEST_F(GoldTest, ThePlayerIsToldOfGoldGainedAndLostAndNeverGoesIntoDebt)
{
    script::get_troop(kPlayerHero).gold = 100;
    EXPECT_EQ(game()->add_troop_gold(50, kPlayerHero), 150);
    // More taken than there is leaves none; the message names what was asked.
    EXPECT_EQ(game()->remove_troop_gold(400, kPlayerHero), 0);
    EXPECT_EQ(script::get_troop(kPlayerHero).gold, 0);
    EXPECT_EQ(shown_lines(false), (std::vector<std::string>{"<c=-1>You got 50 denars.", "<c=-1>You lost 400 denars."}));
}

TEST_F(GoldTest, OnlyAChangeOfThePlayersGoldIsShownAndOnlyWhileChangesAreShown)
{
    script::get_troop(kHero).gold = 10;
    EXPECT_EQ(game()->add_troop_gold(5, kHero), 15);
    EXPECT_EQ(game()->add_troop_gold(0, kPlayerHero), 0);
    game()->show_gold_changes = 0;
    EXPECT_EQ(game()->add_troop_gold(70, kPlayerHero), 70);
    EXPECT_EQ(game()->remove_troop_gold(20, kPlayerHero), 50);
    EXPECT_TRUE(shown_lines().empty());
}

TEST_F(GoldTest, AFortuneStopsAtTheLargestGoldInsteadOfTurningIntoDebt)
{
    game()->show_gold_changes = 0;
    script::get_troop(kHero).gold = std::numeric_limits<int32_t>::max() - 5;
    EXPECT_EQ(game()->add_troop_gold(100, kHero), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(game()->remove_troop_gold(std::numeric_limits<int32_t>::min(), kHero),
              std::numeric_limits<int32_t>::max());
    script::get_troop(kHero).gold = 3;
    EXPECT_EQ(game()->add_troop_gold(std::numeric_limits<int32_t>::min(), kHero), 0);
}

TEST_F(GoldTest, TheMoneyTextIsTheModulesWhenItsHookEndsWithAText)
{
    core::script_registers().string_registers[2] = "12 crowns";
    load_hook("game_get_money_text", {{kTestSetResultText, {2}}});
    EXPECT_EQ(format_money_text(12), "12 crowns");
    load_hook("game_get_money_text", {{kTestSetResultText, {2}}, {kTestFail}});
    EXPECT_EQ(format_money_text(12), "12 denars");
    load_hook("not_a_hook", {{kTestSetResultText, {2}}});
    EXPECT_EQ(format_money_text(-3), "-3 denars");
    // The language's wording, given the value where its one "%d" stands.
    use_language_line("ui_value_denars|%d silver");
    EXPECT_EQ(format_money_text(4), "4 silver");
}

TEST_F(GoldTest, TheDateTextIsTheModulesHookHandedTheDayAndTheHour)
{
    EXPECT_EQ(format_date_text(50), "");
    core::script_registers().string_registers[1] = "Day 3";
    load_hook("game_get_date_text", {{script::kOpStoreParameter, {test_support::local(0), 1}},
                                     {kTestTrace, {test_support::local(0)}},
                                     {script::kOpStoreParameter, {test_support::local(0), 2}},
                                     {kTestTrace, {test_support::local(0)}},
                                     {kTestSetResultText, {1}}});
    EXPECT_EQ(format_date_text(50), "Day 3");
    EXPECT_EQ(m_executor.trace, (std::vector<int64_t>{2, 50}));
}

TEST_F(GoldTest, ALanguageTextIsNeverUsedAsAFormatOfItsOwn)
{
    // A translation asking for other arguments than the original's would
    // read the wrong types: the original's wording is kept.
    use_language_line("ui_you_got_value|%d%s%n");
    script::get_troop(kPlayerHero).gold = 0;
    (void)game()->add_troop_gold(5, kPlayerHero);
    EXPECT_EQ(shown_lines(), (std::vector<std::string>{"<c=-1>You got 5 denars."}));
}

}  // namespace
}  // namespace zyn::campaign
