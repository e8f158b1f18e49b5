/*
 * Gives Lua scripts SQLite databases and prepared statements as userdata that wrap the native
 * handles. A script opens a database through the sandbox's path rule, prepares SQL on it, binds
 * values, and then steps the statement or loops over its rows with an iterator. Closing or
 * finalizing sets the wrapped handle to null, and the check functions refuse such an object from
 * then on. Most SQLite failures come back as result codes, while wrong arguments and failures
 * inside row iteration raise Lua errors. The metatables have to be registered before the first
 * object is created, which open_sqlite_module does.
 */
#include "extension/lua/lua_sqlite_module.h"

#include <cmath>
#include <optional>
#include <string>

#include <lua.hpp>
#include <sqlite3.h>

#include "extension/lua/lua_budget.h"
#include "extension/lua/lua_library_guard.h"
#include "extension/lua/lua_sandbox_path.h"

namespace zyn::extension {

namespace {

// Registry names of the metatables. Registration, creation and the type checks must use the same
// names, or luaL_checkudata rejects the object.
constexpr const char* kDatabaseMeta = "sqlite3_db_mt";
constexpr const char* kStatementMeta = "sqlite3_stmt_mt";
// Read-write and create, as a plain open has it.
constexpr int kDefaultOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
// What a script may ask of an open; URI names and the like stay off.
constexpr int kAllowedOpenFlags = SQLITE_OPEN_READONLY | SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE |
                                  SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_SHAREDCACHE |
                                  SQLITE_OPEN_PRIVATECACHE;
// Integers a Lua number carries exactly.
constexpr double kExactIntegerLimit = 9007199254740992.0;  // 2^53

// Lives in memory owned by Lua, so no C++ destructor runs; the "__gc" entry, db_close, releases
// the handle. Null means closed.
struct Database {
    sqlite3* handle = nullptr;
};
// Same ownership as Database, released by stmt_finalize. Null means finalized, either by the
// script or by an iterator that owned the statement.
struct Statement {
    sqlite3_stmt* handle = nullptr;
};

// A database's SQL reaches its own file only: attaching another file (which
// VACUUM INTO also does) would open a path the sandbox never saw.
int refuse_other_files(void*, int action, const char*, const char*, const char*, const char*)
{
    // SQLite asks this while compiling SQL, so a denied ATTACH fails in prepare or exec with
    // SQLITE_AUTH before anything runs.
    return action == SQLITE_ATTACH ? SQLITE_DENY : SQLITE_OK;
}

Database* check_database(lua_State* L, int index)
{
    auto* db = static_cast<Database*>(luaL_checkudata(L, index, kDatabaseMeta));
    // luaL_argerror does not return, so callers get a non-null handle.
    if (db->handle == nullptr)
        luaL_argerror(L, index, "attempt to use closed sqlite database");
    return db;
}

Statement* check_statement(lua_State* L, int index)
{
    auto* stmt = static_cast<Statement*>(luaL_checkudata(L, index, kStatementMeta));
    // Guards against use after finalize, since SQLite must not be given a finalized statement.
    if (stmt->handle == nullptr)
        luaL_argerror(L, index, "attempt to use closed sqlite statement");
    return stmt;
}

// SQLite's own loops (a recursive query) never reach the count hook: a
// statement asks the running call's time budget every so many steps of its
// virtual machine and stops (SQLITE_INTERRUPT) once it is spent.
constexpr int kStepsPerBudgetCheck = 10000;

// A nonzero result makes SQLite interrupt the running statement. The connection keeps the budget
// pointer from the time it was opened, so the budget must outlive the connection.
int stop_past_budget(void* budget) { return lua_time_budget_spent(static_cast<LuaBudget*>(budget)) ? 1 : 0; }

// Opens by SQLite's own name and pushes the database, or nil, code, message.
int push_opened(lua_State* L, const char* filename, int flags)
{
    sqlite3* handle = nullptr;
    const int code = sqlite3_open_v2(filename, &handle, flags, nullptr);
    if (code != SQLITE_OK) {
        lua_pushnil(L);
        lua_pushinteger(L, code);
        // SQLite usually hands back a handle even when opening fails, and the message belongs to
        // it, so it is copied into Lua before the close. Without a handle, as when memory runs
        // out, the text comes from the code alone.
        lua_pushstring(L, handle != nullptr ? sqlite3_errmsg(handle) : sqlite3_errstr(code));
        // A failed open still has to be closed to free its handle; closing null does nothing.
        sqlite3_close_v2(handle);
        return 3;
    }
    // Installed before the script receives the database, so no SQL of its own can run ahead of the
    // limits.
    sqlite3_set_authorizer(handle, refuse_other_files, nullptr);
    if (LuaBudget* budget = lua_budget(L))
        sqlite3_progress_handler(handle, kStepsPerBudgetCheck, stop_past_budget, budget);
    // The 0 switches extension loading off, including the SQL function load_extension().
    sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    auto* db = static_cast<Database*>(lua_newuserdata(L, sizeof(Database)));
    // lua_newuserdata runs no constructor, so the null default does not apply. The handle is
    // stored before the metatable is attached, because from then on "__gc" may read it.
    db->handle = handle;
    luaL_getmetatable(L, kDatabaseMeta);
    lua_setmetatable(L, -2);
    return 1;
}

int sqlite_open(lua_State* L)
{
    const char* path = luaL_checkstring(L, 1);
    // Bits outside the allowed set are dropped without an error: 0x42, read-write plus URI names,
    // becomes 0x02. If no valid access mode remains, SQLite answers SQLITE_MISUSE.
    const int flags = static_cast<int>(luaL_optinteger(L, 2, kDefaultOpenFlags)) & kAllowedOpenFlags;
    // The path opened is the one with links followed, not the text the script passed.
    const std::optional<std::string> mapped = sandbox_host_path(path);
    if (!mapped) {
        // Same three results as a failed open, so scripts handle both cases alike.
        lua_pushnil(L);
        lua_pushinteger(L, kSandboxRefusedCode);
        lua_pushstring(L, kSandboxRefusal);
        return 3;
    }
    return push_opened(L, mapped->c_str(), flags);
}

// Needs no path check, as no file is named by the script. Passing ":memory:" to sqlite_open does
// not work, because the path rule refuses ':'.
int sqlite_open_memory(lua_State* L) { return push_opened(L, ":memory:", kDefaultOpenFlags); }

int sqlite_version(lua_State* L)
{
    lua_pushstring(L, sqlite3_libversion());
    return 1;
}

// ---- values between Lua and SQLite

int bind_value(lua_State* L, sqlite3_stmt* stmt, int parameter, int index)
{
    switch (lua_type(L, index)) {
    // A missing argument counts as nil, so stmt:bind(1) binds NULL.
    case LUA_TNONE:
    case LUA_TNIL:
        return sqlite3_bind_null(stmt, parameter);
    case LUA_TBOOLEAN:
        return sqlite3_bind_int(stmt, parameter, lua_toboolean(L, index));
    case LUA_TNUMBER: {
        const double n = lua_tonumber(L, index);
        // Whole numbers go in as integers and others as doubles: 3 is bound as an integer, 3.5 as
        // a double. The limit also keeps the cast in range; infinity equals its own floor but
        // fails the second test.
        if (n == std::floor(n) && std::fabs(n) <= kExactIntegerLimit)
            return sqlite3_bind_int64(stmt, parameter, static_cast<sqlite3_int64>(n));
        return sqlite3_bind_double(stmt, parameter, n);
    }
    case LUA_TSTRING: {
        size_t size = 0;
        const char* text = lua_tolstring(L, index, &size);
        // The explicit size keeps embedded zero bytes. SQLITE_TRANSIENT makes SQLite take its own
        // copy, needed because Lua may collect the string once it leaves the stack.
        return sqlite3_bind_text(stmt, parameter, text, static_cast<int>(size), SQLITE_TRANSIENT);
    }
    default:
        return luaL_argerror(L, index, lua_pushfstring(L, "cannot bind a %s", luaL_typename(L, index)));
    }
}

void push_column(lua_State* L, sqlite3_stmt* stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        // A Lua number is a double, so integers beyond 2^53 are rounded: 9007199254740993 arrives
        // as 9007199254740992.
        lua_pushnumber(L, static_cast<lua_Number>(sqlite3_column_int64(stmt, column)));
        break;
    case SQLITE_FLOAT:
        lua_pushnumber(L, sqlite3_column_double(stmt, column));
        break;
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        // The pointer is fetched before the size, the order SQLite recommends, and the explicit
        // length keeps zero bytes in the data.
        const void* data = sqlite3_column_blob(stmt, column);
        lua_pushlstring(L, static_cast<const char*>(data), static_cast<size_t>(sqlite3_column_bytes(stmt, column)));
        break;
    }
    default:
        // NULL becomes nil.
        lua_pushnil(L);
        break;
    }
}

