#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "resources/bodies/body.h"
#include "resources/bodies/body_contacts.h"
#include "scene/entities/entity.h"
#include "scene/scene.h"
#include "scene/terrain/terrain_grid.h"

namespace zyn::scene {

namespace {

// Remaining distances that never run out: an axis that does not move, or
// that stands at its first or last cell in the direction of travel.
constexpr float kNever = 1e10f;
constexpr float kRayRadius = 0.015f;
// find_ground_below: faces up to this far above the point still count as below it.
constexpr float kGroundReach = 1.0f;
constexpr float kNoGround = -1000000.0f;
constexpr float kNoGroundFound = -900000.0f;
constexpr float kNoGroundAbove = 100000.0f;
constexpr float kUpwardFaceZ = 0.35f;
// Entities a box query orders as it finds them; more are sorted afterwards.
constexpr size_t kGatherListRoom = 64;
constexpr size_t kCacheLine = 64;  // bytes
constexpr size_t kAskedLinkBytes = 8 * kCacheLine;

// One axis of the grid walk along a segment.
struct WalkAxis {
    int32_t cell;
    int32_t step;       // -1 or +1
    int32_t last_cell;  // n - 1
    float spacing;      // distance along the segment between two boundaries
    float remaining;    // distance along the segment to the next boundary

