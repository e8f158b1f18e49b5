#pragma once
// The sandbox's string.find, string.match, string.gmatch and string.gsub.
// The library's own matcher runs in C, where the time budget's count hook
// never runs: one backtracking pattern could take minutes. These follow the
// same pattern language and give the same results, but count the matcher's
// steps and look at the call's deadline every few thousand of them, so a
// pattern stops with the budget's error like any other script
// (lua_budget.h).

struct lua_State;

namespace zyn::extension {

// Replaces the four functions in the state's "string" table (and so in the
// methods of every string).
void install_bounded_string_patterns(lua_State* L);

}  // namespace zyn::extension
