#include "resources/resource_manager.h"

#include "core/log/log.h"
#include "resources/materials/tableau_material.h"
#include "resources/animation/skeleton.h"
#include "resources/animation/skeleton_anim.h"
#include "resources/bodies/body.h"
#include "resources/effects/shader.h"
#include "resources/effects/technique_record.h"
#include "resources/materials/material.h"
#include "resources/materials/physics_material.h"
#include "resources/materials/texture.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/meta_mesh.h"
#include "resources/renderer/render_view.h"

namespace zyn::resources {

namespace {

// Searches from the front, so among items of the same name the one added first wins. The list must
// hold no null entries.
template <class T>
T* find_exact(const std::vector<T*>& list, const core::EngineString& name)
{
    for (T* item : list) {
        if (item->name.equals(name))
            return item;
    }
    return nullptr;
}

// The get lookups' fallback: the kind's default, or, when the default itself
// was asked for, the first of the list (none when the list is empty).
template <class T>
T* fall_back(const core::EngineString& name, const char* kind, const char* default_name, std::vector<T*>& list,
             T* (ResourceManager::*get_default)(), ResourceManager& manager)
{
    core::log_warning_once("Unable to find %s %s", kind, name.c_str());
    // This test stops endless recursion. A missing "foo" leads to the default getter, which asks
    // for the default's name; if that is missing too, the call arrives here with the default's own
    // name and takes the first item instead.
    if (!name.equals_cstr(default_name))
        return (manager.*get_default)();
    core::log_warning_once("Unable to find default %s", kind);
    return list.empty() ? nullptr : list.front();
}

}  // namespace

namespace {

// Not owned: whoever sets it must keep it alive while it is in use and clear it before destroying
// it.
ResourceManager* g_replacement = nullptr;

}  // namespace

ResourceManager& resource_manager()
{
    // Built on the first call, even when a replacement is set.
    static ResourceManager manager;
    return g_replacement ? *g_replacement : manager;
}

// Null brings back the built-in manager. Pointers already taken from the earlier manager are not
// affected.
void replace_resource_manager(ResourceManager* replacement) { g_replacement = replacement; }

ResourceManager::ResourceManager() = default;

ResourceManager::~ResourceManager()
{
    // The texture threads hold requests of textures and wait on the event
    // and locks below: they end before any of it goes.
    stop_texture_threads();
    destroy_all();
}

// In the order the resources depend on each other: the meta meshes (which
// hold copies of meshes), render-target materials and textures, meshes (which let go of their materials), materials,
// file textures, shaders, technique records, then the rest.
void ResourceManager::destroy_all()
{
    // Pending requests are dropped while the textures they refer to still exist.
    cancel_ondemand_textures();
    ondemand_loaded.clear();
    // The module's tableaus outlive the manager: they must not keep its materials.
    forget_tableau_resources(materials, render_target_materials);
    free_render_views();
    meta_meshes.clear();
    const auto destroy = [](auto& list) {
        for (auto* item : list)
            delete item;
        list.clear();
    };
    destroy(render_target_materials);
    destroy(render_target_textures);
    // Only emptied: the meshes themselves are deleted once, through `meshes` on the next line.
    sorted_meshes.clear();
    destroy(meshes);
    destroy(materials);
    destroy(textures);
    destroy(shaders);
    destroy(techniques);
    destroy(bodies);
    destroy(skeletons);
    destroy(skeleton_anims);
    destroy(physics_materials);
    // The slots point at resources just deleted, so they are cleared. With the warning flags reset
    // as well, the next request for a default looks it up again.
    defaults.fill(nullptr);
    missing_default_warned.fill(false);
    default_physics_material = nullptr;
    blacklist.clear();
    resource_files.clear();
}

Mesh* ResourceManager::get_mesh(const core::EngineString& name)
{
    if (Mesh* mesh = find_mesh(name))
        return mesh;
    return fall_back(name, "mesh", "track", meshes, &ResourceManager::get_default_mesh, *this);
}

Material* ResourceManager::find_material(const core::EngineString& name) const { return find_exact(materials, name); }

Material* ResourceManager::get_material(const core::EngineString& name)
{
    if (Material* material = find_material(name))
        return material;
    return fall_back(name, "material", "default", materials, &ResourceManager::get_default_material, *this);
}

// Tries the whole list for one extension before the next: "foo" looks for foo.dds, then foo,
// foo.jpg and foo.tga. A name that already has its extension is matched by the empty one, unless a
// texture with .dds added to that name exists.
Texture* ResourceManager::find_texture(const core::EngineString& name) const
{
    for (const char* extension : {".dds", "", ".jpg", ".tga"}) {
        if (Texture* texture = find_exact(textures, name.concat_cstr(extension)))
            return texture;
    }
    return nullptr;
}

Texture* ResourceManager::get_texture(const core::EngineString& name)
{
    if (Texture* texture = find_texture(name))
        return texture;
    return fall_back(name, "texture", "cursor", textures, &ResourceManager::get_default_texture, *this);
}

Shader* ResourceManager::find_shader(const core::EngineString& name) const { return find_exact(shaders, name); }

Shader* ResourceManager::get_shader(const core::EngineString& name)
{
    if (Shader* shader = find_shader(name))
        return shader;
    return fall_back(name, "shader", "def_shader", shaders, &ResourceManager::get_default_shader, *this);
}

BodyResource* ResourceManager::find_body_resource(const core::EngineString& name) const
{
    return find_exact(bodies, name);
}
Skeleton* ResourceManager::find_skeleton(const core::EngineString& name) const { return find_exact(skeletons, name); }
SkeletonAnim* ResourceManager::find_skeleton_anim(const core::EngineString& name) const
{
    return find_exact(skeleton_anims, name);
}
PhysicsMaterial* ResourceManager::find_physics_material(const core::EngineString& name) const
{
    return find_exact(physics_materials, name);
}
TechniqueRecord* ResourceManager::find_technique_record(const core::EngineString& name) const
{
    return find_exact(techniques, name);
}

PhysicsMaterial* ResourceManager::get_default_physics_material()
{
    if (!default_physics_material) {
        default_physics_material = find_physics_material(core::EngineString("default"));
        if (!default_physics_material)
            core::fatal_error("Failed to get physics material %s", "default");
    }
    return default_physics_material;
}

template <class T>
T* ResourceManager::cached_default(DefaultSlot slot, T* (ResourceManager::*get)(const core::EngineString&),
                                   const char* name, const std::vector<T*>& list)
{
    Resource*& cached = defaults[static_cast<size_t>(slot)];
    bool& looked_up_while_empty = missing_default_warned[static_cast<size_t>(slot)];
    // With the list empty the lookup can only warn, which it does the first time.
    if (!cached && (!list.empty() || !looked_up_while_empty)) {
        // Remembers whether this try was made on an empty list. Such a try yields null and is not
        // repeated until the list has something in it, when the condition above lets the lookup
        // run again.
        looked_up_while_empty = list.empty();
        cached = (this->*get)(core::EngineString(name));
    }
    return static_cast<T*>(cached);
}

Shader* ResourceManager::get_default_shader()
{
    return cached_default(DefaultSlot::shader, &ResourceManager::get_shader, "def_shader", shaders);
}
Material* ResourceManager::get_default_material()
{
    return cached_default(DefaultSlot::material, &ResourceManager::get_material, "default", materials);
}
// When "ui_font" is missing, the slot takes what get_default_material returns: "default", or else
// the first material. The other named materials below work the same way.
Material* ResourceManager::get_ui_font_material()
{
    return cached_default(DefaultSlot::ui_font, &ResourceManager::get_material, "ui_font", materials);
}
Material* ResourceManager::get_ui_font_outline_material()
{
    return cached_default(DefaultSlot::ui_font_outline, &ResourceManager::get_material, "ui_font_outline", materials);
}
Material* ResourceManager::get_ui_font_background_material()
{
    return cached_default(DefaultSlot::ui_font_background, &ResourceManager::get_material, "ui_font_background",
                          materials);
}
Material* ResourceManager::get_matte_material()
{
    return cached_default(DefaultSlot::matte, &ResourceManager::get_material, "matte", materials);
}
Material* ResourceManager::get_shadow_default_material()
{
    return cached_default(DefaultSlot::shadow_default, &ResourceManager::get_material, "shadow_default", materials);
}
Texture* ResourceManager::get_default_texture()
{
    return cached_default(DefaultSlot::texture, &ResourceManager::get_texture, "cursor", textures);
}
Mesh* ResourceManager::get_default_mesh()
{
    return cached_default(DefaultSlot::mesh, &ResourceManager::get_mesh, "track", meshes);
}
// A missing "battle_track" likewise ends as "track" or the first mesh, kept in this slot apart
// from the general default.
Mesh* ResourceManager::get_battle_track_mesh()
{
    return cached_default(DefaultSlot::battle_track, &ResourceManager::get_mesh, "battle_track", meshes);
}
Mesh* ResourceManager::get_troop_label_banner_mesh()
{
    return cached_default(DefaultSlot::troop_label_banner, &ResourceManager::get_mesh, "troop_label_banner", meshes);
}
Mesh* ResourceManager::get_troop_label_banner_hl_mesh()
{
    return cached_default(DefaultSlot::troop_label_banner_hl, &ResourceManager::get_mesh, "troop_label_banner_hl",
                          meshes);
}

}  // namespace zyn::resources
