// Module Lua against the engine: constants, global variables and scripts by
// name, execOperation, the hooks on operations and scripts, and the events.

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <lua.hpp>

#include "core/files/text_file_reader.h"
#include "core/text/engine_string.h"
#include "extension/lua/lua_events.h"
#include "extension/lua/lua_hooks.h"
#include "extension/lua/lua_runtime.h"
#include "lua_fixture.h"
#include "resources/meshes/mesh.h"
#include "resources/resource_manager.h"
#include "script/interpreter/operand.h"
#include "script/interpreter/script.h"
#include "script/interpreter/script_interpreter.h"

namespace zyn::extension {

namespace {

using Results = std::vector<std::string>;

// Covers the forms the reader meets: decimal and hex numbers, names joined with |, a name standing
// for an earlier one, and a list that runs over two lines. store_sum takes its 2120 from
// store_add, so whatever is known of the opcode must hold under both names.
constexpr const char* kHeaderOperations = "# operations\n"
                                          "call_script = 1\n"
                                          "eq = 31\n"
                                          "gt = 32\n"
                                          "assign = 2133\n"
                                          "store_add = 2120\n"
                                          "neg = 0x80000000\n"
                                          "this_or_next = 0x40000000\n"
                                          "neg_or = neg|this_or_next\n"
                                          "store_sum = store_add\n"
                                          "val_add = 2105\n"
                                          "lhs_operations = [store_add,\n"
                                          "   assign]\n"
                                          "can_fail_operations = [eq, gt]\n";

class LuaGameTableTest : public LuaTest {
protected:
    // Call this before start_lua, which reads these files while it creates the state.
    void write_module_system()
    {
        write_module_file("lua/msfiles/header_operations.py", kHeaderOperations);
        write_module_file("lua/msfiles/header_troops.py",
                          "tf_hero = 0x10\ntf_big = 16777217\nhalf = -0.5 # comment\nalias_hero = tf_hero\n"
                          "bad = 1|2\nhuge = 1" +
                              std::string(400, '0') + "\n");
        write_module_file("lua/msfiles/ID_troops.py", "trp_player = 0\ntrp_guard = 2\n");
        // The blank first line takes index 0, which puts player_gold at 1 and quest_step at 2.
        write_module_file("variables.txt", "\nplayer_gold\nquest_step\n");
    }

    // A failed ASSERT here leaves only this helper, not the calling test. The log is cleared so
    // that messages from loading don't count in later checks.
    void load_scripts(const std::string& text)
    {
        const std::string path = m_home.write_file("scripts.txt", text);
        core::TextFileReader reader;
        ASSERT_TRUE(reader.open(path.c_str()));
        script::read_scripts(reader);
        clear_log();
    }

