#pragma once
// The Lua module "lsqlite3" over the system's SQLite: databases, prepared
// statements with bound values, and row iterators, in the usual lsqlite3
// form. A database file opens only through the sandbox path rule
// (lua_sandbox_path.h); SQL that would reach other files (ATTACH, VACUUM
// INTO) is refused, and extensions cannot be loaded.
//
//   sqlite3.open(path [, flags])   -> db | nil, code, message
//   sqlite3.open_memory()          -> db | nil, code, message
//   sqlite3.version()              -> text
//   db:exec(sql) (no row callback)  db:prepare(sql)  db:nrows(sql)  db:rows(sql)  db:urows(sql)
//   db:close()  db:isopen()  db:errcode()  db:errmsg()  db:changes()
//   db:last_insert_rowid()
//   stmt:bind(i, v)  stmt:bind_values(...)  stmt:bind_names(t)  stmt:step()
//   stmt:reset()  stmt:finalize()  stmt:get_value(i)  stmt:get_values()
//   stmt:get_named_values()  stmt:get_names()  stmt:columns()
//   stmt:nrows()  stmt:rows()  stmt:urows()
// plus the result codes (OK, ROW, DONE, ...) and open flags as fields.

struct lua_State;

namespace zyn::extension {

// The code and message of a refused path, as SQLite's "cannot open".
constexpr int kSandboxRefusedCode = 14;

int open_sqlite_module(lua_State* L);

}  // namespace zyn::extension
