#include "resources/resource_loading.h"

#include "core/current_module.h"
#include "core/engine_string.h"
#include "core/log.h"
#include "platform/fs/file_system.h"

ResourceLoading& resource_loading()
{
    static ResourceLoading loading;
    return loading;
}

bool ResourceLoading::load_resource_file(const EngineString& name, bool shared, bool module_first)
{
    const bool from_module = !shared || module_first;
    const EngineString path = from_module
        ? module_selection().module_path.concat_cstr("Resource\\").concat(name).concat_cstr(".brf")
        : EngineString("CommonRes\\").concat(name).concat_cstr(".brf");
    if (!platform::file_exists(platform::resolve_path(path.c_str()))) {
        if (module_first)
            return load_resource_file(name, shared, false);
        log_warning_once("Unable to load resource file %s", path.c_str());
        return false;
    }
    // The resource file reader is not built yet: the file is found and left unread.
    log_message("Skipping %s: its reader is not built yet.", path.c_str());
    return true;
}

// No mesh, material or texture is read yet, so the fix-ups, the texture
// steps and the mesh operations have nothing to work on; a mesh that is
// asked for is missing.
void ResourceLoading::bind_mesh_materials() {}
void ResourceLoading::bind_material_textures() {}
void ResourceLoading::linearize_vertex_colors() {}
void ResourceLoading::build_mesh_index(bool lower_case_names) { (void)lower_case_names; }
int32_t ResourceLoading::texture_count() const { return 0; }
void ResourceLoading::load_texture_step(int32_t index) { (void)index; }
std::shared_ptr<Mesh> ResourceLoading::find_mesh(const EngineString& name)
{
    (void)name;
    return nullptr;
}
std::shared_ptr<Mesh> ResourceLoading::copy_mesh(const std::shared_ptr<Mesh>& mesh) { return mesh; }
std::shared_ptr<Mesh> ResourceLoading::create_quad_mesh(float, float, float, float, uint32_t) { return nullptr; }
void ResourceLoading::fit_mesh_to_rect(Mesh&, float, float, float, float) {}
void ResourceLoading::linearize_mesh_vertex_colors(Mesh&) {}
