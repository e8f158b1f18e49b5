// Merging meshes: another mesh's geometry appended through a frame (item
// pictures, per-material batches, frame pieces of the user interface), laid
// onto a sloped plane (ground decals), or appended as it is posed now.

#include <algorithm>
#include <cmath>

#include "core/log/log.h"
#include "resources/meshes/argb.h"
#include "resources/meshes/mesh.h"

namespace zyn::resources {

namespace {

core::Vec3 rotate(const core::Position& frame, const core::Vec3& v)
{
    return (frame.s * v.x + frame.f * v.y + frame.u * v.z).to_vec3();
}

// Room for `extra` more, growing by doubling: a batch that takes one mesh
// after another would be copied whole at every append if each reserved
// exactly what it adds.
template <class T>
void reserve_room(std::vector<T>& items, size_t extra)
{
    const size_t needed = items.size() + extra;
    if (needed > items.capacity())
        items.reserve(std::max(needed, items.capacity() * 2));
}

// Appends the other's faces with their indices moved past the vertices this
// mesh had before.
void append_faces(std::vector<MeshFace>& faces, const std::vector<MeshFace>& other, size_t first_vertex)
{
    reserve_room(faces, other.size());
    for (MeshFace face : other) {
        for (uint16_t& corner : face.vertices)
            corner = static_cast<uint16_t>(corner + first_vertex);
        faces.push_back(face);
    }
}

// Whether appending the other would read the vectors being appended to.
bool reads_own_geometry(const Mesh& mesh, const Mesh& other)
{
    return &other.geometry_owner() == &mesh.geometry_owner() || &other.face_owner() == &mesh.face_owner();
}

// What the appending reads of a mesh, held apart from it.
std::unique_ptr<Mesh> snapshot_of(const Mesh& other)
{
    auto snapshot = std::make_unique<Mesh>();
    snapshot->name = other.name;
    snapshot->color = other.color;
    snapshot->positions = other.get_positions();
    snapshot->vertices = other.get_vertices();
    snapshot->skinning = other.get_skinning_data();
    snapshot->faces = other.get_faces();
    snapshot->bone_count = other.bone_count;
    snapshot->bone_mask_low = other.bone_mask_low;
    snapshot->bone_mask_high = other.bone_mask_high;
    snapshot->bounds = other.bounds;
    return snapshot;
}

}  // namespace

bool Mesh::append_mesh(const Mesh& other, const core::Position& frame, int32_t bone, uint32_t tint, bool keep_bounds)
{
    if (reads_own_geometry(*this, other))
        return append_mesh(*snapshot_of(other), frame, bone, tint, keep_bounds);
    const std::vector<MeshVertex>& other_vertices = other.get_vertices();
    const std::vector<MeshPosition>& other_positions = other.get_positions();
    const std::vector<SkinningData>& other_skinning = other.get_skinning_data();
    const size_t total = get_vertices().size() + other_vertices.size();
    if (total >= static_cast<size_t>(kMaxMergedMeshVertices)) {
        core::log_warning_once("Mesh %s cannot take the %zu vertices of mesh %s: a mesh holds at most %d vertices",
                               name.c_str(), other_vertices.size(), other.name.c_str(), kMaxMergedMeshVertices - 1);
        return false;
    }
    unshare_geometry();
    unshare_faces();
    if (vertex_slot.dynamic != 0 && total > static_cast<size_t>(kMaxDynamicMergedVertices))
        set_static_buffer_flag(0, 0);

    const size_t first_position = positions.size();
    const size_t first_vertex = vertices.size();
    reserve_room(positions, other_positions.size());
    for (const MeshPosition& position : other_positions) {
        const core::Vec3 p = frame.transform_point(position.rest);
        positions.push_back({p, p});
    }
    reserve_room(vertices, other_vertices.size());
    for (MeshVertex vertex : other_vertices) {
        vertex.normal = vertex.current_normal = rotate(frame, vertex.normal);
        vertex.color = argb::multiply(vertex.color, tint);
        vertex.position_index = static_cast<uint16_t>(vertex.position_index + first_position);
        vertices.push_back(vertex);
    }
    append_faces(faces, other.get_faces(), first_vertex);

    bone_count = std::max({bone_count, other.bone_count, bone + 1});
    bone_mask_low |= other.bone_mask_low;
    bone_mask_high |= other.bone_mask_high;
    if (bone >= 0 && bone < 32)
        bone_mask_low |= 1u << bone;
    else if (bone >= 32 && bone < kMaxMeshBones)
        bone_mask_high |= 1u << (bone - 32);

    const bool other_skinned = !other_skinning.empty();
    if (other_skinned || bone >= 1) {
        // One skinning record per vertex: this mesh's own first.
        if (skinning.size() < first_vertex)
            build_skinning_data();
        skinning.resize(first_vertex);
        for (size_t i = 0; i < other_vertices.size(); ++i) {
            SkinningData data;
            if (other_skinned) {
                data = i < other_skinning.size() ? other_skinning[i] : SkinningData{{1.0f, 0.0f, 0.0f, 0.0f}};
            } else {
                data.weights[0] = 1.0f;
                data.bones[0] = static_cast<uint8_t>(bone);
                data.bone_numbers[0] = static_cast<float>(bone);
            }
            skinning.push_back(data);
        }
    }

    if (!keep_bounds) {
        // A mesh that had nothing has no box to keep: it starts from the other's.
        if (first_position == 0)
            bounds.reset();
        bounds.add_transformed_box(other.bounds, frame);
        // The sphere follows the box, as compute_bounds keeps it.
        if (!bounds.is_empty()) {
            bounds.center = (bounds.min + bounds.max) * 0.5f;
            bounds.radius = (bounds.max - bounds.center).to_vec3().length();
        }
    }
    mark_vertices_dirty();
    mark_faces_dirty();
    return true;
}

// Laid onto the plane through the frame's origin whose normal is the frame's
// third row, turned to the heading of its first row.
void Mesh::append_projected(const Mesh& other, const core::Position& plane_frame, uint32_t tint)
{
    if (reads_own_geometry(*this, other)) {
        append_projected(*snapshot_of(other), plane_frame, tint);
        return;
    }
    const core::Vec3 up{0.0f, 0.0f, 1.0f};
    const core::Vec3 heading = plane_frame.s.to_vec3();
    core::Vec3 side = up.cross(heading);
    if (side.normalize() <= core::kNormalizeThreshold)
        side = core::Vec3{0.0f, 1.0f, 0.0f};
    const core::Vec3 forward = side.cross(up);
    const core::Vec3 normal = plane_frame.u.to_vec3();
    const core::Vec3 origin = plane_frame.origin.to_vec3();
    const auto turn = [&](const core::Vec3& v) { return forward * v.x + side * v.y + up * v.z; };

    unshare_geometry();
    unshare_faces();
    const size_t first_position = positions.size();
    const size_t first_vertex = vertices.size();
    for (const MeshPosition& position : other.get_positions()) {
        core::Vec3 p = turn(position.rest);
        if (normal.z != 0.0f)
            p.z -= (normal.x * p.x + normal.y * p.y) / normal.z;
        p += origin;
        positions.push_back({p, p});
    }
    for (MeshVertex vertex : other.get_vertices()) {
        vertex.normal = vertex.current_normal = turn(vertex.normal);
        vertex.color = argb::multiply(vertex.color, tint);
        vertex.position_index = static_cast<uint16_t>(vertex.position_index + first_position);
        vertices.push_back(vertex);
    }
    append_faces(faces, other.get_faces(), first_vertex);
    mark_vertices_dirty();
    mark_faces_dirty();
}

void Mesh::append_posed(const Mesh& other, const core::Position& frame)
{
    if (reads_own_geometry(*this, other)) {
        append_posed(*snapshot_of(other), frame);
        return;
    }
    unshare_geometry();
    unshare_faces();
    const size_t first_position = positions.size();
    const size_t first_vertex = vertices.size();
    for (const MeshPosition& position : other.get_positions()) {
        const core::Vec3 p = frame.transform_point(position.current);
        positions.push_back({p, p});
    }
    for (MeshVertex vertex : other.get_vertices()) {
        vertex.normal = vertex.current_normal = rotate(frame, vertex.current_normal);
        vertex.color = argb::multiply(vertex.color, other.color);
        vertex.position_index = static_cast<uint16_t>(vertex.position_index + first_position);
        vertices.push_back(vertex);
    }
    append_faces(faces, other.get_faces(), first_vertex);
    mark_vertices_dirty();
    mark_faces_dirty();
}

}  // namespace zyn::resources
