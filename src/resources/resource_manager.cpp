#include "resources/resource_manager.h"

#include "core/log.h"

ResourceManager& resource_manager()
{
    static ResourceManager manager;
    return manager;
}

// Resource files, textures and the renderer are not built yet: start-up
// loads nothing and nothing is drawn, so there is no usage to report.
void ResourceManager::start() {}
void ResourceManager::load_blacklist() {}
void ResourceManager::load_core_resources() {}
void ResourceManager::init_renderer() {}

void ResourceManager::dump_usage()
{
    log_message("Dumping resource usage information...");
}
