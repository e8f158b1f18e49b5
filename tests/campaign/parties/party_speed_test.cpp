// A party's map speed: the base speed from its troops, their load and
// horses and the parties riding with it; the module's percentage; the
// slowdowns of slow ground and of the night, alone and together.

#include <gtest/gtest.h>

#include "campaign/parties/party_movement_fixture.h"
#include "core/random/crt_random.h"
#include "script/items/item_kind.h"
#include "script/records/troop.h"

namespace zyn::campaign {

namespace {

class PartySpeedTest : public PartyMovementTest {
protected:
    void SetUp() override
    {
        PartyMovementTest::SetUp();
        const auto item = [](const char* id, int32_t type, float weight) {
            test_support::ItemText text;
            text.id = id;
            text.flags = static_cast<uint64_t>(type);
            text.weight = weight;
            return text;
        };
        load_item_kinds({item("itm_none", script::kItemTypeGoods, 0.0f),
                         item("itm_grain", script::kItemTypeGoods, 30.0f),
                         item("itm_horse", script::kItemTypeHorse, 200.0f)});
        script::Troop& hero = script::get_troop(kHero);
        hero.inventory.fill(script::ItemSlot());
        hero.equipment.fill(script::ItemSlot());
        hero.inventory[0] = script::ItemSlot(1, 0);
        hero.inventory[1] = script::ItemSlot(2, 0);
    }
};

}  // namespace

TEST_F(PartySpeedTest, TheBaseSpeedWeighsLoadHorsesMoraleTroopSpeedsAndSize)
{
    // Troop map speeds: a plain regular 6.9, a hero on foot 1.05 x 6.9.
    // Alone: 2.6 x 1.01 x 6.9 / ln(10 + 16).
    EXPECT_NEAR(spawn({regulars(10)}, 2.5f, 2.5f).compute_base_speed(), 5.561345f, 1e-4f);

    // A hero with 30 of goods and a horse, 100 of extra load, 4 prisoners:
    // 1 / (130 / 22 x 0.007 + 1) x 2.6 x 1.01 x (103.845 / 15 x 0.8 + 6.9 x 0.2) / ln(11 + 0 + 2 + 16).
    Party& host = spawn({hero(kHero), regulars(10), prisoners(4)}, 2.5f, 2.5f);
    host.flags |= uint64_t{2} << kExtraLoadShift;
    EXPECT_NEAR(host.compute_base_speed(), 5.181037f, 1e-4f);

    // Five more regulars riding with it count as its own.
    Party& rider = spawn({regulars(5)}, 2.5f, 2.5f);
    campaign().attach_party(rider.id, host.id);
    EXPECT_NEAR(host.compute_base_speed(), 4.980681f, 1e-4f);
}

TEST_F(PartySpeedTest, ComputingTheBaseSpeedLeavesTheRandomSequenceAlone)
{
    Party& party = spawn({hero(kHero), regulars(10)}, 2.5f, 2.5f);
    const uint32_t before = core::crt_rand_state();
    (void)party.compute_base_speed();
    EXPECT_EQ(core::crt_rand_state(), before);
}

TEST_F(PartySpeedTest, TheSpeedHookGivesThePercentageOfTheSpeed)
{
    Party& party = spawn({regulars(10)}, 2.5f, 2.5f);
    party.update_speed_multiplier();
    EXPECT_EQ(party.speed_multiplier, 1.0f);
    load_scripts("1\ngame_get_party_speed_multiplier 0\n" + script::block_text({{test_support::kTestSetResult, {50}}}));
    party.update_speed_multiplier();
    EXPECT_EQ(party.speed_multiplier, 0.5f);
    load_scripts("1\ngame_get_party_speed_multiplier 0\n" +
                 script::block_text({{test_support::kTestSetResult, {50}}, {test_support::kTestFail}}));
    party.update_speed_multiplier();
    EXPECT_EQ(party.speed_multiplier, 1.0f) << "a run that did not end keeps the preset 100";
}

TEST_F(PartySpeedTest, NightAndSlowGroundSlowALandPartyTogether)
{
    struct Case {
        double hour;
        int32_t terrain;
        bool ship;
        float speed;
    };
    const Case cases[] = {
        {12.0, 3, false, 10.0f}, {22.0, 3, false, 6.0f}, {12.0, 10, false, 7.0f}, {12.0, 13, false, 7.0f},
        {2.0, 11, false, 4.2f},  {4.0, 12, false, 7.0f}, {20.0, 3, false, 6.0f},  {12.0, 14, false, 10.0f},
        {22.0, 10, true, 30.0f}, {12.0, 0, true, 30.0f},
    };
    Party& party = spawn({regulars(10)}, 2.5f, 2.5f);
    party.base_speed = 5.0f;
    party.speed_multiplier = 2.0f;
    for (const Case& c : cases) {
        set_hour(c.hour);
        party.current_terrain = c.terrain;
        party.flags = c.ship ? (party.flags | kPartyOnWater) : (party.flags & ~kPartyOnWater);
        EXPECT_NEAR(party.get_current_speed(), c.speed, 1e-5f) << c.hour << " h on " << c.terrain;
    }
}

}  // namespace zyn::campaign
