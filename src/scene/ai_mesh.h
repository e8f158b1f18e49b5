#pragma once
// AiMesh: the mission's navigation mesh as the scene holds it: its faces
// in creation order and the stamp counter of its searches. The mission owns
// the mesh; reading, generation and path search come with it.

#include <cstdint>
#include <memory>
#include <vector>

#include "scene/nav_face.h"

class AiMesh {
public:
    // A face over corners already in the mesh, counter-clockwise seen from
    // above; its centre and normal are computed, its neighbours are the caller's.
    NavFace& add_face(std::initializer_list<NavVertex*> corners);
    NavVertex& add_vertex(const Vec3& position);

    [[nodiscard]] int32_t face_count() const { return static_cast<int32_t>(faces.size()); }

    std::vector<std::unique_ptr<NavVertex>> vertices;
    std::vector<std::unique_ptr<NavFace>> faces;
    int32_t search_counter = 0;
};
