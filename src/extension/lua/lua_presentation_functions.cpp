// The game-table functions on presentations: addPrsnt builds a record from
// one table and appends it, each of its Lua functions the body of a
// trigger (the trigger's block holds one statement of the Lua trigger
// operation, which calls the function); removePrsnt takes a record out by
// id. Neither touches a presentation that is running.

#include <memory>
#include <utility>

#include <lua.hpp>

#include "core/text/engine_string.h"
#include "extension/lua/lua_game_table.h"
#include "extension/lua/lua_table_format.h"
#include "script/records/presentation_kind.h"
#include "script/triggers/trigger_store.h"

namespace zyn::extension {

namespace {

constexpr const char* kPresentationFormat =
    "{id=str, [flags]={(val=num)}, [mesh]=num, triggers={(key=num, val=func, min=1)} }";

}  // namespace

int lua_add_presentation(lua_State* L)
{
    validate_lua_table(L, kPresentationFormat);
    auto kind = std::make_unique<script::PresentationKind>();
    const int32_t id = script::presentation_count();

    lua_getfield(L, 1, "id");
    kind->name = lua_tostring(L, -1);
    lua_pop(L, 1);
    lua_getfield(L, 1, "flags");
    if (lua_istable(L, -1)) {
        for (lua_pushnil(L); lua_next(L, -2) != 0; lua_pop(L, 1))
            kind->flags |= static_cast<int32_t>(lua_tointeger(L, -1));
    }
    lua_pop(L, 1);
    lua_getfield(L, 1, "mesh");
    kind->background_mesh = static_cast<int32_t>(lua_tointeger(L, -1));  // nil: 0
    lua_pop(L, 1);

    lua_getfield(L, 1, "triggers");
    for (lua_pushnil(L); lua_next(L, -2) != 0;) {
        script::SimpleTrigger trigger;
        trigger.interval = static_cast<float>(lua_tonumber(L, -2));
        const int reference = luaL_ref(L, LUA_REGISTRYINDEX);  // takes the function off the stack
        // The Lua function sees the code the trigger runs for.
        make_lua_trigger_block(trigger.block, reference, kLuaTriggerBody, script::round_trigger_code(trigger.interval));
        trigger.block.name = core::EngineString::format("Presentation [%d] %s Trigger [%d] (Lua)", id,
                                                        kind->name.c_str(), kind->triggers.count());
        (void)kind->triggers.add(trigger);
    }
    lua_pop(L, 1);

    lua_pushinteger(L, script::add_presentation(std::move(kind)));
    return 1;
}

int lua_remove_presentation(lua_State* L)
{
    static constexpr int32_t kKinds[] = {kArgNumber};
    check_lua_args(L, 1, 1, kKinds);
    const lua_Number id = lua_tonumber(L, 1);
    lua_pushboolean(L, is_removable_index(id, script::presentation_count()) &&
                           script::remove_presentation(static_cast<int32_t>(id)));
    return 1;
}

}  // namespace zyn::extension
