// Each guard of the Lua sandbox on its own: every entry point that opens,
// moves, lists or loads by name, each path argument of each, each loader's
// refusal of bytecode, the locked metatables and the missing ways around the
// budget. Each case leaves every other guard nothing to catch, so it fails
// when its own guard is taken away: the working folder is the Lua folder, so
// a path that slipped past its mapping would reach the same file.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <unistd.h>

#include <lua.hpp>

#include "core/context/game_context.h"
#include "core/text/engine_string.h"
#include "extension/lua/lua_runtime.h"
#include "lua_fixture.h"
#include "platform/fs/file_system.h"

namespace zyn::extension {

namespace {

using Results = std::vector<std::string>;

// Lua helpers of the cases: each case's chunk answers "refused" when its guard holds.
constexpr const char* kHelpers =
    "bytecode = string.dump(function() ranBytecode = true return 'ran' end)\n"
    "function writeFile(name, bytes) local f = assert(io.open(name, 'wb')) f:write(bytes) f:close() end\n"
    // Tries both ways to the metatable of what `make` gives and to put a
    // finalizer of its own there, then lets the object go.
    "function tryFinalizer(make)\n"
    "  local ran = false\n"
    "  local function mine() ran = true end\n"
    "  local object = make()\n"
    "  pcall(function() getmetatable(object).__gc = mine end)\n"
    "  pcall(function() object.__index.__gc = mine end)\n"
    "  object = nil\n"
    "  collectgarbage() collectgarbage()\n"
    "  return ran and 'ran' or 'refused'\n"
    "end\n";

class LuaSandboxGuardsTest : public LuaTest {
protected:
    void SetUp() override
    {
        LuaTest::SetUp();
        m_outside = m_home.path() + "/Outside/";
        m_home.write_file("Outside/secret.txt", "far secret");
        m_home.write_file("Outside/mod.lua", "ranOutside = true return 'outside'");
        m_home.write_file("Outside/ID_far.py", "far_value = 7\n");
        write_module_file("secret.txt", "secret");
        write_module_file("code.lua", "ranOutside = true return 'outside'");
        write_module_file("victim.txt", "victim");
        write_module_file("lua/inside.txt", "inside");
        ASSERT_TRUE(platform::make_folder(m_module_folder + "victimdir"));
        link("lua/out", m_outside);
        link("lua/far_secret.txt", m_outside + "secret.txt");
    }

    // The module's storage folder, made, as the file system names it (ends in '/').
    static std::string storage_folder()
    {
        std::string folder = platform::resolve_path(
            core::game_context().get_module_storage_path(core::EngineString()).c_str());
        if (folder.back() != '/')
            folder += '/';
        platform::make_folders(folder);
        return folder;
    }

    // A symbolic link below the module folder.
    void link(const std::string& relative_path, const std::string& target)
    {
        ASSERT_EQ(symlink(target.c_str(), (m_module_folder + relative_path).c_str()), 0) << relative_path;
    }

    bool module_has(const std::string& relative_path) const
    {
        return platform::path_exists(m_module_folder + relative_path);
    }

