#include "app/module_list.h"

#include "app/application.h"
#include "app/module_selection.h"
#include "platform/fs/file_system.h"

ModuleList list_local_modules()
{
    ModuleList list;
    for (const platform::FolderEntry& entry : platform::list_folder(platform::resolve_path("Modules"))) {
        if (!entry.is_folder)
            continue;
        EngineString name(entry.name.c_str());
        if (module_exists(name))
            list.names.push_back(name);
    }
    return list;
}

void choose_startup_module(Application& app)
{
    ModuleSelection& selection = module_selection();
    if (app.module_count == 0)
        return;
    selection.current_module_name = app.module_names[0];
    selection.module_path = EngineString::format("Modules\\%s\\", app.module_names[0].c_str());
    selection.module_is_workshop_item = false;
}
