#include "app/module_selection.h"

#include "platform/fs/file_system.h"

ModuleSelection& module_selection()
{
    static ModuleSelection selection;
    return selection;
}

bool module_exists(const EngineString& name)
{
    // The name may come from a server (a restart to join it): it names one
    // folder below Modules and nothing else.
    if (name.empty() || name.equals_cstr(".") || name.equals_cstr("..") ||
        name.find_char('\\', 0) >= 0 || name.find_char('/', 0) >= 0)
        return false;
    const EngineString path = EngineString::format("Modules\\%s\\module.ini", name.c_str());
    return platform::file_exists(platform::resolve_path(path.c_str()));
}

bool is_workshop_module_name(const EngineString& name)
{
    return name.find(EngineString("(Steam Workshop)"), 0) >= 0;
}

EngineString strip_workshop_suffix(const EngineString& name)
{
    static const EngineString kSuffix(" (Steam Workshop)");
    const int32_t at = name.find(kSuffix, 0);
    return at >= 0 ? name.substring(0, at) : EngineString(name.c_str());
}

EngineString get_workshop_module_folder(const EngineString& title)
{
    // The Steam client does not exist on this platform, so no Workshop item is ever listed.
    (void)title;
    return EngineString();
}
