// Building meshes at run time: positions, vertices and faces one by one,
// and the quads, triangles and lines that the user interface, the world map
// and tableaus are made of. Quads are flat at the z of their first corner,
// face +z and are wound counter-clockwise seen from +z.

#include <algorithm>
#include <cmath>
#include <limits>

#include "resources/meshes/mesh.h"

namespace zyn::resources {

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
const core::Vec3 kUp{0.0f, 0.0f, 1.0f};
constexpr float kLineUv[2] = {0.78f, 0.45f};  // a plain texel of the line material
constexpr float kUvExtentStart = 1000.0f;
constexpr float kMaxTiles = 16000.0f;

}  // namespace

int32_t Mesh::add_position(const core::Vec3& p)
{
    unshare_geometry();
    positions.push_back({p, p});
    mark_vertices_dirty();
    return static_cast<int32_t>(positions.size()) - 1;
}

int32_t Mesh::add_vertex(int32_t position_index, const float uv[2], uint32_t vertex_color, const core::Vec3& normal,
                         uint32_t vertex_color2)
{
    unshare_geometry();
    MeshVertex vertex;
    vertex.position_index = static_cast<uint16_t>(position_index);
    vertex.uv[0] = uv[0];
    vertex.uv[1] = uv[1];
    vertex.color = vertex_color;
    vertex.color2 = vertex_color2;
    vertex.normal = vertex.current_normal = normal;
    vertices.push_back(vertex);
    mark_vertices_dirty();
    return static_cast<int32_t>(vertices.size()) - 1;
}

int32_t Mesh::add_face(int32_t a, int32_t b, int32_t c)
{
    unshare_faces();
    faces.push_back({{static_cast<uint16_t>(a), static_cast<uint16_t>(b), static_cast<uint16_t>(c)}});
    mark_faces_dirty();
    return static_cast<int32_t>(faces.size()) - 1;
}

namespace {

// Four corners with their uvs, one colour and the normal +z; faces (0, 1, 2) and (0, 2, 3).
void add_four_corners(Mesh& mesh, const core::Vec3 (&corners)[4], const float (&uvs)[4][2], uint32_t color)
{
    int32_t first = 0;
    for (int i = 0; i < 4; ++i) {
        const int32_t vertex = mesh.add_vertex(mesh.add_position(corners[i]), uvs[i], color, kUp);
        if (i == 0)
            first = vertex;
    }
    mesh.add_face(first, first + 1, first + 2);
    mesh.add_face(first, first + 2, first + 3);
}

}  // namespace

void Mesh::add_quad(const core::Vec3& origin, const core::Vec3& size, const float uv_origin[2], const float uv_size[2],
                    uint32_t quad_color)
{
    const float u = uv_origin[0], v = uv_origin[1], w = uv_size[0], h = uv_size[1];
    const core::Vec3 corners[4] = {origin,
                                   {origin.x + size.x, origin.y, origin.z},
                                   {origin.x + size.x, origin.y + size.y, origin.z},
                                   {origin.x, origin.y + size.y, origin.z}};
    const float uvs[4][2] = {{u, v - h}, {u + w, v - h}, {u + w, v}, {u, v}};
    add_four_corners(*this, corners, uvs, quad_color);
}

void Mesh::add_quad_white(const core::Vec3& origin, const core::Vec3& size, const float uv_origin[2],
                          const float uv_size[2])
{
    const float u = uv_origin[0], v = uv_origin[1], w = uv_size[0], h = uv_size[1];
    const core::Vec3 corners[4] = {origin,
                                   {origin.x + size.x, origin.y, origin.z},
                                   {origin.x + size.x, origin.y + size.y, origin.z},
                                   {origin.x, origin.y + size.y, origin.z}};
    const float uvs[4][2] = {{u, v}, {u, v - h}, {u + w, v - h}, {u + w, v}};
    add_four_corners(*this, corners, uvs, kWhite);
}

