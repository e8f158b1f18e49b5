/*
 * Forwards one operation to the meshes of a list in order, or to the first mesh alone for a
 * particle system or a light. Entries must be non-null, since they are dereferenced directly.
 */
#include "resources/meshes/mesh_lists.h"

#include "resources/meshes/mesh.h"
#include "resources/meshes/mesh_particle_system.h"

namespace zyn::resources {

namespace {

constexpr int32_t kAppendCopies = -1;
constexpr uint32_t kNoTint = 0xFFFFFFFF;

}  // namespace

void submit_meshes_to_view(const std::vector<Mesh*>& list, RenderView& view, const core::Position& frame)
{
    for (Mesh* mesh : list)
        mesh->submit_to_view(view, frame);
}

int32_t load_pending_textures_of_meshes(const std::vector<Mesh*>& list)
{
    int32_t requests = 0;
    for (Mesh* mesh : list)
        requests += mesh->load_pending_textures();
    return requests;
}

void set_mesh_list_material(const std::vector<Mesh*>& list, Material* material)
{
    for (Mesh* mesh : list)
        mesh->set_material(material);
}

void set_mesh_list_color(const std::vector<Mesh*>& list, uint32_t argb)
{
    // Goes through the setter because a change of the alpha byte can invalidate a mesh's sort key.
    for (Mesh* mesh : list)
        mesh->set_color(argb);
}

void set_mesh_list_alpha(const std::vector<Mesh*>& list, uint32_t alpha)
{
    // Each mesh keeps its own red, green and blue; only the low 8 bits count, so 0x180 acts as
    // 0x80.
    for (Mesh* mesh : list)
        mesh->set_alpha(alpha);
}

void attach_particle_system_to_first_mesh(const std::vector<Mesh*>& list, std::unique_ptr<MeshParticleSystem> system)
{
    if (!list.empty())
        list.front()->attach_particle_system(std::move(system));
}

void set_light_of_first_mesh(const std::vector<Mesh*>& list, std::unique_ptr<MeshLight> light)
{
    if (!list.empty())
        list.front()->set_light(std::move(light));
}

// The two lists must be different vectors: push_back may reallocate target, which would invalidate
// the loop over source.
void append_meshes_to_list(std::vector<Mesh*>& target, const std::vector<Mesh*>& source, int32_t mode,
                           const core::Position& frame)
{
    for (const Mesh* mesh : source) {
        if (mode == kAppendCopies) {
            target.push_back(mesh->create_copy().release());
            continue;
        }
        auto merged = std::make_unique<Mesh>();
        merged->name = mesh->name;
        merged->set_material(mesh->material);
        merged->local_frame = mesh->local_frame;
        (void)merged->append_mesh(*mesh, frame, mode, kNoTint, false);  // a refusal leaves it empty, logged
        // Ownership passes to the raw pointer here, even when the merge was refused, so target
        // gains one entry per source mesh.
        target.push_back(merged.release());
    }
}

}  // namespace zyn::resources
