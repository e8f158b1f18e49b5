/*
 * Draws and animates the meta meshes attached to a bone, and derives the bone's skinning frame.
 * Updating and submitting both build world placement from bone.model_frame as it stands, so that
 * frame must be composed before either is called. Particle systems are looked up and advanced on
 * level 0 only, while colour, alpha and particle removal go through every level in use. The
 * prefetch functions change no state; they only bring closer the memory that the update reads
 * first.
 */
#include "resources/animation/bone_attachments.h"

#include "resources/animation/animator_bone.h"
#include "resources/meshes/level_of_detail.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/mesh_lists.h"
#include "resources/meshes/mesh_particle_system.h"
#include "resources/meshes/meta_mesh.h"
#include "resources/renderer/render_view.h"

namespace zyn::resources {

void submit_bone_attachments(AnimatorBone& bone, float projected_size, RenderView& view,
                             const core::Position& entity_frame)
{
    if (bone.attachments.empty())
        return;
    const core::Position world = entity_frame.transform_to_global(bone.model_frame);
    for (MetaMesh* meta_mesh : bone.attachments) {
        const int32_t level = choose_lod(*meta_mesh, projected_size);
        // A meta mesh is drawn only if its mask shares a bit with the view's and the chosen level
        // exists: with lod_count 2, level 2 draws nothing.
        if ((meta_mesh->visibility_mask() & view.visibility_mask) == 0 || level >= meta_mesh->lod_count)
            continue;
        submit_meshes_to_view(meta_mesh->lod_lists[static_cast<size_t>(level)], view,
                              world.transform_to_global(meta_mesh->local_frame));
    }
}

namespace {

void prefetch_meta_mesh(const MetaMesh& meta_mesh)
{
    __builtin_prefetch(&meta_mesh.anim_mode);
    // This fetches the list object itself, not the meshes it points to; prefetch_level_zero_meshes
    // goes one step further.
    __builtin_prefetch(&meta_mesh.lod_lists[0]);
}

void prefetch_level_zero_meshes(const MetaMesh& meta_mesh)
{
    // Walking the list reads its pointers, so this pays off once prefetch_attachment_lists has had
    // time to bring the list in. The meshes themselves are not read, only their addresses are
    // used.
    for (const Mesh* mesh : meta_mesh.lod_lists[0])
        __builtin_prefetch(&mesh->particle_systems);
}

}  // namespace

void prefetch_attachment_lists(const std::vector<std::unique_ptr<MetaMesh>>& attached,
                               const std::vector<std::unique_ptr<MetaMesh>>& whole_body)
{
    for (const std::unique_ptr<MetaMesh>& meta_mesh : attached)
        prefetch_meta_mesh(*meta_mesh);
    for (const std::unique_ptr<MetaMesh>& meta_mesh : whole_body)
        prefetch_meta_mesh(*meta_mesh);
}

void prefetch_attachment_meshes(const std::vector<std::unique_ptr<MetaMesh>>& attached)
{
    for (const std::unique_ptr<MetaMesh>& meta_mesh : attached)
        prefetch_level_zero_meshes(*meta_mesh);
}

// Returns true while the bone still needs updates: some level 0 mesh has particle systems, or a
// vertex animation is running after its step.
bool update_bone_attachments(AnimatorBone& bone, float dt, const core::Position& entity_frame,
                             const core::Vec3& camera_position)
{
    // Few attachments carry particle systems: the bone's world frame is
    // worked out for the first one that does.
    core::Position world;
    bool world_known = false;
    bool work_left = false;
    for (MetaMesh* meta_mesh : bone.attachments) {
        for (Mesh* mesh : meta_mesh->lod_lists[0]) {
            if (mesh->particle_systems.empty())
                continue;
            if (!world_known) {
                world = entity_frame.transform_to_global(bone.model_frame);
                world_known = true;
            }
            mesh->update_particle_systems(dt, world, camera_position);
            work_left = true;
        }
        // Kept apart from the test below, whose || stops early once work_left is true; merged into
        // it, later meta meshes would miss their step.
        meta_mesh->update_vertex_anim();
        work_left = work_left || meta_mesh->vertex_anim_running();
    }
    return work_left;
}

const core::Position& AnimatorBone::skin_frame()
{
    if (skinning_stale) {
        core::Rotation rest_transposed;
        // Swapping rows and columns inverts a pure rotation, so a bone still in its rest rotation
        // gets the identity as its skinning rotation.
        rest_transposed.s = {model_rest_frame.s.x, model_rest_frame.f.x, model_rest_frame.u.x, 0.0f};
        rest_transposed.f = {model_rest_frame.s.y, model_rest_frame.f.y, model_rest_frame.u.y, 0.0f};
        rest_transposed.u = {model_rest_frame.s.z, model_rest_frame.f.z, model_rest_frame.u.z, 0.0f};
        skinning_frame = model_frame.multiply(rest_transposed);
        // Replaces whatever origin the product gave with the model origin, since only the rotation
        // part of the product is wanted.
        skinning_frame.origin = model_frame.origin;
        skinning_stale = false;
    }
    return skinning_frame;
}

int32_t AnimatorBone::find_particle_system(int32_t kind_id) const
{
    // The order matters: front() may only be called once attachments is known not to be empty.
    if (attachments.empty() || attachments.front()->lod_lists[0].empty())
        return -1;
    const Mesh& mesh = *attachments.front()->lod_lists[0].front();
    for (size_t i = 0; i < mesh.particle_systems.size(); ++i) {
        if (mesh.particle_systems[i]->kind_id() == kind_id)
            return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t AnimatorBone::load_pending_textures() const
{
    for (const MetaMesh* meta_mesh : attachments) {
        // current_lod indexes a fixed number of levels, so a negative or too large value skips the
        // meta mesh.
        if (meta_mesh->current_lod >= 0 && meta_mesh->current_lod < kMetaMeshLevels)
            load_pending_textures_of_meshes(meta_mesh->lod_lists[static_cast<size_t>(meta_mesh->current_lod)]);
    }
    return 0;
}

namespace {

template <class Operation>
void for_each_level(const std::vector<MetaMesh*>& list, Operation operation)
{
    for (MetaMesh* meta_mesh : list) {
        // Both bounds are needed: lod_count ends the levels in use, and kMetaMeshLevels keeps the
        // index inside lod_lists even if lod_count is larger.
        for (int32_t level = 0; level < meta_mesh->lod_count && level < kMetaMeshLevels; ++level)
            operation(meta_mesh->lod_lists[static_cast<size_t>(level)]);
    }
}

}  // namespace

void set_meta_mesh_list_color(const std::vector<MetaMesh*>& list, uint32_t argb)
{
    for_each_level(list, [argb](const std::vector<Mesh*>& meshes) { set_mesh_list_color(meshes, argb); });
}

void set_meta_mesh_list_alpha(const std::vector<MetaMesh*>& list, uint32_t alpha)
{
    for_each_level(list, [alpha](const std::vector<Mesh*>& meshes) { set_mesh_list_alpha(meshes, alpha); });
}

// Strips the kind from every level in use, not just level 0, which is the one
// update_bone_attachments advances.
void remove_meta_mesh_list_particle_systems(const std::vector<MetaMesh*>& list, int32_t kind_id)
{
    for_each_level(list, [kind_id](const std::vector<Mesh*>& meshes) {
        for (Mesh* mesh : meshes)
            mesh->remove_particle_systems(kind_id);
    });
}

}  // namespace zyn::resources
