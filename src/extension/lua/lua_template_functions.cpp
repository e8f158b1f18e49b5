// The game-table functions on mission templates: their count and ids, the
// template of the mission, and Lua triggers added to, removed from and
// counted on a template's trigger list. A Lua trigger's blocks each hold one
// statement of the Lua trigger operation, which calls the function kept in
// the registry; the mission runs it like any trigger read from the file.

#include <lua.hpp>

#include "core/tasks/game_clock.h"
#include "core/text/engine_string.h"
#include "extension/lua/lua_game_table.h"
#include "mission/mission.h"
#include "script/interpreter/statement.h"
#include "script/records/mission_template.h"
#include "script/triggers/trigger.h"

namespace zyn::extension {

namespace {

constexpr const char* kLuaTriggerSuffix = " (Lua)";

// A template given as its number or its id; raises when there is none.
int32_t resolve_template(lua_State* L, int index)
{
    if (lua_type(L, index) == LUA_TSTRING) {
        const char* id = lua_tostring(L, index);
        const int32_t found = script::find_mission_template_by_id(id);
        if (found < 0)
            return luaL_error(L, "invalid template id: %s", id);
        return found;
    }
    if (lua_type(L, index) == LUA_TNUMBER) {
        const lua_Number number = lua_tonumber(L, index);
        if (!(number >= 0 && number < script::mission_template_count()))
            return luaL_error(L, "invalid template no: %d", static_cast<int>(lua_tointeger(L, index)));
        return static_cast<int32_t>(number);
    }
    return luaL_error(L, "error trying to extract template no");
}

int current_template_no()
{
    const Mission* current = mission::mission();
    return current != nullptr ? current->template_no : -1;
}

}  // namespace

void make_lua_trigger_block(script::StatementBlock& block, int reference, int64_t kind, int64_t trigger_code)
{
    script::Statement statement;
    statement.opcode_word = script::kOpLuaTrigger;
    statement.operand_count = 3;
    statement.file_operand_count = 3;
    statement.operands[0] = reference;
    statement.operands[1] = kind;
    statement.operands[2] = trigger_code;
    block.statements.assign(1, statement);
}

int lua_get_current_template_no(lua_State* L)
{
    lua_pushinteger(L, current_template_no());
    return 1;
}

// The mission's template number is checked here: a mission that was never
// prepared names no template.
int lua_get_current_template_id(lua_State* L)
{
    const int no = current_template_no();
    if (no < 0 || no >= script::mission_template_count())
        return luaL_error(L, "invalid template no: %d", no);
    lua_pushstring(L, script::get_mission_template(no).id.c_str());
    return 1;
}

int lua_get_template_count(lua_State* L)
{
    lua_pushinteger(L, script::mission_template_count());
    return 1;
}

int lua_get_template_id(lua_State* L)
{
    static constexpr int32_t kKinds[] = {kArgNumber};
    check_lua_args(L, 1, 1, kKinds);
    const lua_Number number = lua_tonumber(L, 1);
    if (!(number >= 0 && number < script::mission_template_count()))
        return luaL_error(L, "invalid template no: %d", static_cast<int>(lua_tointeger(L, 1)));
    lua_pushstring(L, script::get_mission_template(static_cast<int32_t>(number)).id.c_str());
    return 1;
}

int lua_add_template_trigger(lua_State* L)
{
    static constexpr int32_t kKinds[] = {
        kArgNumber | kArgString, kArgNumber, kArgNumber, kArgNumber, kArgFunction, kArgFunction};
    const int count = check_lua_args(L, 5, 6, kKinds);
    const int32_t template_no = resolve_template(L, 1);

    script::Trigger trigger;
    trigger.interval = static_cast<float>(lua_tonumber(L, 2));
    trigger.delay = static_cast<float>(lua_tonumber(L, 3));
    trigger.rearm = static_cast<float>(lua_tonumber(L, 4));
    trigger.set_clock(core::kMissionClock);
    // An event trigger's interval is its (negative) code, which the Lua call sees.
    const int64_t trigger_code = static_cast<int64_t>(trigger.interval);
    if (count == 6)
        make_lua_trigger_block(trigger.consequences, luaL_ref(L, LUA_REGISTRYINDEX), kLuaTriggerBody, trigger_code);
    lua_settop(L, 5);
    make_lua_trigger_block(trigger.conditions, luaL_ref(L, LUA_REGISTRYINDEX), kLuaTriggerCondition, trigger_code);

    lua_pushinteger(L, script::get_mission_template(template_no).add_trigger(trigger, template_no, kLuaTriggerSuffix));
    return 1;
}

int lua_remove_template_trigger(lua_State* L)
{
    static constexpr int32_t kKinds[] = {kArgNumber | kArgString, kArgNumber};
    check_lua_args(L, 2, 2, kKinds);
    script::TriggerList& triggers = script::get_mission_template(resolve_template(L, 1)).triggers;
    const lua_Number index = lua_tonumber(L, 2);
    lua_pushboolean(L, is_removable_index(index, triggers.count()) && triggers.remove(static_cast<int32_t>(index)));
    return 1;
}

int lua_get_template_trigger_count(lua_State* L)
{
    static constexpr int32_t kKinds[] = {kArgNumber | kArgString};
    check_lua_args(L, 1, 1, kKinds);
    lua_pushinteger(L, script::get_mission_template(resolve_template(L, 1)).triggers.count());
    return 1;
}

}  // namespace zyn::extension
