#include "core/math/math_constants.h"
#include "mesh_shapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// A limb whose axis lies this close to x takes y for its side axis.
constexpr float kLimbAlongXCosine = 0.9f;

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

// A tube of rings from `from` to `to`: ring r lies at the fraction v of the
// way, its radii `radius_*_from` to `radius_*_to` along `side` and `across`
// (side x across is `axis`, the unit vector from `from` to `to`, so that the
// faces wind outward).
struct RingTube {
    zyn::core::Vec3 from;
    zyn::core::Vec3 to;
    zyn::core::Vec3 axis;
    zyn::core::Vec3 side;
    zyn::core::Vec3 across;
    float radius_side_from = 0.1f;
    float radius_across_from = 0.1f;
    float radius_side_to = 0.1f;
    float radius_across_to = 0.1f;
    size_t rings = 2;
    size_t sides = 8;
    uint32_t color = 0xFFFFFFFFu;
};

void add_ring_tube(zyn::resources::Mesh& mesh, const RingTube& tube)
{
    const size_t sides = tube.sides;
    const size_t rings = tube.rings;
    const zyn::core::Vec3 along = tube.to - tube.from;
    const zyn::core::Vec3& axis = tube.axis;
    // A tapering tube's sides lean towards its narrow end.
    const float length = along.length();
    const float slope = length > 0.0f ? 0.5f *
                                            ((tube.radius_side_from + tube.radius_across_from) -
                                             (tube.radius_side_to + tube.radius_across_to)) /
                                            length
                                      : 0.0f;
    std::vector<uint16_t> ring_positions;  // ring-major, `sides` a ring
    std::vector<uint16_t> ring_vertices;   // ring-major, `sides + 1` a ring (the seam twice)
    for (size_t r = 0; r < rings; ++r) {
        const float v = static_cast<float>(r) / static_cast<float>(rings - 1);
        const float radius_side = tube.radius_side_from + (tube.radius_side_to - tube.radius_side_from) * v;
        const float radius_across = tube.radius_across_from + (tube.radius_across_to - tube.radius_across_from) * v;
        const zyn::core::Vec3 centre = tube.from + along * v;
        for (size_t s = 0; s <= sides; ++s) {
            const float angle = zyn::core::kTwoPi * static_cast<float>(s % sides) / static_cast<float>(sides);
            const float c = std::cos(angle);
            const float n = std::sin(angle);
            if (s < sides)
                ring_positions.push_back(
                    add_position(mesh, centre + tube.side * (radius_side * c) + tube.across * (radius_across * n)));
            // The outward normal of an ellipse: its gradient (summed onto a
            // zero, which keeps negative zeros out of it).
            zyn::core::Vec3 normal = zyn::core::Vec3{} + tube.side * (c / radius_side) +
                                     tube.across * (n / radius_across);
            normal.normalize();
            if (slope != 0.0f) {
                normal = normal + axis * slope;
                normal.normalize();
            }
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
    // The ends: a centre and the ring's positions again, facing back and on.
    for (const bool top : {false, true}) {
        const size_t r = top ? rings - 1 : 0;
        const zyn::core::Vec3 normal = top ? axis : zyn::core::Vec3{} - axis;  // no negative zeros
        const uint16_t centre = add_vertex(mesh, add_position(mesh, top ? tube.to : tube.from), normal, 0.5f, 0.5f,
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

}  // namespace

void add_tube(zyn::resources::Mesh& mesh, const TubeShape& tube)
{
    RingTube rings;
    rings.from = {tube.x, tube.y, tube.bottom};
    rings.to = {tube.x, tube.y, tube.top};
    rings.axis = {0.0f, 0.0f, 1.0f};
    rings.side = {1.0f, 0.0f, 0.0f};
    rings.across = {0.0f, 1.0f, 0.0f};
    rings.radius_side_from = rings.radius_side_to = tube.radius_x;
    rings.radius_across_from = rings.radius_across_to = tube.radius_y;
    rings.rings = static_cast<size_t>(tube.rings);
    rings.sides = static_cast<size_t>(tube.sides);
    rings.color = tube.color;
    add_ring_tube(mesh, rings);
}

void add_limb(zyn::resources::Mesh& mesh, const LimbShape& limb)
{
    const zyn::core::Vec3 axis = (limb.to - limb.from).normalized();
    // The side axis: the mesh's x laid across the axis (y for a limb along x).
    const zyn::core::Vec3 reference = std::fabs(axis.x) < kLimbAlongXCosine ? zyn::core::Vec3{1.0f, 0.0f, 0.0f}
                                                                            : zyn::core::Vec3{0.0f, 1.0f, 0.0f};
    RingTube rings;
    rings.from = limb.from;
    rings.to = limb.to;
    rings.axis = axis;
    rings.side = (reference - axis * axis.dot(reference)).normalized();
    rings.across = axis.cross(rings.side);
    rings.radius_side_from = limb.radius_side_from;
    rings.radius_across_from = limb.radius_across_from;
    rings.radius_side_to = limb.radius_side_to;
    rings.radius_across_to = limb.radius_across_to;
    rings.rings = static_cast<size_t>(limb.rings);
    rings.sides = static_cast<size_t>(limb.sides);
    rings.color = limb.color;
    add_ring_tube(mesh, rings);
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
