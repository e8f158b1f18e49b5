#pragma once
// The global table "game" of engine functions, the global functions beside
// it, the checking of their arguments and the Lua forms of positions.

#include <cstdint>

struct lua_State;

namespace zyn::core {
struct Position;
struct Vec3;
}  // namespace zyn::core
namespace zyn::script {
struct StatementBlock;
}

namespace zyn::extension {

// Argument kinds of check_lua_args: one bit per Lua type number, plus positions.
constexpr int32_t kArgNil = 1;
constexpr int32_t kArgBoolean = 2;
constexpr int32_t kArgLightUserdata = 4;
constexpr int32_t kArgNumber = 8;   // a number or a numeric string
constexpr int32_t kArgString = 16;  // a string or a number
constexpr int32_t kArgTable = 32;
constexpr int32_t kArgFunction = 64;
constexpr int32_t kArgUserdata = 128;
constexpr int32_t kArgThread = 256;
constexpr int32_t kArgPosition = 512;
constexpr int32_t kArgAny = 65535;

// The kind of a Lua trigger statement (operand 1 of the Lua trigger
// operation): a condition's boolean result decides; a body's is ignored.
constexpr int32_t kLuaTriggerCondition = 0;
constexpr int32_t kLuaTriggerBody = 1;

// Makes the block one Lua trigger statement calling the function kept
// under `reference` in the registry, with the kind and the trigger code the
// call sees.
void make_lua_trigger_block(script::StatementBlock& block, int reference, int64_t kind, int64_t trigger_code);

// Whether a Lua number names an entry of a list of `count` for removal:
// a negative number counts from the end (-1 the last).
[[nodiscard]] bool is_removable_index(double index, int32_t count);

// Builds "game" with its "const" table, the global functions, then runs the
// "LuaGlobals" chunk. Runs for every state the program creates.
void build_game_table(lua_State* L);

// Raises "invalid arg count: %d - min is %d, max is %d" or "arg %d must have
// type %s but is %s"; answers the argument count. `kinds` has `max` entries.
int check_lua_args(lua_State* L, int min, int max, const int32_t* kinds);

void push_vector(lua_State* L, const core::Vec3& v);
void push_position(lua_State* L, const core::Position& pos);
[[nodiscard]] bool is_position(lua_State* L, int index);
core::Vec3 read_vector(lua_State* L, int index);
void read_position(lua_State* L, int index, core::Position& pos);
// Pushes the value at a dot-separated path from the global table (nil where a
// level is missing), read raw: no metamethod of a script runs.
void find_global_path(lua_State* L, const char* path);

// The engine functions, registered by build_game_table.
int lua_exec_operation(lua_State* L);
int lua_hook_operation(lua_State* L);
int lua_unhook_operation(lua_State* L);
int lua_hook_script(lua_State* L);
int lua_list_folder(lua_State* L);
int lua_make_folder(lua_State* L);
int lua_remove_folder(lua_State* L);
int lua_print_stack(lua_State* L);
int lua_print_on_screen(lua_State* L);
int lua_log_line(lua_State* L);
int lua_get_time(lua_State* L);
int lua_get_mesh_id(lua_State* L);
int lua_get_current_template_no(lua_State* L);
int lua_get_current_template_id(lua_State* L);
int lua_get_template_count(lua_State* L);
int lua_get_template_id(lua_State* L);
int lua_add_template_trigger(lua_State* L);
int lua_remove_template_trigger(lua_State* L);
int lua_get_template_trigger_count(lua_State* L);
int lua_get_mesh_count(lua_State* L);
int lua_add_item_trigger(lua_State* L);
int lua_remove_item_trigger(lua_State* L);
int lua_get_item_trigger_count(lua_State* L);
int lua_add_scene_prop_trigger(lua_State* L);
int lua_remove_scene_prop_trigger(lua_State* L);
int lua_get_scene_prop_trigger_count(lua_State* L);
int lua_add_presentation(lua_State* L);
int lua_remove_presentation(lua_State* L);
int lua_add_particle_system(lua_State* L);
int lua_remove_particle_system(lua_State* L);
int lua_parties_iterator(lua_State* L);
int lua_agents_iterator(lua_State* L);
int lua_prop_instances_iterator(lua_State* L);
int lua_players_iterator(lua_State* L);

}  // namespace zyn::extension
