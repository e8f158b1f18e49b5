// The blacklist of resource names and the core resource files read at start.
//
// "resource_blacklist.txt" (working folder, text tokens): four groups, each
// an integer count and that many names: meshes, materials, textures, bodies.

#include "config/application_settings.h"
#include "core/log.h"
#include "core/text_file_reader.h"
#include "platform/fs/file_system.h"
#include "resources/resource_manager.h"

namespace {

constexpr const char* kBlacklistFile = "resource_blacklist.txt";
constexpr ResourceType kBlacklistGroups[] = {ResourceType::mesh, ResourceType::material, ResourceType::texture,
                                             ResourceType::body};

}  // namespace

void ResourceManager::load_resource_blacklist()
{
    if (!platform::file_exists(platform::resolve_path(kBlacklistFile)))
        return;
    TextFileReader reader;
    if (!reader.open(EngineString(kBlacklistFile)))
        return;
    for (ResourceType type : kBlacklistGroups) {
        int32_t count = 0;
        reader.read_int(count);  // a file that ends early stops the program with the reader's message
        std::vector<EngineString>& names = blacklist[static_cast<int32_t>(type)];
        for (int32_t i = 0; i < count; ++i) {
            EngineString name;
            reader.read_string(name);
            names.push_back(name);
        }
    }
}

void ResourceManager::load_core_resources()
{
    for (const EngineString& name : settings::general.sCoreResources.split(',', true)) {
        if (!load_resource_file(name, true, true))
            fatal_error("Failed to load core resource %s", name.c_str());
    }
    bind_mesh_materials();
    bind_material_textures();
}