// The current row as a table by column name, by column number, or as values.
enum class RowForm { kNamed, kNumbered, kUnpacked };

int push_row(lua_State* L, sqlite3_stmt* stmt, RowForm form)
{
    const int count = sqlite3_column_count(stmt);
    if (form == RowForm::kUnpacked) {
        // Lua guarantees a C function only 20 free stack slots, and a row may have more columns
        // than that.
        luaL_checkstack(L, count, "too many columns");
        for (int i = 0; i < count; ++i)
            push_column(L, stmt, i);
        return count;
    }
    // Only the part of the table that will be filled is sized in advance: array slots for numbers,
    // hash slots for names.
    lua_createtable(L, form == RowForm::kNumbered ? count : 0, form == RowForm::kNamed ? count : 0);
    for (int i = 0; i < count; ++i) {
        push_column(L, stmt, i);
        // A NULL column leaves its key absent. In the named form, columns with the same name
        // overwrite each other and the last one stays; in the numbered form a NULL makes a gap, so
        // the length operator is unreliable there.
        if (form == RowForm::kNamed)
            lua_setfield(L, -2, sqlite3_column_name(stmt, i));
        else
            lua_rawseti(L, -2, i + 1);
    }
    return 1;
}

// ---- statements

Statement* push_statement(lua_State* L, sqlite3_stmt* handle)
{
    auto* stmt = static_cast<Statement*>(lua_newuserdata(L, sizeof(Statement)));
    // Set before the metatable for the same reason as in push_opened: "__gc" reads this field.
    stmt->handle = handle;
    luaL_getmetatable(L, kStatementMeta);
    lua_setmetatable(L, -2);
    return stmt;
}

