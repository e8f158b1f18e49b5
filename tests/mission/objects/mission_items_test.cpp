// Items in the mission: the slot a picked or given item goes to, ammunition
// merging, pick-up within reach, and dropping (a launcher's ammunition
// goes with it).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "mission/objects/mission_items.h"
#include "mission/objects/mission_object.h"
#include "mission/mission_fixture.h"
#include "script/items/item_kind.h"

namespace zyn::mission {
namespace {

class MissionItemsTest : public MissionTest {
protected:
    // Registers seven item kinds whose flags decide which rule of the slot table applies.
    // Ammunition also gets a max_ammo, because the rounds left are that number less the spent ones
    // in the slot: arrows with 20 of 30 spent have 10 left.
    void SetUp() override
    {
        MissionTest::SetUp();
        script::ItemText sword;
        sword.id = "itm_sword";
        sword.flags = script::kItemTypeOneHanded;
        script::ItemText arrows;
        arrows.id = "itm_arrows";
        arrows.flags = script::kItemTypeArrows;
        arrows.max_ammo = 30;
        script::ItemText barbed = arrows;
        barbed.id = "itm_barbed_arrows";
        script::ItemText bolts;
        bolts.id = "itm_bolts";
        bolts.flags = script::kItemTypeBolts;
        bolts.max_ammo = 20;
        script::ItemText bow;
        bow.id = "itm_bow";
        bow.flags = script::kItemTypeBow;
        script::ItemText crossbow;
        crossbow.id = "itm_crossbow";
        crossbow.flags = script::kItemTypeCrossbow;
        script::ItemText shield;
        shield.id = "itm_shield";
        shield.flags = script::kItemTypeShield;
        shield.hit_points = 100;
        load_item_kinds({sword, arrows, barbed, bolts, bow, crossbow, shield});
    }
    // Empties the mission before the base fixture is torn down, so that agents and objects of one
    // test are not there for the next.
    void TearDown() override
    {
        the_mission().clear();
        MissionTest::TearDown();
    }

    // Each number is the position of its kind in the list given to load_item_kinds, so reordering
    // that list makes the tests use other kinds without any error.
    static constexpr int32_t kSword = 0, kArrows = 1, kBarbed = 2, kBolts = 3, kBow = 4, kCrossbow = 5, kShield = 6;
    static constexpr int32_t kEmpty = -1;

