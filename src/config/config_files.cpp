#include "config/config_files.h"

#include <string>

#include "config/config_keys.h"
#include "config/config_store.h"
#include "core/user/user_paths.h"
#include "platform/fs/file_system.h"
#include "platform/user_dirs/user_dirs.h"

namespace zyn::config {

namespace {

constexpr const char* kUserFileName = "qel_config.ini";
constexpr const char* kUserTemplateName = "qel_config_template.ini";  // in the working folder
constexpr const char* kModuleFileName = "module_config.ini";
constexpr const char* kModuleTemplateName = "module_config_template.ini";  // in the module folder

// What the saves need, kept from load_config_files; guarded by config_store_mutex.
core::EngineString& extra_config_path()
{
    static core::EngineString path;
    return path;
}

core::EngineString& current_module_name()
{
    static core::EngineString name;
    return name;
}

core::EngineString to_engine_string(const std::string& text)
{
    core::EngineString s;
    s.append_bytes(text.data(), static_cast<int32_t>(text.size()));
    return s;
}

// The game's own folder below the user's documents folder.
std::string game_folder() { return platform::get_documents_folder() + "/Torvane Kaldrin ZYN2"; }

}  // namespace

core::EngineString get_user_config_path()
{
    const std::string folder = game_folder();
    platform::make_folders(folder);
    return to_engine_string(folder + "/" + kUserFileName);
}

core::EngineString get_module_config_path(const core::EngineString& module_name)
{
    // The same text as the module loading's path of this file, so that both
    // name one configuration file; empty for a module name that would leave
    // the folder.
    return core::get_module_documents_path_for(module_name, core::EngineString(kModuleFileName));
}

void load_config_files(const core::EngineString& config_path, const core::EngineString& module_name,
                       const core::EngineString& module_path)
{
    const ConfigStoreLock lock(config_store_mutex());

    // The user's file comes from the template only when it is missing, and
    // is written back at once so that it lists every key.
    const core::EngineString user_path = get_user_config_path();
    if (!platform::file_exists(user_path.c_str()) && platform::file_exists(kUserTemplateName))
        platform::copy_file(kUserTemplateName, user_path.c_str());
    read_config_keys(user_path);
    write_config_keys(user_path);

    // The module's file is replaced by the module's template at every start,
    // and removed when the module has none.
    current_module_name() = module_name;
    const std::string module_template = platform::resolve_path(std::string(module_path.c_str()) + kModuleTemplateName);
    const core::EngineString module_file = get_module_config_path(module_name);
    if (platform::file_exists(module_template))
        platform::copy_file(module_template, module_file.c_str());
    else
        platform::remove_file(module_file.c_str());
    read_config_keys(module_file);

    extra_config_path() = config_path;
    if (!config_path.empty())
        read_config_keys(config_path);
}

void save_config_files()
{
    const ConfigStoreLock lock(config_store_mutex());
    write_config_keys(get_user_config_path());
    write_config_keys(get_module_config_path(current_module_name()));
    if (!extra_config_path().empty())
        write_config_keys(extra_config_path());
}

}  // namespace zyn::config
