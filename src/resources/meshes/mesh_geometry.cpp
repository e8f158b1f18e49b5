// What follows from a mesh's rest geometry: vertex normals from the faces,
// tangent frames from the texture coordinates, and the four bone weights per
// vertex that the skinning layouts carry.

#include "resources/meshes/mesh.h"

namespace zyn::resources {

namespace {

constexpr float kTangentLimit = 1e-5f;    // squared length below which a tangent is degenerate
constexpr float kShortNormalSum = 1e-4f;  // squared length of a normal sum that faces cancelled
constexpr float kFreeSkinSlot = 1e-5f;    // a weight below this leaves its slot free
constexpr float kOverweight = 1.0005f;    // sums up to this stay as they are
constexpr int32_t kSkinSlots = 4;

}  // namespace

// Unweighted by area: each face adds its unit normal to its three corners.
void Mesh::compute_normals()
{
    unshare_faces();
    unshare_geometry();
    for (MeshVertex& vertex : vertices)
        vertex.current_normal = core::Vec3{};
    for (const MeshFace& face : faces) {
        const core::Vec3& p0 = positions[vertices[face.vertices[0]].position_index].rest;
        const core::Vec3& p1 = positions[vertices[face.vertices[1]].position_index].rest;
        const core::Vec3& p2 = positions[vertices[face.vertices[2]].position_index].rest;
        const core::Vec3 normal = (p1 - p0).cross(p2 - p0).normalized();
        for (uint16_t corner : face.vertices)
            vertices[corner].current_normal += normal;
    }
    for (MeshVertex& vertex : vertices) {
        if (vertex.current_normal.length_squared() <= kShortNormalSum)
            vertex.current_normal = core::Vec3{0.0f, -1.0f, 0.0f};
        else
            vertex.current_normal.normalize();
    }
    mark_vertices_dirty();
}

void Mesh::mark_normals_computed()
{
    unshare_faces();
    unshare_geometry();
    mark_vertices_dirty();
}

void lone_quad_normals(const core::Vec3 (&corners)[4], core::Vec3 (&normals)[4])
{
    const core::Vec3 first = (corners[1] - corners[0]).cross(corners[2] - corners[0]).normalized();
    const core::Vec3 second = (corners[2] - corners[0]).cross(corners[3] - corners[0]).normalized();
    // Summed in the order compute_normals visits the faces (0 1 2, then 0 2 3).
    normals[0] = core::Vec3{} + first + second;
    normals[1] = core::Vec3{} + first;
    normals[2] = core::Vec3{} + first + second;
    normals[3] = core::Vec3{} + second;
    for (core::Vec3& normal : normals) {
        if (normal.length_squared() <= kShortNormalSum)
            normal = core::Vec3{0.0f, -1.0f, 0.0f};
        else
            normal.normalize();
    }
}

void Mesh::compute_tangents()
{
    unshare_geometry();
    unshare_faces();
    for (MeshVertex& vertex : vertices) {
        vertex.tangent = core::Vec3{};
        vertex.binormal = core::Vec3{};
        vertex.normal.normalize();
    }
    for (const MeshFace& face : faces) {
        MeshVertex* v[3];
        core::Vec3 p[3];
        for (int i = 0; i < 3; ++i) {
            v[i] = &vertices[face.vertices[i]];
            p[i] = positions[v[i]->position_index].rest;
        }
        const float s1 = v[1]->uv[0] - v[0]->uv[0], s2 = v[2]->uv[0] - v[0]->uv[0];
        const float d1 = v[1]->uv[1] - v[0]->uv[1], d2 = v[2]->uv[1] - v[0]->uv[1];
        const float denominator = s2 * d1 - s1 * d2;
        const float r = denominator == 0.0f ? 0.0f : 1.0f / denominator;
        const core::Vec3 e1 = p[1] - p[0], e2 = p[2] - p[0];
        const core::Vec3 t = (e2 * d1 - e1 * d2) * r;
        const core::Vec3 b = (e2 * s1 - e1 * s2) * r;
        for (MeshVertex* vertex : v) {
            vertex->tangent += t;
            vertex->binormal += b;
        }
    }
    // Gram-Schmidt against the normal; degenerate sums take a tangent from
    // fixed directions so that every vertex gets a usable frame.
    for (MeshVertex& vertex : vertices) {
        const core::Vec3 n = vertex.normal;
        const core::Vec3 t = vertex.tangent, b = vertex.binormal;
        core::Vec3 tangent = t - n * n.dot(t);
        if (tangent.length_squared() < kTangentLimit) {
            tangent = n.cross({0.1f, 0.2f, 0.7f});
            if (tangent.length_squared() < kTangentLimit)
                tangent = n.cross({0.73f, 0.17f, 0.35f});
        }
        tangent.normalize();
        core::Vec3 binormal = n.cross(tangent);
        if (binormal.length_squared() < kTangentLimit) {
            tangent = n.cross({0.2f, 0.8f, 0.4f});
            if (tangent.length_squared() < kTangentLimit)
                tangent = n.cross({0.76f, 0.67f, 0.39f});
            tangent.normalize();
            binormal = n.cross(tangent);
        }
        if (n.cross(t).dot(b) < 0.0f)
            binormal = -binormal;
        vertex.tangent = tangent;
        vertex.binormal = binormal;
    }
    mark_vertices_dirty();
}

// Up to four bones per position, first come first served; the weights of a
// vertex are then made to sum to one (a shortfall goes to the first bone).
void Mesh::build_skinning_data()
{
    struct Slots {
        uint8_t bones[kSkinSlots] = {0, 0, 0, 0};
        float weights[kSkinSlots] = {0.0f, 0.0f, 0.0f, 0.0f};
    };
    std::vector<Slots> per_position(positions.size());
    for (const SkinRecord& record : skin_records) {
        for (const SkinWeight& weight : record.weights) {
            if (weight.position >= per_position.size())
                continue;  // never filed: the reader refuses such meshes
            Slots& slots = per_position[weight.position];
            for (int i = 0; i < kSkinSlots; ++i) {
                if (slots.weights[i] < kFreeSkinSlot) {
                    slots.bones[i] = record.bone;
                    slots.weights[i] = weight.weight;
                    break;
                }
            }
        }
    }
    skinning.assign(vertices.size(), SkinningData{});
    for (size_t v = 0; v < vertices.size(); ++v) {
        const Slots& slots = per_position[vertices[v].position_index];
        SkinningData& data = skinning[v];
        float sum = 0.0f;
        for (int i = 0; i < kSkinSlots; ++i) {
            data.bones[i] = slots.bones[i];
            data.weights[i] = slots.weights[i];
            data.bone_numbers[i] = static_cast<float>(slots.bones[i]);
            sum += slots.weights[i];
        }
        if (sum < 1.0f) {
            data.weights[0] += 1.0f - sum;
        } else if (sum > kOverweight) {
            for (float& weight : data.weights)
                weight *= 1.0f / sum;
        }
    }
}

void Mesh::ensure_skinning_data()
{
    Mesh& owner = geometry_owner();
    if (owner.skinning.size() < owner.vertices.size())
        owner.build_skinning_data();
}

}  // namespace zyn::resources
