// Troops' items through the base executor on the scenario campaign: loot
// into a full or nearly full inventory (what the receiver holds is never
// overwritten), merchandise drawn by abundance from a seeded sequence,
// items given and taken with what the player is told, and slots read and
// set by slot number.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "campaign/game.h"
#include "core/files/text_file_reader.h"
#include "core/random/crt_random.h"
#include "operations/campaign/campaign_operation_support.h"
#include "script/interpreter/opcodes.h"
#include "script/interpreter/script_host.h"
#include "script/items/item_kind.h"
#include "script/record_fixture.h"
#include "script/records/troop.h"

namespace zyn::operations {
namespace {

using Lines = std::vector<std::string>;
using Ints = std::vector<int32_t>;

// Item kinds: a sword and an axe (weapons of merchants, the sword sold to
// the player's faction, the axe to the kingdom's), bread (goods with an amount), a ring never traded, a banner a
// beaten troop always gives up, and a shield nobody sells.
constexpr int32_t kSword = 0;
constexpr int32_t kAxe = 1;
constexpr int32_t kBread = 2;
constexpr int32_t kRing = 3;
constexpr int32_t kBanner = 4;
constexpr int32_t kShield = 5;
// The item type shares one word with the flags, so a kind is made by combining a type with flag
// bits, and reading its flags gives both back.
constexpr int32_t kWeaponType = 2;
constexpr int32_t kGoodsType = 11;
constexpr int32_t kHeroCapacity = 30;  // the player's and the companion's inventory
// Slot numbers count the equipment first, as 0 to 9, so inventory index 4 is slot 14.
constexpr int32_t kFirstInventorySlot = 10;
// This is planted in register 0 before a call. No removal in these tests yields it, so it shows
// whether the operation wrote the register.
constexpr int64_t kUntouched = 777;

// The fixture adds six item kinds to the scenario campaign. Tests set up a troop's slots directly,
// run one operation, and compare the slots, the register or the lines told to the player with what
// they expect.
class TroopInventoryTest : public CampaignOperationTest {
protected:
    void SetUp() override
    {
        CampaignOperationTest::SetUp();
        auto kind = [](const char* id, uint64_t flags, int32_t price) {
            script::ItemText item;
            item.id = id;
            // The name is the id without its four leading characters: itm_bread becomes bread, the
            // word the player's messages use.
            item.name = std::string(id + 4);
            item.flags = flags;
            item.price = price;
            return item;
        };
        // A kind's id is its place in this list, so the order has to match the constants above.
        std::vector<script::ItemText> items = {
            kind("itm_sword", kWeaponType | script::kItemFlagMerchandise, 100),
            kind("itm_axe", kWeaponType | script::kItemFlagMerchandise, 60),
            kind("itm_bread", kGoodsType | script::kItemFlagMerchandise, 10),
            kind("itm_ring", kWeaponType | script::kItemFlagMerchandise | script::kItemFlagNoMerchants, 500),
            kind("itm_banner", kWeaponType | script::kItemFlagAlwaysLooted, 40),
            kind("itm_shield", kWeaponType, 30),
        };
        items[kSword].factions = {kPlayerFaction};
        items[kAxe].factions = {kKingdomFaction};
        // This is the amount a new piece of bread holds and the most it can hold. It must be set
        // before the kinds are loaded.
        items[kBread].max_ammo = 50;
        load_item_kinds(items);
        // The scripts' faction count is what makes id 9 invalid in the faction test below.
        script::script_record_counts().factions = kFactionCount;
        // The tests that fill an inventory rely on 30 being the whole capacity. With a larger one,
        // the inventories they call full would still have room.
        ASSERT_EQ(script::get_troop(kCompanion).get_inventory_capacity(), kHeroCapacity);
    }
    void TearDown() override
    {
        script::clear_item_kinds();
        CampaignOperationTest::TearDown();
    }
    static script::Troop& troop(int32_t id) { return script::get_troop(id); }
    // The kinds of the troop's first n inventory slots.
    static Ints kinds(int32_t id, int32_t n)
    {
        // An empty slot is listed as kind -1, so whole inventories can be compared at once, gaps
        // included.
        Ints out;
        for (int32_t i = 0; i < n; ++i)
            out.push_back(troop(id).inventory[static_cast<size_t>(i)].kind);
        return out;
    }
    static void fill_inventory(int32_t id, int32_t kind, int32_t n)
    {
        // The slots are written directly, past the operations, and whatever they held is replaced.
        // A kind of -1 empties them.
        for (int32_t i = 0; i < n; ++i)
            troop(id).inventory[static_cast<size_t>(i)] = script::ItemSlot(kind);
    }
};

// The mend: a full inventory takes nothing, and a nearly full one fills its
// empty slots only; what the receiver carries stays where it is.
TEST_F(TroopInventoryTest, LootNeverOverwritesWhatTheReceiverHolds)
{
    // Banners are always looted, so all eight are on offer each time and chance cannot be the
    // reason why the receiver's items stay.
    for (int32_t s = 0; s < 8; ++s)
        troop(kBandit).equipment[static_cast<size_t>(s)] = script::ItemSlot(kBanner);
    fill_inventory(kCompanion, kShield, kHeroCapacity);
    ASSERT_TRUE(run(script::kOpLootTroop, {kCompanion, kBandit, 100}));
    // The round brackets make a list of 30 shields. Braces would make a list of the two numbers
    // instead.
    EXPECT_EQ(kinds(kCompanion, kHeroCapacity), Ints(kHeroCapacity, kShield));

    // Two empty slots among held items: the banners go there and no further.
    troop(kCompanion).inventory[3] = script::ItemSlot();
    troop(kCompanion).inventory[20] = script::ItemSlot();
    ASSERT_TRUE(run(script::kOpLootTroop, {kCompanion, kBandit, 100}));
    Ints expected(kHeroCapacity, kShield);
    // Eight banners are on offer for two gaps, so exactly slots 3 and 20 change and the other six
    // banners find no place.
    expected[3] = expected[20] = kBanner;
    EXPECT_EQ(kinds(kCompanion, kHeroCapacity), expected);
}

TEST_F(TroopInventoryTest, LootTakesTheSureItemsAndByChanceTheOthersButNeverTheUntradeable)
{
    troop(kBandit).equipment[0] = script::ItemSlot(kBanner);
    // The rings fill inventory indexes 0 to 48. Forty-nine chances at full probability make it
    // plain that none of them can be taken.
    for (int32_t s = 1; s < 50; ++s)
        troop(kBandit).inventory[static_cast<size_t>(s - 1)] = script::ItemSlot(kRing);
    ASSERT_TRUE(run(script::kOpLootTroop, {kCompanion, kBandit, 100}));
    EXPECT_EQ(kinds(kCompanion, 2), (Ints{kBanner, -1}));

    // Cheap bread at full probability is taken on most draws.
    for (int32_t s = 0; s < 49; ++s)
        troop(kBandit).inventory[static_cast<size_t>(s)] = script::ItemSlot(kBread);
    // The banner gives way to bread, so that nothing sure is left and whatever arrives was won by
    // chance.
    troop(kBandit).equipment[0] = script::ItemSlot(kBread);
    ASSERT_TRUE(run(script::kOpLootTroop, {kPlayer, kBandit, 100}));
    int32_t taken = 0;
    for (const int32_t kind : kinds(kPlayer, kHeroCapacity))
        taken += kind == kBread ? 1 : 0;
    // The draws are random, so a range is asked for rather than a number. Of the 50 pieces on
    // offer, no more than 10 may arrive.
    EXPECT_GE(taken, 3);
    EXPECT_LE(taken, 10);

    // No probability, no loot.
    fill_inventory(kVeteran, -1, 10);
    ASSERT_TRUE(run(script::kOpLootTroop, {kVeteran, kBandit, 0}));
    EXPECT_EQ(kinds(kVeteran, 1), Ints{-1});
}

// From the same seed the same stock; a kind of abundance factor 0, an
// untradeable kind and another type are never drawn, a faction's stock only
// lists kinds of that faction.
TEST_F(TroopInventoryTest, MerchandiseIsDrawnByAbundanceFromTheSeededSequence)
{
    // Each call empties the troop and seeds the sequence again. Without the first, old stock would
    // keep its slots, and without the second the two runs would draw different numbers.
    auto stock = [&](std::initializer_list<int64_t> operands, uint32_t opcode) {
        troop(kVeteran).inventory.fill(script::ItemSlot());
        core::crt_srand(42);
        EXPECT_TRUE(run(opcode, operands));
        // One slot more than the 12 items asked for is read, so that the thirteenth shows the
        // drawing stopped in time.
        return kinds(kVeteran, 13);
    };
    const Ints first = stock({kVeteran, kWeaponType, 12}, script::kOpAddMerchandise);
    EXPECT_EQ(stock({kVeteran, kWeaponType, 12}, script::kOpAddMerchandise), first);
    int32_t swords = 0;
    int32_t axes = 0;
    for (int32_t i = 0; i < 12; ++i) {
        swords += first[static_cast<size_t>(i)] == kSword ? 1 : 0;
        axes += first[static_cast<size_t>(i)] == kAxe ? 1 : 0;
    }
    // Swords and axes together account for all 12 draws, which leaves no room for the ring, the
    // banner or the shield, although they are weapons too.
    EXPECT_EQ(swords + axes, 12);
    EXPECT_GT(swords, 0);
    EXPECT_GT(axes, 0);
    EXPECT_EQ(first[12], -1);

    // With the axe at factor 0, the sword is the only weapon left to draw, so the result no longer
    // depends on the seed.
    ASSERT_TRUE(run(script::kOpSetItemAbundanceFactor, {kAxe, 0}));
    Ints only_swords(13, kSword);
    only_swords[12] = -1;
    EXPECT_EQ(stock({kVeteran, kWeaponType, 12}, script::kOpAddMerchandise), only_swords);
}

TEST_F(TroopInventoryTest, AFactionsMerchandiseListsOnlyItsKinds)
{
    troop(kVeteran).inventory.fill(script::ItemSlot());
    ASSERT_TRUE(run(script::kOpAddFactionMerchandise, {kVeteran, kOutlawFaction, kWeaponType, 5}));
    // No weapon belongs to the outlaws, so nothing is added and the first slot stays empty.
    EXPECT_EQ(kinds(kVeteran, 1), Ints{-1});
    ASSERT_TRUE(run(script::kOpAddFactionMerchandise, {kVeteran, kKingdomFaction, kWeaponType, 5}));
    // The axe is the kingdom's only weapon, so all five draws give it, and they fill the inventory
    // from its first slot.
    EXPECT_EQ(kinds(kVeteran, 6), (Ints{kAxe, kAxe, kAxe, kAxe, kAxe, -1}));
    ASSERT_TRUE(run(script::kOpAddFactionMerchandise, {kVeteran, 9, kWeaponType, 5}));
    EXPECT_TRUE(logged("Invalid Faction ID: 9"));
}

TEST_F(TroopInventoryTest, ThePlayersItemsComeAndGoWithWhatHeIsTold)
{
    ASSERT_TRUE(run(script::kOpAddTroopItems, {kPlayer, kBread, 3}));
    ASSERT_TRUE(run(script::kOpRemoveTroopItem, {kPlayer, kBread}));
    context().registers[0] = kUntouched;
    // Three pieces were given and one was taken, so a request for five finds only two. The
    // operation takes those and reports the number really removed.
    ASSERT_TRUE(run(script::kOpRemoveTroopItems, {kPlayer, kBread, 5}));
    // Register 0 receives the worth of what was removed: two pieces of bread at a price of 10 make
    // 20.
    EXPECT_EQ(context().registers[0], 20);
    EXPECT_EQ(told(), (Lines{"Got 3 bread.", "Lost bread.", "Lost 2 bread."}));
    ASSERT_TRUE(run(script::kOpRemoveTroopItems, {kPlayer, kBread, 5}));
    EXPECT_EQ(context().registers[0], 0);
    // Reading the lines also forgets them, so an empty answer here means that removing nothing
    // told the player nothing.
    EXPECT_TRUE(told().empty());

    // Another troop's items change without a word.
    ASSERT_TRUE(run(script::kOpAddTroopItems, {kCompanion, kBread, 2}));
    ASSERT_TRUE(run(script::kOpRemoveTroopItems, {kCompanion, kBread, 1}));
    EXPECT_EQ(context().registers[0], 10);
    EXPECT_TRUE(told().empty());

    context().registers[0] = kUntouched;
    ASSERT_TRUE(run(script::kOpRemoveTroopItems, {kPlayer, 99, 1}));
    EXPECT_TRUE(logged("Invalid Item Kind ID: 99"));
    // A bad item kind leaves the register alone, unlike a valid kind of which the troop has none,
    // which writes 0.
    EXPECT_EQ(context().registers[0], kUntouched);
}

TEST_F(TroopInventoryTest, AGivenItemTakesTheFirstEmptySlotAndAFullInventoryKeepsItsItems)
{
    ASSERT_TRUE(run(script::kOpGiveTroopItem, {kCompanion, kSword, 3}));
    EXPECT_EQ(troop(kCompanion).inventory[0].kind, kSword);
    EXPECT_EQ(troop(kCompanion).inventory[0].get_modifier(), 3);
    ASSERT_TRUE(run(script::kOpGiveTroopItem, {kCompanion, kSword, 60}));
    // Modifier 60 is not accepted, but the sword is still given, in the next empty slot and with
    // modifier 0.
    EXPECT_EQ(troop(kCompanion).inventory[1].get_modifier(), 0);

    // The player and another troop are both tried with a full inventory, and for neither does the
    // sword replace a shield.
    fill_inventory(kPlayer, kShield, kHeroCapacity);
    ASSERT_TRUE(run(script::kOpGiveTroopItem, {kPlayer, kSword, 0}));
    EXPECT_EQ(kinds(kPlayer, kHeroCapacity), Ints(kHeroCapacity, kShield));
    fill_inventory(kCompanion, kShield, kHeroCapacity);
    ASSERT_TRUE(run(script::kOpGiveTroopItem, {kCompanion, kSword, 0}));
    EXPECT_EQ(kinds(kCompanion, kHeroCapacity), Ints(kHeroCapacity, kShield));
}

TEST_F(TroopInventoryTest, SlotsAreReadAndSetBySlotNumberWithinTheCapacity)
{
    const int32_t bread_slot = kFirstInventorySlot + 4;
    ASSERT_TRUE(run(script::kOpSetTroopSlotItem, {kCompanion, bread_slot, kBread}));
    EXPECT_EQ(troop(kCompanion).inventory[4].kind, kBread);
    EXPECT_EQ(compute(script::kOpStoreTroopSlotItem, 0, {kCompanion, bread_slot}), kBread);
    // A piece of bread set into a slot starts with its full amount, the 50 given to its kind.
    EXPECT_EQ(compute(script::kOpStoreTroopSlotAmount, 0, {kCompanion, bread_slot}), 50);
    EXPECT_EQ(compute(script::kOpStoreTroopSlotMaxAmount, 0, {kCompanion, bread_slot}), 50);
    ASSERT_TRUE(run(script::kOpSetTroopSlotAmount, {kCompanion, bread_slot, 20}));
    EXPECT_EQ(compute(script::kOpStoreTroopSlotAmount, 0, {kCompanion, bread_slot}), 20);
    ASSERT_TRUE(run(script::kOpSetTroopSlotAmount, {kCompanion, bread_slot, 80}));
    // An amount above the most the kind can hold is cut down to it, so 80 is stored as 50.
    EXPECT_EQ(compute(script::kOpStoreTroopSlotAmount, 0, {kCompanion, bread_slot}), 50);
    ASSERT_TRUE(run(script::kOpSetTroopSlotModifier, {kCompanion, bread_slot, 7}));
    EXPECT_EQ(compute(script::kOpStoreTroopSlotModifier, 0, {kCompanion, bread_slot}), 7);
    ASSERT_TRUE(run(script::kOpSetTroopSlotModifier, {kCompanion, bread_slot, 43}));
    // Modifier 43 is refused and the 7 set before stays. Giving an item with a bad modifier falls
    // back to 0 instead.
    EXPECT_EQ(compute(script::kOpStoreTroopSlotModifier, 0, {kCompanion, bread_slot}), 7);
    // Setting the amount to 0 uses the item up, so the slot is emptied and reads -1 afterwards.
    ASSERT_TRUE(run(script::kOpSetTroopSlotAmount, {kCompanion, bread_slot, 0}));
    EXPECT_EQ(compute(script::kOpStoreTroopSlotItem, 0, {kCompanion, bread_slot}), -1);

    // The equipment is slots 0-9.
    ASSERT_TRUE(run(script::kOpSetTroopSlotItem, {kCompanion, 8, kSword}));
    EXPECT_EQ(troop(kCompanion).equipment[8].kind, kSword);
    ASSERT_TRUE(run(script::kOpSetTroopSlotItem, {kCompanion, 8, -1}));
    EXPECT_TRUE(troop(kCompanion).equipment[8].is_empty());

    // The count covers equipment and inventory, 10 and 30. The valid slots are therefore 0 to 39,
    // and 40 is the first one outside.
    EXPECT_EQ(compute(script::kOpStoreTroopSlotCount, 0, {kCompanion}), kHeroCapacity + 10);
    // Out of range and bad troops read -1; a bad troop is reported.
    struct Case {
        int64_t troop;
        int64_t slot;
        bool reported;
    };
    for (const Case c : {Case{kCompanion, kHeroCapacity + 10, false}, Case{kCompanion, -1, false}, Case{99, 0, true}}) {
        clear_log();
        EXPECT_EQ(compute(script::kOpStoreTroopSlotItem, 5, {c.troop, c.slot}), -1) << c.slot;
        EXPECT_EQ(compute(script::kOpStoreTroopSlotModifier, 5, {c.troop, c.slot}), -1) << c.slot;
        // A slot out of range is answered in silence, so the report must appear for the bad troop
        // and for no other row.
        EXPECT_EQ(logged("Invalid Troop ID: 99"), c.reported) << c.slot;
    }
    ASSERT_TRUE(run(script::kOpSetTroopSlotItem, {kCompanion, kHeroCapacity + 10, kSword}));
    // Slot 40 would be inventory index 30, which the array has but the companion's capacity does
    // not include. An empty slot there shows that the capacity is the limit.
    EXPECT_TRUE(troop(kCompanion).inventory[kHeroCapacity].is_empty());
}

TEST_F(TroopInventoryTest, RandomItemsAreThrownOutButNeverTheUntradeable)
{
    fill_inventory(kCompanion, kRing, kHeroCapacity);
    ASSERT_TRUE(run(script::kOpRemoveRandomInventoryItems, {kCompanion, 5}));
    // Rings are all the companion carries, so with nothing that may be thrown out the request for
    // five changes nothing.
    EXPECT_EQ(kinds(kCompanion, kHeroCapacity), Ints(kHeroCapacity, kRing));

    fill_inventory(kCompanion, kShield, kHeroCapacity);
    ASSERT_TRUE(run(script::kOpRemoveRandomInventoryItems, {kCompanion, 5}));
    // Whichever five shields are drawn, the 25 left stand together at the front and the gaps move
    // to the end, so index 25 is the first empty one.
    EXPECT_EQ(kinds(kCompanion, kHeroCapacity - 5), Ints(kHeroCapacity - 5, kShield));
    EXPECT_EQ(kinds(kCompanion, kHeroCapacity)[kHeroCapacity - 5], -1);

    ASSERT_TRUE(run(script::kOpClearTroopInventory, {kCompanion}));
    EXPECT_EQ(kinds(kCompanion, kHeroCapacity), Ints(kHeroCapacity, -1));
    EXPECT_EQ(compute(script::kOpStoreItemKindFlags, 0, {kRing}),
              static_cast<int64_t>(kWeaponType | script::kItemFlagMerchandise | script::kItemFlagNoMerchants));
}

}  // namespace
}  // namespace zyn::operations
