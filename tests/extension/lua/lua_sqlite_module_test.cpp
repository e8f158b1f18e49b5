// The "lsqlite3" module as module Lua requires it: databases in the Lua
// folder and the storage folder, statements with bound values, row
// iterators, and the paths and SQL that must not reach other files.

#include <gtest/gtest.h>

#include "lua_fixture.h"
#include "platform/fs/file_system.h"

namespace zyn::extension {

namespace {

using Results = std::vector<std::string>;

// Every test here runs its Lua code as separate chunks in one state, so whatever a later chunk
// must see, such as db or q, has to be a global, while locals vanish with their chunk. run_lua
// gives "" on success and the error text otherwise.
class LuaSqliteTest : public LuaTest {
protected:
    void SetUp() override
    {
        LuaTest::SetUp();
        // Written before start_lua() so that the module already has a lua folder when the state
        // starts; databases opened by a bare name land there.
        write_module_file("lua/placeholder.txt", "");
        start_lua();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // the sqlite3 global.
        ASSERT_EQ(run_lua("sqlite3 = require('lsqlite3')"), "");
    }
};

TEST_F(LuaSqliteTest, AFileDatabaseInTheLuaFolderKeepsItsRows)
{
    // The quote and the DROP TABLE text are bound, not pasted into the SQL, so they must come back
    // as plain data. The statement is reset between the two rows because SQLite refuses new
    // bindings on one that has been stepped and not reset. rowid is left global for the check
    // after this chunk.
    ASSERT_EQ(run_lua(R"(
        local db = assert(sqlite3.open('scores.db'))
        assert(db:exec('CREATE TABLE score(name TEXT, points INTEGER, ratio REAL, note)') == sqlite3.OK)
        local insert = assert(db:prepare('INSERT INTO score VALUES (?, ?, ?, ?)'))
        assert(insert:bind_values("o'brien; DROP TABLE score", 9007199254740991, 0.25, nil) == sqlite3.OK)
        assert(insert:step() == sqlite3.DONE)
        insert:reset()
        assert(insert:bind_values('b', -3, 1.5, 'x') == sqlite3.OK)
        assert(insert:step() == sqlite3.DONE)
        insert:finalize()
        rowid = db:last_insert_rowid()
        db:close()
    )"),
              "");
    EXPECT_TRUE(platform::file_exists(m_module_folder + "lua/scores.db"));
    EXPECT_EQ(eval("rowid"), Results{"2"});

    // Opened again: the rows come back by name, by number and unpacked.
    ASSERT_EQ(run_lua("db = assert(sqlite3.open('scores.db', sqlite3.OPEN_READONLY))"), "");
    // 9007199254740991 is 2^53 - 1, the top of the range in which a double holds every integer. It
    // is formatted with %d because Lua's default number text keeps only 14 digits. The NULL note
    // must read back as nil.
    EXPECT_EQ(
        eval("(function() local t = {} for r in db:nrows('SELECT * FROM score ORDER BY rowid') do "
             "t[#t + 1] = r.name .. '|' .. string.format('%d', r.points) .. '|' .. r.ratio .. '|' .. tostring(r.note) "
             "end return table.concat(t, ';') end)()"),
        Results{"o'brien; DROP TABLE score|9007199254740991|0.25|nil;b|-3|1.5|x"});
    // The columns arrive as loop variables in SELECT order: 9007199254740991 + -3 =
    // 9007199254740988.
    EXPECT_EQ(eval("(function() local n = 0 for a, b in db:urows('SELECT points, name FROM score') do n = n + a end "
                   "return string.format('%d', n) end)()"),
              Results{"9007199254740988"});
    EXPECT_EQ(eval("(function() for r in db:rows('SELECT count(*) FROM score') do return r[1] end end)()"),
              Results{"2"});
    // Read-only: a write fails with the code and message SQLite gives.
    EXPECT_EQ(eval("db:exec('DELETE FROM score') == sqlite3.READONLY, db:errmsg()"),
              (Results{"true", "attempt to write a readonly database"}));
    EXPECT_EQ(eval("db:close(), db:isopen()"), (Results{"0", "false"}));
}

TEST_F(LuaSqliteTest, NamedParametersAndStatementReads)
{
    ASSERT_EQ(run_lua(R"(
        db = sqlite3.open_memory()
        db:exec('CREATE TABLE t(k TEXT, v INTEGER)')
        local s = db:prepare('INSERT INTO t VALUES (:k, $v)')
        s:bind_names({k = 'gold', v = 120})
        s:step()
        s:finalize()
        q = db:prepare('SELECT k, v FROM t WHERE k = ?')
        q:bind(1, 'gold')
    )"),
              "");
    // get_value counts columns from 0, while the tables of get_values and get_names start at 1:
    // column 0 is k, entry 2 is v.
    EXPECT_EQ(eval("q:step() == sqlite3.ROW, q:columns(), q:get_value(0), q:get_values()[2], q:get_named_values().k, "
                   "q:get_names()[2]"),
              (Results{"true", "2", "gold", "120", "gold", "v"}));
    EXPECT_EQ(eval("q:step() == sqlite3.DONE"), Results{"true"});
    // The statement has one parameter, so index 2, two values at once and a table as a value must
    // each raise an error.
    EXPECT_NE(run_lua("q:bind(2, 'x')"), "");
    EXPECT_NE(run_lua("q:bind_values('a', 'b')"), "");
    EXPECT_NE(run_lua("q:bind(1, {})"), "");
    // Finalizing twice is allowed and gives 0 both times.
    EXPECT_EQ(eval("q:finalize(), q:finalize()"), (Results{"0", "0"}));
    EXPECT_NE(run_lua("q:step()"), "");  // a finalized statement is an argument error, not a crash
    // Bad SQL: nil, the code and SQLite's message; an iterator over it raises.
    EXPECT_EQ(eval("select(2, db:prepare('SELEC 1')) == sqlite3.ERROR"), Results{"true"});
    EXPECT_NE(run_lua("for r in db:nrows('SELEC 1') do end"), "");
    // exec takes no row callback; the error has to point the script to nrows instead.
    EXPECT_NE(run_lua("db:exec('SELECT 1', function() end)").find("use db:nrows"), std::string::npos);
    // A statement outlives a closed database and still finalizes.
    EXPECT_EQ(eval("(function() local s = db:prepare('SELECT 1') db:close() return s:finalize() end)()"), Results{"0"});
    // The function above closed the global db, so using it now raises an error.
    EXPECT_NE(run_lua("db:exec('SELECT 1')"), "");
}

TEST_F(LuaSqliteTest, PathsGoThroughTheSandboxRule)
{
    struct Case {
        const char* path;
        bool opens;
    };
    const Case cases[] = {
        {"in_lua.db", true}, {"sub/../in_lua2.db", true}, {"%storage%/kept.db", true},
        {"../x.db", false},  {"sub/../../x.db", false},   {"%storage%../../x.db", false},
        {"C:\\x.db", false}, {":memory:", false},         {"file:x.db?mode=rwc", false},
    };
    // Creates the folder lua/sub, so that the paths with sub/.. pass through a folder that exists.
    write_module_file("lua/sub/keep.txt", "");
    for (const Case& c : cases) {
        // Long brackets keep the backslash of C:\x.db as it is; in a quoted Lua string it would
        // begin an escape.
        const std::string call = std::string("sqlite3.open([[") + c.path + "]])";
        if (c.opens)
            EXPECT_EQ(eval("type(" + call + ")"), Results{"userdata"}) << c.path;
        else
            EXPECT_EQ(eval(call), (Results{"nil", "14", "Can't access outside ZYN allowed folders"})) << c.path;
    }
    // Both ../x.db and sub/../../x.db would land here, one level above the Lua folder.
    EXPECT_FALSE(platform::file_exists(m_module_folder + "x.db"));
    // An absolute path stays inside the Lua folder: it never reaches the root.
    EXPECT_EQ(eval("type(sqlite3.open('/zyn_sqlite_test_absolute.db'))"), Results{"userdata"});
    EXPECT_FALSE(platform::file_exists("/zyn_sqlite_test_absolute.db"));
    EXPECT_TRUE(platform::file_exists(m_module_folder + "lua/zyn_sqlite_test_absolute.db"));
}

TEST_F(LuaSqliteTest, SqlCannotReachOtherFiles)
{
    const std::string outside = m_home.path() + "/outside.db";
    ASSERT_EQ(run_lua("db = sqlite3.open('inside.db'); db:exec('CREATE TABLE t(a)')"), "");
    const std::string escapes[] = {
        "ATTACH DATABASE '" + outside + "' AS other",
        "VACUUM INTO '" + outside + "'",
        "SELECT load_extension('libm.so.6')",
    };
    // Only the success code 0 is ruled out, so the test does not depend on which error each
    // statement gives. The long brackets let the SQL keep its single quotes.
    for (const std::string& sql : escapes)
        EXPECT_NE(eval("db:exec([[" + sql + "]])"), Results{"0"}) << sql;
    EXPECT_FALSE(platform::file_exists(outside));
}

}  // namespace

}  // namespace zyn::extension
