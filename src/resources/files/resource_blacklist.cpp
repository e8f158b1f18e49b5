// The blacklist of resource names and the core resource files read at start.
//
// "resource_blacklist.txt" (working folder, text tokens): four groups, each
// an integer count and that many names: meshes, materials, textures, bodies.

#include "config/application_settings.h"
#include "core/files/text_file_reader.h"
#include "core/log/log.h"
#include "platform/fs/file_system.h"
#include "resources/resource_manager.h"

namespace zyn::resources {

namespace {

constexpr const char* kBlacklistFile = "resource_blacklist.txt";
constexpr ResourceType kBlacklistGroups[] = {ResourceType::mesh, ResourceType::material, ResourceType::texture,
                                             ResourceType::body};

}  // namespace

void ResourceManager::load_resource_blacklist()
{
    if (!platform::file_exists(platform::resolve_path(kBlacklistFile)))
        return;
    core::TextFileReader reader;
    if (!reader.open(core::EngineString(kBlacklistFile)))
        return;
    for (ResourceType type : kBlacklistGroups) {
        int32_t count = 0;
        reader.read_int(count);  // a file that ends early stops the program with the reader's message
        std::vector<core::EngineString>& names = blacklist[static_cast<int32_t>(type)];
        for (int32_t i = 0; i < count; ++i) {
            core::EngineString name;
            reader.read_string(name);
            names.push_back(name);
        }
    }
}

void ResourceManager::load_core_resources()
{
    for (const core::EngineString& name : config::settings::general.sCoreResources.split(',', true)) {
        if (!load_resource_file(name, true, true))
            core::fatal_error("Failed to load core resource %s", name.c_str());
    }
    bind_mesh_materials();
    bind_material_textures();
}

}  // namespace zyn::resources