void Mesh::add_quad_between(const core::Vec3& a, const core::Vec3& b, const float uv0[2], const float uv1[2],
                            uint32_t quad_color)
{
    const core::Vec3 corners[4] = {a, {b.x, a.y, a.z}, {b.x, b.y, a.z}, {a.x, b.y, a.z}};
    const float uvs[4][2] = {{uv0[0], uv0[1]}, {uv1[0], uv0[1]}, {uv1[0], uv1[1]}, {uv0[0], uv1[1]}};
    add_four_corners(*this, corners, uvs, quad_color);
}

namespace {

// Above this size (and for corners that are not finite) the rule below does
// not hold: the squared cross product would overflow.
constexpr float kLargestPlainQuadArea = 1e18f;

// Whether the lone quad add_quad_between makes from a to b has one normal at
// every corner, and which: for finite corners both faces' cross products are
// (0, 0, w h) exactly, so each corner's normal is (0, 0, sign(w h)), or
// (0, 1, 0) once the product is too small to normalise (1e-10, the
// threshold of Vec3::normalize). Anything else is left to lone_quad_normals.
bool plain_quad_normal(const core::Vec3& a, const core::Vec3& b, core::Vec3& normal)
{
    const float w = b.x - a.x, h = b.y - a.y;
    const float area = w * h;
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(a.z) || !std::isfinite(area) ||
        std::fabs(area) > kLargestPlainQuadArea)
        return false;
    constexpr float kUnnormalisable = 1e-10f;
    if (std::fabs(area) <= kUnnormalisable)
        normal = core::Vec3{0.0f, 1.0f, 0.0f};
    else
        normal = core::Vec3{0.0f, 0.0f, area > 0.0f ? 1.0f : -1.0f};
    return true;
}

}  // namespace

void Mesh::add_quad_between_with_normals(const core::Vec3& a, const core::Vec3& b, const float uv0[2],
                                         const float uv1[2], uint32_t quad_color)
{
    unshare_geometry();
    unshare_faces();
    const core::Vec3 corners[4] = {a, {b.x, a.y, a.z}, {b.x, b.y, a.z}, {a.x, b.y, a.z}};
    const float uvs[4][2] = {{uv0[0], uv0[1]}, {uv1[0], uv0[1]}, {uv1[0], uv1[1]}, {uv0[0], uv1[1]}};
    core::Vec3 normals[4];
    if (plain_quad_normal(a, b, normals[0]))
        normals[1] = normals[2] = normals[3] = normals[0];
    else
        lone_quad_normals(corners, normals);
    const auto first_position = static_cast<uint16_t>(positions.size());
    const auto first = static_cast<uint16_t>(vertices.size());
    MeshVertex vertex;
    vertex.normal = kUp;
    vertex.color = quad_color;
    for (int i = 0; i < 4; ++i) {
        positions.push_back({corners[i], corners[i]});
        vertex.current_normal = normals[i];
        vertex.uv[0] = uvs[i][0];
        vertex.uv[1] = uvs[i][1];
        vertex.position_index = static_cast<uint16_t>(first_position + i);
        vertices.push_back(vertex);
    }
    faces.push_back({{first, static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 2)}});
    faces.push_back({{first, static_cast<uint16_t>(first + 2), static_cast<uint16_t>(first + 3)}});
    mark_vertices_dirty();
    mark_faces_dirty();
}

void Mesh::add_triangle(const core::Vec3& p0, const core::Vec3& p1, const core::Vec3& p2, const float uv0[2],
                        const float uv1[2], const float uv2[2])
{
    const int32_t first = add_vertex(add_position(p0), uv0, kWhite, kUp);
    add_vertex(add_position(p1), uv1, kWhite, kUp);
    add_vertex(add_position(p2), uv2, kWhite, kUp);
    add_face(first, first + 1, first + 2);
}

