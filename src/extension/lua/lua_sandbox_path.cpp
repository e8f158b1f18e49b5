#include "extension/lua/lua_sandbox_path.h"

#include <cstdlib>
#include <cstring>

#include "core/context/game_context.h"
#include "core/text/engine_string.h"
#include "extension/lua/lua_runtime.h"
#include "platform/fs/file_system.h"

namespace zyn::extension {

namespace {

constexpr std::string_view kStoragePrefix = "%storage%";

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

// Walks the segments of `rest` (separators already '\'), keeping the depth
// below the base. A segment of only dots, two or more, climbs one level.
bool stays_within_base(std::string_view rest, bool storage_mode)
{
    const int32_t lowest = storage_mode ? -1 : 0;
    int32_t depth = 0;
    int32_t dots = 0;
    int32_t others = 0;
    auto end_segment = [&]() {
        if (others > 0)
            ++depth;
        else if (dots >= 2)
            --depth;
        dots = 0;
        others = 0;
        return depth >= lowest;
    };
    for (const char c : rest) {
        if (c == ':' || c == '!')
            return false;
        if (c == '.')
            ++dots;
        else if (c == '\\') {
            if (!end_segment())
                return false;
        } else
            ++others;
    }
    return end_segment();
}

}  // namespace

std::optional<std::string> map_sandbox_path(std::string_view path, std::string_view lua_folder,
                                            std::string_view storage_folder)
{
    std::string_view base = lua_folder;
    std::string rest(path);
    bool storage_mode = false;
    if (starts_with_ignoring_case(rest, kStoragePrefix)) {
        base = storage_folder;
        storage_mode = true;
        rest.erase(0, kStoragePrefix.size());
        if (!rest.empty() && (rest[0] == '\\' || rest[0] == '/'))
            rest.erase(0, 1);
    }
    for (char& c : rest) {
        if (c == '/')
            c = '\\';
    }
    // A base that is not known (no module, no storage folder) admits nothing,
    // rather than letting the rest stand relative to the working folder.
    if (base.empty() || !stays_within_base(rest, storage_mode))
        return std::nullopt;

    if (rest.starts_with(".\\"))
        rest.erase(0, base.back() == '\\' ? 2 : 1);
    else if (rest.starts_with("\\"))
        rest.erase(0, 1);
    std::string mapped(base);
    mapped += rest;
    return mapped;
}

namespace {

struct RunningModuleFolders {
    std::string lua_folder;      // ends in '\'
    std::string storage_folder;  // ends in '\'; empty when unknown
};

RunningModuleFolders running_module_folders()
{
    RunningModuleFolders folders{lua_runtime().lua_folder, {}};
    const core::EngineString storage = core::game_context().get_module_storage_path(core::EngineString());
    folders.storage_folder = storage.c_str();
    for (char& c : folders.storage_folder) {
        if (c == '/')
            c = '\\';
    }
    if (!folders.storage_folder.empty() && folders.storage_folder.back() != '\\')
        folders.storage_folder += '\\';
    return folders;
}

// The folder a mapped path must stay in once its links are followed: the Lua
// folder, or for "%storage%" the shared storage folder above the module's
// own, which the path rule lets a script reach.
std::string confining_root(std::string_view path, const RunningModuleFolders& folders)
{
    if (!starts_with_ignoring_case(path, kStoragePrefix))
        return folders.lua_folder;
    std::string root = folders.storage_folder;
    root.pop_back();
    const size_t separator = root.rfind('\\');
    root.resize(separator == std::string::npos ? 0 : separator + 1);
    return root.empty() ? folders.storage_folder : root;
}

}  // namespace

char* sandbox_lua_path(const char* path)
{
    if (path == nullptr)
        return nullptr;
    const RunningModuleFolders folders = running_module_folders();
    const std::optional<std::string> mapped = map_sandbox_path(path, folders.lua_folder, folders.storage_folder);
    if (!mapped)
        return nullptr;
    char* block = static_cast<char*>(std::malloc(mapped->size() + 1));
    if (block != nullptr)
        std::memcpy(block, mapped->c_str(), mapped->size() + 1);
    return block;
}

std::optional<std::string> sandbox_host_path(std::string_view path)
{
    const RunningModuleFolders folders = running_module_folders();
    const std::optional<std::string> mapped = map_sandbox_path(path, folders.lua_folder, folders.storage_folder);
    if (!mapped)
        return std::nullopt;
    // The path rule reads only the text; a link inside the folder can still
    // lead anywhere. What is opened is where the path really leads, and only
    // when that lies inside the folder the rule allows.
    return platform::confined_path(*mapped, confining_root(path, folders));
}

}  // namespace zyn::extension