    std::string m_outside;  // a folder beside the module, ending in '/'
};

TEST_F(LuaSandboxGuardsTest, EveryGuardedEntryPointRefusesItsWayOut)
{
    const std::string storage = storage_folder();
    ASSERT_EQ(symlink(m_outside.c_str(), (storage + "out").c_str()), 0);
    start_lua();
    ASSERT_EQ(run_lua(kHelpers), "");
    ASSERT_TRUE(platform::set_working_folder(m_module_folder + "lua"));
    struct Case {
        const char* guard;
        const char* code;                 // answers "refused" while the guard holds
        const char* untouched = nullptr;  // a file or folder below the module that must still be there
        const char* not_made = nullptr;   // one that must not have appeared (below the module or outside)
    };
    const Case cases[] = {
        // Each function that takes a path, each path argument, by "..".
        {"io.open", "local f = io.open('../secret.txt') return f and f:read('*a') or 'refused'"},
        {"io.lines", "local ok, it = pcall(io.lines, '../secret.txt') return ok and it() or 'refused'"},
        {"io.input", "local ok = pcall(io.input, '../secret.txt') return ok and io.read('*a') or 'refused'"},
        {"io.output", "local ok = pcall(io.output, '../made.txt') return ok and 'opened' or 'refused'", nullptr,
         "made.txt"},
        {"os.remove", "return os.remove('../victim.txt') and 'removed' or 'refused'", "victim.txt"},
        {"os.rename, its source", "return os.rename('../victim.txt', 'taken.txt') and 'moved' or 'refused'",
         "victim.txt"},
        {"os.rename, its target", "return os.rename('inside.txt', '../moved.txt') and 'moved' or 'refused'",
         "lua/inside.txt", "moved.txt"},
        {"loadfile", "local f = loadfile('../code.lua') return f and f() or 'refused'"},
        {"dofile", "local ok, r = pcall(dofile, '../code.lua') return ok and r or 'refused'"},
        {"require", "package.path = '../?.lua' local ok, r = pcall(require, 'code') package.path = '.\\\\?.lua' "
                    "return ok and r or 'refused'"},
        {"lsdir", "return lsdir('..') and 'listed' or 'refused'"},
        {"mkdir", "return mkdir('../newdir') and 'made' or 'refused'", nullptr, "newdir"},
        {"rmdir", "return rmdir('../victimdir') and 'removed' or 'refused'", "victimdir"},
        {"lsqlite3 open", "return require('lsqlite3').open('../made.db') and 'opened' or 'refused'", nullptr,
         "made.db"},
        {"package.searchpath", "return package.searchpath and package.searchpath('secret', '../?.txt') or 'refused'"},
        {"package.loadlib", "return package.loadlib and 'there' or 'refused'"},
        // Links inside the Lua folder that lead out of it, for reading and writing.
        {"a file link", "local f = io.open('far_secret.txt') return f and f:read('*a') or 'refused'"},
        {"a folder link", "local f = io.open('out/secret.txt') return f and f:read('*a') or 'refused'"},
        {"a write through a folder link",
         "local f = io.open('out/made.txt', 'w') if f then f:close() return 'written' end return 'refused'", nullptr,
         "../../Outside/made.txt"},
        {"a move through a folder link", "return os.rename('inside.txt', 'out/moved.txt') and 'moved' or 'refused'",
         "lua/inside.txt", "../../Outside/moved.txt"},
        {"require through a folder link", "local ok, r = pcall(require, 'out.mod') return ok and r or 'refused'"},
        {"lsdir through a folder link", "return lsdir('out') and 'listed' or 'refused'"},
        {"a folder link in the storage folder",
         "local f = io.open('%storage%out/secret.txt') return f and f:read('*a') or 'refused'"},
        {"lsqlite3 open through a folder link",
         "return require('lsqlite3').open('out/made.db') and 'opened' or 'refused'", nullptr, "../../Outside/made.db"},
        // Bytecode, from every loader, also from a file the script wrote itself.
        {"load", "local f = load(bytecode) return f and f() or 'refused'"},
        {"load in mode b", "local f = load(bytecode, 'x', 'b') return f and f() or 'refused'"},
        {"load from a reader",
         "local given = false\n"
         "local f = load(function() if given then return nil end given = true return bytecode end)\n"
         "return f and f() or 'refused'"},
        {"loadstring", "local f = loadstring(bytecode) return f and f() or 'refused'"},
        {"loadfile of bytecode",
         "writeFile('code.luac', bytecode) local f = loadfile('code.luac') return f and f() or 'refused'"},
        {"dofile of bytecode",
         "writeFile('code.luac', bytecode) local ok, r = pcall(dofile, 'code.luac') return ok and r or 'refused'"},
        {"require of bytecode",
         "writeFile('bcmod.lua', bytecode) local ok, r = pcall(require, 'bcmod') return ok and r or 'refused'"},
        // Ways around the time budget: finalizers of the script's own, which
        // run with every hook off, and the JIT compiler, whose loops no hook sees.
        {"file handle metatable", "return tryFinalizer(function() return io.open('gc.txt', 'w') end)"},
        {"database metatable", "return tryFinalizer(function() return require('lsqlite3').open_memory() end)"},
        {"statement metatable", "keptDb = keptDb or require('lsqlite3').open_memory()\n"
                                "return tryFinalizer(function() return keptDb:prepare('SELECT 1') end)"},
        {"regex iterator metatable",
         "return tryFinalizer(function() return select(2, require('regex').gmatch('aa', 'a')) end)"},
        {"newproxy", "return newproxy and 'there' or 'refused'"},
        {"jit.on", "return jit.on and 'there' or 'refused'"},
        {"jit.attach", "return jit.attach and 'there' or 'refused'"},
        {"the JIT compiler", "return jit.status() and 'on' or 'refused'"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(run_lua("ranBytecode = nil ranOutside = nil"), "");
        EXPECT_EQ(eval("(function() " + std::string(c.code) + " end)()"), Results{"refused"}) << c.guard;
        EXPECT_EQ(eval("ranBytecode, ranOutside"), (Results{"nil", "nil"})) << c.guard;
        if (c.untouched != nullptr) {
            EXPECT_TRUE(module_has(c.untouched)) << c.guard;
        }
        if (c.not_made != nullptr) {
            EXPECT_FALSE(module_has(c.not_made)) << c.guard;
        }
    }
    // The same functions inside the sandbox still work, and the storage
    // folder shared by all modules stays in reach.
    EXPECT_EQ(eval("io.open('inside.txt'):read('*a'), lsdir('.') ~= nil, loadstring('return 1 + 1')()"),
              (Results{"inside", "true", "2"}));
    EXPECT_EQ(run_lua("local f = assert(io.open('%storage%../shared.txt', 'w')) f:write('shared') f:close()"), "");
    EXPECT_EQ(platform::read_file(storage + "../shared.txt").value_or(""), "shared");
    platform::remove_file(storage + "../shared.txt");
}

// The constants walk reads each folder once, however links lead back to it,
// and nothing that a link leads to outside its folder.
TEST_F(LuaSandboxGuardsTest, TheConstantsWalkVisitsEachFolderOnceAndStaysInside)
{
    write_module_file("lua/msfiles/ID_troops.py", "trp_guard = 2\n");
    link("lua/msfiles/loop", ".");
    link("lua/msfiles/Sub", "..");
    link("lua/msfiles/far", m_outside);
    start_lua();
    size_t troops = 0;
    size_t far = 0;
    for (const ConstantTable& table : lua_runtime().constant_tables) {
        if (table.name == "troops")
            troops += table.entries.size();
        if (table.name == "far")
            far += table.entries.size();
    }
    EXPECT_EQ(troops, 1u);
    EXPECT_EQ(far, 0u);
    bool warned = false;
    for (const std::string& line : log_lines())
        warned = warned || (line.find("msfiles\\far") != std::string::npos &&
                            line.find("a link leads outside") != std::string::npos);
    EXPECT_TRUE(warned);
    EXPECT_EQ(eval("game.const.troops.trp_guard, game.const.far"), (Results{"2", "nil"}));
}

// main.lua is loaded as module code is: source text from inside the Lua folder.
TEST_F(LuaSandboxGuardsTest, MainLuaRunsOnlyAsSourceTextFromInsideTheLuaFolder)
{
    lua_State* maker = luaL_newstate();
    ASSERT_NE(maker, nullptr);
    ASSERT_EQ(luaL_loadstring(maker, "ranMain = true"), 0);
    std::string bytecode;
    lua_dump(
        maker,
        [](lua_State*, const void* bytes, size_t size, void* out) {
            static_cast<std::string*>(out)->append(static_cast<const char*>(bytes), size);
            return 0;
        },
        &bytecode);
    lua_close(maker);
    m_home.write_file("Outside/main.lua", "ranMain = true");

    struct Case {
        const char* name;
        bool as_link;
        const char* reported;
    };
    const Case cases[] = {
        {"bytecode", false, "wrong mode"},
        {"a link out of the Lua folder", true, "leads outside the module's Lua folder"},
    };
    for (const Case& c : cases) {
        platform::remove_file(m_module_folder + "lua/main.lua");
        if (c.as_link)
            link("lua/main.lua", m_outside + "main.lua");
        else
            write_module_file("lua/main.lua", bytecode);
        clear_log();
        start_lua();
        EXPECT_EQ(eval("ranMain"), Results{"nil"}) << c.name;
        bool reported = false;
        for (const std::string& line : log_lines())
            reported = reported || line.find(c.reported) != std::string::npos;
        EXPECT_TRUE(reported) << c.name;
        EXPECT_TRUE(lua_runtime().active) << c.name;
    }
}

}  // namespace

}  // namespace zyn::extension
