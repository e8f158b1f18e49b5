// The ammunition settlement after a mission: every troop restocked and
// unloaded (the player troop keeps what it used of all but arrows, bolts,
// shields and thrown weapons), and the rounds the player's pistols and
// muskets hold paid for from its bullets.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "campaign/game_party_fixture.h"
#include "script/items/item_kind.h"
#include "script/items/item_slot.h"

namespace zyn::campaign {
namespace {

// Runs the campaign's ammunition bookkeeping on troops whose slots are filled by hand, then
// compares the slots with a list of kind and count pairs. The fixture loads five item kinds and
// clears two heroes, slot() builds items and contents() reads them back. One count byte has two
// meanings here: rounds used for arrows and bullets, rounds loaded for a pistol or musket. Two
// entry points are tried: settle_ammunition_after_battle, which treats the troops, and
// charge_loaded_shots, which touches the player's loaded weapons and bullets.
constexpr int32_t kArrows = 1;
constexpr int32_t kPistol = 2;
constexpr int32_t kMusket = 3;
constexpr int32_t kBullets = 4;
// A bullets slot with count n has 20 - n rounds left, so 18 used leaves 2 and 20 used is an empty
// pouch.
constexpr int32_t kPouchRounds = 20;
// The kind an emptied pouch's slot shows once the item is dropped from it.
constexpr int32_t kNoItem = -1;

// (kind, count byte) of each slot; an empty slot is (-1, 0).
using Contents = std::vector<std::pair<int32_t, int32_t>>;

class GameAmmunitionTest : public GamePartyTest {
protected:
    void SetUp() override
    {
        GamePartyTest::SetUp();
        // The item type goes into the low part of the flags, and max_ammo bounds the count byte:
        // 30 arrows, 1 pistol round, 2 musket rounds.
        const auto item = [](const char* id, int32_t type, int32_t max_ammo) {
            test_support::ItemText text;
            text.id = id;
            text.flags = static_cast<uint64_t>(type);
            text.max_ammo = max_ammo;
            return text;
        };
        // A kind number is the position in this list, so the order must match kArrows to kBullets
        // above. The first entry fills position 0, which the tests leave unused.
        load_item_kinds({item("itm_none", script::kItemTypeGoods, 0), item("itm_arrows", script::kItemTypeArrows, 30),
                         item("itm_pistol", script::kItemTypePistol, 1), item("itm_musket", script::kItemTypeMusket, 2),
                         item("itm_bullets", script::kItemTypeBullets, kPouchRounds)});
        // Cleared so that slots a test leaves alone hold no bullets or loaded weapons that would
        // change what is paid. The recruit is not cleared here.
        for (const int32_t troop : {kPlayerHero, kHero}) {
            script::get_troop(troop).inventory.fill(script::ItemSlot());
            script::get_troop(troop).equipment.fill(script::ItemSlot());
        }
    }

