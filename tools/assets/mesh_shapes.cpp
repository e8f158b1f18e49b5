#include "core/math/math_constants.h"
#include "mesh_shapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

uint16_t index_of(size_t index) { return static_cast<uint16_t>(index); }

uint16_t add_position(zyn::resources::Mesh& mesh, const zyn::core::Vec3& point)
{
    mesh.positions.push_back({point, point});
    return index_of(mesh.positions.size() - 1);
}

uint16_t add_vertex(zyn::resources::Mesh& mesh, uint16_t position, const zyn::core::Vec3& normal, float u, float v,
                    uint32_t color)
{
    zyn::resources::MeshVertex vertex;
    vertex.position_index = position;
    vertex.color = color;
    vertex.normal = vertex.current_normal = normal;
    vertex.uv[0] = u;
    vertex.uv[1] = v;
    mesh.vertices.push_back(vertex);
    return index_of(mesh.vertices.size() - 1);
}

}  // namespace

void add_tube(zyn::resources::Mesh& mesh, const TubeShape& tube)
{
    const auto sides = static_cast<size_t>(tube.sides);
    const auto rings = static_cast<size_t>(tube.rings);
    std::vector<uint16_t> ring_positions;  // ring-major, `sides` a ring
    std::vector<uint16_t> ring_vertices;   // ring-major, `sides + 1` a ring (the seam twice)
    for (size_t r = 0; r < rings; ++r) {
        const float v = static_cast<float>(r) / static_cast<float>(rings - 1);
        const float z = tube.bottom + (tube.top - tube.bottom) * v;
        for (size_t s = 0; s <= sides; ++s) {
            const float angle = zyn::core::kTwoPi * static_cast<float>(s % sides) / static_cast<float>(sides);
            const float c = std::cos(angle);
            const float n = std::sin(angle);
            if (s < sides)
                ring_positions.push_back(
                    add_position(mesh, {tube.x + tube.radius_x * c, tube.y + tube.radius_y * n, z}));
            // The outward normal of an ellipse: its gradient.
            zyn::core::Vec3 normal{c / tube.radius_x, n / tube.radius_y, 0.0f};
            normal.normalize();
            const float u = static_cast<float>(s) / static_cast<float>(sides);
            ring_vertices.push_back(add_vertex(mesh, ring_positions[r * sides + s % sides], normal, u, v, tube.color));
        }
    }
    for (size_t r = 0; r + 1 < rings; ++r) {
        for (size_t s = 0; s < sides; ++s) {
            const uint16_t a = ring_vertices[r * (sides + 1) + s];
            const uint16_t b = ring_vertices[r * (sides + 1) + s + 1];
            const uint16_t c = ring_vertices[(r + 1) * (sides + 1) + s + 1];
            const uint16_t d = ring_vertices[(r + 1) * (sides + 1) + s];
            mesh.faces.push_back({{a, b, c}});
            mesh.faces.push_back({{a, c, d}});
        }
    }
    // The ends: a centre and the ring's positions again, facing down and up.
    for (const bool top : {false, true}) {
        const size_t r = top ? rings - 1 : 0;
        const float z = top ? tube.top : tube.bottom;
        const zyn::core::Vec3 normal{0.0f, 0.0f, top ? 1.0f : -1.0f};
        const uint16_t centre = add_vertex(mesh, add_position(mesh, {tube.x, tube.y, z}), normal, 0.5f, 0.5f,
                                           tube.color);
        std::vector<uint16_t> rim;
        for (size_t s = 0; s < sides; ++s) {
            const float angle = zyn::core::kTwoPi * static_cast<float>(s) / static_cast<float>(sides);
            rim.push_back(add_vertex(mesh, ring_positions[r * sides + s], normal, 0.5f + 0.5f * std::cos(angle),
                                     0.5f + 0.5f * std::sin(angle), tube.color));
        }
        for (size_t s = 0; s < sides; ++s) {
            const uint16_t a = rim[s];
            const uint16_t b = rim[(s + 1) % sides];
            mesh.faces.push_back(top ? zyn::resources::MeshFace{{centre, a, b}}
                                     : zyn::resources::MeshFace{{centre, b, a}});
        }
    }
}

void add_roof(zyn::resources::Mesh& mesh, const RoofShape& roof)
{
    // Worked in a frame where the ridge runs along a and the slopes fall
    // along b; `world` turns (a, b, z) back into the mesh's axes.
    const bool along_x = roof.ridge_along_x;
    const float a0 = along_x ? roof.low.x : roof.low.y, a1 = along_x ? roof.high.x : roof.high.y;
    const float b0 = along_x ? roof.low.y : roof.low.x, b1 = along_x ? roof.high.y : roof.high.x;
    const float eave = roof.low.z, ridge = roof.high.z, middle = (b0 + b1) * 0.5f;
    const auto world = [along_x](float a, float b, float z) {
        return along_x ? zyn::core::Vec3{a, b, z} : zyn::core::Vec3{b, a, z};
    };
    const auto add_polygon = [&](const std::vector<zyn::core::Vec3>& corners,
                                 const std::vector<std::array<float, 2>>& uvs) {
        zyn::core::Vec3 normal = (corners[1] - corners[0]).cross(corners[2] - corners[0]);
        normal.normalize();
        const uint16_t first = index_of(mesh.vertices.size());
        for (size_t i = 0; i < corners.size(); ++i)
            add_vertex(mesh, add_position(mesh, corners[i]), normal, uvs[i][0], uvs[i][1], roof.color);
        for (size_t i = 2; i < corners.size(); ++i)
            mesh.faces.push_back({{first, index_of(first + i - 1), index_of(first + i)}});
    };
    // Counter-clockwise seen from outside in the mesh's axes: a ridge along
    // y mirrors the frame, so its corners go round the other way.
    const auto ordered = [along_x](std::vector<zyn::core::Vec3> corners) {
        if (!along_x)
            std::reverse(corners.begin() + 1, corners.end());
        return corners;
    };
    const auto quad_uvs = [along_x]() {
        std::vector<std::array<float, 2>> uvs{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        if (!along_x)
            std::reverse(uvs.begin() + 1, uvs.end());
        return uvs;
    };
    const auto gable_uvs = [along_x]() {
        std::vector<std::array<float, 2>> uvs{{0, 0}, {1, 0}, {0.5f, 1}};
        if (!along_x)
            std::reverse(uvs.begin() + 1, uvs.end());
        return uvs;
    };
    // The slope on the low-b side, the one on the high-b side.
    add_polygon(ordered({world(a0, b0, eave), world(a1, b0, eave), world(a1, middle, ridge), world(a0, middle, ridge)}),
                quad_uvs());
    add_polygon(ordered({world(a1, b1, eave), world(a0, b1, eave), world(a0, middle, ridge), world(a1, middle, ridge)}),
                quad_uvs());
    // The gables at the low-a and high-a ends.
    add_polygon(ordered({world(a0, b1, eave), world(a0, b0, eave), world(a0, middle, ridge)}), gable_uvs());
    add_polygon(ordered({world(a1, b0, eave), world(a1, b1, eave), world(a1, middle, ridge)}), gable_uvs());
    // The underside, facing down.
    add_polygon(ordered({world(a0, b0, eave), world(a0, b1, eave), world(a1, b1, eave), world(a1, b0, eave)}),
                quad_uvs());
}
