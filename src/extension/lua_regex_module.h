#pragma once
// The Lua module "regex": find, match, gmatch and gsub as the string library
// has them, on ECMAScript regular expressions run by the bounded engine
// (core/bounded_regex.h). A pattern that runs away raises an error.

struct lua_State;

int open_regex_module(lua_State* L);