    [[nodiscard]] bool at_end() const { return (step > 0 && cell == last_cell) || (step < 0 && cell == 0); }
};

WalkAxis start_axis(float start, float u, float min, float max, float size, int32_t cells)
{
    WalkAxis axis;
    axis.step = u <= 0.0f ? -1 : 1;
    axis.last_cell = cells - 1;
    axis.spacing = u == 0.0f ? kNever : std::fabs(size / u);
    axis.cell = std::clamp(static_cast<int32_t>(std::floor((start - min) / size)) + 1, 0, cells - 1);
    if (u == 0.0f) {
        axis.remaining = kNever;
    } else if (start < min) {
        axis.remaining = u <= 0.0f ? kNever : std::fabs((min - start) / u);
    } else if (start > max) {
        axis.remaining = u <= 0.0f ? std::fabs((start - max) / u) : kNever;
    } else {
        const float r = std::fmod(start - min, size);
        axis.remaining = u <= 0.0f ? std::fabs(r / u) : std::fabs((size - r) / u);
    }
    // A walk never leaves the grid: the border cells reach to infinity.
    if (axis.at_end())
        axis.remaining = kNever;
    return axis;
}

// Steps one axis into its next cell; the other comes as far nearer its boundary.
inline void step_axis(WalkAxis& stepped, WalkAxis& other, float& travelled)
{
    const float distance = stepped.remaining;
    stepped.cell += stepped.step;
    other.remaining -= distance;
    travelled += distance;
    stepped.remaining = stepped.cell == 0 || stepped.cell == stepped.last_cell ? kNever : stepped.spacing;
}

// Whether a link's grid box overlaps a query box: the six comparisons of
// the corners, without a branch between (which boxes overlap is no pattern
// the branch predictor could learn).
#if defined(__SSE2__)
// Four lanes at a time: one load holds the link's low corner (x, y, z, then
// the high x), another from two floats on its high corner (low z, then the
// high x, y, z). The query's corners are laid out to match, the lanes with
// no comparison of their own given infinities that every number passes, so
// all four lanes agree exactly when the six comparisons hold (a NaN fails
// its own comparison either way).
static_assert(offsetof(CellLink, box_min) == 0 && offsetof(CellLink, box_max) == sizeof(core::Vec3) &&
              sizeof(core::Vec3) == 3 * sizeof(float));
constexpr int kAllLanes = 0xF;
constexpr size_t kHighCornerLoad = 2;  // floats from the link's start

class LinkBoxTest {
public:
    LinkBoxTest(const core::Vec4& min, const core::Vec4& max)
        : m_high(_mm_setr_ps(max.x, max.y, max.z, std::numeric_limits<float>::infinity()))
        , m_low(_mm_setr_ps(-std::numeric_limits<float>::infinity(), min.x, min.y, min.z))
    {
    }
    [[nodiscard]] bool overlaps(const CellLink& link) const
    {
        const float* first = &link.box_min.x;
        const __m128 low_corner = _mm_loadu_ps(first);
        const __m128 high_corner = _mm_loadu_ps(first + kHighCornerLoad);
        const __m128 both = _mm_and_ps(_mm_cmple_ps(low_corner, m_high), _mm_cmpge_ps(high_corner, m_low));
        return _mm_movemask_ps(both) == kAllLanes;
    }

private:
    __m128 m_high;
    __m128 m_low;
};
#else
class LinkBoxTest {
public:
    LinkBoxTest(const core::Vec4& min, const core::Vec4& max) : m_min(min), m_max(max) {}
    [[nodiscard]] bool overlaps(const CellLink& link) const
    {
        const core::Vec3& a_min = link.box_min;
        const core::Vec3& a_max = link.box_max;
        return static_cast<bool>(static_cast<int>(a_min.x <= m_max.x) & static_cast<int>(a_max.x >= m_min.x) &
                                 static_cast<int>(a_min.y <= m_max.y) & static_cast<int>(a_max.y >= m_min.y) &
                                 static_cast<int>(a_min.z <= m_max.z) & static_cast<int>(a_max.z >= m_min.z));
    }

private:
    core::Vec4 m_min;
    core::Vec4 m_max;
};
#endif

}  // namespace

// A 2-D grid walk: from the start cell, step into whichever neighbouring
// cell the segment reaches first (y on ties) until the segment ends.
template <typename Visit>
int32_t Scene::walk_cells_along_segment(const core::Vec3& start, const core::Vec3& end, Visit&& visit) const
{
    float dx = end.x - start.x;
    float dy = end.y - start.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length > 0.0f) {
        dx /= length;
        dy /= length;
    } else {
        dx = 0.0f;
        dy = 1.0f;
    }
    WalkAxis x = start_axis(start.x, dx, m_min.x, m_max.x, m_cell_size.x, m_cells_x);
    WalkAxis y = start_axis(start.y, dy, m_min.y, m_max.y, m_cell_size.y, m_cells_y);
    int32_t count = 0;
    visit(GridCellIndex{x.cell, y.cell});
    ++count;
    float travelled = 0.0f;
    while (count < kMaxQueryResults && (length > travelled + x.remaining || length > travelled + y.remaining)) {
        // Written out per axis rather than through a reference to the stepped
        // one, so that both axes stay in registers; the same sums either way.
        if (x.remaining < y.remaining)
            step_axis(x, y, travelled);
        else
            step_axis(y, x, travelled);
        visit(GridCellIndex{x.cell, y.cell});
        ++count;
    }
    return count;
}

int32_t Scene::cells_along_segment(const core::Vec3& start, const core::Vec3& end, GridCellIndex* out) const
{
    int32_t count = 0;
    return walk_cells_along_segment(start, end, [&](const GridCellIndex& at) { out[count++] = at; });
}

void Scene::collect_objects_in_rect(const core::Vec4& min, const core::Vec4& max, uint32_t mask, BodyList& out) const
{
    out.count = 0;
    const GridCellIndex low = cell_of_point(min.to_vec3());
    const GridCellIndex high = cell_of_point(max.to_vec3());
    for (int32_t x = low.x; x <= high.x; ++x) {
        for (int32_t y = low.y; y <= high.y; ++y)
            cell({x, y}).merge_objects_in_box(min, max, mask, out);
    }
}