    // Script files hold operands as plain decimal numbers, so a register has to be written with
    // its tag already packed in.
    static std::string reg_operand(int32_t index)
    {
        return std::to_string(script::make_operand(script::kTagRegister, index));
    }
};

TEST_F(LuaGameTableTest, ModuleSystemFilesGiveConstantsGlobalsAndOperations)
{
    write_module_system();
    start_lua();
    // Both header_troops.py and ID_troops.py feed the troops table, and trp_player is also found
    // directly on game.const.
    EXPECT_EQ(eval("game.const.troops.tf_hero, game.const.troops.trp_guard, game.const.trp_player"),
              (Results{"16", "2", "0"}));
    // Kept exact: no rounding to single precision.
    EXPECT_EQ(eval("game.const.troops.tf_big, game.const.troops.half, game.const.troops.alias_hero"),
              (Results{"16777217", "-0.5", "16"}));
    EXPECT_EQ(eval("game.const.troops.huge"), Results{"nil"});
    // 0x80000000 must come out positive. Passing through a signed 32-bit integer would make it
    // -2147483648.
    EXPECT_EQ(eval("game.const.operations.neg"), Results{"2147483648"});
    // lhs_operations gives flag 1 and can_fail_operations flag 2. store_sum is in neither list by
    // name but gets 1 through its opcode 2120, while neg_or is in no list and gets 0.
    EXPECT_EQ(
        eval("game.getOperationFlags('store_sum'), game.getOperationFlags('gt'), game.getOperationFlags('neg_or')"),
        (Results{"1", "2", "0"}));

    script::script_context().global_variables.assign(4, 0);
    script::script_context().global_variables[2] = 7;
    EXPECT_EQ(eval("game.gvar.quest_step, game.getGvar('player_gold')"), (Results{"7", "0"}));
    EXPECT_EQ(run_lua("game.gvar.player_gold = 250"), "");
    EXPECT_EQ(script::script_context().get_global_variable(1), 250);
    // An unknown global variable is a Lua error, unlike a missing constant, which reads as nil.
    EXPECT_NE(run_lua("return game.gvar.missing").find("invalid gvar 'missing'"), std::string::npos);

    EXPECT_EQ(run_lua("game.reg[5] = 7; game.sreg[2] = 'hello'"), "");
    EXPECT_EQ(context().registers[5], 7);
    EXPECT_EQ(eval("game.sreg[2], game.reg[5]"), (Results{"hello", "7"}));
    EXPECT_NE(run_lua("return game.getReg(1, 128)").find("index out of range"), std::string::npos);
}

TEST_F(LuaGameTableTest, BadConstantsAreReportedAndReadingGoesOn)
{
    // Must be set before start_lua, because the constants are read and reported there.
    config::settings::general.bLuaDisableGameConstWarnings = false;
    write_module_system();
    start_lua();
    EXPECT_TRUE(logged("line 6: value out of range"));
    EXPECT_TRUE(logged("line 5: could not process line"));
    EXPECT_EQ(eval("game.const.troops.alias_hero"), Results{"16"});
}

TEST_F(LuaGameTableTest, ExecOperationReturnsTheStoredValueAndTheConditionOfCanFail)
{
    write_module_system();
    start_lua();
    // The 0 fills the place of the destination operand, and the sum 20 + 22 comes back as the
    // first result. The game.op form below leaves that place out: assign(9) is given only the
    // value.
    EXPECT_EQ(eval("game.execOperation('store_add', 0, 20, 22)"), (Results{"42", "0"}));
    EXPECT_EQ(eval("game.op.assign(9)"), (Results{"9", "0"}));
    // gt is listed in can_fail_operations, so its first result is the condition: 3 > 5 is false, 5
    // > 3 is true. A false condition is an ordinary answer and puts nothing on screen.
    EXPECT_EQ(eval("game.gt(3, 5)"), (Results{"false", "0"}));
    EXPECT_EQ(eval("game.gt(5, 3)"), (Results{"true", "0"}));
    EXPECT_TRUE(screen_lines().empty());
    EXPECT_NE(
        run_lua("game.execOperation('eq', true, 1)").find("invalid operand #1 (boolean) to module operation 'eq'"),
        std::string::npos);
    EXPECT_NE(run_lua("game.execOperation('nope')").find("undefined module system operation: 'nope'"),
              std::string::npos);
    // Builds a call with 33 operands, one above the limit; the operation's name is not counted.
    std::string many = "game.execOperation('eq'";
    for (int i = 0; i < 33; ++i)
        many += ", 1";
    EXPECT_NE(run_lua(many + ")").find("operand count can't be > 32"), std::string::npos);
}

TEST_F(LuaGameTableTest, OperationHookResultsFollowTheProtocol)
{
    write_module_system();
    start_lua();
    const int64_t r0 = script::make_operand(script::kTagRegister, 0);
    // A hook's first result decides whether the operation runs. With true or nothing it runs and
    // r0 becomes 42; with false it is skipped, the statement's condition is false and a number in
    // second place is stored in r0. Results of a wrong type after true, or an error inside the
    // hook, are reported and the operation still runs. In the case with four results neither the
    // true nor the 5 is used.
    struct Case {
        const char* hook;
        bool expected_condition;
        // -1 means that nothing was stored, since the loop puts -1 in r0 before each run.
        int64_t expected_reg0;
        const char* shown;  // a message expected on screen, or null
    };
    // The hooked operation is store_add r0, 20, 22 (42 when it runs).
    const Case cases[] = {
        {"function() end", true, 42, nullptr},
        {"function() return true, 7 end", true, 42, nullptr},
        {"function() return false, 7 end", false, 7, nullptr},
        {"function() return false end", false, -1, nullptr},
        {"function() return true, 'x' end", true, 42, "invalid return value #2 type, must be bool or num"},
        {"function() return true, 1, 'x' end", true, 42, "invalid return values #2 and #3, must be bool and num"},
        {"function() return false, true, 5, 'ignored' end", false, -1, nullptr},
        {"function() error('hook broke') end", true, 42, "Lua error: "},
        {"function(a, b, c) return false, a + b + c end", false, 41, nullptr},  // r0 arrives as its value, -1
    };
    for (const Case& c : cases) {
        clear_log();
        context().registers[0] = -1;
        ASSERT_EQ(run_lua(std::string("game.hookOperation('store_add', ") + c.hook + ")"), "") << c.hook;
        // The hook was set under the name store_add and must catch this opcode, as store_add and
        // store_sum share it.
        EXPECT_EQ(run(script::kOpStoreSum, {r0, 20, 22}), c.expected_condition) << c.hook;
        EXPECT_EQ(context().registers[0], c.expected_reg0) << c.hook;
        if (c.shown != nullptr) {
            bool found = false;
            for (const std::string& line : log_lines())
                found = found || line.find(c.shown) != std::string::npos;
            EXPECT_TRUE(found) << c.hook;
        }
        // Anything left behind by a hook call would pile up with each hooked operation that runs,
        // so the stack has to be empty after good, bad and failing hooks alike.
        EXPECT_EQ(lua_gettop(state()), 0) << c.hook;
    }
    // execOperation skips the hook of its own opcode, so a hook may run what it hooks.
    ASSERT_EQ(run_lua("game.hookOperation(2120, function(d, a, b) return false, game.store_add(0, a, b) * 2 end)"), "");
    // The inner store_add runs unhooked and gives 42. The hook doubles it to 84 and returns false,
    // so the 84 is stored in place of the operation's own result.
    EXPECT_FALSE(run(script::kOpStoreSum, {r0, 20, 22}));
    EXPECT_EQ(context().registers[0], 84);
    // Hooked by number and unhooked by name: both lead to opcode 2120.
    ASSERT_EQ(run_lua("game.unhookOperation('store_add')"), "");
    EXPECT_TRUE(run(script::kOpStoreSum, {r0, 1, 2}));
    EXPECT_EQ(context().registers[0], 3);

    EXPECT_NE(run_lua("game.hookOperation(5300, print)").find("opcode 5300 out of range"), std::string::npos);
    EXPECT_NE(run_lua("game.hookOperation(-1, print)").find("opcode -1 out of range"), std::string::npos);
    EXPECT_NE(run_lua("game.hookOperation('nope', print)").find("undefined module system operation: [nope]"),
              std::string::npos);
}

// A block that already ran is asked about again once a hook is set or taken away.
TEST_F(LuaGameTableTest, AnOperationHookReachesABlockThatRanBefore)
{
    write_module_system();
    start_lua();
    // The same block object is run three times on purpose. A new block for each run could not show
    // whether an answer kept from an earlier run is dropped.
    script::StatementBlock block = test_support::make_block({{script::kOpStoreSum, {test_support::reg(0), 20, 22}}});
    EXPECT_TRUE(script::run_statement_block(block, 0, 0, 0, nullptr, nullptr));
    EXPECT_EQ(context().registers[0], 42);

    ASSERT_EQ(run_lua("game.hookOperation('store_add', function() return false, 7 end)"), "");
    // The hook's false becomes the result of the whole block, and its 7 goes to reg 0 instead of
    // 42.
    EXPECT_FALSE(script::run_statement_block(block, 0, 0, 0, nullptr, nullptr));
    EXPECT_EQ(context().registers[0], 7);

    ASSERT_EQ(run_lua("game.unhookOperation('store_add')"), "");
    EXPECT_TRUE(script::run_statement_block(block, 0, 0, 0, nullptr, nullptr));
    EXPECT_EQ(context().registers[0], 42);
}

// The interpreter leaves the hook out while no script has one: a hook
// registered after scripts ran without one still runs, for the script run
// directly and for the same script called from another one.
TEST_F(LuaGameTableTest, AScriptHookRegisteredAfterScriptsRanWithoutOneRuns)
{
    write_module_system();
    // Script 0 stores 5 into reg 3; script 1 calls script 0.
    load_scripts("scriptsfile version 1\n2\nscript_0 0\n1\n2133 2 " + reg_operand(3) + " 5\nscript_1 0\n1\n1 1 0\n");
    start_lua();
    context().registers[3] = 0;
    // Script 1 holds the single statement "1 1 0": opcode 1, one operand, script 0. The 5 in reg 3
    // therefore comes through a nested call.
    EXPECT_TRUE(script::run_statement_block(script::get_script(1).block, 0, 0, 0, nullptr, nullptr));
    EXPECT_EQ(context().registers[3], 5) << "no hook yet";

    // calls is a Lua global, so eval can read it after the hook has run.
    ASSERT_EQ(run_lua("calls = 0 game.hookScript(0, function() calls = calls + 1 return false end)"), "");
    for (const int32_t script : {0, 1}) {
        // Reg 3 still holds the 5 of the earlier run and would hide a skipped script.
        context().registers[3] = 0;
        // Skipping a script still counts as success, unlike an operation hook, whose false makes
        // the block fail.
        EXPECT_TRUE(script::run_statement_block(script::get_script(script).block, 0, 0, 0, nullptr, nullptr));
        EXPECT_EQ(context().registers[3], 0) << "the hook skipped script 0, run from script " << script;
    }
    // One call for each run: script 1 has no hook of its own, so running it counts only for the
    // nested script 0.
    EXPECT_EQ(eval("calls"), Results{"2"});

    // Passing nil in place of a function takes the hook away.
    ASSERT_EQ(run_lua("game.hookScript(0, nil)"), "");
    EXPECT_TRUE(script::run_statement_block(script::get_script(1).block, 0, 0, 0, nullptr, nullptr));
    EXPECT_EQ(context().registers[3], 5) << "the hook is gone";
    // Ends with a script file whose count is 0, in place of the two scripts loaded above.
    load_scripts("scriptsfile version 1\n0\n");
}

TEST_F(LuaGameTableTest, ScriptHooksSkipOrReplaceParameters)
{
    write_module_system();
    // Script 0 stores its parameter count into reg 1 and its first parameter into reg 2.
    load_scripts("scriptsfile version 1\n1\nscript_0 0\n2\n2133 2 " + reg_operand(2) + " " +
                 std::to_string(script::make_operand(script::kTagRegister, 0)) + "\n2133 2 " + reg_operand(3) + " 5\n");
    start_lua();
    EXPECT_EQ(eval("game.script.script_0, game.script.missing"), (Results{"0", "nil"}));

    // The hook call rewrites this array in place and is not told its size, so it is made as large
    // as the operand limit; the slots after the fifth start as 0.
    int64_t params[script::kMaxOperands] = {1, 2, 3, 4, 5};
    ASSERT_EQ(run_lua("game.hookScript(0, function(...) calls = select('#', ...); return false end)"), "");
    // Reg 3 shows whether the body ran: the script's last statement sets it to 5, so a 0
    // afterwards means it was skipped.
    context().registers[3] = 0;
    EXPECT_TRUE(script::run_statement_block(script::get_script(0).block, 0, 0, 5, params, nullptr));
    EXPECT_EQ(context().registers[3], 0);
    EXPECT_EQ(eval("calls"), Results{"5"});

    int32_t count = 5;
    ASSERT_EQ(run_lua("game.hookScript(0, function() return 3, 4 end)"), "");
    // Called directly, because the changed count and parameters can't be seen from outside a
    // script run. Returning 3, 4 cuts the count from 5 to 2, and slot 2, which held 3, is cleared
    // to 0.
    EXPECT_TRUE(lua_call_script_hook(script::get_script(0).block, count, params));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(params[0], 3);
    EXPECT_EQ(params[1], 4);
    EXPECT_EQ(params[2], 0);

    int64_t kept[script::kMaxOperands] = {10, 20, 30};
    count = 3;
    ASSERT_EQ(run_lua("game.hookScript(0, function() return 1, 'x', 3 end)"), "");
    // A result that is not a number leaves its parameter alone but still counts: 1, 'x', 3 over
    // 10, 20, 30 gives 1, 20, 30 and a count of 3.
    EXPECT_TRUE(lua_call_script_hook(script::get_script(0).block, count, kept));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(kept[0], 1);
    EXPECT_EQ(kept[1], 20);
    EXPECT_EQ(kept[2], 30);
    // Only script 0 is loaded, so 1 is the first number past the end.
    EXPECT_NE(run_lua("game.hookScript(1, print)").find("invalid script no: 1"), std::string::npos);

    // A new state drops the hooks of the old one.
    start_lua();
    context().registers[3] = 0;
    EXPECT_TRUE(script::run_statement_block(script::get_script(0).block, 0, 0, 1, params, nullptr));
    EXPECT_EQ(context().registers[3], 5);
    load_scripts("scriptsfile version 1\n0\n");
}

TEST_F(LuaGameTableTest, ChatHandlerResultsDecideTheMessage)
{
    write_module_file("lua/main.lua", "function game.OnChatMessageReceived(player, toAll, text)\n"
                                      "  if text == 'rewrite' then return 'hello' end\n"
                                      "  if text == 'drop' then return true end\n"
                                      "  if text == 'pass' then return false end\n"
                                      "  if text == 'number' then return 5 end\n"
                                      "  if text == 'fail' then error('handler broke') end\n"
                                      "end\n");
    // The handler is defined by main.lua as the state starts, so the file has to be written before
    // this.
    start_lua();
    struct Case {
        const char* text;
        // Where the handler must change the result, this differs from the expected value: "drop"
        // goes from 0 to 1, "rewrite" and "pass" from 1 to 0. For no result, a number or an error
        // it is 1 and has to stay 1.
        int64_t result_before;
        int64_t expected_result;
        const char* expected_string;
    };
    const Case cases[] = {
        {"rewrite", 1, 0, "hello"}, {"drop", 0, 1, ""},   {"pass", 1, 0, ""},
        {"other", 1, 1, ""},        {"number", 1, 1, ""}, {"fail", 1, 1, ""},
    };
    for (const Case& c : cases) {
        context().trigger_result = c.result_before;
        // Without this reset the "hello" of the first case would still be there in the next ones.
        context().result_string = core::EngineString();
        lua_on_chat_message_received(true, 3, core::EngineString(c.text));
        EXPECT_EQ(context().trigger_result, c.expected_result) << c.text;
        EXPECT_STREQ(context().result_string.c_str(), c.expected_string) << c.text;
        EXPECT_EQ(lua_gettop(state()), 0) << c.text;
    }
}

TEST_F(LuaGameTableTest, EventsWithoutHandlersOrStateDoNothing)
{
    // No state exists yet, so these two calls must return without touching Lua.
    lua_on_save();
    lua_on_game_load();
    start_lua();
    lua_on_save();  // "game" has no OnSave: no operation wrapper is called
    EXPECT_TRUE(screen_lines().empty());
    ASSERT_EQ(run_lua("function game.OnSave() saved = (saved or 0) + 1 end\n"
                      "function game.OnQelLogWrite(line) error('log handler broke') end"),
              "");
    lua_on_save();
    EXPECT_EQ(eval("saved"), Results{"1"});
    clear_log();
    // The handler's error goes to the screen and not to the log, since a log line about it could
    // call the same broken handler again.
    lua_on_log_write(core::EngineString("a line"));
    EXPECT_EQ(screen_lines().size(), 1u);
    EXPECT_TRUE(log_lines().empty());
    EXPECT_EQ(lua_gettop(state()), 0);
}

TEST_F(LuaGameTableTest, GlobalsLayerDefinesVectorsAndPrinting)
{
    start_lua();
    EXPECT_FALSE(logged("LuaGlobals"));
    // A vector is built from a list or from named fields, and absent fields count as 0: (1, 2, 3)
    // + (1, 0, 0) is (2, 2, 3), so y is 2 and the doubled z is 6.
    EXPECT_EQ(eval("(vector3.new({1, 2, 3}) + vector3.new({x = 1})).y, (2 * (vector3.new({1, 2, 3}) + vector3.new({x = "
                   "1}))).z"),
              (Results{"2", "6"}));
    // Statements can't follow the "return" that eval adds, hence the function called on the spot.
    // A quarter turn about z takes f to about (-1, 0, 0); adding 0.5 before floor rounds away the
    // small error in x.
    EXPECT_EQ(eval("(function() local r = game.rotation.new(); r:rotZ(90); return math.floor(r.f.x + 0.5) end)()"),
              Results{"-1"});
    // The table contains itself, so printing must notice the loop and write a marker instead of
    // descending for ever.
    EXPECT_EQ(run_lua("local t = {}; t.self = t; printTable(t)"), "");
    bool reference = false;
    for (const std::string& line : screen_lines())
        reference = reference || line.find("#Reference to parent table#") != std::string::npos;
    EXPECT_TRUE(reference);
}

// The mesh look-ups read the resource manager's list as it stands.
TEST_F(LuaGameTableTest, MeshLookUpsReadTheResourceMeshList)
{
    // Owns the two meshes, while the manager's list gets only raw pointers to them.
    std::vector<std::unique_ptr<resources::Mesh>> meshes;
    std::vector<resources::Mesh*>& list = resources::resource_manager().meshes;
    // The list may already hold meshes, so the indices below are counted from here.
    const size_t before = list.size();
    for (const char* name : {"shield_round", "sword_long"}) {
        meshes.push_back(std::make_unique<resources::Mesh>());
        meshes.back()->name = core::EngineString(name);
        list.push_back(meshes.back().get());
    }
    start_lua();
    const std::string last = std::to_string(before + 1);
    EXPECT_EQ(eval("game.getNumMeshes()"), Results{std::to_string(before + 2)});
    EXPECT_EQ(eval("game.getMeshId(" + std::to_string(before) + "), game.getMeshId(" + last + ")"),
              (Results{"shield_round", "sword_long"}));
    // Equal to the number of meshes, which makes it the first invalid index.
    const std::string past = std::to_string(before + 2);
    EXPECT_NE(run_lua("game.getMeshId(" + past + ")").find("Invalid mesh index " + past), std::string::npos);
    EXPECT_NE(run_lua("game.getMeshId(-1)").find("Invalid mesh index -1"), std::string::npos);
    // 1e12 does not fit in 32 bits, so it must be refused before any narrowing could turn it into
    // another index.
    EXPECT_NE(run_lua("game.getMeshId(1e12)").find("Invalid mesh index"), std::string::npos);
    EXPECT_NE(run_lua("game.getMeshId('x')").find("arg 1 must have type LUA_TNUMBER but is string"), std::string::npos);
    // Takes the added pointers out before the meshes they point to are destroyed. The checks above
    // are EXPECTs, which do not leave the test, so this is reached even after a failed one.
    list.resize(before);
}

}  // namespace

}  // namespace zyn::extension
