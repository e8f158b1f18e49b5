// Kit shapes for the engine's own collision bodies. Faces arrive from the
// body as single triangles; they are gathered into one triangle mesh, or,
// for a cuboid of six faces, into an analytic box, which the kit handles
// far more cheaply than a triangle tree.

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/math/position.h"
#include "core/log/log.h"
#include "resources/bodies/body.h"
#include "scene/physics/physics_bridge.h"

namespace zyn::scene {

namespace {

constexpr float kConvexRadius = 0.05f;
constexpr float kAxisTolerance = 0.01f;    // |dot| within this of 0 or 1
constexpr float kCentreTolerance = 0.01f;  // world units, per axis
constexpr size_t kCuboidVertexCount = 36;  // 6 quads, 2 triangles each
constexpr size_t kCuboidFaceCount = 6;

core::Vec3 face_plane_normal(const resources::FaceBody& face)
{
    const core::Vec3 a = face.local_points[0].to_vec3();
    const core::Vec3 b = face.local_points[1].to_vec3();
    const core::Vec3 c = face.local_points[2].to_vec3();
    return (b - a).cross(c - a).normalized();
}

// Six face parts whose planes are pairwise parallel or perpendicular.
bool is_cuboid_of_faces(const resources::Body& body)
{
    if (body.type() != resources::BodyType::composite)
        return false;
    const auto& parts = static_cast<const resources::CompositeBody&>(body).parts;
    if (parts.size() != kCuboidFaceCount)
        return false;
    core::Vec3 normals[kCuboidFaceCount];
    for (size_t i = 0; i < parts.size(); ++i) {
        if (parts[i]->type() != resources::BodyType::face)
            return false;
        normals[i] = face_plane_normal(static_cast<const resources::FaceBody&>(*parts[i]));
    }
    for (size_t i = 0; i < kCuboidFaceCount; ++i) {
        for (size_t j = i + 1; j < kCuboidFaceCount; ++j) {
            const float d = std::fabs(normals[i].dot(normals[j]));
            if (std::fabs(d - 1.0f) > kAxisTolerance && d > kAxisTolerance)
                return false;
        }
    }
    return true;
}

// The box the vertices span when the first vertex is a corner of least
// coordinates; null when its centre, placed by the frame, misses the body's box.
platform::PhysicsShapeRef try_make_box(platform::PhysicsKit& kit, const resources::Body& body,
                                       const core::Position& frame,
                                       const std::vector<platform::PhysicsVector>& vertices)
{
    const platform::PhysicsVector& first = vertices.front();
    platform::PhysicsVector extent;
    for (const platform::PhysicsVector& v : vertices) {
        extent.x = std::max(extent.x, std::fabs(v.x - first.x));
        extent.y = std::max(extent.y, std::fabs(v.y - first.y));
        extent.z = std::max(extent.z, std::fabs(v.z - first.z));
    }
    const core::Vec3 centre{first.x + extent.x * 0.5f, first.y + extent.y * 0.5f, first.z + extent.z * 0.5f};
    const core::Vec3 placed = frame.transform_point(centre);
    const core::Vec3 bounds_centre = ((body.min + body.max) * 0.5f).to_vec3();
    if (std::fabs(placed.x - bounds_centre.x) > kCentreTolerance ||
        std::fabs(placed.y - bounds_centre.y) > kCentreTolerance ||
        std::fabs(placed.z - bounds_centre.z) > kCentreTolerance)
        return nullptr;
    platform::PhysicsShapeRef box = kit.create_box_shape({extent.x * 0.5f, extent.y * 0.5f, extent.z * 0.5f},
                                                         kConvexRadius);
    if (!box)
        return nullptr;
    return kit.create_translate_shape(std::move(box), {centre.x, centre.y, centre.z});
}

}  // namespace

platform::PhysicsShapeRef make_mesh_shape(platform::PhysicsKit& kit,
                                          const std::vector<platform::PhysicsVector>& vertices,
                                          const std::vector<int32_t>& indices)
{
    platform::PhysicsShapeRef mesh = kit.create_mesh_shape(vertices, indices, kConvexRadius);
    if (!mesh)
        core::log_warning("The physics kit could not make a mesh shape of %d vertices",
                          static_cast<int>(vertices.size()));
    return mesh;
}

platform::PhysicsShapeRef make_shape_from_body(platform::PhysicsKit& kit, const resources::Body& body,
                                               const core::Position& frame)
{
    resources::PhysicsShapeList shapes;
    body.create_physics_shapes(kit, shapes);

    std::vector<platform::PhysicsVector> vertices;
    std::vector<int32_t> indices;
    std::vector<platform::PhysicsShapeRef> others;
    for (platform::PhysicsShapeRef& shape : shapes) {
        if (!shape) {
            core::log_warning("The physics kit could not make a shape of a collision body");
            continue;
        }
        if (const platform::PhysicsVector* corners = shape->triangle_corners()) {
            for (int32_t i = 0; i < 3; ++i) {
                indices.push_back(static_cast<int32_t>(vertices.size()));
                vertices.push_back(corners[i]);
            }
        } else {
            others.push_back(std::move(shape));
        }
    }
    shapes.clear();  // the triangles are in the vertex list now

    platform::PhysicsShapeRef triangles;
    if (!vertices.empty()) {
        if (vertices.size() == kCuboidVertexCount && is_cuboid_of_faces(body))
            triangles = try_make_box(kit, body, frame, vertices);
        if (!triangles)
            triangles = make_mesh_shape(kit, vertices, indices);
    }
    if (others.empty())
        return triangles;
    if (triangles)
        others.push_back(std::move(triangles));
    platform::PhysicsShapeRef list = kit.create_list_shape(others);
    if (!list)
        core::log_warning("The physics kit could not make a list shape of %d parts", static_cast<int>(others.size()));
    return list;
}

}  // namespace zyn::scene