void Scene::collect_objects_along_segment(const core::Vec3& start, const core::Vec3& end, uint32_t mask,
                                          BodyList& out) const
{
    out.count = 0;
    // Merged as the walk reaches each cell: sight lines and missiles ask this
    // many times a frame, and a list of the cells would be cleared each time.
    // Most cells a segment crosses hold only bodies the mask skips (the
    // ground's faces, for a sight line): those are passed over here, from the
    // compact lists, and only a cell with a kept body is merged.
    (void)walk_cells_along_segment(start, end, [this, mask, &out](const GridCellIndex& at) {
        const size_t slot = cell_slot(at);
        const CellBodies bodies = m_cell_bodies[slot];
        const resources::Body* const* const last = bodies.first + bodies.count;
        for (const resources::Body* const* body = bodies.first; body != last; ++body) {
            if (!is_skipped((*body)->flags, mask)) {
                m_cells[slot].merge_objects(mask, out);
                return;
            }
        }
    });
}

void Scene::ask_for_entity_links(const core::Vec4& min, const core::Vec4& max) const
{
    const GridCellIndex low = cell_of_point(min.to_vec3());
    const GridCellIndex high = cell_of_point(max.to_vec3());
    for (int32_t x = low.x; x <= high.x; ++x) {
        for (int32_t y = low.y; y <= high.y; ++y) {
            const std::vector<CellLink>& links = m_cell_links[cell_slot({x, y})];
            // Every line of the few links of a cell in a crowd, up to a bound.
            const char* first = reinterpret_cast<const char*>(links.data());
            const size_t bytes = std::min(links.size() * sizeof(CellLink), kAskedLinkBytes);
            for (size_t at = 0; at < bytes; at += kCacheLine)
                __builtin_prefetch(first + at);
        }
    }
}

