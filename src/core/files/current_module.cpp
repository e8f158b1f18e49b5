/*
 * Holds the one shared record of the selected module and tests or trims module names with plain
 * string checks, asking the disk only in module_exists.
 */
#include "core/files/current_module.h"

#include "platform/fs/file_system.h"

namespace zyn::core {

ModuleSelection& module_selection()
{
    // Built on the first call; callers get a reference, so a change made through it is seen by all
    // later readers.
    static ModuleSelection selection;
    return selection;
}

bool is_safe_folder_name(const EngineString& name)
{
    if (name.equals_cstr(".") || name.equals_cstr(".."))
        return false;
    for (int32_t i = 0; i < name.get_length(); ++i) {
        const char c = name[i];
        if (c == '/' || c == '\\' || c == ':' || c == '\0')
            return false;
    }
    return true;
}

bool module_exists(const EngineString& name)
{
    // The name must pass before it is put into the path, or ".." would look outside Modules.
    if (name.empty() || !is_safe_folder_name(name))
        return false;
    const EngineString path = EngineString::format("Modules\\%s\\module.ini", name.c_str());
    return platform::file_exists(platform::resolve_path(path.c_str()));
}

bool is_workshop_module_name(const EngineString& name) { return name.find(EngineString("(Steam Workshop)"), 0) >= 0; }

EngineString strip_workshop_suffix(const EngineString& name)
{
    // "Foo (Steam Workshop)" gives "Foo"; the blank before the bracket is part of the match,
    // though is_workshop_module_name does not ask for it.
    const int32_t at = name.rfind(EngineString(" (Steam Workshop)"));
    return at >= 0 ? name.substring(0, at) : EngineString();
}

}  // namespace zyn::core
