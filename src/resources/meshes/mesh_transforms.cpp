// Moving, scaling and reshaping a mesh's geometry in place. Positions change
// in both copies (rest and current); where the table says so the points of
// the vertex-animation keys change with them, so that animating afterwards
// shows the changed shape.

#include <algorithm>
#include <cmath>

#include "resources/meshes/mesh.h"

namespace zyn::resources {

namespace {

constexpr float kFitExtentMinStart = 9999.0f;

inline core::Vec3 scaled_by(const core::Vec3& a, const core::Vec3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

core::Vec3 rotate(const core::Position& frame, const core::Vec3& v)
{
    // The frame's origin is left out, so a direction turns and takes on the frame's scale but
    // isn't shifted; the result is not normalized.
    return (frame.s * v.x + frame.f * v.y + frame.u * v.z).to_vec3();
}

template <class Change>
void for_each_key_position(VertexAnimKeys& keys, Change change)
{
    // Key normals are left as they are; a caller that has to turn them too loops over the frames
    // itself, as transform does.
    for (VertexAnimFrame& frame : keys.frames) {
        for (core::Vec3& point : frame.positions)
            change(point);
    }
}

void set_sphere_from_box(core::BoundingBox& bounds)
{
    // An empty box has min above max, and then the sphere keeps its old values. Otherwise it
    // reaches the box's corners: a box from (0, 0, 0) to (2, 4, 4) gives centre (1, 2, 2) and
    // radius 3.
    if (bounds.min.x <= bounds.max.x) {
        bounds.center = (bounds.min + bounds.max) * 0.5f;
        bounds.radius = (bounds.max - bounds.center).to_vec3().length();
    }
}

}  // namespace

void Mesh::translate(const core::Vec3& d)
{
    // The geometry may be borrowed from a base mesh, so this mesh takes its own before the loops
    // write to it.
    unshare_geometry();
    for (MeshPosition& position : positions) {
        position.rest += d;
        position.current += d;
    }
    for_each_key_position(anim_keys, [&d](core::Vec3& p) { p += d; });
    const core::Vec4 move = d.to_vec4();
    bounds.min = bounds.min + move;
    bounds.max = bounds.max + move;
    // The radius stays, since a shift changes no size.
    bounds.center = bounds.center + move;
    mark_vertices_dirty();
}

void Mesh::scale(float s)
{
    unshare_geometry();
    for (MeshPosition& position : positions) {
        position.rest = position.rest * s;
        position.current = position.current * s;
    }
    for_each_key_position(anim_keys, [s](core::Vec3& p) { p = p * s; });
    bounds.min = bounds.min * s;
    bounds.max = bounds.max * s;
    bounds.center = bounds.center * s;
    bounds.radius *= s;
    mark_vertices_dirty();
}

void Mesh::scale_axes(const core::Vec3& s, bool stretch_uv, float ratio)
{
    unshare_geometry();
    for (MeshPosition& position : positions) {
        position.rest = scaled_by(position.rest, s);
        position.current = scaled_by(position.current, s);
    }
    for_each_key_position(anim_keys, [&s](core::Vec3& p) { p = scaled_by(p, s); });
    const int32_t negatives = (s.x < 0.0f) + (s.y < 0.0f) + (s.z < 0.0f);
    for (MeshVertex& vertex : vertices) {
        // Scaling by axis changes a direction's length, so each one is brought back to unit
        // length.
        vertex.normal = scaled_by(vertex.normal, s).normalized();
        vertex.current_normal = scaled_by(vertex.current_normal, s).normalized();
        if (negatives > 0) {
            vertex.tangent = scaled_by(vertex.tangent, s).normalized();
            vertex.binormal = scaled_by(vertex.binormal, s).normalized();
        }
    }
    // Each negative factor mirrors the mesh and two mirrors make a turn, so only an odd count
    // reverses the faces: (-1, 1, 1) flips them, (-1, -1, 1) does not.
    if (negatives % 2 == 1)
        flip_winding();
    // A negative factor turns the corners round; they are put back in order
    // so that the box stays a box.
    const core::Vec3 a = scaled_by(bounds.min.to_vec3(), s), b = scaled_by(bounds.max.to_vec3(), s);
    // With a factor of -2, x bounds of 1 and 3 become -2 and -6, and are stored as -6 and -2.
    bounds.min = core::Vec3{std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}.to_vec4();
    bounds.max = core::Vec3{std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}.to_vec4();
    set_sphere_from_box(bounds);
    // Only a four-vertex mesh qualifies. The v of vertex 2 is the fixed end, and vertices 0 and 1
    // both take the v worked out from vertex 0: with anchor 0, v 1 and ratio 0.5 they get 0.5.
    if (stretch_uv && vertices.size() == 4) {
        const float anchor = vertices[2].uv[1];
        const float stretched = anchor + (vertices[0].uv[1] - anchor) * ratio;
        vertices[0].uv[1] = stretched;
        vertices[1].uv[1] = stretched;
    }
    mark_vertices_dirty();
}

void Mesh::transform(const core::Position& frame)
{
    unshare_geometry();
    for (MeshPosition& position : positions) {
        position.rest = frame.transform_point(position.rest);
        position.current = frame.transform_point(position.current);
    }
    for (VertexAnimFrame& key : anim_keys.frames) {
        for (core::Vec3& point : key.positions)
            point = frame.transform_point(point);
        for (core::Vec3& normal : key.normals)
            normal = rotate(frame, normal);
    }
    for (MeshVertex& vertex : vertices)
        vertex.current_normal = rotate(frame, vertex.current_normal);
    // Has to follow the position loop, because the bounds come from the moved points.
    compute_bounds();
    mark_vertices_dirty();
}

void Mesh::fit_xy_to_rect(const core::Vec3& min, const core::Vec3& max)
{
    float low[2] = {kFitExtentMinStart, kFitExtentMinStart};
    float high[2] = {0.0f, 0.0f};
    // Only the rest shape is measured, through the getter, so a mesh that returns early below has
    // not been unshared.
    for (const MeshPosition& position : get_positions()) {
        low[0] = std::min(low[0], position.rest.x);
        low[1] = std::min(low[1], position.rest.y);
        high[0] = std::max(high[0], position.rest.x);
        high[1] = std::max(high[1], position.rest.y);
    }
    const float extent_x = high[0] - low[0], extent_y = high[1] - low[1];
    // A mesh with no width or no height would divide by zero below, so it is left unchanged.
    if (extent_x == 0.0f || extent_y == 0.0f)
        return;
    const float factor_x = (max.x - min.x) / extent_x;
    const float factor_y = (max.y - min.y) / extent_y;
    // The rectangle gives no depth, so z takes the mean factor: extents 2 and 4 fitted to 10 by 10
    // give 5 and 2.5, and 3.75 for z.
    const float factor_z = (factor_x + factor_y) * 0.5f;
    const auto fit = [&](core::Vec3& p) {
        p = core::Vec3{min.x + (p.x - low[0]) * factor_x, min.y + (p.y - low[1]) * factor_y, p.z * factor_z};
    };
    unshare_geometry();
    for (MeshPosition& position : positions) {
        // Both copies use the mapping measured at rest, so a posed point may land outside the
        // rectangle.
        fit(position.rest);
        fit(position.current);
    }
    compute_bounds();
    mark_vertices_dirty();
}

void Mesh::flip_winding()
{
    // Faces are shared separately from geometry and need their own unsharing. Swapping the outer
    // corners turns (0, 1, 2) into (2, 1, 0), and a second call restores it.
    unshare_faces();
    for (MeshFace& face : faces)
        std::swap(face.vertices[0], face.vertices[2]);
    mark_faces_dirty();
}

// Each vertex pushes its position along its normal, so a position shared by
// several vertices moves once for each of them. The keys move the same way,
// each by its own normals, so the animated shape is inflated alike.
void Mesh::inflate(float d)
{
    unshare_geometry();
    const size_t position_count = positions.size();
    for (const MeshVertex& vertex : vertices) {
        // An index past the table is skipped, which keeps the write inside the positions.
        if (vertex.position_index >= position_count)
            continue;
        MeshPosition& position = positions[vertex.position_index];
        // Both copies get the same push, so the offset between them is kept. Three vertices with
        // one unit normal on a shared position move it by 0.3 when d is 0.1.
        const core::Vec3 push = vertex.current_normal * d;
        position.rest += push;
        position.current += push;
    }
    for (VertexAnimFrame& key : anim_keys.frames) {
        // Key normals run in vertex order while key positions are reached through the vertex's
        // position index, so each is checked against its own count.
        const size_t count = std::min(vertices.size(), key.normals.size());
        for (size_t v = 0; v < count; ++v) {
            const uint16_t index = vertices[v].position_index;
            if (index < key.positions.size())
                key.positions[index] += key.normals[v] * d;
        }
    }
    compute_bounds();
    mark_vertices_dirty();
}

}  // namespace zyn::resources