int stmt_finalize(lua_State* L)
{
    // Checks the type only, since this is also the "__gc" function and must accept a statement
    // that is already finalized. A second call returns SQLITE_OK.
    auto* stmt = static_cast<Statement*>(luaL_checkudata(L, 1, kStatementMeta));
    const int code = stmt->handle != nullptr ? sqlite3_finalize(stmt->handle) : SQLITE_OK;
    stmt->handle = nullptr;
    lua_pushinteger(L, code);
    return 1;
}

int stmt_step(lua_State* L)
{
    // Returns the code as it is, SQLITE_ROW or SQLITE_DONE on success, and leaves errors to the
    // script. The iterators raise them instead.
    lua_pushinteger(L, sqlite3_step(check_statement(L, 1)->handle));
    return 1;
}

int stmt_reset(lua_State* L)
{
    // Makes the statement ready to run again and keeps its bound values. The code returned repeats
    // the error of the last step, if it had one.
    lua_pushinteger(L, sqlite3_reset(check_statement(L, 1)->handle));
    return 1;
}

int stmt_bind(lua_State* L)
{
    sqlite3_stmt* stmt = check_statement(L, 1)->handle;
    const int parameter = static_cast<int>(luaL_checkinteger(L, 2));
    // Parameters count from 1: with two of them, 0 and 3 are refused.
    if (parameter < 1 || parameter > sqlite3_bind_parameter_count(stmt))
        return luaL_argerror(L, 2, "bind index out of range");
    lua_pushinteger(L, bind_value(L, stmt, parameter, 3));
    return 1;
}

