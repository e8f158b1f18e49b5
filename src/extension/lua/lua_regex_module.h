#pragma once
// The Lua module "regex": find, match, gmatch and gsub as the string library
// has them, on ECMAScript regular expressions run by the bounded engine
// (core/text/bounded_regex.h). A pattern that runs away raises an error.

struct lua_State;

namespace zyn::extension {

int open_regex_module(lua_State* L);

}  // namespace zyn::extension
