// The resource manager's entries in the application shell's service table.

#include "config/rendering_settings.h"
#include "resources/renderer.h"
#include "resources/resource_manager.h"

// On-demand texture loading, with its loader and creator threads, is not
// built yet: textures always load whole, so there is nothing to start.
void ResourceManager::start() { ondemand_enabled = false; }

void ResourceManager::init_renderer() { renderer().instancing = settings::graphics.bInstancing; }

int32_t ResourceManager::presented_frame_count() const { return renderer().presented_frame_count(); }
