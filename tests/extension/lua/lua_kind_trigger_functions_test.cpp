// Module Lua on the triggers of item kinds and scene prop kinds: a module's
// main.lua adds its functions as triggers, which the kinds' trigger lists
// then run for their codes; counts, removal by index and bad arguments.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/tasks/game_clock.h"
#include "core/text/engine_string.h"
#include "extension/lua/lua_runtime.h"
#include "lua_fixture.h"
#include "script/interpreter/script_host.h"
#include "script/items/item_kind.h"
#include "script/loading/module_record_files.h"
#include "script/record_fixture.h"
#include "script/records/scene_prop_kind.h"

namespace zyn::extension {

namespace {

using Results = std::vector<std::string>;

// The order gives the numbers used below: spr_gate is 0 and spr_ladder is 1.
constexpr const char* kScenePropsFile = "scene_propsfile version 1\n"
                                        "2\n"
                                        "spr_gate 0 0 0 0 0\n"
                                        "spr_ladder 0 0 0 0 0\n";

// The module's main.lua adds one trigger to each kind as it loads.
constexpr const char* kKindTriggerMainLua =
    "dressed, used, code_seen = 0, 0, 0\n"
    "helmet_trigger = game.addItemTrigger('itm_helmet', -50, function() dressed = dressed + 1 end)\n"
    "ladder_trigger = game.addScenePropTrigger(1, -42, function() used = used + 1 end)\n";

class LuaKindTriggerFunctionsTest : public LuaTest {
protected:
    // The kinds must be loaded before start_lua, because main.lua looks up itm_helmet and scene
    // prop 1 while it runs. The sword is written first, which makes it item 0 and the helmet item
    // 1.
    void SetUp() override
    {
        LuaTest::SetUp();
        script::ItemText sword;
        sword.id = "itm_sword";
        script::ItemText helmet;
        helmet.id = "itm_helmet";
        write_module_file("item_kinds1.txt", "itemsfile version 3\n2\n" + sword.text() + helmet.text());
        write_module_file("scene_props.txt", kScenePropsFile);
        const core::EngineString folder(m_module_folder.c_str());
        ASSERT_EQ(script::load_item_kinds_file(folder, core::EngineString("item_kinds1.txt")), 2);
        ASSERT_EQ(script::load_scene_props_file(folder), 2);
        write_module_file("lua/main.lua", kKindTriggerMainLua);
        start_lua();
    }
    // The kinds' triggers call functions of the Lua state, so they are cleared while that state is
    // still open; the base TearDown closes it.
    void TearDown() override
    {
        script::clear_item_kinds();
        script::clear_scene_prop_kinds();
        script::script_record_counts().item_kinds = 0;
        script::script_record_counts().scene_prop_kinds = 0;
        LuaTest::TearDown();
    }

