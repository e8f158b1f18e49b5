/*
 * Describes the running server from current program state: its name from the multiplayer values,
 * two version numbers from the module versions and the module name from the selection. Each call
 * reads them again, so a later change shows in the next description.
 */
#include "app/program_server_description.h"

#include "core/files/current_module.h"
#include "operations/multiplayer/multiplayer_host.h"
#include "windows/loading/module_ini.h"

namespace zyn::app {

network::ServerInfo ProgramServerDescription::describe() const
{
    network::ServerInfo info;
    info.name = operations::multiplayer_server_values().server_name;
    const windows::ModuleVersions& versions = windows::module_versions();
    info.multiplayer_version = versions.compatible_multiplayer_version_no;
    info.module_version = versions.compatible_module_version;
    info.module_name = core::module_selection().current_module_name;
    return info;
}

ProgramServerDescription& program_server_description()
{
    static ProgramServerDescription description;
    return description;
}

}  // namespace zyn::app
