#pragma once
// The resource manager: resource files, meshes, materials, textures and
// shaders by name. Implements the services the application shell calls.

#include "app/engine_services.h"

class ResourceManager final : public ResourceServices {
public:
    void start() override;
    void load_blacklist() override;
    void load_core_resources() override;
    void init_renderer() override;
    int32_t presented_frame_count() const override;
    void dump_usage() override;
};

ResourceManager& resource_manager();
