// Items lying in the scene, a division's value, the site's flag, the
// command groups' names and the kinds the mission start's template triggers
// swap, through the script machine: the swaps only in blocks that run with
// one of those triggers' context words.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "campaign/game.h"
#include "campaign/game_group_names.h"
#include "mission/mission.h"
#include "mission/objects/mission_object.h"
#include "mission/teams/group_names.h"
#include "mission/teams/order_message.h"
#include "operations/mission_operation_fixture.h"
#include "support/seam_guard.h"
#include "script/interpreter/script_context.h"
#include "script/items/item_kind.h"
#include "script/records/scene_prop_kind.h"

namespace zyn::operations {
namespace {

using test_support::reg;

// Places objects in the mission's pool, runs item, division, site, naming and swapping statements
// on them, and checks both the returned condition and what was stored or changed. An object's type
// says whether its kind number counts in the item table or the prop table, and the two ranges
// overlap. Most statements go through the fixture's run, but the swaps go through run_with,
// because they act only when the block carries one of the two mission start codes. Results land in
// register 0, which is marked beforehand.
constexpr int64_t kDestination = reg(0);
constexpr int32_t kSceneItemsSword = 0;
constexpr int32_t kShield = 1;
// Prop kinds are numbered by their order in the text SetUp loads. Kind 0 is therefore a crate as a
// prop and a sword as an item.
constexpr int32_t kSceneItemsCrate = 0;
constexpr int32_t kBarrel = 1;
constexpr int32_t kRack = 2;
// Codes handed to run_block as the block's context. The swap test also tries -18 and -21, the
// values just outside this pair.
constexpr int32_t kMissionStart = -19;
constexpr int32_t kMissionStartLate = -20;

class SceneItemsTest : public MissionOperationTest {
protected:
    void SetUp() override
    {
        MissionOperationTest::SetUp();
        script::ItemText sword;
        sword.id = "itm_sword";
        sword.flags = script::kItemTypeOneHanded;
        script::ItemText shield;
        shield.id = "itm_shield";
        shield.flags = script::kItemTypeShield;
        load_item_kinds({sword, shield});
        // Set after loading, since ids are checked against the count: two item kinds make 0 and 1
        // valid. The prop count below works the same way for three kinds.
        script::script_record_counts().item_kinds = script::item_kind_count();
        load_props("3\nspr_crate 0 0 none none 0\nspr_barrel 0 40 none none 0\nspr_rack 0 0 none none 0\n");
        script::script_record_counts().scene_prop_kinds = script::scene_prop_kind_count();
    }
    void TearDown() override
    {
        // Only the group name tests make a Game, but dropping it here covers every test in the
        // fixture.
        campaign::set_game(nullptr);
        MissionOperationTest::TearDown();
    }
    static int32_t add_object(int32_t type, int32_t kind, float x)
    {
        // Returns the new object's number in the pool, which the tests later use both as an
        // operand and to look the object up.
        return the_mission().add_mission_object(type, kind, 0, frame_at(x, 0.0f, 0.0f), -1, -1);
    }
    static mission::MissionObject& object(int32_t id) { return the_mission().get_mission_object(id); }
    // Runs one statement in a block with that context word; its condition.
    static bool run_with(int32_t trigger_code, uint32_t opcode, std::initializer_list<int64_t> operands)
    {
        script::StatementBlock block = test_support::make_block({test_support::TestStatement{opcode, operands}});
        return script::run_block(block, {}, trigger_code);
    }
};

// Placed swords at 0 and 2, a dropped one at 1, a placed shield at 3.
TEST_F(SceneItemsTest, PlacedAndDroppedItemsAreCountedAndFoundByIndex)
{
    const int32_t placed_a = add_object(mission::kObjectSceneItem, kSceneItemsSword, 0.0f);
    // Added between the two placed swords, so a search that did not check the type would return it
    // as the placed sword with index 1.
    const int32_t dropped = add_object(mission::kObjectDroppedItem, kSceneItemsSword, 1.0f);
    const int32_t placed_b = add_object(mission::kObjectSceneItem, kSceneItemsSword, 2.0f);
    (void)add_object(mission::kObjectSceneItem, kShield, 3.0f);
    (void)add_object(mission::kObjectAddedProp, kSceneItemsSword, 4.0f);  // a prop of kind 0, not an item

    struct Case {
        uint32_t opcode;
        int64_t kind, index;  // index -1: a count
        bool found;
        int64_t stored;
    };
    const Case cases[] = {
        {script::kOpStoreSceneItemCount, kSceneItemsSword, -1, true, 2},
        {script::kOpStoreSceneItemCount, kShield, -1, true, 1},
        {script::kOpStoreDroppedItemCount, kSceneItemsSword, -1, true, 1},
        {script::kOpStoreDroppedItemCount, kShield, -1, true, 0},
        {script::kOpStoreSceneItem, kSceneItemsSword, 0, true, std::min(placed_a, placed_b)},  // in pool order
        {script::kOpStoreSceneItem, kSceneItemsSword, 1, true, std::max(placed_a, placed_b)},
        {script::kOpStoreSceneItem, kSceneItemsSword, 2, false, kUntouched},  // the index equal to the count
        {script::kOpStoreSceneItem, kSceneItemsSword, -1, false, kUntouched},
        {script::kOpStoreDroppedItem, kSceneItemsSword, 0, true, dropped},
        {script::kOpStoreDroppedItem, kSceneItemsSword, 1, false, kUntouched},
    };
    for (const Case& c : cases) {
        reg(0) = kUntouched;
        // Chosen by opcode and not by the index, because one of the find rows passes -1 as a real
        // index.
        const bool counting = c.opcode == script::kOpStoreSceneItemCount ||
                              c.opcode == script::kOpStoreDroppedItemCount;
        const bool result = counting ? run(c.opcode, {kDestination, c.kind})
                                     : run(c.opcode, {kDestination, c.kind, c.index});
        // A count of zero still succeeds and stores 0. A find that runs past the last match fails
        // and leaves the register alone.
        EXPECT_EQ(result, c.found) << c.opcode << " index " << c.index;
        EXPECT_EQ(reg(0), c.stored) << c.opcode << " index " << c.index;
    }
    // Unlike an index out of range, an unknown item kind is an error in the log.
    expect_refused({script::kOpStoreSceneItemCount, {kDestination, 5}, "Invalid Item Kind ID: 5"});
    expect_refused({script::kOpStoreDroppedItem, {kDestination, -1, 0}, "Invalid Item Kind ID: -1"});
}

TEST_F(SceneItemsTest, ADivisionsValueIsReadWithinTheNineDivisions)
{
    mission::Mission& m = the_mission();
    m.get_team(1).get_division(4).formation_offset = 7.9f;
    m.get_team(1).get_division(5).formation_offset = -2.5f;
    struct Case {
        int64_t division, stored;
    };
    // Truncation takes 7.9 to 7 and -2.5 to -2, where rounding down would give -3. Divisions run
    // from 0 to 8, so 9 and -1 store nothing.
    for (const Case c : {Case{4, 7}, Case{5, -2}, Case{9, kUntouched}, Case{-1, kUntouched}}) {
        reg(0) = kUntouched;
        ASSERT_TRUE(run(script::kOpStoreDivisionValue, {kDestination, 1, c.division})) << c.division;
        EXPECT_EQ(reg(0), c.stored) << c.division << ": truncated toward zero";
    }
    // Checked before the next statement, which does log an error: a bad team is reported although
    // a bad division is not.
    EXPECT_FALSE(logged("SCRIPT ERROR")) << "a division out of range is refused silently";
    expect_refused({script::kOpStoreDivisionValue, {kDestination, -1, 0}, "Invalid Group ID: -1"});
}

TEST_F(SceneItemsTest, TheSitesFlagDecidesAndASiteOutsideTheTableDoesNot)
{
    load_site(0x800, "none", "none", -50.0f, -50.0f, 50.0f, 50.0f);
    // The condition is the absence of the flag, so a site that has 0x800 makes it false, and one
    // with another flag makes it true.
    EXPECT_FALSE(run(script::kOpMissionSiteLacksFlag800, {}));
    load_site(0x400, "none", "none", -50.0f, -50.0f, 50.0f, 50.0f);
    EXPECT_TRUE(run(script::kOpMissionSiteLacksFlag800, {}));
    // No site has this number, so there is no flag to find and the condition holds.
    the_mission().site = 5;
    EXPECT_TRUE(run(script::kOpMissionSiteLacksFlag800, {}));
}

TEST_F(SceneItemsTest, GroupNamesStartAsTheirKeysAndTakeTheExpandedString)
{
    campaign::set_game(std::make_unique<campaign::Game>());
    campaign::Game& game = *campaign::game();
    // The keys count from 1 and the array from 0, so the last of the nine groups, index 8, is
    // ui_group_9.
    EXPECT_STREQ(game.group_names[0].c_str(), "ui_group_1");
    EXPECT_STREQ(game.group_names[8].c_str(), "ui_group_9");

    // The name stores the text with the register's value already filled in, not the template with
    // its braces.
    script::script_context().registers[3] = 12;
    script::script_context().string_registers[2] = "Archers of {reg3}";
    ASSERT_TRUE(run(script::kOpSetGroupName, {2, 2}));
    EXPECT_STREQ(game.group_names[2].c_str(), "Archers of 12");
    // The statement returns true for a group out of range and simply changes nothing.
    for (const int64_t group : {-1, 9}) {
        ASSERT_TRUE(run(script::kOpSetGroupName, {group, 2})) << group;
    }
    EXPECT_STREQ(game.group_names[8].c_str(), "ui_group_9") << "groups out of range are refused";
    // Register 128 is refused with an error, and group 1 must keep its key.
    expect_refused({script::kOpSetGroupName, {1, 128}, "Invalid String Register ID: 128"});
    EXPECT_STREQ(game.group_names[1].c_str(), "ui_group_2");
}

// A group the script renamed is named so in the battle-order line, which
// reads the Game's names through the program's group-names seam.
TEST_F(SceneItemsTest, ARenamedGroupIsNamedSoInTheBattleOrderLine)
{
    campaign::set_game(std::make_unique<campaign::Game>());
    // Needs the Game made just above. The guard's scope ends with the test body, before TearDown
    // drops that Game.
    test_support::SeamGuard<mission::GroupNames> names{mission::group_names_seam(), &campaign::game_group_names()};
    script::script_context().string_registers[2] = "Archers";
    ASSERT_TRUE(run(script::kOpSetGroupName, {1, 2}));
    mission::OrderMessage line;
    line.kind = mission::kOrderMessageOrder;
    // The first value is the order and the next two are groups. Group 0 was not renamed and shows
    // its key, while group 1 shows the script's name.
    for (const int32_t value : {40, 0, 1})  // an order without a line of its own: the bare group list
        line.add_value(value);
    EXPECT_STREQ(line.build_text().c_str(), "ui_group_1 and Archers");
}

// Only the two template triggers of the mission start may swap kinds; an
// ordinary block leaves every object as it is.
TEST_F(SceneItemsTest, KindsAreSwappedOnlyInTheMissionStartsTriggers)
{
    const int32_t crate_a = add_object(mission::kObjectSceneProp, kSceneItemsCrate, 0.0f);
    const int32_t crate_b = add_object(mission::kObjectSceneProp, kSceneItemsCrate, 1.0f);
    const int32_t sword = add_object(mission::kObjectSceneItem, kSceneItemsSword, 2.0f);
    const int32_t dropped = add_object(mission::kObjectDroppedItem, kSceneItemsSword, 3.0f);

    // No context and the two neighbouring codes. The statements succeed but must do nothing, so
    // the checks that follow look at the objects and not at the result.
    for (const int32_t ordinary : {0, -18, -21}) {
        ASSERT_TRUE(run_with(ordinary, script::kOpSetPropKind, {crate_a, kRack}));
        ASSERT_TRUE(run_with(ordinary, script::kOpReplacePropKind, {kSceneItemsCrate, kBarrel}));
        ASSERT_TRUE(run_with(ordinary, script::kOpReplaceSceneItems, {kSceneItemsSword, kRack}));
    }
    EXPECT_EQ(object(crate_a).kind, kSceneItemsCrate);
    EXPECT_EQ(object(crate_b).kind, kSceneItemsCrate);
    EXPECT_EQ(object(sword).type, mission::kObjectSceneItem);

    // This swap takes one object's number; the replace statement below takes a kind and changes
    // the props that have it.
    ASSERT_TRUE(run_with(kMissionStart, script::kOpSetPropKind, {crate_a, kRack}));
    EXPECT_EQ(object(crate_a).kind, kRack);
    EXPECT_STREQ(object(crate_a).name.c_str(), "spr_rack");
    // Only crate_b is still a crate by now, as crate_a became a rack in the step before.
    ASSERT_TRUE(run_with(kMissionStartLate, script::kOpReplacePropKind, {kSceneItemsCrate, kBarrel}));
    EXPECT_EQ(object(crate_b).kind, kBarrel);
    EXPECT_STREQ(object(crate_b).name.c_str(), "spr_barrel");
    EXPECT_EQ(object(crate_a).kind, kRack) << "found by name: the rack is no crate any more";
    // The sword turns from an item into a prop, so its new kind 2 counts in the prop table. The
    // object keeps its number in the pool.
    ASSERT_TRUE(run_with(kMissionStart, script::kOpReplaceSceneItems, {kSceneItemsSword, kRack}));
    EXPECT_EQ(object(sword).type, mission::kObjectSceneProp);
    EXPECT_EQ(object(sword).kind, kRack);
    EXPECT_STREQ(object(sword).name.c_str(), "spr_rack");
    EXPECT_EQ(object(dropped).type, mission::kObjectDroppedItem) << "only items the scene placed";

    const int32_t item = add_object(mission::kObjectSceneItem, kShield, 5.0f);
    // The number names a valid object of the wrong type, so the statement succeeds and the shield
    // stays as it was.
    ASSERT_TRUE(run_with(kMissionStart, script::kOpSetPropKind, {item, kRack}));
    EXPECT_EQ(object(item).kind, kShield) << "an item is no scene prop";

    // Empties the log so that the messages found below come from these last statements.
    clear_log();
    // Three prop kinds are loaded, so 3 is the first bad one. The block still returns true, and
    // the refusal shows only in the log and in the unchanged rack.
    ASSERT_TRUE(run_with(kMissionStart, script::kOpSetPropKind, {crate_a, 3}));
    EXPECT_TRUE(logged("SCRIPT ERROR: Invalid Scene_prop ID: 3"));
    EXPECT_EQ(object(crate_a).kind, kRack);
    ASSERT_TRUE(run_with(kMissionStart, script::kOpSetPropKind, {4000, kSceneItemsCrate}));
    EXPECT_TRUE(logged("SCRIPT ERROR: Invalid Scene_prop Instance ID: 4000"));
    ASSERT_TRUE(run_with(kMissionStart, script::kOpReplaceSceneItems, {7, kSceneItemsCrate}));
    EXPECT_TRUE(logged("SCRIPT ERROR: Invalid Item Kind ID: 7"));
}

}  // namespace
}  // namespace zyn::operations
