// Vertex animation: keyed sets of positions and normals, blended linearly
// between the two keys around the target time when the mesh is submitted.

#include <algorithm>

#include "resources/meshes/mesh.h"

namespace zyn::resources {

namespace {

constexpr float kSnapFraction = 0.001f;  // fractions this close to a key show the key itself

inline core::Vec3 blend(const core::Vec3& a, const core::Vec3& b, float f) { return a * (1.0f - f) + b * f; }

}  // namespace

void Mesh::set_vertex_anim_time(float time)
{
    const VertexAnimKeys& keys = geometry_owner().anim_keys;
    if (keys.count > 0 && !keys.times.empty())
        target_anim_time = std::min(time, static_cast<float>(keys.times.back()));
}

void Mesh::pose_vertex_anim()
{
    const float time = target_anim_time;
    const int32_t count = std::min<int32_t>(geometry_owner().anim_keys.count,
                                            static_cast<int32_t>(geometry_owner().anim_keys.times.size()));
    if (count < 1)
        return;
    int32_t lo = 0;
    int32_t hi = count - 1;
    if (count > 2) {
        while (lo < hi - 1) {
            const int32_t mid = (lo + hi) / 2;
            if (time >= static_cast<float>(geometry_owner().anim_keys.times[static_cast<size_t>(mid)]))
                lo = mid;
            else
                hi = mid;
        }
    }
    float fraction = 0.0f;
    {
        const std::vector<int32_t>& times = geometry_owner().anim_keys.times;
        const float span = static_cast<float>(times[static_cast<size_t>(hi)] - times[static_cast<size_t>(lo)]);
        // Two keys at one time (or a single key) show the first of them.
        if (hi != lo && span != 0.0f)
            fraction = (time - static_cast<float>(times[static_cast<size_t>(lo)])) / span;
    }

    unshare_geometry();
    const VertexAnimFrame& low = anim_keys.frames[static_cast<size_t>(lo)];
    const VertexAnimFrame& high = anim_keys.frames[static_cast<size_t>(hi)];
    // Counts agree for loaded meshes; geometry added later has no keys and stays.
    const size_t point_count = std::min({positions.size(), low.positions.size(), high.positions.size()});
    const size_t normal_count = std::min({vertices.size(), low.normals.size(), high.normals.size()});
    if (fraction < kSnapFraction || fraction > 1.0f - kSnapFraction) {
        const VertexAnimFrame& key = fraction < kSnapFraction ? low : high;
        for (size_t i = 0; i < point_count; ++i)
            positions[i].current = key.positions[i];
        for (size_t i = 0; i < normal_count; ++i)
            vertices[i].current_normal = key.normals[i];
    } else {
        for (size_t i = 0; i < point_count; ++i)
            positions[i].current = blend(low.positions[i], high.positions[i], fraction);
        for (size_t i = 0; i < normal_count; ++i)
            vertices[i].current_normal = blend(low.normals[i], high.normals[i], fraction).normalized();
    }
    mark_vertices_dirty();
    applied_anim_time = target_anim_time;
}

void Mesh::bake_vertex_anim_frame(float time)
{
    set_vertex_anim_time(time);
    apply_vertex_anim();
    unshare_geometry();
    for (MeshPosition& position : positions)
        position.rest = position.current;
    for (MeshVertex& vertex : vertices)
        vertex.normal = vertex.current_normal;
    compute_bounds();
}

}  // namespace zyn::resources
