// An agent's items: their weight, which slot each hand wields as weapons
// are cycled or chosen, and the wield triggers.

#include <gtest/gtest.h>

#include "mission/agent/agent.h"
#include "mission/agent/wielded_items.h"
#include "mission/mission.h"
#include "mission/mission_fixture.h"
#include "script/items/item_kind.h"

namespace zyn::mission {
namespace {

// Set on every weapon kind built in SetUp, and on neither the shields nor the arrows.
constexpr uint64_t kWeaponHand = 0x400000;
// Only the great sword carries this bit, and it is the weapon that frees the shield hand in the
// tests below.
constexpr uint64_t kTwoHands = 0x200000;

// The fixture loads a small table of item kinds and puts them into the slots of a bare agent; the
// tests then cycle, wield or run an update and read the hands back. In the wielded pair, entry 0
// is the weapon hand and entry 1 the shield hand. Each holds a slot index, not an item, and -1
// means an empty hand.
class AgentEquipmentTest : public MissionTest {
protected:
    void SetUp() override
    {
        MissionTest::SetUp();
        script::ItemText sword;
        sword.id = "itm_sword";
        sword.flags = script::kItemTypeOneHanded | kWeaponHand;
        sword.weight = 1.5f;
        // A copy of the sword, so only the id and weight differ and both cycle as the same sort of
        // weapon.
        script::ItemText axe = sword;
        axe.id = "itm_axe";
        axe.weight = 3.0f;
        script::ItemText shield_a;
        shield_a.id = "itm_shield_a";
        shield_a.flags = script::kItemTypeShield;
        shield_a.weight = 4.0f;
        shield_a.hit_points = 100;
        script::ItemText shield_b = shield_a;
        shield_b.id = "itm_shield_b";
        shield_b.weight = 5.0f;
        script::ItemText arrows;
        arrows.id = "itm_arrows";
        arrows.flags = script::kItemTypeArrows;
        arrows.weight = 3.0f;
        arrows.max_ammo = 30;
        script::ItemText great_sword = sword;
        great_sword.id = "itm_great_sword";
        great_sword.flags = script::kItemTypeTwoHanded | kWeaponHand | kTwoHands;
        // A lance whose next kind is its alternate mode, that mode, and a
        // last kind that claims an alternate the table does not hold.
        script::ItemText lance = sword;
        lance.id = "itm_lance";
        // The alternate mode is found by position, as the kind after this one, so the couched
        // lance must directly follow the lance in the loaded list.
        lance.flags = script::kItemTypePolearm | kWeaponHand | script::kItemFlagNextIsAlternate;
        script::ItemText lance_couched = sword;
        lance_couched.id = "itm_lance_couched";
        lance_couched.flags = script::kItemTypePolearm | kWeaponHand;
        // Copied from the lance, so it keeps the flag that announces an alternate. As the last
        // kind loaded it has no kind after it.
        script::ItemText dangling = lance;
        dangling.id = "itm_dangling";
        // The position in this list is the kind number, so the constants at the end of the class
        // must keep the same order. The couched lance is number 7 and is reached as kLance + 1.
        load_item_kinds({sword, axe, shield_a, shield_b, arrows, great_sword, lance, lance_couched, dangling});
    }

    // A human with no entity: meshes and the figure stay out of the way.
    Agent& equipped(std::initializer_list<std::pair<int32_t, script::ItemSlot>> slots)
    {
        Agent& agent = add_agent();
        for (const auto& [slot, item] : slots)
            agent.items[static_cast<size_t>(slot)] = item;
        return agent;
    }

