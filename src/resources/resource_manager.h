#pragma once
// The resource manager: resource files, meshes, materials, textures and
// shaders by name; its start-up, the core resources and the usage report.

#include <cstdint>

class ResourceManager {
public:
    void start();
    void load_blacklist();
    void load_core_resources();
    void init_renderer();
    [[nodiscard]] int32_t presented_frame_count() const;
    void dump_usage();
    // Console "flush_ondemand": every on-demand texture unloaded and its list emptied.
    void flush_on_demand_textures();
};

ResourceManager& resource_manager();
