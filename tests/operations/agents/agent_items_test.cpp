// Items given to and taken from an agent by the script machine: armour to
// its own slot whatever the operands say, weapons, shields and missile items
// to the asked weapon slot or the first free one (full with the modifier),
// nothing when all four are taken or the item is of another type, and the
// agents and item kinds a script may not name.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "mission/agent/agent.h"
#include "operations/mission_operation_fixture.h"
#include "script/items/item_kind.h"
#include "script/items/item_slot.h"

namespace zyn::operations {
namespace {

// Loads five item kinds, then gives items to and takes them from agents by single script
// statements, comparing the agent's slots before and after. SetUp loads the kinds in the order of
// these constants, so each constant is the kind number a statement names. The table tests work on
// a fresh agent for each row, and kinds() turns its ten slots into one array, so an item landing
// in a wrong slot shows as well as a missing one.
constexpr int32_t kAgentItemsSword = 0;
constexpr int32_t kMail = 1;
constexpr int32_t kAgentItemsArrows = 2;
constexpr int32_t kHorse = 3;
constexpr int32_t kShield = 4;
// Serves both as the arrows' maximum when they are loaded and as the amount a given quiver must
// hold.
constexpr int32_t kArrowCount = 30;
constexpr int32_t kBodyArmourSlot = 5;
// Stands for an empty slot in the held and left lists, and for "no slot receives it" in given_at.
constexpr int32_t kNone = -1;

class AgentItemOperationTest : public MissionOperationTest {
protected:
    void SetUp() override
    {
        MissionOperationTest::SetUp();
        script::ItemText sword;
        sword.id = "itm_sword";
        sword.flags = script::kItemTypeOneHanded;
        script::ItemText mail;
        mail.id = "itm_mail";
        mail.flags = script::kItemTypeBodyArmor;
        script::ItemText arrows;
        arrows.id = "itm_arrows";
        arrows.flags = script::kItemTypeArrows;
        arrows.max_ammo = kArrowCount;
        script::ItemText horse;
        horse.id = "itm_horse";
        horse.flags = script::kItemTypeHorse;
        script::ItemText shield;
        shield.id = "itm_shield";
        shield.flags = script::kItemTypeShield;
        shield.hit_points = 100;
        // A kind's number is its place in this list, so the order must match the constants above:
        // sword 0, mail 1, arrows 2, horse 3, shield 4.
        load_item_kinds({sword, mail, arrows, horse, shield});
        // The id checks read this count, so it must follow the loading. With five kinds, 99 and -4
        // are refused in the last test.
        script::script_record_counts().item_kinds = script::item_kind_count();
    }
    // The kinds of the agent's ten slots.
    static std::array<int32_t, mission::kAgentItemSlotCount> kinds(const mission::Agent& agent)
    {
        std::array<int32_t, mission::kAgentItemSlotCount> out{};
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = agent.items[i].kind;
        return out;
    }
};

TEST_F(AgentItemOperationTest, AnItemGoesToItsSlotByTheRulesOfItsType)
{
    struct Case {
        const char* what;
        std::vector<int32_t> held;  // kinds already in weapon slots 0..3 (-1 empty)
        int32_t kind;
        // Operand 3 asks for index 2 of the agent's items, while given_at below counts from 0.
        int64_t slot;  // 1-based operand
        int64_t modifier;
        int32_t given_at;  // the slot that receives it; -1 none
        int32_t modifier_after;
    };
    // Two rows show the fallback: with swords at indices 0 and 2, asking for slot 3 finds index 2
    // taken and gives index 1; slot 9 names no weapon slot, so the first free index, again 1
    // behind the sword at 0, is used. A modifier of 7 is kept, one of 43 becomes 0.
    const Case cases[] = {
        {"a sword to the asked empty slot", {}, kAgentItemsSword, 3, 7, 2, 7},
        {"a sword when the asked slot is taken",
         {kAgentItemsSword, kNone, kAgentItemsSword},
         kAgentItemsSword,
         3,
         0,
         1,
         0},
        {"a sword with a slot outside 1..4", {kAgentItemsSword}, kAgentItemsSword, 9, 0, 1, 0},
        {"a sword when all four are taken",
         {kAgentItemsSword, kAgentItemsSword, kAgentItemsArrows, kAgentItemsSword},
         kAgentItemsSword,
         2,
         0,
         kNone,
         0},
        {"arrows, filled", {}, kAgentItemsArrows, 1, 0, 0, 0},
        {"a modifier past 42 leaves the item plain", {}, kAgentItemsArrows, 2, 43, 1, 0},
        {"a shield", {kAgentItemsSword}, kShield, 1, 0, 1, 0},
        {"body armour ignores slot and modifier", {}, kMail, 2, 9, kBodyArmourSlot, 0},
        {"a horse is given no slot", {}, kHorse, 1, 0, kNone, 0},
    };
    for (const Case& c : cases) {
        mission::Agent& agent = add_agent();
        for (size_t i = 0; i < c.held.size(); ++i)
            if (c.held[i] >= 0)
                agent.items[i] = script::ItemSlot(c.held[i]);
        // Read after the held items are placed, then altered in the one slot that should change,
        // so the comparison also proves that the other nine stay as they were.
        std::array<int32_t, mission::kAgentItemSlotCount> expected = kinds(agent);
        if (c.given_at >= 0)
            expected[static_cast<size_t>(c.given_at)] = c.kind;

        // The statement succeeds even in the rows where nothing is given: a full set of weapon
        // slots or a horse is no script error.
        ASSERT_TRUE(run(script::kOpGiveAgentItem, {agent.id(), c.kind, c.slot, c.modifier})) << c.what;
        EXPECT_EQ(kinds(agent), expected) << c.what;
        // With no receiving slot the index would be -1, and the body armour's slot lies past the
        // weapon slots; these rows end with the slot comparison.
        if (c.given_at < 0 || c.given_at >= mission::kWeaponSlotCount)
            continue;
        const script::ItemSlot& given = agent.items[static_cast<size_t>(c.given_at)];
        EXPECT_EQ(given.get_modifier(), c.modifier_after) << c.what;
        if (c.kind == kAgentItemsArrows) {
            EXPECT_EQ(given.get_ammo_left(), kArrowCount) << c.what << ": a given item comes full";
        }
    }
}

TEST_F(AgentItemOperationTest, AKindIsTakenFromTheAskedSlotOrFromEverySlot)
{
    struct Case {
        const char* what;
        int64_t slot;
        std::array<int32_t, 4> left;
    };
    // The agent holds sword, arrows, sword, sword. Slot 3 is index 2 and holds a sword, so that
    // one alone goes. Slot 2 is index 1 and holds arrows, so the request falls back to removing
    // the swords from all the slots, just as slot 0 does.
    const Case cases[] = {
        {"the asked slot holds it", 3, {kAgentItemsSword, kAgentItemsArrows, kNone, kAgentItemsSword}},
        {"the asked slot holds another", 2, {kNone, kAgentItemsArrows, kNone, kNone}},
        {"no slot asked", 0, {kNone, kAgentItemsArrows, kNone, kNone}},
    };
    for (const Case& c : cases) {
        mission::Agent& agent = add_agent();
        agent.items[0] = script::ItemSlot(kAgentItemsSword);
        agent.items[1] = script::ItemSlot(kAgentItemsArrows);
        agent.items[2] = script::ItemSlot(kAgentItemsSword);
        agent.items[3] = script::ItemSlot(kAgentItemsSword);
        // The slot operand is 1-based here too, which leaves 0 free to mean that no slot is asked
        // for.
        ASSERT_TRUE(run(script::kOpRemoveAgentItem, {agent.id(), kAgentItemsSword, c.slot})) << c.what;
        for (size_t i = 0; i < c.left.size(); ++i)
            EXPECT_EQ(agent.items[i].kind, c.left[i]) << c.what << " slot " << i;
    }
}

TEST_F(AgentItemOperationTest, AnAgentOrItemKindAScriptMayNotNameIsReported)
{
    mission::Agent& agent = add_agent();
    // Taken before the refused statements, to show at the end that none of them touched the
    // agent's items.
    const std::array<int32_t, mission::kAgentItemSlotCount> before = kinds(agent);
    // Each operand is tried on its own: the agent is wrong while the kind is good, then the
    // reverse, for both giving and taking. The expected text carries the refused number itself.
    const RefusedCase cases[] = {
        {script::kOpGiveAgentItem,
         {agent.id() + 40, kAgentItemsSword, 1, 0},
         "Invalid Agent ID: " + std::to_string(agent.id() + 40)},
        {script::kOpGiveAgentItem, {agent.id(), 99, 1, 0}, "Invalid Item Kind ID: 99"},
        {script::kOpRemoveAgentItem, {-1, kAgentItemsSword, 1}, "Invalid Agent ID: -1"},
        {script::kOpRemoveAgentItem, {agent.id(), -4, 1}, "Invalid Item Kind ID: -4"},
    };
    for (const RefusedCase& c : cases)
        expect_refused(c);
    EXPECT_EQ(kinds(agent), before);
}

}  // namespace
}  // namespace zyn::operations
