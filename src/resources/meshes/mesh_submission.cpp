// Handing one mesh to a render view for this frame: its layout and
// skinning made ready, its vertex animation applied, then either merged into
// the view's batch mesh of its material (small dynamic meshes) or queued as
// a batch of its own; in views of a whole scene its particle systems and its
// light come along.

#include "config/rendering_settings.h"
#include "resources/effects/shader.h"
#include "resources/materials/material.h"
#include "resources/materials/texture.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/mesh_particle_system.h"
#include "resources/renderer/render_view.h"
#include "resources/renderer/renderer.h"
#include "resources/resource_manager.h"

namespace zyn::resources {

namespace {

// Material flag word bits for batching.
constexpr uint32_t kMaterialAlwaysBatched = 0x40000;
constexpr uint32_t kMaterialBatchedWhenSmall = 0x80000;

// A tableau's material draws its render target before the first use: while
// the target is not made, or is made but holds no picture yet (a new
// instance, or one whose target was made again after a device reset).
void prepare_material(Material& material, const RenderView& view)
{
    Texture* target = material.textures[0];
    if (material.tableau_id < 0 || !material.draw_callback || !target || (target->loaded && target->rendered > 0))
        return;
    const ResourceManager& manager = resource_manager();
    if (manager.ondemand_enabled && manager.ondemand_pending > 0 && !(view.flags & kViewPrepareMaterials))
        return;
    material.draw_callback(material);
}

}  // namespace

bool Mesh::can_batch() const
{
    if (!config::settings::graphics.bDynamicMeshBatching || !material)
        return false;
    const uint32_t shader_flags = material->shader ? material->shader->flags : 0;
    if (shader_flags & (kShaderInstanced | kShaderSkinning))
        return false;
    if (material->flags & kMaterialAlwaysBatched)
        return true;
    return (material->flags & kMaterialBatchedWhenSmall) &&
           static_cast<int32_t>(get_positions().size()) < config::settings::graphics.iMaxNumAutoBatchMeshVertices;
}

void Mesh::submit_to_view(RenderView& view, const core::Position& frame)
{
    if (!material)
        set_material(resource_manager().get_default_material());
    if ((view.visibility_mask & m_visibility_mask) == 0)
        return;

    const int32_t kind = get_vertex_kind();
    vertex_slot.kind = kind;
    if (!owns_geometry && base) {
        // The shared data is uploaded once, in the base's slot; a copy drawn
        // in another layout needs data of its own.
        if (base->get_vertex_kind() == kind)
            base->vertex_slot.kind = kind;
        else
            unshare_geometry();
    }
    if (material && material->shader && (material->shader->flags & kShaderSkinning))
        ensure_skinning_data();
    if (material)
        prepare_material(*material, view);
    if (!owns_geometry && base)
        base->apply_vertex_anim();
    apply_vertex_anim();

    const core::Position placed = frame.transform_to_global(local_frame);
    if (!get_positions().empty() && !get_faces().empty()) {
        const bool batched = view.is_full_scene() && can_batch() && view.can_batch_mesh(*this, placed);
        if (!batched) {
            world_matrix = placed.to_matrix();
            renderer().add_batch(view, *this);
        }
    }
    if (!view.is_full_scene())
        return;
    for (const std::unique_ptr<MeshParticleSystem>& system : particle_systems)
        system->render(view);
    if (light) {
        light->light.set_position(placed.transform_point(light->offset).to_vec4());
        view.lights.push_back(&light->light);
    }
}

}  // namespace zyn::resources
