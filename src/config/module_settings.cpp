/*
 * Provides one shared settings store, built empty at first use.
 */
#include "config/module_settings.h"

#include "config/config_store.h"

namespace zyn::config {

ConfigStore& module_settings()
{
    static ConfigStore settings;
    return settings;
}

}  // namespace zyn::config
