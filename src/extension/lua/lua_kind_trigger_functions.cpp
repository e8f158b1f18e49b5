// The game-table functions on the simple triggers of item kinds and scene
// prop kinds: a Lua function added as a trigger's body, a trigger removed by
// index, and the count. The added trigger's block holds one statement of the
// Lua trigger operation, so the kind's list runs it like a trigger of the
// file: items on the application clock, scene props on the mission clock.

#include <lua.hpp>

#include "core/tasks/game_clock.h"
#include "core/text/engine_string.h"
#include "extension/lua/lua_game_table.h"
#include "script/items/item_kind.h"
#include "script/records/scene_prop_kind.h"
#include "script/triggers/simple_trigger.h"

namespace zyn::extension {

namespace {

// What differs between the two kinds of record the functions serve.
struct KindTable {
    const char* id_error;      // "invalid item kind id: %s"
    const char* number_error;  // "invalid item kind no: %d"
    const char* name_format;   // the added trigger's block name
    int32_t clock;
    int32_t (*count)();
    int32_t (*find_by_id)(const char* id);
    script::SimpleTriggerList& (*triggers)(int32_t kind);
    const core::EngineString& (*id)(int32_t kind);
};

script::SimpleTriggerList& item_triggers(int32_t kind) { return script::get_item_kind(kind).triggers; }
const core::EngineString& item_id(int32_t kind) { return script::get_item_kind(kind).id; }
script::SimpleTriggerList& scene_prop_triggers(int32_t kind) { return script::get_scene_prop_kind(kind).triggers; }
const core::EngineString& scene_prop_id(int32_t kind) { return script::get_scene_prop_kind(kind).id; }

constexpr KindTable kItemKinds = {
    "invalid item kind id: %s",
    "invalid item kind no: %d",
    "Item Kind [%d] %s Trigger [%d] (Lua)",
    core::kApplicationClock,
    script::item_kind_count,
    script::find_item_kind_by_id,
    item_triggers,
    item_id,
};

constexpr KindTable kScenePropKinds = {
    "invalid scene prop id: %s",
    "invalid scene prop no: %d",
    "Scene Prop [%d] %s Trigger [%d] (Lua)",
    core::kMissionClock,
    script::scene_prop_kind_count,
    script::find_scene_prop_kind_by_id,
    scene_prop_triggers,
    scene_prop_id,
};

// A kind given as its id or its number; raises when there is none.
int32_t resolve_kind(lua_State* L, const KindTable& table, int index)
{
    if (lua_type(L, index) == LUA_TSTRING) {
        const char* id = lua_tostring(L, index);
        const int32_t found = table.find_by_id(id);
        if (found < 0)
            return luaL_error(L, table.id_error, id);
        return found;
    }
    const lua_Number number = lua_tonumber(L, index);
    if (!(number >= 0 && number < table.count()))
        return luaL_error(L, table.number_error, static_cast<int>(lua_tointeger(L, index)));
    return static_cast<int32_t>(number);
}

int add_kind_trigger(lua_State* L, const KindTable& table)
{
    static constexpr int32_t kKinds[] = {kArgNumber | kArgString, kArgNumber, kArgFunction};
    check_lua_args(L, 3, 3, kKinds);
    // Everything that can raise comes first: a Lua error leaves no record half made.
    const int32_t kind = resolve_kind(L, table, 1);
    script::SimpleTriggerList& triggers = table.triggers(kind);

    script::SimpleTrigger trigger;
    trigger.interval = static_cast<float>(lua_tonumber(L, 2));
    trigger.set_clock(table.clock);
    // An event trigger's interval is its (negative) code, which the Lua call sees.
    const int64_t trigger_code = static_cast<int64_t>(trigger.interval);
    lua_settop(L, 3);
    make_lua_trigger_block(trigger.block, luaL_ref(L, LUA_REGISTRYINDEX), kLuaTriggerBody, trigger_code);
    trigger.block.name = core::EngineString::format(table.name_format, kind, table.id(kind).c_str(), triggers.count());
    const int32_t index = triggers.add(trigger);
    lua_pushinteger(L, index);
    return 1;
}

int remove_kind_trigger(lua_State* L, const KindTable& table)
{
    static constexpr int32_t kKinds[] = {kArgNumber | kArgString, kArgNumber};
    check_lua_args(L, 2, 2, kKinds);
    script::SimpleTriggerList& triggers = table.triggers(resolve_kind(L, table, 1));
    const lua_Number index = lua_tonumber(L, 2);
    lua_pushboolean(L, is_removable_index(index, triggers.count()) && triggers.remove(static_cast<int32_t>(index)));
    return 1;
}

int count_kind_triggers(lua_State* L, const KindTable& table)
{
    static constexpr int32_t kKinds[] = {kArgNumber | kArgString};
    check_lua_args(L, 1, 1, kKinds);
    lua_pushinteger(L, table.triggers(resolve_kind(L, table, 1)).count());
    return 1;
}

}  // namespace

int lua_add_item_trigger(lua_State* L) { return add_kind_trigger(L, kItemKinds); }
int lua_remove_item_trigger(lua_State* L) { return remove_kind_trigger(L, kItemKinds); }
int lua_get_item_trigger_count(lua_State* L) { return count_kind_triggers(L, kItemKinds); }
int lua_add_scene_prop_trigger(lua_State* L) { return add_kind_trigger(L, kScenePropKinds); }
int lua_remove_scene_prop_trigger(lua_State* L) { return remove_kind_trigger(L, kScenePropKinds); }
int lua_get_scene_prop_trigger_count(lua_State* L) { return count_kind_triggers(L, kScenePropKinds); }

}  // namespace zyn::extension
