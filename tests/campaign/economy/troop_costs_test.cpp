// Wages, hire costs and prisoner prices: the engine's rules, and each
// module hook asked first, its answer taken only from a run that ended.

#include "campaign/economy/troop_costs.h"

#include <gtest/gtest.h>

#include "campaign/economy/economy_fixture.h"
#include "script/interpreter/opcodes.h"

namespace zyn::campaign {
namespace {

// Checks wages, hire costs and prisoner prices first against the built-in rules and then with
// module scripts loaded in their place. The fixture gives three troops known levels and the main
// party known stacks, so each expected sum can be worked out by hand. The hook tests walk a table
// of cost functions, and in each row the script has to be loaded before the cost is asked, because
// asking is what runs it.
class TroopCostTest : public EconomyTest {
protected:
    void SetUp() override
    {
        EconomyTest::SetUp();
        script::get_troop(kRecruit).level = 10;
        script::get_troop(kVeteran).level = 21;
        script::get_troop(kHero).level = 30;
        // A stack starts with its count, troop and flags, and the fifth value is the wounded
        // count. One of the four recruits is wounded and is still paid, as the total of 4 x 30
        // shows.
        fill(main_party(), {{1, kPlayerHero, 0, 0, 0, 0, 0.0f},
                            {1, kHero, 0, 0, 0, 0, 0.0f},
                            {4, kRecruit, 0, 0, 1, 0, 0.0f},
                            {2, kVeteran, 0, 0, 0, 0, 0.0f},
                            {9, kRecruit, kPrisonerStack, 0, 0, 0, 0.0f}});
    }
};

TEST_F(TroopCostTest, TheBuiltInRulesWeighTheLevelAndLeaveHeroesUnpaid)
{
    struct Case {
        int32_t troop;
        int32_t wage;
        int32_t join_cost;
    };
    // Each valid troop's join cost here is five times its wage plus 2: 5 x 30 + 2 = 152, and an
    // unpaid hero still costs 2. Troop -1 costs 0 for both.
    const Case cases[] = {
        {kRecruit, 30, 152},                                 // 100 / 20 + 25
        {kVeteran, 47, 237},                                 // 441 / 20 = 22
        {kHero, 0, 2},       {kFirstPlainRegular, 25, 127},  // level 1
        {-1, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(get_troop_wage(c.troop), c.wage) << c.troop;
        EXPECT_EQ(get_troop_join_cost(c.troop), c.join_cost) << c.troop;
    }
    // The hero once, four recruits, two veterans; the player and the prisoners not.
    EXPECT_EQ(get_total_wage(), 0 + 4 * 30 + 2 * 47);
    EXPECT_EQ(get_prisoner_price(kRecruit), kDefaultPrisonerPrice);
    // The price is read from the game on each call, so a changed default shows at once.
    game()->default_prisoner_price = 75;
    EXPECT_EQ(get_prisoner_price(kRecruit), 75);
}

TEST_F(TroopCostTest, EachCostAsksItsHookFirstAndFallsBackWhenTheHookGivesNoAnswer)
{
    struct Case {
        const char* hook;
        int32_t (*cost)();
        int32_t built_in;
    };
    const Case cases[] = {
        {"game_get_troop_wage", [] { return get_troop_wage(kRecruit); }, 30},
        {"game_get_total_wage", [] { return get_total_wage(); }, 214},
        {"game_get_join_cost", [] { return get_troop_join_cost(kRecruit); }, 152},
        {"game_get_prisoner_price", [] { return get_prisoner_price(kRecruit); }, kDefaultPrisonerPrice},
    };
    for (const Case& c : cases) {
        load_hook(c.hook, {{kTestSetResult, {7}}});
        EXPECT_EQ(c.cost(), 7) << c.hook;
        // A script that succeeds without setting a result still counts as an answer, so the cost
        // is 0 and not the built-in value.
        load_hook(c.hook, {{kTestSucceed}});
        EXPECT_EQ(c.cost(), 0) << c.hook << ": the preset answer";
        // The 7 is set before the run fails, which proves that a result left by a failed run is
        // dropped.
        load_hook(c.hook, {{kTestSetResult, {7}}, {kTestFail}});
        EXPECT_EQ(c.cost(), c.built_in) << c.hook << ": no answer";
        load_hook("not_a_hook", {{kTestSetResult, {7}}});
        EXPECT_EQ(c.cost(), c.built_in) << c.hook << ": no hook";
    }
}

TEST_F(TroopCostTest, TheTroopHooksAreHandedTheTroopAndTheMainParty)
{
    game()->main_party = game()->parties.create_party();
    struct Case {
        const char* hook;
        int32_t (*cost)(int32_t);
    };
    const Case cases[] = {
        {"game_get_troop_wage", get_troop_wage},
        {"game_get_join_cost", get_troop_join_cost},
        {"game_get_prisoner_price", get_prisoner_price},
    };
    for (const Case& c : cases) {
        // Parameters count from 1. Both pass through the same local, so each is traced before the
        // next store overwrites it.
        load_hook(c.hook, {{script::kOpStoreParameter, {test_support::local(0), 1}},
                           {kTestTrace, {test_support::local(0)}},
                           {script::kOpStoreParameter, {test_support::local(0), 2}},
                           {kTestTrace, {test_support::local(0)}}});
        // The trace grows over the rows; without this the second row would compare four values
        // with two.
        m_executor.trace.clear();
        (void)c.cost(kVeteran);
        EXPECT_EQ(m_executor.trace, (std::vector<int64_t>{kVeteran, game()->main_party})) << c.hook;
    }
}

}  // namespace
}  // namespace zyn::campaign
