// Trade prices: the margin from the trade skill and the merchant's
// relation, the worth of part-used goods and of modified items, and the
// module's buy and sell factor hooks in place of the margin.

#include "campaign/economy/trade_prices.h"

#include <gtest/gtest.h>

#include "campaign/economy/economy_fixture.h"
#include "script/items/item_kind.h"
#include "script/items/item_modifier.h"
#include "script/items/item_slot.h"
#include "script/interpreter/opcodes.h"

namespace zyn::campaign {
namespace {

enum TestItem : int32_t { kNoItem, kSword, kGoods, kFlatMarginItem, kWorthless };

constexpr int32_t kSwordPrice = 1000;

class TradePriceTest : public EconomyTest {
protected:
    void SetUp() override
    {
        EconomyTest::SetUp();
        script::ItemText none;
        none.id = "itm_no_item";
        script::ItemText sword;
        sword.id = "itm_sword";
        sword.flags = script::kItemTypeOneHanded;
        sword.price = kSwordPrice;
        script::ItemText goods;
        goods.id = "itm_goods";
        goods.flags = script::kItemTypeGoods | script::kItemFlagShowsAmount;
        goods.price = 400;
        goods.max_ammo = 4;
        script::ItemText flat;
        flat.id = "itm_flat";
        flat.flags = script::kItemTypeGoods;  // the type of the flat margin
        flat.price = 1000;
        script::ItemText worthless;
        worthless.id = "itm_worthless";
        worthless.price = 0;
        load_item_kinds({none, sword, goods, flat, worthless});
        fill(main_party(), {{1, kPlayerHero, 0, 0, 0, 0, 0.0f}});
    }