    // Code that wrongly succeeds gives "(ran)", which matches none of the expected errors and
    // reads clearly in a failure message.
    std::string error_of(const std::string& code)
    {
        const std::string error = run_lua(code);
        return error.empty() ? "(ran)" : error;
    }
};

TEST_F(LuaKindTriggerFunctionsTest, TheModulesTriggersRunWithTheirKindsLists)
{
    // Adding a trigger returns its index in the kind's list, so the first one on each kind is 0.
    EXPECT_EQ(eval("helmet_trigger, ladder_trigger"), (Results{"0", "0"}));

    script::SimpleTriggerList& helmet = script::get_item_kind(1).triggers;
    ASSERT_EQ(helmet.count(), 1);
    // The block name is built from the kind's number, its id and the trigger's index.
    EXPECT_EQ(helmet.get(0).block.name, "Item Kind [1] itm_helmet Trigger [0] (Lua)");
    // Item triggers are timed by the application clock, scene prop triggers by the mission clock.
    EXPECT_EQ(helmet.get(0).timer.clock, core::kApplicationClock);
    helmet.process(-51);
    EXPECT_EQ(eval("dressed"), Results{"0"}) << "another code runs nothing";
    helmet.process(-50);
    EXPECT_EQ(eval("dressed"), Results{"1"});
    // The code is still in the runtime after the function has returned.
    EXPECT_EQ(lua_runtime().trigger_code, -50);

    script::SimpleTriggerList& ladder = script::get_scene_prop_kind(1).triggers;
    ASSERT_EQ(ladder.count(), 1);
    EXPECT_EQ(ladder.get(0).block.name, "Scene Prop [1] spr_ladder Trigger [0] (Lua)");
    EXPECT_EQ(ladder.get(0).timer.clock, core::kMissionClock);
    ladder.process(-42);
    // dressed stays at 1: running the ladder's list does not touch the helmet's trigger.
    EXPECT_EQ(eval("used, dressed"), (Results{"1", "1"}));
    EXPECT_EQ(script::get_scene_prop_kind(0).triggers.count(), 0);
}

// The kind is named by its id or its number alike; indices follow the list,
// removal counts from the end for a negative index and answers false past it.
TEST_F(LuaKindTriggerFunctionsTest, TriggersAreCountedAndRemovedByIndex)
{
    // The helmet already has the trigger from main.lua at index 0, so this one gets 1.
    EXPECT_EQ(eval("game.addItemTrigger(1, 2.5, function() end)"), Results{"1"});
    EXPECT_EQ(script::get_item_kind(1).triggers.get(1).block.name, "Item Kind [1] itm_helmet Trigger [1] (Lua)");
    EXPECT_EQ(eval("game.getNumItemTriggers('itm_helmet'), game.getNumItemTriggers(0)"), (Results{"2", "0"}));
    // With two triggers the valid indices are 0 and 1, so 2 removes nothing and answers false. -1
    // then takes the last one, which is the trigger added above.
    EXPECT_EQ(eval("game.removeItemTrigger('itm_helmet', 2), game.removeItemTrigger(1, -1)"),
              (Results{"false", "true"}));
    EXPECT_EQ(eval("game.getNumItemTriggers(1)"), Results{"1"});
    EXPECT_EQ(script::get_item_kind(1).triggers.get(0).interval, -50.0f) << "the remaining one is the module's";

    EXPECT_EQ(eval("game.addScenePropTrigger('spr_gate', 1, function() end)"), Results{"0"});
    // The gate's trigger was added just now, the ladder's by main.lua.
    EXPECT_EQ(eval("game.getNumScenePropTriggers('spr_gate'), game.getNumScenePropTriggers(1)"), (Results{"1", "1"}));
    // Lua makes the two calls from left to right: the first empties the list, and the second finds
    // nothing at index 0.
    EXPECT_EQ(eval("game.removeScenePropTrigger(0, 0), game.removeScenePropTrigger(0, 0)"), (Results{"true", "false"}));
    EXPECT_EQ(eval("game.getNumScenePropTriggers(0)"), Results{"0"});
}

TEST_F(LuaKindTriggerFunctionsTest, BadKindArgumentsAreLuaErrors)
{
    struct Case {
        std::string code;
        std::string error;
    };
    // Two item kinds and two scene props are loaded, so 2 is the first number past the end for
    // both. Some calls name a valid item but give a missing or wrong function, to show that the
    // arguments are checked before anything is added.
    const Case cases[] = {
        {"game.addItemTrigger('itm_nothing', 1, function() end)", "invalid item kind id: itm_nothing"},
        {"game.addItemTrigger(2, 1, function() end)", "invalid item kind no: 2"},
        {"game.addItemTrigger(-1, 1, function() end)", "invalid item kind no: -1"},
        {"game.addItemTrigger(0, 1)", "invalid arg count: 2 - min is 3, max is 3"},
        {"game.addItemTrigger(0, 1, 'f')", "arg 3 must have type LUA_TFUNCTION but is string"},
        {"game.addItemTrigger({}, 1, function() end)", "arg 1 must have type LUA_TNUMBER|LUA_TSTRING but is table"},
        {"game.removeItemTrigger('itm_nothing', 0)", "invalid item kind id: itm_nothing"},
        {"game.getNumItemTriggers(1e12)", "invalid item kind no"},
        {"game.addScenePropTrigger('spr_nothing', 1, function() end)", "invalid scene prop id: spr_nothing"},
        {"game.addScenePropTrigger(2, 1, function() end)", "invalid scene prop no: 2"},
        {"game.removeScenePropTrigger(5, 0)", "invalid scene prop no: 5"},
        {"game.getNumScenePropTriggers('spr_nothing')", "invalid scene prop id: spr_nothing"},
    };
    for (const Case& c : cases)
        EXPECT_NE(error_of(c.code).find(c.error), std::string::npos) << c.code << " -> " << error_of(c.code);
    // Item 0 was named in the calls with a bad third argument, so a trigger added too early would
    // show up here.
    EXPECT_EQ(script::get_item_kind(0).triggers.count(), 0) << "no failed call added a trigger";
    // The one from main.lua is still there.
    EXPECT_EQ(script::get_item_kind(1).triggers.count(), 1);
    EXPECT_EQ(script::get_scene_prop_kind(0).triggers.count(), 0);
}

}  // namespace

}  // namespace zyn::extension
