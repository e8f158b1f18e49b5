// The program's servers describe themselves with the name the module's
// scripts gave the server, the loaded module's name and the versions its
// module.ini stated: the session settings of a server the program starts
// carry them once the program is wired.

#include <gtest/gtest.h>

#include "app/program_wiring.h"
#include "core/files/current_module.h"
#include "network/join/server_description.h"
#include "network/session/network_session.h"
#include "operations/multiplayer/multiplayer_host.h"
#include "support/seam_guard.h"
#include "support/settings_guard.h"
#include "windows/loading/module_ini.h"

namespace zyn::app {
namespace {

TEST(ProgramServerDescriptionTest, AServerTheProgramStartsCarriesTheScriptsNameAndTheModulesVersions)
{
    test_support::AllSeamsGuard restore;
    test_support::SettingsGuard<windows::ModuleVersions> versions{windows::module_versions()};
    test_support::SettingsGuard<core::ModuleSelection> module{core::module_selection()};
    wire_program();
    operations::reset_multiplayer_server_values();
    operations::multiplayer_server_values().server_name = "Eastford_skirmish";
    windows::module_versions().compatible_module_version = 7;
    windows::module_versions().compatible_multiplayer_version_no = 1160;
    core::module_selection().current_module_name = "Sample";

    const network::ServerInfo info =
        network::SessionSettings::from_configuration(core::NetworkMode::standalone_server).description;
    operations::reset_multiplayer_server_values();
    EXPECT_STREQ(info.name.c_str(), "Eastford_skirmish");
    EXPECT_EQ(info.module_version, 7);
    EXPECT_EQ(info.multiplayer_version, 1160);
    EXPECT_STREQ(info.module_name.c_str(), "Sample");
}

}  // namespace
}  // namespace zyn::app
