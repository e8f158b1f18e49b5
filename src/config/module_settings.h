#pragma once
// The running module's own settings: the player's module_config.ini and the
// options of module.ini, which module loading writes into it, saves as
// module_config.ini and reads back like any configuration file.

namespace zyn::config {

class ConfigStore;

ConfigStore& module_settings();

}  // namespace zyn::config
