#include "app/module_list.h"

#include <algorithm>

#include "app/application.h"
#include "app/module_selection.h"
#include "core/registry_store.h"
#include "platform/fs/file_system.h"

std::vector<EngineString> build_module_names(const std::vector<EngineString>& local_folders,
                                             const std::vector<WorkshopItem>& workshop_items, int32_t max_count)
{
    std::vector<EngineString> names;
    for (const EngineString& folder : local_folders) {
        if (static_cast<int32_t>(names.size()) >= max_count)
            break;
        names.push_back(folder);
    }
    for (const WorkshopItem& item : workshop_items) {
        if (static_cast<int32_t>(names.size()) >= max_count)
            break;
        names.push_back(item.title.concat_cstr(" (Steam Workshop)"));
    }
    std::reverse(names.begin(), names.end());
    return names;
}

std::vector<EngineString> list_local_module_folders(int32_t max_count)
{
    std::vector<EngineString> folders;
    for (const platform::FolderEntry& entry : platform::list_folder(platform::resolve_path("Modules"))) {
        if (static_cast<int32_t>(folders.size()) >= max_count)
            break;
        EngineString name;
        name.assign_standard_string(entry.name);
        if (entry.is_folder && module_exists(name))
            folders.push_back(name);
    }
    return folders;
}

void Application::build_module_list()
{
    // Workshop items are listed only while the Steam client runs; it never
    // does on this platform, so the list holds the local modules alone.
    workshop_items.clear();
    workshop_item_count = 0;
    const std::vector<EngineString> names =
        build_module_names(list_local_module_folders(kMaxModules), workshop_items, kMaxModules);
    module_count = 0;
    for (const EngineString& name : names)
        module_names[module_count++] = name;
}

void choose_startup_module(Application& app)
{
    ModuleSelection& selection = module_selection();
    if (app.module_count > 0) {
        const EngineString& first = app.module_names[0];
        selection.current_module_name = first;
        selection.module_is_workshop_item = false;
        if (is_workshop_module_name(first)) {
            selection.current_module_name = strip_workshop_suffix(first);
            selection.module_is_workshop_item = true;
        }
        const EngineString last_module = read_registry_string("last_module_kaldrin");
        if (!last_module.empty())
            (void)select_module_by_name(last_module, app.workshop_items);
    }
    update_module_path(app);
}

bool select_module_by_name(const EngineString& name, const std::vector<WorkshopItem>& workshop_items)
{
    ModuleSelection& selection = module_selection();
    if (is_workshop_module_name(name)) {
        // A title that no listed item has would leave the module without a
        // folder (its path a lone separator, the file system's root).
        const EngineString title = strip_workshop_suffix(name);
        const bool listed = std::any_of(workshop_items.begin(), workshop_items.end(),
                                        [&](const WorkshopItem& item) { return item.title == title; });
        if (!listed)
            return false;
        selection.current_module_name = title;
        selection.module_is_workshop_item = true;
        return true;
    }
    if (!module_exists(name))
        return false;
    selection.current_module_name = name;
    selection.module_is_workshop_item = false;
    return true;
}

void update_module_path(const Application& app)
{
    ModuleSelection& selection = module_selection();
    if (selection.module_is_workshop_item)
        selection.module_path = get_workshop_module_folder(app.workshop_items).concat_cstr("\\");
    else
        selection.module_path = EngineString::format("Modules\\%s\\", selection.current_module_name.c_str());
}

EngineString get_workshop_module_folder(const std::vector<WorkshopItem>& items)
{
    const EngineString& name = module_selection().current_module_name;
    for (const WorkshopItem& item : items) {
        if (item.title == name)
            return item.install_folder;
    }
    return EngineString();
}