int stmt_bind_values(lua_State* L)
{
    sqlite3_stmt* stmt = check_statement(L, 1)->handle;
    // Arguments after the statement itself. An explicit nil counts, so bind_values(1, nil)
    // supplies two values.
    const int count = lua_gettop(L) - 1;
    if (count != sqlite3_bind_parameter_count(stmt))
        return luaL_error(L, "incorrect number of parameters to bind (%d given, %d to bind)", count,
                          sqlite3_bind_parameter_count(stmt));
    for (int i = 1; i <= count; ++i) {
        // Parameter i is Lua argument i + 1. On a failure the parameters before it stay bound.
        const int code = bind_value(L, stmt, i, i + 1);
        if (code != SQLITE_OK) {
            lua_pushinteger(L, code);
            return 1;
        }
    }
    lua_pushinteger(L, SQLITE_OK);
    return 1;
}

// Parameters ":name", "@name", "$name" from the table's fields, "?NNN" from its items.
int stmt_bind_names(lua_State* L)
{
    CallThroughC nested(L);  // the table's metamethods may call back in
    sqlite3_stmt* stmt = check_statement(L, 1)->handle;
    luaL_checktype(L, 2, LUA_TTABLE);
    // This is the largest parameter index, not the number of places used: SQL with only "?3" gives
    // 3, and items 1 to 3 are read.
    const int count = sqlite3_bind_parameter_count(stmt);
    for (int i = 1; i <= count; ++i) {
        const char* name = sqlite3_bind_parameter_name(stmt, i);
        // The name includes its prefix character, which is skipped, so ":id" reads the field "id".
        // A plain "?" has no name and takes item i, as does "?NNN", whose index is its number.
        if (name != nullptr && name[0] != '?')
            lua_getfield(L, 2, name + 1);
        else
            lua_rawgeti(L, 2, i);
        const int code = bind_value(L, stmt, i, -1);
        // The value can be popped at once because bind_value had SQLite copy the text.
        lua_pop(L, 1);
        if (code != SQLITE_OK) {
            lua_pushinteger(L, code);
            return 1;
        }
    }
    lua_pushinteger(L, SQLITE_OK);
    return 1;
}

int stmt_get_value(lua_State* L)
{
    sqlite3_stmt* stmt = check_statement(L, 1)->handle;
    const int column = static_cast<int>(luaL_checkinteger(L, 2));
    // Columns count from 0 here, unlike the tables of the other getters: get_value(0) is the value
    // at get_values()[1].
    if (column < 0 || column >= sqlite3_column_count(stmt))
        return luaL_argerror(L, 2, "index out of range");
    push_column(L, stmt, column);
    return 1;
}

int stmt_get_values(lua_State* L) { return push_row(L, check_statement(L, 1)->handle, RowForm::kNumbered); }
int stmt_get_named_values(lua_State* L) { return push_row(L, check_statement(L, 1)->handle, RowForm::kNamed); }

int stmt_get_names(lua_State* L)
{
    sqlite3_stmt* stmt = check_statement(L, 1)->handle;
    const int count = sqlite3_column_count(stmt);
    lua_createtable(L, count, 0);
    for (int i = 0; i < count; ++i) {
        lua_pushstring(L, sqlite3_column_name(stmt, i));
        // SQLite numbers columns from 0 and Lua tables start at 1.
        lua_rawseti(L, -2, i + 1);
    }
    return 1;
}

int stmt_columns(lua_State* L)
{
    lua_pushinteger(L, sqlite3_column_count(check_statement(L, 1)->handle));
    return 1;
}

