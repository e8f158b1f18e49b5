/*
 * Turns a module name and a file name into a full path below the user's folders. Builders that
 * take a name pass it through check_pieces before any folder is made, then make the folders and
 * append the name last. The current module is looked up on each call, so a path built earlier does
 * not follow a later change of module.
 */
#include "core/user/user_paths.h"

#include <string>

#include "core/context/game_context.h"
#include "core/files/current_module.h"
#include "core/log/log.h"
#include "platform/fs/file_system.h"
#include "platform/user_dirs/user_dirs.h"

namespace zyn::core {

namespace {

EngineString from_standard(const std::string& text)
{
    EngineString s;
    s.assign_standard_string(text);
    return s;
}

// "<folder>/<title>/" with the folder made.
std::string title_folder(const std::string& base)
{
    // The separator at the end lets callers append a name or a further folder directly.
    const std::string folder = base + "/" + game_context().title.c_str() + "/";
    platform::make_folders(folder);
    return folder;
}

bool check_pieces(const EngineString& module_name, const EngineString& name)
{
    if (is_safe_folder_name(module_name) && is_safe_relative_path(name))
        return true;
    log_warning_once("Refusing a per-user path that would leave its folder: module '%s', name '%s'",
                     module_name.c_str(), name.c_str());
    return false;
}

// DOCUMENTS/TITLE/MODULE/ + each of the sub-folders, every level made.
EngineString module_folder_path(const EngineString& module_name, const char* sub_folder, const EngineString& name)
{
    if (!check_pieces(module_name, name))
        return EngineString();
    std::string folder = title_folder(platform::get_documents_folder()) + module_name.c_str() + "/";
    // A null sub-folder puts the name directly in the module's folder.
    if (sub_folder)
        folder += std::string(sub_folder) + "/";
    // Only the folders above the name are made: for the name "a/b.txt" the folder "a" is not made
    // here.
    platform::make_folders(folder);
    return from_standard(folder + name.c_str());
}

}  // namespace

// An empty name passes, so a builder given one returns the folder itself.
bool is_safe_relative_path(const EngineString& name)
{
    const int32_t length = name.get_length();
    if (length > 0 && (name[0] == '/' || name[0] == '\\'))
        return false;
    if (length > 1 && name[1] == ':')
        return false;
    int32_t piece_start = 0;
    // Runs one step past the last character, so that the last piece is checked like those that end
    // at a separator.
    for (int32_t i = 0; i <= length; ++i) {
        // A zero inside the text would end it early for a reader of c_str(), which would then see
        // another path than the one checked.
        if (i < length && name[i] == '\0')
            return false;
        if (i == length || name[i] == '/' || name[i] == '\\') {
            // In "a/../b" the piece starts at 2 and the separator is at 4: two characters, both
            // dots, so the name is refused. A piece of three dots passes.
            if (i - piece_start == 2 && name[piece_start] == '.' && name[piece_start + 1] == '.')
                return false;
            piece_start = i + 1;
        }
    }
    return true;
}

EngineString get_app_data_path(const EngineString& name)
{
    // The empty text stands for "no module"; this builder relies on the check letting it through.
    if (!check_pieces(EngineString(), name))
        return EngineString();
    return from_standard(title_folder(platform::get_app_data_folder()) + name.c_str());
}

EngineString get_documents_path(const EngineString& name)
{
    if (!check_pieces(EngineString(), name))
        return EngineString();
    return from_standard(title_folder(platform::get_documents_folder()) + name.c_str());
}

EngineString get_module_documents_path(const EngineString& name)
{
    return module_folder_path(module_selection().current_module_name, nullptr, name);
}

EngineString get_module_documents_path_for(const EngineString& module_name, const EngineString& name)
{
    return module_folder_path(module_name, nullptr, name);
}

EngineString get_scene_obj_path(const EngineString& name)
{
    return module_folder_path(module_selection().current_module_name, "SceneObj", name);
}

EngineString get_module_savegames_path(const EngineString& name)
{
    return module_folder_path(module_selection().current_module_name, "Savegames", name);
}

EngineString get_characters_path()
{
    const std::string folder = title_folder(platform::get_documents_folder()) + "Characters/";
    platform::make_folders(folder);
    return from_standard(folder);
}

EngineString GameContext::get_screenshot_path(const EngineString& name) const
{
    const EngineString& module_name = module_selection().current_module_name;
    if (!check_pieces(module_name, name))
        return EngineString();
    // The module's folder lies below Screenshots here, while module_folder_path puts the module
    // above the sub-folder.
    const std::string folder = title_folder(platform::get_documents_folder()) + "Screenshots/" + module_name.c_str() +
                               "/";
    platform::make_folders(folder);
    return from_standard(folder + name.c_str());
}

EngineString GameContext::get_module_storage_path(const EngineString& name) const
{
    const EngineString& module_name = module_selection().current_module_name;
    if (!check_pieces(module_name, name))
        return EngineString();
    // A configured base is used as written: it is expected to end with a separator.
    std::string base = game_context_settings().storage_path.c_str();
    if (base.empty())
        base = title_folder(platform::get_documents_folder()) + "ZYN/";
    // The resolved form serves only to make the folders; the returned path is built on the base as
    // written.
    platform::make_folders(platform::resolve_path(base));
    const std::string folder = base + module_name.c_str() + "/";
    platform::make_folders(platform::resolve_path(folder));
    return from_standard(folder + name.c_str());
}

}  // namespace zyn::core
