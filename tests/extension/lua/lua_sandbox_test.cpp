// The Lua state's sandbox: the path rule, and the ways out of it that module
// code must not have.

#include <gtest/gtest.h>

#include <lua.hpp>

#include "extension/lua/lua_runtime.h"
#include "extension/lua/lua_sandbox_path.h"
#include "lua_fixture.h"
#include "platform/fs/file_system.h"

namespace zyn::extension {

namespace {

// The bases end in a separator because the mapped path is the base with the rest joined on. They
// name no real folder: the rule works on text alone.
constexpr const char* kLua = "M\\lua\\";
constexpr const char* kStorage = "S\\ZYN\\Mod\\";

TEST(LuaSandboxPath, AcceptsAndRefusesByTheRule)
{
    struct Case {
        const char* path;
        const char* expected;  // null: refused
    };
    // What counts is the depth reached on the way: sub/../data.txt never rises above the base and
    // keeps its "..", while sub/../../x does and is refused. Storage paths may rise one level, so
    // %storage%../Other/a.txt passes and %storage%../../a.txt fails. The marker ignores case and
    // needs no separator after it. One leading ".\" or "\" is dropped, which turns "./." into ".".
    // The name "..." is an ordinary one, and ":" or "!" refuses the path.
    const Case cases[] = {
        {"data.txt", "M\\lua\\data.txt"},
        {"sub/data.txt", "M\\lua\\sub\\data.txt"},
        {"%storage%\\save.txt", "S\\ZYN\\Mod\\save.txt"},
        {"%STORAGE%save.txt", "S\\ZYN\\Mod\\save.txt"},
        {"%Storage%/sub/a.txt", "S\\ZYN\\Mod\\sub\\a.txt"},
        {"../x", nullptr},
        {"..", nullptr},
        {"sub/../data.txt", "M\\lua\\sub\\..\\data.txt"},
        {"sub/..", "M\\lua\\sub\\.."},
        {"sub/../../x", nullptr},
        {"sub/../..", nullptr},
        {"sub/.../x", "M\\lua\\sub\\...\\x"},
        {"%storage%../Other/a.txt", "S\\ZYN\\Mod\\..\\Other\\a.txt"},
        {"%storage%../../a.txt", nullptr},
        {"C:\\Windows\\x", nullptr},
        {"a:b", nullptr},
        {"a!b", nullptr},
        {".\\data.txt", "M\\lua\\data.txt"},
        {"./sub/x", "M\\lua\\sub\\x"},
        {"\\data.txt", "M\\lua\\data.txt"},
        {"./.", "M\\lua\\."},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> mapped = map_sandbox_path(c.path, kLua, kStorage);
        if (c.expected == nullptr)
            EXPECT_FALSE(mapped.has_value()) << c.path << " -> " << mapped.value_or("");
        else
            EXPECT_EQ(mapped.value_or("(refused)"), c.expected) << c.path;
    }
}

TEST(LuaSandboxPath, AnUnknownBaseAdmitsNothing)
{
    // A known Lua folder does not stand in for a missing storage folder, nor the other way round
    // on the next line.
    EXPECT_FALSE(map_sandbox_path("%storage%a.txt", kLua, "").has_value());
    EXPECT_FALSE(map_sandbox_path("a.txt", "", kStorage).has_value());
}

class LuaSandboxTest : public LuaTest {};

TEST_F(LuaSandboxTest, KnownEscapesFailFromModuleCode)
{
    start_lua();
    // Every chunk must end in an error. Functions that report failure by returning nil are wrapped
    // in assert to turn that into one; the others raise it themselves, as a call to a removed
    // function does.
    const char* escapes[] = {
        "assert(io.open('../x', 'w'))",
        "assert(io.open('/etc/passwd'))",
        "for l in io.lines('../../module.ini') do end",
        "os.execute('true')",
        "io.popen('ls')",
        "assert(package.loadlib('libc.so.6', 'puts'))",
        "require('socket.core')",
        "require('lfs')",
        "require('ffi')",
        "assert(ffi).C.abort()",
        "debug.getupvalue(io.open, 1)",
        "debug.sethook(print, 'l')",
        "assert(loadstring(string.dump(function() end)))",
        "assert(load(string.dump(function() end)))",
        "assert(loadfile('../module.ini'))",
        "dofile('/etc/hostname')",
        "assert(os.remove('../module.ini'))",
        "assert(os.rename('../module.ini', 'x'))",
        "os.exit(1)",
        "require('jit.util')",
    };
    for (const char* code : escapes)
        EXPECT_NE(run_lua(code), "") << code;
    // An error alone would not prove that the remove and rename calls left the file in place, so
    // the disk is checked too.
    EXPECT_TRUE(platform::file_exists(m_module_folder + "module.ini"));
}

TEST_F(LuaSandboxTest, FilesInsideTheLuaFolderAndStorageWork)
{
    // The dot in require('lib.helper') stands for a folder separator, so the module is searched
    // for in lib/.
    write_module_file("lua/lib/helper.lua", "return { value = 42 }");
    start_lua();
    EXPECT_EQ(run_lua("local f = assert(io.open('notes.txt', 'w')); f:write('hi'); f:close()"), "");
    EXPECT_EQ(eval("io.open('notes.txt'):read('*a')"), std::vector<std::string>{"hi"});
    EXPECT_EQ(eval("require('lib.helper').value"), std::vector<std::string>{"42"});
    // Written with a slash after the marker and read back without one: both spellings reach the
    // same file.
    EXPECT_EQ(run_lua("local f = assert(io.open('%storage%/kept.txt', 'w')); f:write('x'); f:close()"), "");
    EXPECT_EQ(eval("io.open('%storage%kept.txt'):read('*a')"), std::vector<std::string>{"x"});
    EXPECT_EQ(eval("loadstring('return 1 + 1')()"), std::vector<std::string>{"2"});
    EXPECT_EQ(eval("type(debug.traceback)"), std::vector<std::string>{"function"});
}

TEST_F(LuaSandboxTest, RequireFindsThePreloadedRegexByExactName)
{
    start_lua();
    EXPECT_EQ(eval("type(require('regex').find)"), std::vector<std::string>{"function"});
    // The preloaded name is matched with its case, so a capital letter finds nothing.
    EXPECT_NE(run_lua("require('Regex')"), "");
}

// The thread library and the remote debugger are not part of this build:
// requiring them fails as for any module that is not there.
TEST_F(LuaSandboxTest, ModulesNotBuiltInAreNotFound)
{
    start_lua();
    for (const char* name : {"lanes", "lanes.core", "mobDebug"}) {
        const std::string error = run_lua(std::string("require('") + name + "')");
        EXPECT_NE(error.find(std::string("module '") + name + "' not found"), std::string::npos) << error;
    }
}

// A further state prepared as the main one: the game table with its
// constants, the globals layer, the preloads and the sandbox, without main.lua.
TEST_F(LuaSandboxTest, ASecondStateIsPreparedLikeTheMainOne)
{
    write_module_file("lua/msfiles/ID_troops.py", "trp_guard = 2\n");
    write_module_file("lua/main.lua", "ranMain = true");
    start_lua();
    // This state belongs to the test, apart from the runtime's own, and is closed below.
    lua_State* L = luaL_newstate();
    ASSERT_NE(L, nullptr);
    // The libraries must be opened before the state is prepared, because preparing takes functions
    // such as os.execute out of them again.
    luaL_openlibs(L);
    prepare_lane_state(L);
    // Each assert carries a short label, which ends up in `error` and tells which part of the
    // preparation is missing.
    const char* checks =
        "assert(game.const.troops.trp_guard == 2, 'constants')\n"
        "assert(type(game.execOperation) == 'function' and type(game.addTrigger) == 'function', 'game table')\n"
        "assert(type(lsdir) == 'function' and vector3 ~= nil, 'globals')\n"
        "assert(type(require('regex').find) == 'function', 'preloads')\n"
        "assert(ranMain == nil, 'main.lua ran')\n"
        "assert(io.open('../x', 'w') == nil, 'sandbox')\n"
        "assert(os.execute == nil and io.popen == nil and package.loadlib == nil, 'programs')\n";
    std::string error;
    // Loading and running both leave their error message on top of the stack. It is copied into a
    // std::string before lua_close, which frees Lua's own copy.
    if (luaL_loadstring(L, checks) != 0 || lua_pcall(L, 0, 0, 0) != 0)
        error = lua_tostring(L, -1);
    lua_close(L);
    EXPECT_EQ(error, "");
    EXPECT_EQ(eval("ranMain"), std::vector<std::string>{"true"}) << "the main state ran it";
}

TEST_F(LuaSandboxTest, ABrokenMainLuaIsReportedAndTheStateStaysUsable)
{
    // The marker is set before the error, so the last check can show that what main.lua did up to
    // that point is kept.
    write_module_file("lua/main.lua", "marker = 1\nerror('broken start')");
    start_lua();
    EXPECT_TRUE(lua_runtime().active);
    // Both texts must stand in the same log line, so that an unrelated Lua error does not count as
    // the report.
    bool reported = false;
    for (const std::string& line : log_lines())
        reported = reported ||
                   (line.find("Lua error: ") != std::string::npos && line.find("broken start") != std::string::npos);
    EXPECT_TRUE(reported);
    EXPECT_EQ(eval("marker"), std::vector<std::string>{"1"});
}

TEST_F(LuaSandboxTest, TheStackGuardClearsAboveOneHundredValues)
{
    start_lua();
    lua_State* L = state();
    for (int i = 0; i < 100; ++i)
        lua_pushinteger(L, i);
    // Exactly 100 values are within the limit and stay untouched.
    guard_lua_stack(100);
    EXPECT_EQ(lua_gettop(L), 100);
    lua_pushinteger(L, 100);
    guard_lua_stack(100);
    // With the 101st value the guard empties the whole stack, not just the excess. Code must
    // therefore not rely on its values staying there across a call to the guard.
    EXPECT_EQ(lua_gettop(L), 0);
}

}  // namespace

}  // namespace zyn::extension
