#include "resources/resource_manager.h"

#include "core/log.h"
#include "resources/renderer.h"

ResourceManager& resource_manager()
{
    static ResourceManager manager;
    return manager;
}

// Resource files, textures and the renderer are not built yet: start-up
// loads nothing, nothing is drawn, no texture is loaded on demand, and there
// is no usage to report.
void ResourceManager::start() {}
void ResourceManager::load_blacklist() {}
void ResourceManager::load_core_resources() {}
void ResourceManager::init_renderer() {}
void ResourceManager::flush_on_demand_textures() {}

int32_t ResourceManager::presented_frame_count() const { return renderer().presented_frame_count(); }

void ResourceManager::dump_usage()
{
    log_message("Dumping resource usage information...");
}
