// The navigation mesh as edit mode draws it: every face a polygon of its
// own, drawn a little inside its outline so that neighbouring faces stay
// apart, coloured by its group and shaded by how it faces the light.

#include <algorithm>
#include <limits>

#include "core/math/color.h"
#include "core/text/engine_string.h"
#include "resources/meshes/mesh.h"
#include "resources/resource_manager.h"
#include "scene/navigation/ai_mesh.h"

namespace zyn::scene {

namespace {

constexpr float kInset = 0.1f;  // metres each corner moves towards the face centre
constexpr float kFaceAlpha = 0.45f;
constexpr int32_t kMarkedColorMode = 2;
// Mesh indices are 16 bits: faces past this many vertices are not drawn.
constexpr size_t kMaxDebugVertices = std::numeric_limits<uint16_t>::max();

core::Color face_color(const NavFace& face, int32_t color_mode)
{
    if (color_mode == kMarkedColorMode && face.mark)
        return {0.95f, 0.35f, 0.2f, kFaceAlpha};
    switch (face.group) {
    case 1:
        return {0.9f, 0.3f, 0.3f, kFaceAlpha};
    case 2:
        return {0.3f, 0.9f, 0.3f, kFaceAlpha};
    case 3:
        return {0.3f, 0.4f, 0.95f, kFaceAlpha};
    default:
        return {0.9f, 0.9f, 0.9f, kFaceAlpha};
    }
}

}  // namespace

std::unique_ptr<resources::Mesh> AiMesh::build_debug_mesh() const
{
    auto mesh = std::make_unique<resources::Mesh>();
    mesh->name = "AI_face_mesh";
    mesh->material_name = "vertex_color_blend_mat";
    mesh->set_material(resources::resource_manager().get_material(mesh->material_name));
    for (const NavFace* face : faces) {
        if (face->count < 3 || mesh->vertices.size() + static_cast<size_t>(face->count) > kMaxDebugVertices)
            continue;
        core::Color color = face_color(*face, debug_color_mode);
        const float shade = (face->normal.dot(debug_light_direction) + 1.0f) * 0.5f;
        color.r *= shade;
        color.g *= shade;
        color.b *= shade;
        const uint32_t argb = color.to_argb();
        const auto first = static_cast<uint16_t>(mesh->vertices.size());
        for (int32_t c = 0; c < face->count; ++c) {
            const core::Vec3& corner = face->corners[static_cast<size_t>(c)]->position;
            const core::Vec3 inset = corner + (face->centre - corner).normalized() * kInset;
            resources::MeshPosition position;
            position.rest = inset;
            position.current = inset;
            mesh->positions.push_back(position);
            resources::MeshVertex vertex;
            vertex.position_index = static_cast<uint16_t>(mesh->positions.size() - 1);
            vertex.normal = face->normal;
            vertex.current_normal = face->normal;
            vertex.color = argb;
            mesh->vertices.push_back(vertex);
        }
        for (int32_t c = 1; c + 1 < face->count; ++c) {
            resources::MeshFace triangle;
            triangle.vertices[0] = first;
            triangle.vertices[1] = static_cast<uint16_t>(first + c);
            triangle.vertices[2] = static_cast<uint16_t>(first + c + 1);
            mesh->faces.push_back(triangle);
        }
    }
    mesh->compute_bounds();
    return mesh;
}

}  // namespace zyn::scene