    static constexpr int32_t kSword = 0, kAxe = 1, kShieldA = 2, kShieldB = 3, kArrows = 4, kGreatSword = 5;
    // Nine kinds are loaded, numbers 0 to 8, so 99 finds none.
    static constexpr int32_t kLance = 6, kDangling = 8, kOutsideTable = 99;
};

TEST_F(AgentEquipmentTest, TwoIntactShieldsWeighFiveTimesEach)
{
    Agent& agent = equipped({{1, script::ItemSlot(kShieldA)}, {2, script::ItemSlot(kShieldB)}});
    // With two intact shields each one adds four times its weight on top of its own: 4 + 16 and 5
    // + 20, 45 in all.
    EXPECT_FLOAT_EQ(agent.get_equipment_weight(), 4.0f + 5.0f + 16.0f + 20.0f);
    // A broken shield weighs nothing and leaves one shield: no extra.
    agent.items[2].word = 0;
    EXPECT_FLOAT_EQ(agent.get_equipment_weight(), 4.0f);
}

TEST_F(AgentEquipmentTest, AmmunitionWeighsThePartLeft)
{
    script::ItemSlot quiver(kArrows);
    quiver.set_ammo_left(10);
    Agent& agent = equipped({{0, script::ItemSlot(kSword)}, {3, quiver}});
    // The kind's weight is that of a full quiver of 30, so ten arrows left weigh 3 * 10 / 30 = 1,
    // and with the sword the total is 2.5.
    EXPECT_FLOAT_EQ(agent.get_equipment_weight(), 1.5f + 3.0f * 10.0f / 30.0f);
}

TEST_F(AgentEquipmentTest, CyclingTheWeaponHandGoesThroughTheWeaponsInSlotOrder)
{
    Agent& agent = equipped(
        {{0, script::ItemSlot(kSword)}, {1, script::ItemSlot(kShieldA)}, {2, script::ItemSlot(kAxe)}});
    // The start is written directly, with the wielded and the shown entry on the same slot, so
    // they agree before the first cycle.
    agent.wielded[0] = 0;
    agent.wielded_shown[0] = 0;
    // Slot 1 holds a shield and slot 3 nothing, so both are passed over. After slot 2 the cycle
    // wraps straight to slot 0, with no stop at an empty weapon hand.
    const int32_t expected[] = {2, 0, 2};
    for (int32_t slot : expected) {
        agent.cycle_weapon(0);
        EXPECT_EQ(agent.wielded[0], slot);
        EXPECT_EQ(agent.wielded[1], -1) << "the weapon hand's cycle leaves the shield hand alone";
    }
}

TEST_F(AgentEquipmentTest, CyclingTheShieldHandEndsOnAnEmptyHand)
{
    Agent& agent = equipped(
        {{0, script::ItemSlot(kSword)}, {1, script::ItemSlot(kShieldA)}, {3, script::ItemSlot(kShieldB)}});
    // Starting from an empty hand, the cycle passes over the sword in slot 0 and counts the empty
    // hand as a stop after the last shield, before it begins again.
    const int32_t expected[] = {1, 3, -1, 1};
    for (int32_t slot : expected) {
        agent.cycle_weapon(1);
        EXPECT_EQ(agent.wielded[1], slot);
    }
}

TEST_F(AgentEquipmentTest, ATwoHandedWeaponFreesTheShieldHandAndAShieldTakesItBack)
{
    Agent& agent = equipped({{0, script::ItemSlot(kGreatSword)}, {1, script::ItemSlot(kShieldA)}});
    // The shield is taken up first, so the great sword has something to displace.
    agent.wield_item_slot(1);
    EXPECT_EQ(agent.wielded[1], 1);
    agent.wield_item_slot(0);
    EXPECT_EQ(agent.wielded[0], 0);
    EXPECT_TRUE(agent.shield_hand_free);
    EXPECT_EQ(agent.get_wielded_item(1).kind, -1) << "a free shield hand shows nothing";
    EXPECT_EQ(agent.weapon_class, 4);
    // Cycling the shield hand empties the weapon hand and shows the shield again.
    agent.cycle_weapon(1);
    EXPECT_EQ(agent.wielded[0], -1);
    // A plain step past the only shield would end on an empty hand. Coming from a freed hand, the
    // cycle brings the shield back instead.
    EXPECT_EQ(agent.wielded[1], 1);
    EXPECT_FALSE(agent.shield_hand_free);
    // The weapon class follows what is in the hands: it was 4 with the great sword and changes
    // once only the shield is held.
    EXPECT_EQ(agent.weapon_class, 4096);
}

TEST_F(AgentEquipmentTest, TheWieldedKindIsTheKindOfTheWieldedItem)
{
    // Every hand, grip, wielded slot and mode against the slot copy's kind.
    Agent& agent = equipped({{0, script::ItemSlot(kSword)},
                             {1, script::ItemSlot(kLance)},
                             {2, script::ItemSlot(kDangling)},
                             {3, script::ItemSlot(kOutsideTable, 0)}});
    int32_t alternates = 0;
    // The ranges run past both ends on purpose: hands -1 and 2 do not exist, and slots -1, 4 and 5
    // lie outside the four filled ones. Both lookups have to agree there too, including when
    // neither finds a kind.
    for (int32_t hand = -1; hand <= 2; ++hand) {
        for (const bool free_hand : {false, true}) {
            for (int32_t slot = -1; slot <= 5; ++slot) {
                for (const int32_t mode : {0, 1}) {
                    agent.shield_hand_free = free_hand;
                    // The slot under test goes to the shield hand when that hand is asked for and
                    // otherwise to the weapon hand; the other hand stays empty.
                    agent.wielded = {hand == 1 ? -1 : slot, hand == 1 ? slot : -1};
                    // All entries get the same mode, so the result does not depend on which one is
                    // read.
                    agent.alternate_mode = {mode, mode, mode, mode};
                    const script::ItemKind* expected = agent.get_wielded_item(hand).find_kind();
                    EXPECT_EQ(wielded_kind(agent, hand), expected)
                        << "hand " << hand << " free " << free_hand << " slot " << slot << " mode " << mode;
                    // Counts how often the couched lance was the expected kind. Without this the
                    // comparison could pass while the alternate mode was never reached.
                    alternates += expected == script::find_item_kind(kLance + 1) ? 1 : 0;
                }
            }
        }
    }
    EXPECT_GT(alternates, 0) << "the lance's alternate mode was never wielded";
}

TEST_F(AgentEquipmentTest, EmptyingAWieldedSlotEmptiesTheHand)
{
    Agent& agent = equipped({{0, script::ItemSlot(kSword)}});
    agent.wield_item_slot(0);
    ASSERT_EQ(agent.wielded[0], 0);
    // Kind -1 empties the slot. The hand stores only the slot's index, so it must be reset too, or
    // it would go on pointing at an empty slot.
    agent.set_item_slot_kind(0, -1);
    EXPECT_EQ(agent.wielded[0], -1);
}

TEST_F(AgentEquipmentTest, AClientOnlyAsksTheServer)
{
    core::game_context().network_mode = core::NetworkMode::client;
    Agent& agent = equipped({{0, script::ItemSlot(kSword)}, {2, script::ItemSlot(kShieldA)}});
    agent.cycle_weapon(0);
    agent.cycle_weapon(1);
    EXPECT_EQ(agent.wielded[0], -1);
    EXPECT_EQ(agent.wielded[1], -1);
    // Each cycle call leaves one request bit, 0x20 for the weapon hand and 0x80 for the shield
    // hand, and the second call keeps the first one's bit. The hands themselves do not change.
    EXPECT_EQ(agent.movement_controls, 0x20u | 0x80u);
}

TEST_F(AgentEquipmentTest, TheStepTakesTheWieldRequestsOfTheCommandWord)
{
    struct Case {
        const char* what;
        core::NetworkMode mode;
        std::array<int32_t, 2> before;
        uint32_t requests;
        std::array<int32_t, 2> after;
    };
    // All rows use the same four slots. 0x20 and 0x80 cycle the hands, 0x200 and 0x400 empty them,
    // 0x40 asks for slot 1 and 0x100 for slot 3. With the great sword in hand the shield entry
    // still names slot 2; whether that hand shows anything is a separate flag, checked after the
    // loop.
    const Case cases[] = {
        {"a client's cycling of both hands", core::NetworkMode::standalone_server, {-1, -1}, 0x20 | 0x80, {0, 2}},
        {"the weapon put away", core::NetworkMode::single_player, {0, 2}, 0x200, {-1, 2}},
        {"the shield put away", core::NetworkMode::single_player, {0, 2}, 0x400, {0, -1}},
        {"the great sword for the sword", core::NetworkMode::single_player, {0, 2}, 0x40, {1, 2}},
        {"arrows go to no hand", core::NetworkMode::single_player, {-1, -1}, 0x100, {-1, -1}},
        {"a client waits for the server", core::NetworkMode::client, {-1, -1}, 0x20, {-1, -1}},
        {"no request keeps both hands", core::NetworkMode::single_player, {0, 2}, 0, {0, 2}},
    };
    for (const Case& c : cases) {
        core::game_context().network_mode = c.mode;
        // Every row gets a new agent, so no hand or request is left over from the row before.
        Agent& agent = equipped({{0, script::ItemSlot(kSword)},
                                 {1, script::ItemSlot(kGreatSword)},
                                 {2, script::ItemSlot(kShieldA)},
                                 {3, script::ItemSlot(kArrows)}});
        agent.wielded = c.before;
        agent.movement_controls = c.requests;
        agent.update(0.05f);
        EXPECT_EQ(agent.wielded, c.after) << c.what;
    }
    // The great sword leaves the shield on the arm but shows nothing in that hand.
    core::game_context().network_mode = core::NetworkMode::single_player;
    Agent& agent = equipped({{1, script::ItemSlot(kGreatSword)}, {2, script::ItemSlot(kShieldA)}});
    // Written past wield_item_slot, so nothing has worked out the free shield hand yet and the
    // update itself has to do it.
    agent.wielded = {-1, 2};
    agent.movement_controls = 0x40;
    agent.update(0.05f);
    EXPECT_TRUE(agent.shield_hand_free) << "the wielded items were refreshed";
}

}  // namespace
}  // namespace zyn::mission