    // An item of that kind with that count byte (rounds used or loaded).
    static script::ItemSlot slot(int32_t kind, int32_t count)
    {
        script::ItemSlot item(kind);
        item.set_amount_byte(count);
        return item;
    }
    // Reads the first n slots of equipment or inventory, whatever the array's length. The index is
    // unchecked, so n must not exceed N.
    template <size_t N>
    static Contents contents(const std::array<script::ItemSlot, N>& slots, size_t n)
    {
        Contents out;
        // An empty slot is reported with count 0 without reading its byte, which lets expectations
        // write it as (-1, 0).
        for (size_t i = 0; i < n; ++i)
            out.emplace_back(slots[i].kind, slots[i].is_empty() ? 0 : slots[i].get_used_amount());
        return out;
    }
};

TEST_F(GameAmmunitionTest, EveryTroopIsRestockedAndUnloadedThePlayerKeepingItsUsedBullets)
{
    script::Troop& player = script::get_troop(kPlayerHero);
    script::Troop& other = script::get_troop(kHero);
    for (script::Troop* troop : {&player, &other}) {
        // The pistol is empty on purpose: with no round loaded there is nothing to pay for, so the
        // 7 used bullets can change by restocking alone.
        troop->equipment[0] = slot(kPistol, 0);
        troop->equipment[1] = slot(kArrows, 12);
        troop->inventory[0] = slot(kBullets, 7);
    }
    campaign().settle_ammunition_after_battle();

    EXPECT_EQ(contents(player.equipment, 2), (Contents{{kPistol, 0}, {kArrows, 0}})) << "arrows restocked";
    EXPECT_EQ(contents(player.inventory, 1), (Contents{{kBullets, 7}})) << "the player's bullets stay used";
    EXPECT_EQ(contents(other.equipment, 2), (Contents{{kPistol, 0}, {kArrows, 0}}));
    EXPECT_EQ(contents(other.inventory, 1), (Contents{{kBullets, 0}})) << "another troop's bullets come back";
}

// No bullets are placed in these slots, yet the weapons must end at 0. That differs from
// charge_loaded_shots, which leaves a weapon loaded when nothing can pay for it. Both equipment
// and an inventory slot behind empty ones are covered.
TEST_F(GameAmmunitionTest, EveryTroopsLoadedWeaponsAreUnloaded)
{
    for (const int32_t troop : {kPlayerHero, kHero, kRecruit}) {
        script::get_troop(troop).equipment[0] = slot(kMusket, 2);
        script::get_troop(troop).inventory[3] = slot(kPistol, 1);
    }
    campaign().settle_ammunition_after_battle();
    for (const int32_t troop : {kPlayerHero, kHero, kRecruit}) {
        EXPECT_EQ(script::get_troop(troop).equipment[0].get_used_amount(), 0) << troop;
        EXPECT_EQ(script::get_troop(troop).inventory[3].get_used_amount(), 0) << troop;
    }
}

// Lists start at slot 0. The comparison covers as many slots as the expected list has, so a slot
// that should end up empty must be written out as (kNoItem, 0).
struct ChargeCase {
    std::string what;
    Contents equipment;  // the first slots
    Contents inventory;
    Contents expected_equipment;
    Contents expected_inventory;
};

TEST_F(GameAmmunitionTest, TheRoundsThePlayersFirearmsHoldArePaidFromItsBullets)
{
    // In the first case 1 + 2 rounds are loaded. The first pouch has 20 - 18 = 2 left, pays both
    // and goes; the second pays the third and shows 1 used. In the second case a single bullet is
    // left, so the equipped pistol is unloaded and the musket in the inventory keeps its 2.
    const std::vector<ChargeCase> cases = {
        {"three loaded rounds: the first pouch empties and is dropped, the second pays one",
         {{kPistol, 1}, {kMusket, 2}},
         {{kBullets, kPouchRounds - 2}, {kBullets, 0}},
         {{kPistol, 0}, {kMusket, 0}},
         {{kNoItem, 0}, {kBullets, 1}}},
        {"too few bullets: the weapons are unloaded by what was paid, equipment first",
         {{kPistol, 1}},
         {{kBullets, kPouchRounds - 1}, {kMusket, 2}},
         {{kPistol, 0}},
         {{kNoItem, 0}, {kMusket, 2}}},
        {"no bullets: nothing is paid and the weapons stay loaded",
         {{kMusket, 2}},
         {{kArrows, 3}},
         {{kMusket, 2}},
         {{kArrows, 3}}},
        {"nothing loaded: the bullets stay", {{kPistol, 0}}, {{kBullets, 5}}, {{kPistol, 0}}, {{kBullets, 5}}},
        {"inventory pouches pay before equipped ones",
         {{kBullets, 0}, {kPistol, 1}},
         {{kBullets, 4}},
         {{kBullets, 0}, {kPistol, 0}},
         {{kBullets, 5}}},
    };
    script::Troop& player = script::get_troop(kPlayerHero);
    for (const ChargeCase& c : cases) {
        // The same troop serves all cases, so pouches and weapons of the previous case must go
        // before the next one is laid out.
        player.inventory.fill(script::ItemSlot());
        player.equipment.fill(script::ItemSlot());
        for (size_t i = 0; i < c.equipment.size(); ++i)
            player.equipment[i] = slot(c.equipment[i].first, c.equipment[i].second);
        for (size_t i = 0; i < c.inventory.size(); ++i)
            player.inventory[i] = slot(c.inventory[i].first, c.inventory[i].second);
        campaign().charge_loaded_shots();
        EXPECT_EQ(contents(player.equipment, c.expected_equipment.size()), c.expected_equipment) << c.what;
        EXPECT_EQ(contents(player.inventory, c.expected_inventory.size()), c.expected_inventory) << c.what;
    }
}

TEST_F(GameAmmunitionTest, ItemsPastTheInventorysCapacityAreNotSettled)
{
    script::Troop& player = script::get_troop(kPlayerHero);
    // The capacity is the first index outside the usable part of the inventory array. The
    // assertion below keeps the write to that index inside the array.
    const size_t beyond = static_cast<size_t>(player.get_inventory_capacity());
    ASSERT_LT(beyond, player.inventory.size());
    player.equipment[0] = slot(kPistol, 1);
    // A full pouch, the sole bullets the player has. If it were counted, the pistol would drop to
    // 0 and the pouch would show 1 used.
    player.inventory[beyond] = slot(kBullets, 0);
    campaign().charge_loaded_shots();
    EXPECT_EQ(player.equipment[0].get_used_amount(), 1);
    EXPECT_EQ(player.inventory[beyond].get_used_amount(), 0);
}

}  // namespace
}  // namespace zyn::campaign