// The iterator over a statement's rows (upvalue 1: the statement, upvalue 2:
// the row form, upvalue 3: whether the iterator owns and finalizes it).
int next_row(lua_State* L)
{
    // Needs no type check, since push_row_iterator alone builds this closure and its callers pass
    // a statement. The upvalue also keeps the statement from being collected during the loop.
    auto* stmt = static_cast<Statement*>(lua_touserdata(L, lua_upvalueindex(1)));
    // An iterator called again after its statement was finalized just ends the loop.
    if (stmt->handle == nullptr)
        return 0;
    const auto form = static_cast<RowForm>(lua_tointeger(L, lua_upvalueindex(2)));
    const bool owned = lua_toboolean(L, lua_upvalueindex(3)) != 0;
    const int code = sqlite3_step(stmt->handle);
    if (code == SQLITE_ROW)
        return push_row(L, stmt->handle, form);
    // Reached on the normal end and on errors alike. An owned statement is finalized, and its null
    // handle keeps "__gc" from doing so twice; a script's own statement is reset so it can be
    // looped over again.
    if (owned) {
        sqlite3_finalize(stmt->handle);
        stmt->handle = nullptr;
    } else {
        sqlite3_reset(stmt->handle);
    }
    // The message is made from the code alone, as the statement may be gone by now. A spent time
    // budget arrives here as SQLITE_INTERRUPT.
    if (code != SQLITE_DONE)
        return luaL_error(L, "%s", sqlite3_errstr(code));
    return 0;
}

// Pushes the iterator over the statement at `index`.
int push_row_iterator(lua_State* L, int index, RowForm form, bool owned)
{
    // `index` must be absolute or refer to the stack before this push. The three values become the
    // upvalues in the order next_row reads them.
    lua_pushvalue(L, index);
    lua_pushinteger(L, static_cast<lua_Integer>(form));
    lua_pushboolean(L, owned);
    lua_pushcclosure(L, next_row, 3);
    return 1;
}

int stmt_nrows(lua_State* L)
{
    // A finalized statement raises an error here, at the call, where next_row would silently yield
    // no rows.
    check_statement(L, 1);
    return push_row_iterator(L, 1, RowForm::kNamed, false);
}
int stmt_rows(lua_State* L)
{
    check_statement(L, 1);
    return push_row_iterator(L, 1, RowForm::kNumbered, false);
}
int stmt_urows(lua_State* L)
{
    check_statement(L, 1);
    return push_row_iterator(L, 1, RowForm::kUnpacked, false);
}

// ---- databases

int db_close(lua_State* L)
{
    // Accepts a closed database, because scripts may close one before "__gc" runs this again; that
    // second call returns SQLITE_OK.
    auto* db = static_cast<Database*>(luaL_checkudata(L, 1, kDatabaseMeta));
    // close_v2 lets statements still held by scripts finalize later.
    const int code = db->handle != nullptr ? sqlite3_close_v2(db->handle) : SQLITE_OK;
    db->handle = nullptr;
    lua_pushinteger(L, code);
    return 1;
}

int db_isopen(lua_State* L)
{
    // Looks at the handle directly, as check_database would raise an error for the closed case
    // this has to report.
    lua_pushboolean(L, static_cast<Database*>(luaL_checkudata(L, 1, kDatabaseMeta))->handle != nullptr);
    return 1;
}

int db_exec(lua_State* L)
{
    sqlite3* db = check_database(L, 1)->handle;
    const char* sql = luaL_checkstring(L, 2);
    // A Lua error raised from a row callback would unwind through SQLite's
    // own frames; rows are read with the iterators instead.
    luaL_argcheck(L, lua_isnoneornil(L, 3), 3, "row callbacks are not supported, use db:nrows");
    // Runs the statements in the string one after another, stops at the first error and discards
    // result rows. The text of an error is available from db:errmsg().
    lua_pushinteger(L, sqlite3_exec(db, sql, nullptr, nullptr, nullptr));
    return 1;
}

