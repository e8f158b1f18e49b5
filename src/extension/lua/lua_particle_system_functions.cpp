// The game-table functions on particle-system kinds: addPsys builds a kind
// from one table and appends it to the kinds scripts and missions use;
// removePsys takes one out by number. The table is checked whole against
// the format first, and its mesh looked up before the record is made, so a
// Lua error never leaves a record half made.

#include <array>

#include <lua.hpp>

#include "core/math/math_constants.h"
#include "core/text/engine_string.h"
#include "extension/lua/lua_game_table.h"
#include "extension/lua/lua_table_format.h"
#include "resources/meshes/mesh.h"
#include "resources/resource_manager.h"
#include "script/records/particle_system_kind.h"

namespace zyn::extension {

namespace {

// Blanks and tabs between the entries are the validator's to remove.
constexpr const char* kParticleSystemFormat =
    "{ id=str,\t[flags]={(val=num)},\tmesh=str|num,"
    "\tnum_particles=num,\tlife=num,\tdamping=num,\tgravity_strength=num,"
    "\tturbulance_size=num,\tturbulance_strength=num,"
    "\talpha_keys={1={1=num, 2=num}, 2={1=num, 2=num}},"
    "\tred_keys={1={1=num, 2=num}, 2={1=num, 2=num}},"
    "\tgreen_keys={1={1=num, 2=num}, 2={1=num, 2=num}},"
    "\tblue_keys={1={1=num, 2=num}, 2={1=num, 2=num}},"
    "\tscale_keys={1={1=num, 2=num}, 2={1=num, 2=num}},"
    "\temit_box_size={1=num, 2=num, 3=num},\temit_velocity={1=num, 2=num, 3=num},"
    "\temit_dir_randomness=num,\trotation_speed=num,\trotation_damping=num }";

double number_field(lua_State* L, int table, const char* name)
{
    lua_getfield(L, table, name);
    const double value = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return value;
}

// Item `index` of the table on top of the stack.
double number_item(lua_State* L, int index)
{
    lua_rawgeti(L, -1, index);
    const double value = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return value;
}

// Two keys of (time, value): items [1][1], [1][2], [2][1], [2][2].
void read_keys(lua_State* L, int table, const char* name, script::ParticleKeys& keys)
{
    lua_getfield(L, table, name);
    for (int key = 0; key < 2; ++key) {
        lua_rawgeti(L, -1, key + 1);
        keys[static_cast<size_t>(2 * key)] = static_cast<float>(number_item(L, 1));
        keys[static_cast<size_t>(2 * key + 1)] = static_cast<float>(number_item(L, 2));
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

// Items 1, 2 and 3; the fourth component stays 0 as in a record of the file.
void read_vector_items(lua_State* L, int table, const char* name, std::array<float, 4>& vector)
{
    lua_getfield(L, table, name);
    for (int i = 0; i < 3; ++i)
        vector[static_cast<size_t>(i)] = static_cast<float>(number_item(L, i + 1));
    lua_pop(L, 1);
}

// The mesh the table names, by name or by its index in the resource
// manager's list; raises when there is none.
resources::Mesh* resolve_mesh(lua_State* L)
{
    const std::vector<resources::Mesh*>& meshes = resources::resource_manager().meshes;
    lua_getfield(L, 1, "mesh");
    resources::Mesh* mesh = nullptr;
    if (lua_type(L, -1) == LUA_TSTRING) {
        mesh = resources::resource_manager().find_mesh(core::EngineString(lua_tostring(L, -1)));
        if (mesh == nullptr)
            luaL_error(L, "addPsys: Could not find mesh %s", lua_tostring(L, -1));
    } else {
        const lua_Number index = lua_tonumber(L, -1);
        if (!(index >= 0 && index < static_cast<lua_Number>(meshes.size())))
            luaL_error(L, "addPsys: Invalid mesh index %d", static_cast<int>(lua_tointeger(L, -1)));
        mesh = meshes[static_cast<size_t>(index)];
    }
    lua_pop(L, 1);
    return mesh;
}

}  // namespace

int lua_add_particle_system(lua_State* L)
{
    validate_lua_table(L, kParticleSystemFormat);
    resources::Mesh* mesh = resolve_mesh(L);

    script::ParticleSystemKind kind;
    lua_getfield(L, 1, "id");
    kind.id = lua_tostring(L, -1);
    lua_pop(L, 1);
    lua_getfield(L, 1, "flags");
    if (lua_istable(L, -1)) {
        for (lua_pushnil(L); lua_next(L, -2) != 0; lua_pop(L, 1))
            kind.flags |= static_cast<uint32_t>(lua_tointeger(L, -1));
    }
    lua_pop(L, 1);
    kind.mesh = mesh;
    kind.mesh_name = mesh->name;
    kind.emit_rate = static_cast<float>(static_cast<lua_Integer>(number_field(L, 1, "num_particles")));
    kind.life = static_cast<float>(number_field(L, 1, "life"));
    kind.damping = static_cast<float>(number_field(L, 1, "damping"));
    kind.gravity_strength = static_cast<float>(number_field(L, 1, "gravity_strength"));
    kind.turbulence_size = static_cast<float>(number_field(L, 1, "turbulance_size"));
    kind.turbulence_strength = static_cast<float>(number_field(L, 1, "turbulance_strength"));
    read_keys(L, 1, "alpha_keys", kind.alpha_keys);
    read_keys(L, 1, "red_keys", kind.red_keys);
    read_keys(L, 1, "green_keys", kind.green_keys);
    read_keys(L, 1, "blue_keys", kind.blue_keys);
    read_keys(L, 1, "scale_keys", kind.scale_keys);
    read_vector_items(L, 1, "emit_box_size", kind.emit_box);
    read_vector_items(L, 1, "emit_velocity", kind.emit_velocity);
    kind.emit_velocity_randomness = static_cast<float>(number_field(L, 1, "emit_dir_randomness"));
    kind.rotation_speed = static_cast<float>(number_field(L, 1, "rotation_speed") * core::kDegreesToRadiansDouble);
    kind.rotation_damping = static_cast<float>(number_field(L, 1, "rotation_damping"));

    lua_pushinteger(L, script::add_particle_system_kind(kind));
    return 1;
}

int lua_remove_particle_system(lua_State* L)
{
    static constexpr int32_t kKinds[] = {kArgNumber};
    check_lua_args(L, 1, 1, kKinds);
    const lua_Number number = lua_tonumber(L, 1);
    lua_pushboolean(L, is_removable_index(number, script::particle_system_kind_count()) &&
                           script::remove_particle_system_kind(static_cast<int32_t>(number)));
    return 1;
}

}  // namespace zyn::extension
