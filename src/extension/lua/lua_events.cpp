#include "extension/lua/lua_events.h"

#include <lua.hpp>

#include "core/log/log.h"
#include "core/text/engine_string.h"
#include "extension/lua/lua_budget.h"
#include "extension/lua/lua_runtime.h"
#include "script/interpreter/script_context.h"

namespace zyn::extension {

namespace {

constexpr uint32_t kLuaEventMessageColor = 0xFFFF5555;
// Registry table of the handlers stopped by their time budget, event name to
// function: an endless handler would otherwise cost its whole budget at every
// event.
constexpr const char* kSwitchedOffHandlers = "zyn.switched_off_handlers";

bool is_switched_off(lua_State* L, int handler, const char* event)
{
    lua_getfield(L, LUA_REGISTRYINDEX, kSwitchedOffHandlers);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    lua_getfield(L, -1, event);
    const bool off = lua_rawequal(L, -1, handler) != 0;
    lua_pop(L, 2);
    return off;
}

void switch_off(lua_State* L, int handler, const char* event)
{
    lua_getfield(L, LUA_REGISTRYINDEX, kSwitchedOffHandlers);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setfield(L, LUA_REGISTRYINDEX, kSwitchedOffHandlers);
    }
    lua_pushvalue(L, handler);
    lua_setfield(L, -2, event);
    lua_pop(L, 1);
}

// After a failed call of the handler at `handler`, with the error on top:
// when its budget stopped it, switches it off and reports that, naming it,
// in the one message, and pops the error. False when it failed otherwise.
bool switch_off_if_over_time(lua_State* L, int handler, const char* event)
{
    if (!lua_call_ran_over_time(L))
        return false;
    switch_off(L, handler, event);
    const char* text = lua_tostring(L, -1);
    core::log_error_on_screen("Lua error in game.%s: %s; the handler is switched off for this session", event,
                              text != nullptr ? text : "");
    lua_pop(L, 1);
    return true;
}

// Pushes "game", the handler and a copy of it, all read raw: "game"'s metatable would turn
// a missing name into an operation call, and a metatable that a script set on
// the globals would run its Lua here, outside any call's protection and
// budget. False, with nothing pushed, when there is no state or no handler.
bool push_handler(lua_State*& L, const char* event)
{
    const LuaRuntime& runtime = lua_runtime();
    if (!runtime.active || runtime.state == nullptr)
        return false;
    L = runtime.state;
    lua_pushliteral(L, "game");
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    lua_pushstring(L, event);
    lua_rawget(L, -2);
    if (!lua_isfunction(L, -1) || is_switched_off(L, lua_gettop(L), event)) {
        lua_pop(L, 2);
        return false;
    }
    // A copy of the handler stays below it, to switch it off should its
    // budget stop it.
    lua_pushvalue(L, -1);
    return true;
}

// Calls the handler with `args` arguments above it and no result.
void call_handler(lua_State* L, int args, const char* event)
{
    const int game = lua_gettop(L) - args - 2;
    if (bounded_lua_pcall(L, args, 0, 0) != 0 && !switch_off_if_over_time(L, game + 1, event))
        report_lua_error(L, nullptr);
    lua_settop(L, game - 1);
}

void raise_plain_event(const char* event)
{
    lua_State* L = nullptr;
    if (push_handler(L, event))
        call_handler(L, 0, event);
}

}  // namespace

void lua_on_world_trigger(float campaign_hours)
{
    lua_State* L = nullptr;
    if (!push_handler(L, "OnWorldTrigger"))
        return;
    lua_pushnumber(L, campaign_hours);
    call_handler(L, 1, "OnWorldTrigger");
}

void lua_on_game_load() { raise_plain_event("OnGameLoad"); }
void lua_on_save() { raise_plain_event("OnSave"); }
void lua_on_load_save() { raise_plain_event("OnLoadSave"); }

void lua_on_log_write(const core::EngineString& line)
{
    lua_State* L = nullptr;
    if (!push_handler(L, "OnQelLogWrite"))
        return;
    const int game = lua_gettop(L) - 2;
    lua_pushstring(L, line.c_str());
    // Shown, never logged: logging would raise this event again. A handler
    // its budget stopped is switched off first, so that one is logged.
    if (bounded_lua_pcall(L, 1, 0, 0) != 0 && !switch_off_if_over_time(L, game + 1, "OnQelLogWrite")) {
        const char* text = lua_tostring(L, -1);
        core::show_screen_message(core::EngineString(text != nullptr ? text : ""), kLuaEventMessageColor);
    }
    lua_settop(L, game - 1);
}

void lua_on_chat_message_received(bool to_all, int32_t player_id, const core::EngineString& text)
{
    lua_State* L = nullptr;
    if (!push_handler(L, "OnChatMessageReceived"))
        return;
    const int game = lua_gettop(L) - 2;
    lua_pushinteger(L, player_id);
    lua_pushboolean(L, to_all);
    lua_pushstring(L, text.c_str());
    if (bounded_lua_pcall(L, 3, 1, 0) != 0) {
        if (!switch_off_if_over_time(L, game + 1, "OnChatMessageReceived"))
            report_lua_error(L, nullptr);
        lua_settop(L, game - 1);
        return;
    }
    script::ScriptContext& context = script::script_context();
    switch (lua_type(L, -1)) {
    case LUA_TBOOLEAN:
        context.trigger_result = lua_toboolean(L, -1) ? 1 : 0;
        break;
    case LUA_TSTRING:
        context.trigger_result = 0;
        context.result_string = core::EngineString(lua_tostring(L, -1));
        break;
    case LUA_TNIL:
        break;
    default:
        // Reported and ignored: the engine script's decision stands.
        core::log_error_on_screen("Lua error: OnChatMessageReceived: return value must be int, string or nil");
        break;
    }
    lua_settop(L, game - 1);
}

}  // namespace zyn::extension
