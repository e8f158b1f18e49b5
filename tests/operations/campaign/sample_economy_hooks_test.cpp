// The Sample module's economy hooks run by the real operations: each price,
// wage, hire cost and ransom is the module's where its script answers, and
// the engine's rule where the script's condition fails.

#include <gtest/gtest.h>

#include <memory>

#include "campaign/economy/trade_prices.h"
#include "campaign/economy/troop_costs.h"
#include "campaign/game.h"
#include "operations/base_operation_executor.h"
#include "script/items/item_kind.h"
#include "script/items/item_slot.h"
#include "script/loading/module_record_files.h"
#include "script/loading/module_script_files.h"
#include "script/record_fixture.h"
#include "script/records/troop.h"

namespace zyn::campaign {
namespace {

// The fixture loads the Sample's records and scripts and makes a bare game. The tests call the
// engine's price functions, which ask the module's scripts first, so a price that differs from the
// engine's rule shows that the script answered.
class SampleEconomyHooksTest : public script::RecordTest {
protected:
    void SetUp() override
    {
        script::RecordTest::SetUp();
        const core::EngineString module_path = sample_module_path();
        script::load_item_modifiers_file(module_path);
        script::load_item_kinds_file(module_path, core::EngineString("item_kinds1.txt"));
        script::load_skills_file(module_path);
        // Troops and scripts are asserted because the tests look troops up by id, and without
        // scripts every price would fall back to the engine's rule.
        ASSERT_GT(script::load_troops_file(module_path, core::EngineString("troops.txt")), 0);
        ASSERT_GT(script::load_scripts_file(module_path), 0);
        script::set_operation_executor(&operations::base_operation_executor());
        set_game(std::make_unique<Game>());
        // One entry is enough for faction 0 to exist.
        game()->factions.resize(1);
    }
    void TearDown() override
    {
        set_game(nullptr);
        // The empty script table takes the Sample's hooks away, so later tests get the engine's
        // own prices again.
        load_scripts("0\n");
        script::clear_troops();
        script::clear_item_kinds();
        script::RecordTest::TearDown();
    }

    static int32_t troop(const char* id)
    {
        for (int32_t t = 0; t < script::troop_count(); ++t) {
            if (script::get_troop(t).id == id)
                return t;
        }
        // A fatal assertion cannot be used in a function that returns a value, so an unknown id is
        // recorded as a failure and -1 goes back to the caller.
        ADD_FAILURE() << id;
        return -1;
    }
};

TEST_F(SampleEconomyHooksTest, TheCaravanGuardsAndBanditsAreThePricesOfTheSampleAndTheRestTheEngines)
{
    const int32_t guard = troop("trp_sample_caravan_guard");
    const int32_t bandit = troop("trp_sample_bandit");
    const int32_t spearman = troop("trp_sample_spearman");
    // The level is fixed here so that the engine's wage of 30 and join cost of 152 do not depend
    // on the level in troops.txt.
    script::get_troop(spearman).level = 10;
    EXPECT_EQ(get_troop_wage(guard), 40);
    EXPECT_EQ(get_troop_join_cost(guard), 300);
    EXPECT_EQ(get_troop_wage(spearman), 30);
    EXPECT_EQ(get_troop_join_cost(spearman), 152);
    EXPECT_EQ(get_prisoner_price(bandit), 50);
    EXPECT_EQ(get_prisoner_price(spearman), kDefaultPrisonerPrice);
}

TEST_F(SampleEconomyHooksTest, ArrowsTradeAtTheSamplesShareOfTheirWorthAndOtherItemsOnTheEnginesMargin)
{
    const int32_t arrows = script::find_item_kind_by_id("itm_field_arrows");
    const int32_t sword = script::find_item_kind_by_id("itm_arming_sword");
    ASSERT_GE(arrows, 0);
    ASSERT_GE(sword, 0);
    const script::ItemSlot arrow_slot(arrows, 0);
    const float worth = static_cast<float>(script::get_item_kind(arrows).price);
    // The third argument is false when the player buys and true when he sells. The share is cut to
    // a whole number: a worth of 33 gives 26 from 26.4 when buying and 19 from 19.8 when selling.
    EXPECT_EQ(get_item_trade_price(arrow_slot, 0, false, false, true), static_cast<int32_t>(worth * 80 / 100));
    EXPECT_EQ(get_item_trade_price(arrow_slot, 0, true, false, true), static_cast<int32_t>(worth * 60 / 100));
    // Without a trade skill or a relation: o' = 2.25 buying, 3.375 selling.
    const float sword_worth = static_cast<float>(script::get_item_kind(sword).price);
    const script::ItemSlot sword_slot(sword, 0);
    // The margin multiplies the worth when buying and divides it when selling. A worth of 100 is
    // bought at 225 and sold at about 29.6, and the tolerance of a half allows for rounding to a
    // whole price.
    EXPECT_NEAR(get_item_trade_price(sword_slot, 0, false, false, true), sword_worth * 2.25f, 0.5f);
    EXPECT_NEAR(get_item_trade_price(sword_slot, 0, true, false, true), sword_worth / 3.375f, 0.5f);
}

}  // namespace
}  // namespace zyn::campaign