// A mostly rightward segment is widened toward +y; any other toward +x,
// with the corners ordered by its vertical direction so that both
// triangles face +z.
void Mesh::add_line_quad(const core::Vec3& a, const core::Vec3& b, uint32_t line_color, float width)
{
    const float dx = b.x - a.x, dy = b.y - a.y;
    const core::Vec3 end{b.x, b.y, a.z};
    core::Vec3 corners[4];
    if (dx >= std::fabs(dy)) {
        const core::Vec3 across{0.0f, width, 0.0f};
        corners[0] = a;
        corners[1] = end;
        corners[2] = end + across;
        corners[3] = a + across;
    } else {
        const core::Vec3 across{width, 0.0f, 0.0f};
        corners[0] = a;
        if (dy >= 0.0f) {
            corners[1] = a + across;
            corners[2] = end + across;
            corners[3] = end;
        } else {
            corners[1] = end;
            corners[2] = end + across;
            corners[3] = a + across;
        }
    }
    const float uvs[4][2] = {{kLineUv[0], kLineUv[1]},
                             {kLineUv[0], kLineUv[1]},
                             {kLineUv[0], kLineUv[1]},
                             {kLineUv[0], kLineUv[1]}};
    add_four_corners(*this, corners, uvs, line_color);
}

namespace {

struct TileSource {
    core::Vec3 min, max;  // position extent, starting from the origin
    float uv_min[2];      // uv extent
    float uv_max[2];
};

TileSource measure_tile(const Mesh& mesh)
{
    TileSource source{{}, {}, {kUvExtentStart, kUvExtentStart}, {-kUvExtentStart, -kUvExtentStart}};
    for (const MeshPosition& position : mesh.get_positions()) {
        const core::Vec3& p = position.rest;
        source.min = {std::min(source.min.x, p.x), std::min(source.min.y, p.y), std::min(source.min.z, p.z)};
        source.max = {std::max(source.max.x, p.x), std::max(source.max.y, p.y), std::max(source.max.z, p.z)};
    }
    for (const MeshVertex& vertex : mesh.get_vertices()) {
        for (int i = 0; i < 2; ++i) {
            source.uv_min[i] = std::min(source.uv_min[i], vertex.uv[i]);
            source.uv_max[i] = std::max(source.uv_max[i], vertex.uv[i]);
        }
    }
    return source;
}

struct TileColors {
    uint32_t color = kWhite;  // of a source without vertices, as add_vertex's own default below
    uint32_t color2 = 0;
};

// The colours of the source vertex nearest the uv point: each corner of a
// tile keeps the colours that corner of the source had (a tint, or a
// gradient across the bar).
TileColors colors_near_uv(const Mesh& mesh, float u, float v)
{
    TileColors colors;
    float nearest = std::numeric_limits<float>::max();
    for (const MeshVertex& vertex : mesh.get_vertices()) {
        const float du = vertex.uv[0] - u, dv = vertex.uv[1] - v;
        const float distance = du * du + dv * dv;
        if (distance < nearest) {
            nearest = distance;
            colors = {vertex.color, vertex.color2};
        }
    }
    return colors;
}

// Adds the polygon (three or four corners) facing +z: corners given
// clockwise are taken in the other order.
void add_facing_up(Mesh& mesh, int32_t count, core::Vec3* corners, const float (*uvs)[2], const TileColors* colors)
{
    int32_t order[4] = {0, 1, 2, 3};
    if ((corners[1] - corners[0]).cross(corners[2] - corners[0]).z < 0.0f)
        std::swap(order[1], order[count - 1]);
    int32_t first = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t k = order[i];
        const int32_t vertex = mesh.add_vertex(mesh.add_position(corners[k]), uvs[k], colors[k].color, kUp,
                                               colors[k].color2);
        if (i == 0)
            first = vertex;
    }
    mesh.add_face(first, first + 1, first + 2);
    if (count == 4)
        mesh.add_face(first, first + 2, first + 3);
}