    static int32_t price(const script::ItemSlot& slot, bool selling, bool raw = false, bool use_factor = true)
    {
        return get_item_trade_price(slot, kMerchant, selling, raw, use_factor);
    }
};

TEST_F(TradePriceTest, SellingAtTradeSkillZeroAndRelationZeroDividesByThreeAndThreeEighths)
{
    set_merchant_relation(0.0f);
    const script::ItemSlot sword(kSword, 0);
    // o = 1.25 x 1.9 = 2.375, o' = 1 + o = 3.375: 1000 / 3.375 = 296.3.
    EXPECT_EQ(price(sword, true), 296);
    // Buying: o = 1.25, o' = 2.25.
    EXPECT_EQ(price(sword, false), 2250);
}

TEST_F(TradePriceTest, TheMerchantsRelationWeighsTheMargin)
{
    struct Case {
        float relation;
        int32_t buying;
        int32_t selling;
    };
    // w: below -1 gives -3, above 1 gives 0.5, below 0 three times, else half.
    const Case cases[] = {
        {-2.0f, 6000, 95},   // o' = 1 + 4 x o: 6.0 buying, 10.5 selling
        {-0.5f, 4125, 144},  // w = -1.5: o' = 1 + 2.5 o
        {0.5f, 1937, 360},   // w = 0.25: o' = 1 + 0.75 o (1937.5 rounds down)
        {3.0f, 1625, 457},   // w = 0.5
    };
    const script::ItemSlot sword(kSword, 0);
    for (const Case& c : cases) {
        set_merchant_relation(c.relation);
        EXPECT_EQ(price(sword, false), c.buying) << c.relation;
        EXPECT_EQ(price(sword, true), c.selling) << c.relation;
    }
}

TEST_F(TradePriceTest, TradeSkillLowersTheMarginAndTheFlatMarginTypeIgnoresSelling)
{
    set_merchant_relation(0.0f);
    script::get_troop(kPlayerHero).set_skill_level(0, 5);
    // o = (1 - 0.3) x 1.25 = 0.875 buying.
    EXPECT_EQ(price(script::ItemSlot(kSword, 0), false), 1875);
    // The flat type: o = 0.25 - 0.05 = 0.2 either way.
    EXPECT_EQ(price(script::ItemSlot(kFlatMarginItem, 0), false), 1200);
    EXPECT_EQ(price(script::ItemSlot(kFlatMarginItem, 0), true), 833);
}

TEST_F(TradePriceTest, RawWorthFollowsTheAmountLeftAndTheModifier)
{
    script::ItemSlot goods(kGoods, 0);
    goods.set_amount_byte(1);  // three of four left
    EXPECT_EQ(price(goods, false, true), 300);
    goods.set_amount_byte(4);  // all used: worth nothing, yet at least 1
    EXPECT_EQ(price(goods, false, true), 1);
    EXPECT_EQ(price(script::ItemSlot(kSword, 0), true, true), kSwordPrice);
}

TEST_F(TradePriceTest, AnEmptySlotAndAnItemOfNoWorthCostNothing)
{
    EXPECT_EQ(price(script::ItemSlot(), false), 0);
    EXPECT_EQ(price(script::ItemSlot(kWorthless, 0), false), 0);
    EXPECT_EQ(price(script::ItemSlot(kWorthless, 0), true, true), 0);
}

TEST_F(TradePriceTest, TheTradePriceFactorAppliesOnlyWhenAskedAndScriptsSetItByType)
{
    set_merchant_relation(0.0f);
    set_item_price_factor(2.0f, script::kItemTypeOneHanded);
    EXPECT_EQ(script::get_item_kind(kSword).price_multiplier, 2.0f);
    EXPECT_EQ(script::get_item_kind(kGoods).price_multiplier, 1.0f);
    EXPECT_EQ(price(script::ItemSlot(kSword, 0), false), 4500);
    EXPECT_EQ(price(script::ItemSlot(kSword, 0), false, false, false), 2250);
    reset_item_price_factors();
    EXPECT_EQ(script::get_item_kind(kSword).price_multiplier, 1.0f);
}

// The module's factor hooks, handed (item kind, worth), answer in percent
// of the worth; a hook that does not end, or is absent, leaves the margin.
TEST_F(TradePriceTest, EachPriceAsksItsFactorHookFirstAndFallsBackWithoutAnAnswer)
{
    set_merchant_relation(0.0f);
    const script::ItemSlot sword(kSword, 0);
    struct Case {
        const char* hook;
        std::initializer_list<test_support::TestStatement> block;
        int32_t buying;
        int32_t selling;
    };
    const Case cases[] = {
        {"game_get_item_buy_price_factor", {{kTestSetResult, {150}}}, 1500, 296},
        {"game_get_item_sell_price_factor", {{kTestSetResult, {40}}}, 2250, 400},
        {"game_get_item_buy_price_factor", {{kTestSucceed}}, kSwordPrice, 296},  // the preset: 100
        {"game_get_item_buy_price_factor", {{kTestSetResult, {0}}}, 1, 296},     // every price 1
        {"game_get_item_buy_price_factor", {{kTestSetResult, {150}}, {kTestFail}}, 2250, 296},
        {"game_get_item_sell_price_factor", {{kTestSetResult, {-20}}}, 2250, 1},
    };
    for (const Case& c : cases) {
        load_hook(c.hook, c.block);
        EXPECT_EQ(price(sword, false), c.buying) << c.hook;
        EXPECT_EQ(price(sword, true), c.selling) << c.hook;
    }
    // The hook gets the item kind and the worth the factor applies to.
    load_hook("game_get_item_buy_price_factor", {{script::kOpStoreParameter, {test_support::local(0), 1}},
                                                 {kTestTrace, {test_support::local(0)}},
                                                 {script::kOpStoreParameter, {test_support::local(0), 2}},
                                                 {kTestTrace, {test_support::local(0)}}});
    m_executor.trace.clear();
    (void)price(sword, false);
    EXPECT_EQ(m_executor.trace, (std::vector<int64_t>{kSword, kSwordPrice}));
}

}  // namespace
}  // namespace zyn::campaign