    // A slot of that kind with `amount` in its low part (rounds spent, or a shield's hit points).
    static script::ItemSlot slot(int32_t kind, uint32_t amount = 0)
    {
        return kind < 0 ? script::ItemSlot() : script::ItemSlot(kind, amount);
    }
    // Adds a new agent on every call, so cases never share an inventory. The two hands hold slot
    // numbers from 0 to 3, not item kinds, and -1 is an empty hand.
    Agent& carrying(const std::array<script::ItemSlot, 4>& slots, int32_t weapon_hand, int32_t shield_hand)
    {
        Agent& agent = add_agent();
        for (size_t i = 0; i < slots.size(); ++i)
            agent.items[i] = slots[i];
        agent.wielded = {weapon_hand, shield_hand};
        return agent;
    }
    int32_t live_objects() const
    {
        int32_t count = 0;
        const MissionObjectPool& pool = the_mission().mission_object_pool;
        for (int32_t id = pool.first_live_index(); id < pool.count_in_use(); pool.next_live_index(id))
            ++count;
        return count;
    }
};

// Checks the decision alone, without a pick-up. Ammunition with room for all the rounds beats an
// empty slot; an empty slot beats ammunition with only some room, and also a broken shield in an
// earlier slot. The item in hand gives way only after these, and slot -1 means that the item
// cannot be taken.
TEST_F(MissionItemsTest, TheSlotTableDecidesWhereAnItemGoes)
{
    struct Case {
        const char* name;
        std::array<script::ItemSlot, 4> slots;
        int32_t weapon_hand;
        int32_t shield_hand;
        script::ItemSlot picked;
        ItemSlotChoice expected;
    };
    // Room is what the held bundle has spent. Picked arrows with 20 of 30 spent bring 10 rounds: a
    // held bundle with 25 spent takes them all, while one with 5 spent does not and leaves them to
    // the empty slot 2. With no slot empty, those 5 are enough to merge. The case with 29 spent
    // brings a single round.
    const Case cases[] = {
        {"arrows join arrows with room for all of them",
         {slot(kBow), slot(kArrows, 20), slot(kEmpty), slot(kEmpty)},
         0,
         -1,
         slot(kArrows, 20),
         {1, true}},
        {"arrows of another kind count as the same",
         {slot(kBow), slot(kBarbed, 25), slot(kEmpty), slot(kEmpty)},
         0,
         -1,
         slot(kArrows, 20),
         {1, true}},
        {"bolts never join arrows",
         {slot(kCrossbow), slot(kArrows, 25), slot(kEmpty), slot(kEmpty)},
         0,
         -1,
         slot(kBolts, 10),
         {2, false}},
        {"without room for all, the first empty slot",
         {slot(kBow), slot(kArrows, 5), slot(kEmpty), slot(kEmpty)},
         0,
         -1,
         slot(kArrows, 20),
         {2, false}},
        {"slots full: arrows join arrows with some room",
         {slot(kBow), slot(kArrows, 5), slot(kSword), slot(kShield, 100)},
         0,
         3,
         slot(kArrows, 20),
         {1, true}},
        {"slots full: a broken shield makes way",
         {slot(kSword), slot(kBow), slot(kShield, 0), slot(kArrows, 0)},
         0,
         -1,
         slot(kSword),
         {2, false}},
        {"slots full: spent arrows make way",
         {slot(kSword), slot(kBow), slot(kArrows, 30), slot(kShield, 50)},
         0,
         3,
         slot(kSword),
         {2, false}},
        {"an empty slot after a broken shield wins",
         {slot(kShield, 0), slot(kEmpty), slot(kSword), slot(kSword)},
         2,
         -1,
         slot(kSword),
         {1, false}},
        {"a shield replaces the wielded shield",
         {slot(kSword), slot(kShield, 100), slot(kBow), slot(kArrows, 0)},
         0,
         1,
         slot(kShield, 100),
         {1, false}},
        {"a sword replaces the weapon in hand",
         {slot(kSword), slot(kShield, 100), slot(kBow), slot(kArrows, 0)},
         2,
         1,
         slot(kSword),
         {2, false}},
        {"arrows for the only bow in hand fail",
         {slot(kBow), slot(kSword), slot(kShield, 100), slot(kCrossbow)},
         0,
         2,
         slot(kArrows, 20),
         {-1, false}},
        {"with a second bow, arrows take the place of the one in hand",
         {slot(kBow), slot(kBow), slot(kSword), slot(kShield, 100)},
         0,
         3,
         slot(kArrows, 20),
         {0, false}},
        {"bolts take the place of a bow in hand",
         {slot(kBow), slot(kSword), slot(kShield, 100), slot(kCrossbow)},
         0,
         2,
         slot(kBolts, 10),
         {0, false}},
        {"a single arrow does not replace a weapon",
         {slot(kBow), slot(kSword), slot(kShield, 100), slot(kCrossbow)},
         1,
         2,
         slot(kArrows, 29),
         {-1, false}},
        {"nothing in the weapon hand",
         {slot(kBow), slot(kSword), slot(kShield, 100), slot(kCrossbow)},
         -1,
         -1,
         slot(kSword),
         {-1, false}},
    };
    for (const Case& c : cases) {
        const Agent& agent = carrying(c.slots, c.weapon_hand, c.shield_hand);
        const ItemSlotChoice choice = choose_item_slot(agent, c.picked);
        // Taking slot 1 by merging and taking it by replacement are different outcomes, so both
        // fields are compared.
        EXPECT_EQ(choice.slot, c.expected.slot) << c.name;
        EXPECT_EQ(choice.merge, c.expected.merge) << c.name;
    }
}

TEST_F(MissionItemsTest, MergedRoundsFillSpentOnesAndNoMore)
{
    struct Case {
        uint32_t held_spent;
        uint32_t picked_spent;  // of 30
        int32_t spent_after;
    };
    // The result is the held bundle's spent count less the rounds left in the picked one, and not
    // below 0. With 5 spent, picking 30 - 28 = 2 rounds leaves 3; two full bundles stay at 0,
    // although 30 rounds find no room.
    const Case cases[] = {{20, 20, 10}, {5, 28, 3}, {0, 0, 0}, {30, 0, 0}, {30, 29, 29}};
    for (const Case& c : cases) {
        EXPECT_EQ(merged_spent_rounds(slot(kArrows, c.held_spent), slot(kArrows, c.picked_spent)), c.spent_after)
            << c.held_spent << " + " << c.picked_spent;
    }
}

TEST_F(MissionItemsTest, AnAgentPicksUpWhatLiesWithinReachOfItsHead)
{
    Mission& m = the_mission();
    struct Case {
        const char* name;
        float reach;  // from the agent's head height
        int32_t object_type;
        bool taken;
    };
    // The object lies straight out along x at head height, so the offset is the whole distance.
    // The limit itself is out of reach: 3.49 m passes and 3.5 m does not.
    const Case cases[] = {
        {"3.49 m away", 3.49f, kObjectDroppedItem, true},
        {"3.5 m away", 3.5f, kObjectDroppedItem, false},
        {"a spent missile", 1.0f, kObjectSpentMissile, true},
        {"an item of the scene file", 1.0f, kObjectSceneItem, false},
    };
    for (const Case& c : cases) {
        // Every slot is filled and the arrows in slot 1 have room for 20 rounds, so a taken bundle
        // merges there: 20 spent less 10 picked leaves 10.
        Agent& agent = carrying({slot(kBow), slot(kArrows, 20), slot(kSword), slot(kShield, 100)}, 0, 3);
        agent.position = core::Vec4{10.0f, 10.0f, 0.0f, 0.0f};
        core::Position at;
        at.set_identity();
        at.origin = core::Vec4{10.0f + c.reach, 10.0f, agent.get_height(), 1.0f};
        const int32_t bundle = m.add_mission_object(c.object_type, kArrows, 20, at, -1, -1);  // 10 rounds left
        m.pick_up_item(agent.id(), bundle);
        EXPECT_EQ(m.is_live_mission_object(bundle), !c.taken) << c.name;
        EXPECT_EQ(agent.items[1].get_used_amount(), c.taken ? 10 : 20) << c.name << ": the rounds merged";
        // A refused bundle is still in the pool and would otherwise stay there during the
        // following cases.
        if (m.is_live_mission_object(bundle))
            m.remove_mission_object(bundle, false);
    }
}

TEST_F(MissionItemsTest, AGivenItemDropsWhatItReplaces)
{
    Mission& m = the_mission();
    struct Case {
        const char* name;
        std::array<script::ItemSlot, 4> slots;
        int32_t weapon_hand;
        script::ItemSlot given;
        int32_t slot;
        std::vector<int32_t> dropped_kinds;
    };
    // All four slots are full in both cases. The first has no broken shield or spent ammunition,
    // so the weapon in hand gives way; in the second the shield with 0 hit points in slot 2 does,
    // although slot 0 is in hand.
    const Case cases[] = {
        {"the sword in hand goes to the ground",
         {slot(kSword), slot(kShield, 100), slot(kBow), slot(kCrossbow)},
         0,
         slot(kSword, 0),
         0,
         {kSword}},
        {"a broken shield is not worth dropping",
         {slot(kSword), slot(kBow), slot(kShield, 0), slot(kArrows, 0)},
         0,
         slot(kShield, 100),
         2,
         {}},
    };
    for (const Case& c : cases) {
        Agent& agent = carrying(c.slots, c.weapon_hand, -1);
        ASSERT_TRUE(m.give_item_to_agent(agent.id(), c.given)) << c.name;
        EXPECT_EQ(agent.items[static_cast<size_t>(c.slot)].kind, c.given.kind) << c.name;
        std::vector<int32_t> dropped;
        MissionObjectPool& pool = m.mission_object_pool;
        // Each object is removed before the index moves on, so next_live_index has to work from a
        // slot just freed. Emptying the pool keeps one case's drops out of the next one's list.
        for (int32_t id = pool.first_live_index(); id < pool.count_in_use(); pool.next_live_index(id)) {
            EXPECT_EQ(pool.get(id).type, kObjectDroppedItem) << c.name;
            dropped.push_back(pool.get(id).kind);
            m.remove_mission_object(id, false);
        }
        EXPECT_EQ(dropped, c.dropped_kinds) << c.name;
    }
}

TEST_F(MissionItemsTest, ADroppedBowTakesItsArrowsUnlessAnotherBowStays)
{
    Mission& m = the_mission();
    struct Case {
        const char* name;
        std::array<script::ItemSlot, 4> slots;
        std::vector<int32_t> dropped_kinds;
    };
    // The bow in slot 0 is the one dropped. Alone, it takes both kinds of arrows along, whatever
    // their spent count; with another bow in slot 2 the arrows stay with the agent.
    const Case cases[] = {
        {"the only bow", {slot(kBow), slot(kArrows, 0), slot(kBarbed, 10), slot(kSword)}, {kArrows, kBarbed, kBow}},
        {"a second bow stays", {slot(kBow), slot(kArrows, 0), slot(kBow), slot(kSword)}, {kBow}},
        {"bolts do not go with a bow", {slot(kBow), slot(kBolts, 0), slot(kEmpty), slot(kEmpty)}, {kBow}},
    };
    for (const Case& c : cases) {
        Agent& agent = carrying(c.slots, 0, -1);
        m.drop_wielded_item(agent.id(), -1);
        EXPECT_EQ(agent.wielded[0], -1) << c.name;
        EXPECT_TRUE(agent.items[0].is_empty()) << c.name;
        std::vector<int32_t> dropped;
        MissionObjectPool& pool = m.mission_object_pool;
        for (int32_t id = pool.first_live_index(); id < pool.count_in_use(); pool.next_live_index(id)) {
            dropped.push_back(pool.get(id).kind);
            m.remove_mission_object(id, false);
        }
        // The order of the ids is not part of the check. The expected lists therefore have to be
        // written in ascending kind numbers, as 1, 2, 4 for the only bow.
        std::sort(dropped.begin(), dropped.end());
        EXPECT_EQ(dropped, c.dropped_kinds) << c.name;
    }
    EXPECT_EQ(live_objects(), 0);
}

}  // namespace
}  // namespace zyn::mission
