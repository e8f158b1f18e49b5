// Skinning: each bone's skin matrix maps a rest-pose model point to where
// the bone has carried it; a vertex is the weighted sum over its bones. The
// graphics card does this where the mesh's shader can skin; otherwise the
// positions and normals drawn are written here.

#include "resources/meshes/level_of_detail.h"
#include "resources/materials/material.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/mesh_lists.h"
#include "resources/meshes/meta_mesh.h"
#include "resources/renderer/render_view.h"
#include "resources/effects/shader.h"
#include "resources/animation/skeleton.h"
#include "resources/animation/skeleton_animator.h"
#include "resources/animation/bone_attachments.h"

namespace zyn::resources {

namespace {

// Weights at or below this are skipped, and the remaining ones are not scaled up to make good the
// difference.
constexpr float kSkinWeightThreshold = 1e-5f;

bool shader_skins(const Mesh& mesh)
{
    const Shader* shader = mesh.material ? mesh.material->shader : nullptr;
    return shader != nullptr && (shader->flags & kShaderSkinning) != 0;
}

// Points are row vectors: rows 0 to 2 hold the images of the x, y and z axes and row 3 the
// translation, the layout skin_mesh fills through set_row.
core::Vec3 apply_point(const core::Matrix4& m, const core::Vec3& p)
{
    return {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
            p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
            p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
}

// Leaves out row 3, since moving a bone must not change which way a normal points.
core::Vec3 apply_direction(const core::Matrix4& m, const core::Vec3& d)
{
    return {d.x * m.m[0][0] + d.y * m.m[1][0] + d.z * m.m[2][0], d.x * m.m[0][1] + d.y * m.m[1][1] + d.z * m.m[2][1],
            d.x * m.m[0][2] + d.y * m.m[1][2] + d.z * m.m[2][2]};
}

void set_row(float (&row)[4], const core::Vec4& v, float w)
{
    row[0] = v.x;
    row[1] = v.y;
    row[2] = v.z;
    row[3] = w;
}

// Bone 0 counts as used whatever the masks say. Bones 1 to 31 are looked up in the low mask and
// later ones in the high mask, so bone 33 is bit 1 of bone_mask_high.
bool uses_bone(const Mesh& mesh, int32_t k)
{
    if (k == 0)
        return true;
    return k < 32 ? (mesh.bone_mask_low >> k) & 1u : (mesh.bone_mask_high >> (k - 32)) & 1u;
}

}  // namespace

void SkeletonAnimator::skin_mesh(Mesh& mesh)
{
    if (mesh.bone_count <= 0 || m_skeleton == nullptr)
        return;
    compose_model_frames();
    if (!mesh.bone_matrices) {
        mesh.bone_matrices = std::make_unique<core::Matrix4[]>(static_cast<size_t>(mesh.bone_count));
        // Bones outside the mesh's masks or beyond the animator's count are never written below,
        // so they need a matrix that leaves points where they are.
        for (int32_t k = 0; k < mesh.bone_count; ++k)
            mesh.bone_matrices[static_cast<size_t>(k)] = identity_matrix();
    }
    const int32_t bones = std::min(mesh.bone_count, bone_count());
    for (int32_t k = 0; k < bones; ++k) {
        if (!uses_bone(mesh, k))
            continue;
        const core::Position& frame = m_bones[static_cast<size_t>(k)].skin_frame();
        const core::Vec4& o = m_skeleton->bind_origins[static_cast<size_t>(k)];
        // Chosen so that the bone's bind origin lands on frame.origin. With unturned axes, a bind
        // origin of (0, 0, 1) and a frame at (0, 0, 1.2), the translation is (0, 0, 0.2) and a
        // point at height 1.5 goes to 1.7.
        const core::Vec4 origin = frame.origin - (frame.s * o.x + frame.f * o.y + frame.u * o.z);
        core::Matrix4& matrix = mesh.bone_matrices[static_cast<size_t>(k)];
        set_row(matrix.m[0], frame.s, 0.0f);
        set_row(matrix.m[1], frame.f, 0.0f);
        set_row(matrix.m[2], frame.u, 0.0f);
        set_row(matrix.m[3], origin, 1.0f);
    }
    // The shader needs only the matrices, so the vertices are left alone.
    if (shader_skins(mesh))
        return;

    // Has to come before the loop, which writes into this mesh's positions and vertices.
    mesh.unshare_geometry();
    mesh.ensure_skinning_data();
    const core::Matrix4* matrices = mesh.bone_matrices.get();
    // Capped before narrowing, as 300 would wrap to 44 in a uint8_t. The limit follows the mesh's
    // own count, which sized the matrix array, so an index that passes stays inside it.
    const auto bone_limit = static_cast<uint8_t>(std::min(mesh.bone_count, 255));
    for (size_t v = 0; v < mesh.vertices.size() && v < mesh.skinning.size(); ++v) {
        MeshVertex& vertex = mesh.vertices[v];
        const SkinningData& skin = mesh.skinning[v];
        // Vertices may share a position, in which case the last one written stands. Reading rest
        // and writing current keeps one frame's movement from adding to the next.
        MeshPosition& position = mesh.positions[vertex.position_index];
        core::Vec3 point;
        core::Vec3 normal;
        for (int i = 0; i < 4; ++i) {
            const float weight = skin.weights[i];
            if (weight <= kSkinWeightThreshold || skin.bones[i] >= bone_limit)
                continue;
            const core::Matrix4& matrix = matrices[skin.bones[i]];
            point += apply_point(matrix, position.rest) * weight;
            normal += apply_direction(matrix, vertex.normal) * weight;
        }
        position.current = point;
        vertex.current_normal = normal;
    }
    mesh.mark_vertices_dirty();
}

void SkeletonAnimator::skin_meta_mesh(MetaMesh& meta_mesh)
{
    for (int32_t level = 0; level < meta_mesh.lod_count && level < kMetaMeshLevels; ++level) {
        for (Mesh* mesh : meta_mesh.lod_lists[static_cast<size_t>(level)]) {
            skin_mesh(*mesh);
            if (mesh->skinned_on_cpu) {
                mesh->skinned_on_cpu = false;
                mesh->sort_key_valid = false;
            }
        }
    }
}

void SkeletonAnimator::submit_attached_meshes(float screen_size, RenderView& view, const core::Position& frame)
{
    // The bone attachments are submitted before skin_mesh gets a chance to compose the frames.
    compose_model_frames();
    for (AnimatorBone& bone : m_bones)
        submit_bone_attachments(bone, screen_size, view, frame);
    for (const auto& owned : m_whole_body) {
        MetaMesh& meta_mesh = *owned;
        const int32_t level = choose_lod(meta_mesh, screen_size);
        // A chosen level at or past lod_count is neither skinned nor submitted, and lod_lists is
        // not indexed with it.
        const bool level_exists = level < meta_mesh.lod_count;
        // A frozen animator still submits its meshes, with the matrices and vertices of the last
        // skinning.
        if (!frozen && level_exists) {
            for (Mesh* mesh : meta_mesh.lod_lists[static_cast<size_t>(level)]) {
                skin_mesh(*mesh);
                const bool on_cpu = !shader_skins(*mesh);
                // The sort key is dropped only when the skinning side changes, so a mesh that
                // stays on one side keeps its key.
                if (on_cpu != mesh->skinned_on_cpu) {
                    mesh->skinned_on_cpu = on_cpu;
                    mesh->sort_key_valid = false;
                }
            }
        }
        if ((meta_mesh.visibility_mask() & view.visibility_mask) != 0 && level_exists)
            submit_meshes_to_view(meta_mesh.lod_lists[static_cast<size_t>(level)], view,
                                  frame.transform_to_global(meta_mesh.local_frame));
    }
}

}  // namespace zyn::resources
