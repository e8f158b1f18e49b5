#pragma once
// The module-system names Lua can use: the operation table read from the
// module's copy of header_operations.py, the constant tables of every file in
// its "msfiles\" folder, and the global-variable names of variables.txt. All
// are kept in lua_runtime(); a problem is reported per line and reading goes on.

#include <string>

struct lua_State;

namespace zyn::extension {

// header_operations.py: names with opcodes, aliases, ORs and the flag lists.
void read_operation_table(const std::string& path);
// Every file below the folder (ending in '\'), recursively, each folder once
// however links lead back to it; an entry that leads out of the folder
// through a link is skipped with a warning. header_, ID_ and module_ files of
// one part feed one table.
void read_constant_folder(const std::string& folder);
void read_constant_file(const std::string& path, const std::string& table_name);
// variables.txt: each non-empty line is a name, its zero-based line its index.
void read_global_variable_names(const std::string& path);

// Pushes {table name -> {entry name -> number}}.
void push_const_table(lua_State* L);

}  // namespace zyn::extension
