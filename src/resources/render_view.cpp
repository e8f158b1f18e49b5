/*
 * Keeps one growing mesh per material for a view, so that small meshes sharing a material can be
 * drawn together. can_batch_mesh finds or makes that mesh through get_material_batch_mesh and
 * appends to it until it is over the vertex limit. reset_queues empties the batch meshes but keeps
 * them for reuse, while release_resources destroys them.
 */
#include "resources/render_view.h"

#include "config/rendering_settings.h"
#include "core/position.h"
#include "resources/mesh.h"

RenderView::RenderView() = default;
RenderView::~RenderView() = default;

void RenderView::reset()
{
    reset_queues();
    flags = 0;
    visibility_mask = 1;
    dynamic_lights = false;
    queued = false;
    antialias = 0;
    scene = nullptr;
    lights.clear();
    batches.clear();
    source = nullptr;
}

void RenderView::release_resources()
{
    if (source)
        return;  // a slot copy: the queued view owns them
    material_batch_meshes.clear();
}

void RenderView::reset_queues()
{
    for (const std::unique_ptr<Mesh>& mesh : material_batch_meshes) {
        mesh->clear_geometry();
        mesh->remove_particle_systems(-1);
        mesh->set_light(nullptr);
    }
}

Mesh* RenderView::get_material_batch_mesh(Material* material)
{
    for (const std::unique_ptr<Mesh>& mesh : material_batch_meshes) {
        if (mesh->material == material)
            return mesh.get();
    }
    auto mesh = std::make_unique<Mesh>();
    mesh->set_material(material);
    mesh->set_static_buffer_flag(0, 1);
    mesh->set_static_buffer_flag(1, 1);
    mesh->mark_vertices_dirty();
    mesh->mark_faces_dirty();
    material_batch_meshes.push_back(std::move(mesh));
    // The pointer stays valid when the vector grows, because the vector moves only the owning
    // pointers and not the meshes.
    return material_batch_meshes.back().get();
}

bool RenderView::can_batch_mesh(const Mesh& mesh, const Position& frame)
{
    Mesh* batch = get_material_batch_mesh(mesh.material);
    if (static_cast<int32_t>(batch->vertices.size()) > settings::graphics.iMaxNumBatchedMeshVertices)
        return false;
    return batch->append_mesh(mesh, frame, -1, mesh.color, false);  // no bone
}
