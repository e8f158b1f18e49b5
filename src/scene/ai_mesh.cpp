/*
 * Builds the navigation mesh piece by piece: vertices and faces are separate heap objects the mesh
 * owns, so the returned references and the faces' corner pointers stay valid while the vectors
 * grow.
 */
#include "scene/ai_mesh.h"

#include <algorithm>

NavVertex& AiMesh::add_vertex(const Vec3& position)
{
    vertices.push_back(std::make_unique<NavVertex>());
    vertices.back()->position = position;
    return *vertices.back();
}

NavFace& AiMesh::add_face(std::initializer_list<NavVertex*> corners)
{
    auto face = std::make_unique<NavFace>();
    face->count = std::min(static_cast<int32_t>(corners.size()), NavFace::kMaxCorners);
    std::copy_n(corners.begin(), face->count, face->corners.begin());
    Vec3 sum;
    for (int32_t i = 0; i < face->count; ++i)
        sum += face->corners[static_cast<size_t>(i)]->position;
    if (face->count > 0)
        face->centre = sum * (1.0f / static_cast<float>(face->count));
    if (face->count >= 3) {
        const Vec3& c0 = face->corners[0]->position;
        // The first three corners alone decide the normal: (0,0,0), (1,0,0), (0,1,0) give (0,0,1).
        face->normal = (face->corners[1]->position - c0).cross(face->corners[2]->position - c0).normalized();
    }
    faces.push_back(std::move(face));
    return *faces.back();
}
