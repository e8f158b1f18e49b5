#pragma once
// The navigation mesh's items as the scene's queries use them: vertices,
// edges and faces (convex polygons of three or four corners, counter-
// clockwise seen from above, 0.25 above the walkable ground), with the
// geometric questions asked of a face. Reading the mesh, generating it from
// the terrain, slope costs and path search come with the navigation mesh.

#include <array>
#include <cstdint>

#include "core/math/vec3.h"

namespace zyn::scene {

struct NavFace;

struct NavVertex {
    core::Vec3 position;
    bool mark = false;
};

struct NavEdge {
    NavVertex* a = nullptr;
    NavVertex* b = nullptr;
    std::array<NavFace*, 2> faces{};
    int32_t face_count = 0;
    bool mark = false;
    std::array<float, 2> slope{1.0f, 1.0f};      // of entering each face over this edge
    std::array<std::array<float, 2>, 2> cost{};  // [face][cost class]
    core::Vec3 midpoint;
};

struct NavFace {
    static constexpr int32_t kMaxCorners = 4;

    // What a path search reads of every face it meets comes first, within
    // 64 bytes: searches spend most of their time waiting for these.
    int32_t count = 0;
    int32_t visit_stamp = 0;
    bool enabled = true;  // searches never enter a disabled face
    bool mark = false;
    core::Vec3 centre;
    NavFace* came_from = nullptr;
    std::array<NavFace*, kMaxCorners> neighbours{};  // across edge i, or null
    std::array<NavEdge*, kMaxCorners> edges{};       // edge i joins corner i and corner i + 1
    std::array<NavVertex*, kMaxCorners> corners{};
    core::Vec3 normal;
    int32_t tag = 0;
    int32_t group = 0;

    // Inside (or on) every edge seen from above; a face without corners holds everything.
    [[nodiscard]] bool contains_point_2d(const core::Vec3& p) const;
    // Inside in 2-D and within 1.5 of the plane's height.
    [[nodiscard]] bool contains_point(const core::Vec3& p) const;
    // How far the point lies outside the outline, plus how far off the
    // plane beyond a band of -1 .. 0.1 around it.
    [[nodiscard]] float distance_to_point(const core::Vec3& p) const;
    // The height of the face's plane above (x, y).
    [[nodiscard]] float plane_height(const core::Vec3& p) const;
};

}  // namespace zyn::scene
