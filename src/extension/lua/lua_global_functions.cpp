// The global functions beside "game": sandboxed folder functions, stack
// printing, screen and log output, and the runtime's clock; and the game
// table's look-ups into the resource manager's mesh list.

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <chrono>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <lua.hpp>

#include "core/log/log.h"
#include "core/os_helpers.h"
#include "core/text/engine_string.h"
#include "extension/lua/lua_game_table.h"
#include "extension/lua/lua_runtime.h"
#include "extension/lua/lua_sandbox_path.h"
#include "platform/fs/file_system.h"
#include "resources/meshes/mesh.h"
#include "resources/resource_manager.h"

namespace zyn::extension {

namespace {

constexpr uint32_t kLuaMessageColor = 0xFFFF5555;
constexpr const char* kFileIteratorMetatable = "file_iterator_mt";
// The file attribute words a folder listing reports.
constexpr int32_t kAttributeFolder = 0x10;
// Reported for each entry that is not a folder; no other attribute of a file reaches the script.
constexpr int32_t kAttributeArchive = 0x20;

// Lives in memory that Lua allocates and frees without running a C++ destructor. The entries are
// therefore held by an owning pointer, which collect_folder_iterator deletes when Lua collects the
// userdata.
struct FolderIterator {
    std::vector<platform::FolderEntry>* entries;
    size_t next;
};

int collect_folder_iterator(lua_State* L)
{
    auto* iterator = static_cast<FolderIterator*>(luaL_checkudata(L, 1, kFileIteratorMetatable));
    delete iterator->entries;
    // With the pointer cleared, a second call deletes null, which does nothing, and
    // next_folder_entry finds no list and ends.
    iterator->entries = nullptr;
    return 0;
}

// Yields a name and its attribute word from the list taken when the iterator was made, so later
// changes in the folder do not show. Returning no values gives the generic for loop a nil, which
// ends it.
int next_folder_entry(lua_State* L)
{
    auto* iterator = static_cast<FolderIterator*>(luaL_checkudata(L, lua_upvalueindex(1), kFileIteratorMetatable));
    if (iterator->entries == nullptr || iterator->next >= iterator->entries->size())
        return 0;
    const platform::FolderEntry& entry = (*iterator->entries)[iterator->next++];
    lua_pushstring(L, entry.name.c_str());
    lua_pushinteger(L, entry.is_folder ? kAttributeFolder : kAttributeArchive);
    return 2;
}

// The system's error as a Windows error code, which scripts compare with.
int32_t windows_error_code(int error)
{
    switch (error) {
    case EEXIST:
        return 183;  // already exists
    case ENOENT:
        return 3;  // path not found
    case EACCES:
    case EPERM:
        return 5;  // access denied
    case ENOTEMPTY:
        return 145;  // folder not empty
    case ENOTDIR:
        return 267;  // not a folder
    default:
        return 31;  // general failure
    }
}

// Shared body of the two folder functions, which differ only in the platform call passed as
// `change`. The script gets true on success, otherwise nil, a message and an error code.
int change_folder(lua_State* L, bool (*change)(const std::string&))
{
    static constexpr int32_t kKinds[] = {kArgString};
    check_lua_args(L, 1, 1, kKinds);
    const char* path = lua_tostring(L, 1);
    const std::optional<std::string> mapped = sandbox_host_path(path);
    if (!mapped) {
        lua_pushnil(L);
        lua_pushfstring(L, "ZYN Sandbox error for path '%s'", path);
        // Code 0 marks a path refused by the sandbox: windows_error_code has no zero result, so a
        // script can tell this from a failure of the system.
        lua_pushinteger(L, 0);
        return 3;
    }
    // Cleared first, so that a value left by an earlier call is not taken for the reason of this
    // failure.
    errno = 0;
    if (change(*mapped)) {
        lua_pushboolean(L, 1);
        return 1;
    }
    // A failure that sets no errno is reported as ENOENT, which the script sees as code 3.
    const int error = errno != 0 ? errno : ENOENT;
    errno = error;
    lua_pushnil(L);
    lua_pushstring(L, core::get_last_error_text().c_str());
    lua_pushinteger(L, windows_error_code(error));
    return 3;
}

}  // namespace

// Answers an iterator function, or nil and a message when the sandbox refuses the path or no such
// folder exists. The whole listing is read here, before the loop starts.
int lua_list_folder(lua_State* L)
{
    static constexpr int32_t kKinds[] = {kArgString};
    check_lua_args(L, 1, 1, kKinds);
    const char* path = lua_tostring(L, 1);
    const std::optional<std::string> mapped = sandbox_host_path(path);
    if (!mapped) {
        lua_pushnil(L);
        lua_pushfstring(L, "lsdir: Could not create file iterator for path '%s' (sandbox error)", path);
        return 2;
    }
    if (!platform::folder_exists(*mapped)) {
        lua_pushnil(L);
        lua_pushfstring(L, "lsdir: Could not create file iterator for path '%s' (file error)", path);
        return 2;
    }
    // The two dot entries are put in front by hand, so even an empty folder yields them, and a
    // script must skip them itself.
    auto* entries = new std::vector<platform::FolderEntry>{{".", true, 0, 0}, {"..", true, 0, 0}};
    for (platform::FolderEntry& entry : platform::list_folder(*mapped))
        entries->push_back(std::move(entry));

    auto* iterator = static_cast<FolderIterator*>(lua_newuserdata(L, sizeof(FolderIterator)));
    new (iterator) FolderIterator{entries, 0};
    // luaL_newmetatable pushes the table whether or not it was registered before, and answers true
    // only the first time. The collector function is thus set once, while the table is on the
    // stack for lua_setmetatable either way.
    if (luaL_newmetatable(L, kFileIteratorMetatable)) {
        lua_pushcfunction(L, collect_folder_iterator);
        lua_setfield(L, -2, "__gc");
    }
    lua_setmetatable(L, -2);
    // The closure takes the userdata off the stack as its upvalue, which keeps the list alive as
    // long as the script holds the function.
    lua_pushcclosure(L, next_folder_entry, 1);
    return 1;
}

int lua_make_folder(lua_State* L) { return change_folder(L, &platform::make_folder); }
int lua_remove_folder(lua_State* L) { return change_folder(L, &platform::remove_folder); }

// A C function sees only its own arguments on the stack, so this lists the types of the values
// passed to it, last one first.
int lua_print_stack(lua_State* L)
{
    const int top = lua_gettop(L);
    core::log_error_on_screen("Stack top: %i", top);
    for (int slot = top; slot >= 1; --slot)
        core::log_error_on_screen("slot%i: %s", slot, luaL_typename(L, slot));
    return 0;
}

int lua_print_on_screen(lua_State* L)
{
    static constexpr int32_t kKinds[] = {kArgString};
    check_lua_args(L, 1, 1, kKinds);
    core::show_screen_message(core::EngineString(lua_tostring(L, 1)), kLuaMessageColor);
    return 0;
}

int lua_log_line(lua_State* L)
{
    static constexpr int32_t kKinds[] = {kArgString};
    check_lua_args(L, 1, 1, kKinds);
    core::log_write(core::EngineString(lua_tostring(L, 1)));
    return 0;
}

// The clock is counted in units of 100 ns, and 10000 of these make a millisecond: a difference of
// 25,000,000 units gives 2500. start_time must be in the same units and from the same epoch.
int lua_get_time(lua_State* L)
{
    using namespace std::chrono;
    const int64_t now = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100;
    lua_pushinteger(L, static_cast<int32_t>((now - lua_runtime().start_time) / 10000));
    return 1;
}

int lua_get_mesh_id(lua_State* L)
{
    static constexpr int32_t kKinds[] = {kArgNumber};
    check_lua_args(L, 1, 1, kKinds);
    const std::vector<resources::Mesh*>& meshes = resources::resource_manager().meshes;
    // A negative index is out of range like a large one; the message shows
    // the index as a 32-bit number.
    const lua_Number index = lua_tonumber(L, 1);
    // The comparison is made on the Lua number, before any conversion. A fraction passes and is
    // cut off below: with 3 meshes, 2.7 names mesh 2, while 3 is refused.
    if (!(index >= 0 && index < static_cast<lua_Number>(meshes.size()))) {
        // Converting a double outside the 32-bit range is undefined in C++, so the index is
        // clamped first: 1e12 is shown as 2147483647.
        const lua_Number shown = std::clamp(index, lua_Number{INT32_MIN}, lua_Number{INT32_MAX});
        return luaL_error(L, "Invalid mesh index %d", static_cast<int32_t>(shown));
    }
    lua_pushstring(L, meshes[static_cast<size_t>(index)]->name.c_str());
    return 1;
}

int lua_get_mesh_count(lua_State* L)
{
    lua_pushinteger(L, static_cast<lua_Integer>(resources::resource_manager().meshes.size()));
    return 1;
}

}  // namespace zyn::extension