// A statement for the SQL, or nil, code, message.
int db_prepare(lua_State* L)
{
    sqlite3* db = check_database(L, 1)->handle;
    size_t size = 0;
    const char* sql = luaL_checklstring(L, 2, &size);
    sqlite3_stmt* handle = nullptr;
    // Only the first statement in the string is compiled, as the null last argument discards the
    // rest: "SELECT 1; SELECT 2" yields just the first.
    const int code = sqlite3_prepare_v2(db, sql, static_cast<int>(size), &handle, nullptr);
    // Empty SQL or a lone comment succeeds in SQLite but gives no statement. That is reported as
    // SQLITE_MISUSE, so scripts never receive a statement without a handle.
    if (code != SQLITE_OK || handle == nullptr) {
        sqlite3_finalize(handle);
        lua_pushnil(L);
        lua_pushinteger(L, code != SQLITE_OK ? code : SQLITE_MISUSE);
        lua_pushstring(L, code != SQLITE_OK ? sqlite3_errmsg(db) : "no SQL statement");
        return 3;
    }
    push_statement(L, handle);
    return 1;
}

int db_iterate(lua_State* L, RowForm form)
{
    // db_prepare returns 1 on success and 3 on failure, with the message on top, which is raised
    // as an error here.
    if (db_prepare(L) != 1)
        return luaL_error(L, "%s", lua_tostring(L, -1));
    // The new statement is on top of the stack and no script holds it, so the iterator owns it. If
    // a loop is left early, the statement stays open until garbage collection finalizes it.
    return push_row_iterator(L, lua_gettop(L), form, true);
}

int db_nrows(lua_State* L) { return db_iterate(L, RowForm::kNamed); }
int db_rows(lua_State* L) { return db_iterate(L, RowForm::kNumbered); }
int db_urows(lua_State* L) { return db_iterate(L, RowForm::kUnpacked); }

int db_errcode(lua_State* L)
{
    // Describes the most recent call on this connection, so scripts should read it before using
    // the database again.
    lua_pushinteger(L, sqlite3_errcode(check_database(L, 1)->handle));
    return 1;
}

int db_errmsg(lua_State* L)
{
    lua_pushstring(L, sqlite3_errmsg(check_database(L, 1)->handle));
    return 1;
}

int db_changes(lua_State* L)
{
    // Rows changed by the latest completed INSERT, UPDATE or DELETE; other statements leave the
    // count as it was.
    lua_pushinteger(L, sqlite3_changes(check_database(L, 1)->handle));
    return 1;
}

int db_last_insert_rowid(lua_State* L)
{
    // Pushed as a double, so row ids above 2^53 are rounded. It is 0 if this connection has
    // inserted no row.
    lua_pushnumber(L, static_cast<lua_Number>(sqlite3_last_insert_rowid(check_database(L, 1)->handle)));
    return 1;
}

// The null entry ends the loop in register_methods. "__gc" shares db_close, so a database the
// script forgets is closed on collection.
const luaL_Reg kDatabaseMethods[] = {
    {"close", db_close},
    {"isopen", db_isopen},
    {"exec", db_exec},
    {"prepare", db_prepare},
    {"nrows", db_nrows},
    {"rows", db_rows},
    {"urows", db_urows},
    {"errcode", db_errcode},
    {"errmsg", db_errmsg},
    {"changes", db_changes},
    {"last_insert_rowid", db_last_insert_rowid},
    {"__gc", db_close},
    {nullptr, nullptr},
};

// "finalize" and "__gc" are the same function, which is why it has to tolerate repeated calls.
const luaL_Reg kStatementMethods[] = {
    {"bind", stmt_bind},
    {"bind_values", stmt_bind_values},
    {"bind_names", stmt_bind_names},
    {"step", stmt_step},
    {"reset", stmt_reset},
    {"finalize", stmt_finalize},
    {"get_value", stmt_get_value},
    {"get_values", stmt_get_values},
    {"get_named_values", stmt_get_named_values},
    {"get_names", stmt_get_names},
    {"columns", stmt_columns},
    {"nrows", stmt_nrows},
    {"rows", stmt_rows},
    {"urows", stmt_urows},
    {"__gc", stmt_finalize},
    {nullptr, nullptr},
};

const luaL_Reg kModuleFunctions[] = {
    {"open", sqlite_open},
    {"open_memory", sqlite_open_memory},
    {"version", sqlite_version},
    {nullptr, nullptr},
};

