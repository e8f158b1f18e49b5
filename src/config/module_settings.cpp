#include "config/module_settings.h"

#include "config/config_store.h"

ConfigStore& module_settings()
{
    static ConfigStore settings;
    return settings;
}