void Scene::gather_objects_between(const core::Vec4& min, const core::Vec4& max, std::vector<Entity*>& out) const
{
    out.clear();
    const GridCellIndex low = cell_of_point(min.to_vec3());
    const GridCellIndex high = cell_of_point(max.to_vec3());
    // By id (unique in the scene), not by address: the order decides which
    // contact an agent meets first, and addresses differ from run to run.
    // The few entities around an agent are placed in id order as they are
    // found, from the ids their links keep, and an entity met again in a
    // second cell is passed over; a crowd past the list's room is sorted
    // by the entities' own ids instead, to the same list.
    struct FoundEntity {
        int32_t id;
        Entity* entity;
    };
    std::array<FoundEntity, kGatherListRoom> found;
    const LinkBoxTest box(min, max);
    size_t count = 0;
    bool crowded = false;
    for (int32_t x = low.x; x <= high.x; ++x) {
        for (int32_t y = low.y; y <= high.y; ++y) {
            for (const CellLink& link : m_cell_links[cell_slot({x, y})]) {
                if (!box.overlaps(link))
                    continue;
                if (crowded) {
                    out.push_back(link.entity);
                    continue;
                }
                size_t at = count;
                while (at > 0 && found[at - 1].id > link.entity_id)
                    --at;
                if (at > 0 && found[at - 1].id == link.entity_id)
                    continue;
                if (count == found.size()) {
                    crowded = true;
                    for (const FoundEntity& kept : found)
                        out.push_back(kept.entity);
                    out.push_back(link.entity);
                    continue;
                }
                std::copy_backward(found.begin() + static_cast<std::ptrdiff_t>(at),
                                   found.begin() + static_cast<std::ptrdiff_t>(count),
                                   found.begin() + static_cast<std::ptrdiff_t>(count + 1));
                found[at] = FoundEntity{link.entity_id, link.entity};
                ++count;
            }
        }
    }
    if (!crowded) {
        out.resize(count);
        for (size_t i = 0; i < count; ++i)
            out[i] = found[i].entity;
        return;
    }
    std::sort(out.begin(), out.end(), [](const Entity* a, const Entity* b) { return a->id < b->id; });
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

int32_t Scene::list_entities(Entity** out, int32_t& count) const
{
    count = std::min(static_cast<int32_t>(entities.size()), kMaxQueryResults);
    for (int32_t i = 0; i < count; ++i)
        out[i] = entities[static_cast<size_t>(i)].get();
    return static_cast<int32_t>(entities.size());
}

// The first body, in grid order, that a thin capsule along the segment
// touches blocks it; the candidates come from the cells the segment crosses.
bool Scene::cast_ray(const core::Vec3& start, const core::Vec3& end, resources::Body*& hit, float max_length) const
{
    hit = nullptr;
    if (terrain_grid != nullptr && !terrain_grid->segment_clear(start, end))
        return false;
    core::Vec3 direction = end - start;
    const float length = direction.normalize();
    const core::Vec3 clipped_end = length > max_length ? start + direction * max_length : end;
    const resources::CapsuleBody ray(kRayRadius, resources::to_point4(start), resources::to_point4(clipped_end));
    BodyList candidates;
    collect_objects_along_segment(start, clipped_end, kRayMask, candidates);
    for (resources::Body* candidate : candidates) {
        if (resources::collide_bodies(ray, *candidate, 0, nullptr, false) > 0) {
            hit = candidate;
            return false;
        }
    }
    return true;
}

void Scene::find_ground_below(const core::Vec3& point, float& height, resources::FaceBody*& face) const
{
    height = kNoGround;
    face = nullptr;
    float above_height = kNoGroundAbove;
    resources::FaceBody* above_face = nullptr;
    // The cell's bodies under the point, in the cell's order, as
    // collect_overlapping lists them (at most kMaxQueryResults), each asked
    // as it is met instead of from a list.
    int32_t candidates = 0;
    for (resources::Body* body : cell(cell_of_point(point)).objects) {
        if (candidates >= kMaxQueryResults)
            break;
        if (is_skipped(body->flags, kGroundMask) || !body->box_holds_xy(point.x, point.y))
            continue;
        ++candidates;
        if (body->owner < 0 || body->type() != resources::BodyType::face)
            continue;
        if ((body->flags & 0x4) != 0 && (body->flags & 0x10000) == 0)
            continue;
        auto* ground = static_cast<resources::FaceBody*>(body);
        if (!ground->contains_xy(point.x, point.y))
            continue;
        const float h = ground->plane_height_at(point.x, point.y);
        if (h < point.z + kGroundReach) {
            if (h > height) {
                height = h;
                face = ground;
            }
        } else if (h < above_height) {
            above_height = h;
            above_face = ground;
        }
    }
    if (height <= kNoGroundFound) {
        height = above_height;
        face = above_face;
    }
}

float Scene::ground_height_below(const core::Vec3& point) const
{
    float height = 0.0f;
    resources::FaceBody* face = nullptr;
    find_ground_below(point, height, face);
    return height;
}

namespace {

// The face bodies of a body, composites opened.
template <class Visit>
bool visit_faces(resources::Body& body, Visit& visit)
{
    if (body.type() == resources::BodyType::composite) {
        for (const std::unique_ptr<resources::Body>& part : static_cast<resources::CompositeBody&>(body).parts) {
            if (visit_faces(*part, visit))
                return true;
        }
        return false;
    }
    return body.type() == resources::BodyType::face && visit(static_cast<resources::FaceBody&>(body));
}

}  // namespace

resources::FaceBody* Scene::find_upward_face() const
{
    resources::FaceBody* best = nullptr;
    resources::FaceBody* found = nullptr;
    auto visit = [&](resources::FaceBody& face) {
        if (face.normal.z >= kUpwardFaceZ) {
            found = &face;
            return true;
        }
        if (best == nullptr || face.normal.z > best->normal.z)
            best = &face;
        return false;
    };
    for (int32_t x = 0; x < m_cells_x; ++x) {
        for (int32_t y = 0; y < m_cells_y; ++y) {
            for (resources::Body* body : cell({x, y}).objects) {
                if (visit_faces(*body, visit))
                    return found;
            }
        }
    }
    return best;
}

}  // namespace zyn::scene