struct NamedConstant {
    const char* name;
    int value;
};
// The values are SQLite's own, so a script can compare a returned code directly, as in stmt:step()
// == sqlite3.ROW. The open flags listed are those kAllowedOpenFlags lets through.
const NamedConstant kConstants[] = {
    {"OK", SQLITE_OK},
    {"ERROR", SQLITE_ERROR},
    {"INTERNAL", SQLITE_INTERNAL},
    {"PERM", SQLITE_PERM},
    {"ABORT", SQLITE_ABORT},
    {"BUSY", SQLITE_BUSY},
    {"LOCKED", SQLITE_LOCKED},
    {"NOMEM", SQLITE_NOMEM},
    {"READONLY", SQLITE_READONLY},
    {"INTERRUPT", SQLITE_INTERRUPT},
    {"IOERR", SQLITE_IOERR},
    {"CORRUPT", SQLITE_CORRUPT},
    {"NOTFOUND", SQLITE_NOTFOUND},
    {"FULL", SQLITE_FULL},
    {"CANTOPEN", SQLITE_CANTOPEN},
    {"PROTOCOL", SQLITE_PROTOCOL},
    {"EMPTY", SQLITE_EMPTY},
    {"SCHEMA", SQLITE_SCHEMA},
    {"TOOBIG", SQLITE_TOOBIG},
    {"CONSTRAINT", SQLITE_CONSTRAINT},
    {"MISMATCH", SQLITE_MISMATCH},
    {"MISUSE", SQLITE_MISUSE},
    {"NOLFS", SQLITE_NOLFS},
    {"AUTH", SQLITE_AUTH},
    {"FORMAT", SQLITE_FORMAT},
    {"RANGE", SQLITE_RANGE},
    {"NOTADB", SQLITE_NOTADB},
    {"ROW", SQLITE_ROW},
    {"DONE", SQLITE_DONE},
    {"OPEN_READONLY", SQLITE_OPEN_READONLY},
    {"OPEN_READWRITE", SQLITE_OPEN_READWRITE},
    {"OPEN_CREATE", SQLITE_OPEN_CREATE},
    {"OPEN_NOMUTEX", SQLITE_OPEN_NOMUTEX},
    {"OPEN_FULLMUTEX", SQLITE_OPEN_FULLMUTEX},
    {"OPEN_SHAREDCACHE", SQLITE_OPEN_SHAREDCACHE},
    {"OPEN_PRIVATECACHE", SQLITE_OPEN_PRIVATECACHE},
};

// The metamethods in the metatable, which is locked; the methods in a table
// of their own as its "__index", so no script reaches the metatable.
void register_methods(lua_State* L, const char* meta, const luaL_Reg* methods)
{
    luaL_newmetatable(L, meta);
    lua_newtable(L);
    for (const luaL_Reg* m = methods; m->name != nullptr; ++m) {
        // Names that begin with "__" count as metamethods. With the function pushed, the metatable
        // is at -3 and the method table at -2, so "__gc" goes to the former and "close" to the
        // latter.
        const bool metamethod = m->name[0] == '_' && m->name[1] == '_';
        lua_pushcfunction(L, m->func);
        lua_setfield(L, metamethod ? -3 : -2, m->name);
    }
    // Takes the method table off the stack, leaving the metatable on top for locking.
    lua_setfield(L, -2, "__index");
    lock_metatable(L, -1);
    lua_pop(L, 1);
}

}  // namespace

int open_sqlite_module(lua_State* L)
{
    // Metatables live in the registry of one state, so each state that loads the module registers
    // its own pair.
    register_methods(L, kDatabaseMeta, kDatabaseMethods);
    register_methods(L, kStatementMeta, kStatementMethods);
    lua_newtable(L);
    for (const luaL_Reg* f = kModuleFunctions; f->name != nullptr; ++f) {
        lua_pushcfunction(L, f->func);
        lua_setfield(L, -2, f->name);
    }
    for (const NamedConstant& c : kConstants) {
        lua_pushinteger(L, c.value);
        lua_setfield(L, -2, c.name);
    }
    // The module table is the single result, which `require` stores and hands to the script.
    return 1;
}

}  // namespace zyn::extension
