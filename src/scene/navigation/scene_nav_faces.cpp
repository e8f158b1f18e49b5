#include <cmath>

#include "scene/navigation/ai_mesh.h"
#include "scene/scene.h"

namespace zyn::scene {

namespace {

// A face is under a point whose height differs from its plane by less than this.
constexpr float kStandingReach = 1.5f;
// Faces farther than this from the point are no answer.
constexpr float kNearFaceReach = 10.0f;
constexpr float kNoHeightDifference = 100000.0f;
constexpr int32_t kNeighbourDepth = 2;
constexpr int32_t kStampLimit = 1000000000;
constexpr int32_t kStampStep = 3;

// The point's cell first, then the four beside it, then the four corners.
constexpr GridCellIndex kSearchOrder[] = {{0, 0}, {0, -1}, {0, 1}, {-1, 0}, {1, 0}, {-1, -1}, {-1, 1}, {1, -1}, {1, 1}};

}  // namespace

NavFace* Scene::find_nav_face(const core::Vec3& point) const
{
    if (ai_mesh == nullptr)
        return nullptr;
    if (NavFace* near = find_nav_face_near_cell(point))
        return near;
    // Every face of the mesh: one under the point wins, the nearest in
    // height first; until one is seen, the nearest face within reach.
    NavFace* under = nullptr;
    float under_difference = kStandingReach;
    NavFace* nearest = nullptr;
    float nearest_distance = kNearFaceReach;
    for (const auto& face : ai_mesh->faces) {
        if (!face->enabled)
            continue;
        if (face->contains_point_2d(point)) {
            const float difference = std::fabs(point.z - face->plane_height(point));
            if (difference < under_difference) {
                under = &*face;
                under_difference = difference;
                continue;
            }
        }
        if (under == nullptr) {
            const float distance = face->distance_to_point(point);
            if (distance < nearest_distance) {
                nearest = &*face;
                nearest_distance = distance;
            }
        }
    }
    return under != nullptr ? under : nearest;
}

NavFace* Scene::find_nav_face_near_cell(const core::Vec3& point) const
{
    const GridCellIndex home = cell_of_point(point);
    for (NavFace* face : cell(home).nav_faces) {
        if (face->enabled && face->contains_point(point))
            return face;
    }
    for (const GridCellIndex& offset : kSearchOrder) {
        const GridCellIndex at{home.x + offset.x, home.y + offset.y};
        if (!is_cell(at))
            continue;
        NavFace* result = nullptr;
        float best = kNearFaceReach;
        for (NavFace* face : cell(at).nav_faces) {
            if (!face->enabled)
                continue;
            const float distance = face->distance_to_point(point);
            if (distance < best) {
                best = distance;
                result = face;
            }
        }
        if (result != nullptr)
            return result;
    }
    return nullptr;
}

NavFace* Scene::search_nav_faces(const core::Vec3& point, NavFace* start) const
{
    if (ai_mesh == nullptr || start == nullptr)
        return nullptr;
    if (ai_mesh->search_counter > kStampLimit) {
        for (const auto& face : ai_mesh->faces)
            face->visit_stamp = 0;
        ai_mesh->search_counter = 0;
    }
    ai_mesh->search_counter += kStampStep;
    float best = kNoHeightDifference;
    return search_nav_neighbours(point, *start, 1, best);
}

// Depth first through the neighbours, each face looked at once per search.
NavFace* Scene::search_nav_neighbours(const core::Vec3& point, const NavFace& from, int32_t depth, float& best) const
{
    const int32_t stamp = ai_mesh->search_counter;
    NavFace* result = nullptr;
    for (int32_t i = 0; i < from.count && result == nullptr; ++i) {
        NavFace* next = from.neighbours[static_cast<size_t>(i)];
        if (next == nullptr || !next->enabled || next->visit_stamp == stamp)
            continue;
        next->visit_stamp = stamp;
        if (next->contains_point_2d(point)) {
            const float difference = std::fabs(point.z - next->plane_height(point));
            if (difference < kStandingReach && difference < best) {
                best = difference;
                result = next;
            }
        }
        if (result == nullptr && depth < kNeighbourDepth)
            result = search_nav_neighbours(point, *next, depth + 1, best);
    }
    return result;
}

}  // namespace zyn::scene