// Tiles along one axis (0: x, 1: y) of the rectangle from..to. A tile keeps
// the source's aspect at the rectangle's size across; the last one is cut
// and its uvs with it. End triangles of size cap close the ends diagonally
// (the mitred corners of a border); mirrored puts their outer points on the
// far side across.
void rebuild_tiled(Mesh& mesh, int axis, float cap, const core::Vec3& from, const core::Vec3& to, bool mirrored)
{
    const TileSource source = measure_tile(mesh);
    const int across_axis = 1 - axis;
    // The source's corner colours by [along at its end][across at its far side].
    TileColors corner[2][2];
    for (int a = 0; a < 2; ++a) {
        for (int c = 0; c < 2; ++c) {
            float uv[2];
            uv[axis] = a ? source.uv_max[axis] : source.uv_min[axis];
            uv[across_axis] = c ? source.uv_max[across_axis] : source.uv_min[across_axis];
            corner[a][c] = colors_near_uv(mesh, uv[0], uv[1]);
        }
    }
    mesh.clear_geometry();
    const auto along = [axis](const core::Vec3& p) { return axis == 0 ? p.x : p.y; };
    const auto across = [across_axis](const core::Vec3& p) { return across_axis == 0 ? p.x : p.y; };
    const auto point = [axis, &from](float a, float c) {
        return axis == 0 ? core::Vec3{a, c, from.z} : core::Vec3{c, a, from.z};
    };
    const auto uv_at = [axis](float a, float c, float(&out)[2]) {
        out[axis] = a;
        out[1 - axis] = c;
    };
    const float start = along(from), stop = along(to);
    const float low = across(from), high = across(to);
    const float source_along = along(source.max) - along(source.min);
    const float source_across = across(source.max) - across(source.min);
    float tile = stop - start;
    if (source_along > 0.0f && source_across > 0.0f && high != low)
        tile = source_along * std::fabs(high - low) / source_across;
    // Faces index 16 bits of vertices: a sliver of a tile must not ask for more.
    tile = std::max(tile, (stop - start) / kMaxTiles);
    const float uv_along_min = source.uv_min[axis], uv_along_max = source.uv_max[axis];
    const float uv_across_min = source.uv_min[across_axis], uv_across_max = source.uv_max[across_axis];

    for (float at = start; tile > 0.0f && at < stop;) {
        const float next = std::min(at + tile, stop);
        const float uv_end = uv_along_min + (uv_along_max - uv_along_min) * (next - at) / tile;
        core::Vec3 corners[4] = {point(at, low), point(next, low), point(next, high), point(at, high)};
        float uvs[4][2];
        uv_at(uv_along_min, uv_across_min, uvs[0]);
        uv_at(uv_end, uv_across_min, uvs[1]);
        uv_at(uv_end, uv_across_max, uvs[2]);
        uv_at(uv_along_min, uv_across_max, uvs[3]);
        const TileColors colors[4] = {corner[0][0], corner[1][0], corner[1][1], corner[0][1]};
        add_facing_up(mesh, 4, corners, uvs, colors);
        at = next;
    }
    if (cap <= 0.0f)
        return;
    const float outer = mirrored ? high : low;
    // Each triangle: the end's two corners and the outer point beyond the end.
    for (const float end : {start, stop}) {
        const float beyond = end == start ? start - cap : stop + cap;
        core::Vec3 corners[3] = {point(end, low), point(end, high), point(beyond, outer)};
        float uvs[3][2];
        uv_at(uv_along_min, uv_across_min, uvs[0]);
        uv_at(uv_along_min, uv_across_max, uvs[1]);
        uv_at(uv_along_min, mirrored ? uv_across_max : uv_across_min, uvs[2]);
        const TileColors colors[3] = {corner[0][0], corner[0][1], corner[0][mirrored ? 1 : 0]};
        add_facing_up(mesh, 3, corners, uvs, colors);
    }
}

}  // namespace

void Mesh::rebuild_tiled_vertical(float cap, const core::Vec3& from, const core::Vec3& to, bool mirrored)
{
    rebuild_tiled(*this, 1, cap, from, to, mirrored);
}

void Mesh::rebuild_tiled_horizontal(float cap, const core::Vec3& from, const core::Vec3& to, bool mirrored)
{
    rebuild_tiled(*this, 0, cap, from, to, mirrored);
}

}  // namespace zyn::resources
