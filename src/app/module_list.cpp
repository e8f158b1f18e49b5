/*
 * Builds the list of runnable modules and settles which one is current.
 * Application::build_module_list collects folder names and copies the ordered result into the
 * application; choose_startup_module then picks from it, lets the registry value override the pick
 * and derives the path. The choice lives in core::module_selection(), which these functions share.
 * Selecting by name does not touch module_path, so update_module_path has to follow a change of
 * module.
 */
#include "app/module_list.h"

#include <algorithm>

#include "app/application.h"
#include "app/module_selection.h"
#include "core/user/registry_store.h"
#include "platform/fs/file_system.h"

namespace zyn::app {

// The cap applies before the reversal, so local folders take the places first. Folders A and B
// with item W and a cap of 3 give "W (Steam Workshop)", B, A; with a cap of 2 they give B, A.
std::vector<core::EngineString> build_module_names(const std::vector<core::EngineString>& local_folders,
                                                   const std::vector<WorkshopItem>& workshop_items, int32_t max_count)
{
    std::vector<core::EngineString> names;
    for (const core::EngineString& folder : local_folders) {
        // The cast keeps the comparison signed, so a cap of zero or below gives an empty list.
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

std::vector<core::EngineString> list_local_module_folders(int32_t max_count)
{
    std::vector<core::EngineString> folders;
    for (const platform::FolderEntry& entry : platform::list_folder(platform::resolve_path("Modules"))) {
        if (static_cast<int32_t>(folders.size()) >= max_count)
            break;
        core::EngineString name;
        name.assign_standard_string(entry.name);
        // The folder test comes first, so plain files cost no module.ini lookup. Only accepted
        // names count towards the cap.
        if (entry.is_folder && core::module_exists(name))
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
    const std::vector<core::EngineString> names = build_module_names(list_local_module_folders(kMaxModules),
                                                                     workshop_items, kMaxModules);
    // Counting restarts at zero, so a repeated call overwrites the names from the front. At most
    // kMaxModules are written, since build_module_names got that cap.
    module_count = 0;
    for (const core::EngineString& name : names)
        module_names[module_count++] = name;
}

// With an empty list the registry value is not read and the selection keeps its name, but the path
// is still derived from it.
void choose_startup_module(Application& app)
{
    core::ModuleSelection& selection = core::module_selection();
    if (app.module_count > 0) {
        const core::EngineString& first = app.module_names[0];
        selection.current_module_name = first;
        selection.module_is_workshop_item = false;
        if (core::is_workshop_module_name(first)) {
            // The bare title is stored because get_workshop_module_folder compares it with item
            // titles, which carry no suffix.
            selection.current_module_name = core::strip_workshop_suffix(first);
            selection.module_is_workshop_item = true;
        }
        const core::EngineString last_module = core::read_registry_string("last_module_kaldrin");
        // The result can be dropped: a refused name leaves the first listed module selected.
        if (!last_module.empty())
            (void)select_module_by_name(last_module, app.workshop_items);
    }
    update_module_path(app);
}

bool select_module_by_name(const core::EngineString& name, const std::vector<WorkshopItem>& workshop_items)
{
    core::ModuleSelection& selection = core::module_selection();
    if (core::is_workshop_module_name(name)) {
        // A title that no listed item has would leave the module without a
        // folder (its path a lone separator, the file system's root).
        const core::EngineString title = core::strip_workshop_suffix(name);
        const bool listed = std::any_of(workshop_items.begin(), workshop_items.end(),
                                        [&](const WorkshopItem& item) { return item.title == title; });
        if (!listed)
            return false;
        selection.current_module_name = title;
        selection.module_is_workshop_item = true;
        return true;
    }
    // Checked before either field is written, so a refusal leaves the earlier selection whole.
    if (!core::module_exists(name))
        return false;
    selection.current_module_name = name;
    selection.module_is_workshop_item = false;
    return true;
}

void update_module_path(const Application& app)
{
    core::ModuleSelection& selection = core::module_selection();
    // The flag decides how the name is read: as a title to look up among the items, or as a
    // folder, where "Abc" gives "Modules\Abc\".
    if (selection.module_is_workshop_item)
        selection.module_path = get_workshop_module_folder(app.workshop_items).concat_cstr("\\");
    else
        selection.module_path = core::EngineString::format("Modules\\%s\\", selection.current_module_name.c_str());
}

core::EngineString get_workshop_module_folder(const std::vector<WorkshopItem>& items)
{
    // The title is taken from the selection, not from an argument, so the name must be set before
    // this is called.
    const core::EngineString& name = core::module_selection().current_module_name;
    for (const WorkshopItem& item : items) {
        if (item.title == name)
            return item.install_folder;
    }
    return core::EngineString();
}

}  // namespace zyn::app
