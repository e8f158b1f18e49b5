/*
 * Keeps the bodies of one grid cell sorted by grid_order and answers queries into a caller's
 * BodyList. The merge queries rely on that order on both sides: they join the cell to a list
 * already in grid order and drop bodies found in both, so one list can be passed through several
 * cells. The point query simply appends.
 */
#include "scene/grid_cell.h"

#include <algorithm>
#include <cstring>

#include "resources/bodies/body.h"

namespace zyn::scene {

namespace {

// Grid order: the scene numbers each body as it joins the grid.
bool before(const resources::Body* a, const resources::Body* b) { return a->grid_order < b->grid_order; }

// Boxes that only touch count as overlapping.
bool box_overlaps(const resources::Body& body, const core::Vec4& min, const core::Vec4& max)
{
    return body.min.x <= max.x && body.max.x >= min.x && body.min.y <= max.y && body.max.y >= min.y &&
           body.min.z <= max.z && body.max.z >= min.z;
}

// Merges the kept bodies of a cell into the list, both in grid order. The usual
// case works in place from the back: both inputs are sorted and unique, a
// body in both is written once, and the gap that leaves is closed at the end.
template <class Keep>
void merge_sorted(const std::vector<resources::Body*>& objects, Keep keep, BodyList& out)
{
    int32_t kept = 0;
    for (resources::Body* body : objects)
        kept += keep(*body) ? 1 : 0;
    if (kept == 0)
        return;
    const int32_t total = out.count + kept;
    // The in-place merge writes up to index total - 1, so a total above the limit is merged in a
    // temporary vector instead. Cutting that afterwards keeps the bodies that come first in grid
    // order.
    if (total > kMaxQueryResults) {
        std::vector<resources::Body*> merged;
        merged.reserve(static_cast<size_t>(total));
        auto next = objects.begin();
        for (int32_t i = 0; i < out.count || next != objects.end();) {
            while (next != objects.end() && !keep(**next))
                ++next;
            if (next == objects.end()) {
                merged.insert(merged.end(), out.items.begin() + i, out.items.begin() + out.count);
                break;
            }
            if (i < out.count && before(out.items[static_cast<size_t>(i)], *next)) {
                merged.push_back(out.items[static_cast<size_t>(i++)]);
            } else {
                if (i < out.count && out.items[static_cast<size_t>(i)] == *next)
                    ++i;
                merged.push_back(*next++);
            }
        }
        out.count = std::min(static_cast<int32_t>(merged.size()), kMaxQueryResults);
        std::copy(merged.begin(), merged.begin() + out.count, out.items.begin());
        return;
    }
    // Fills from the back so that unread entries aren't overwritten. Orders [1, 4] merged with [2,
    // 4] give total 4: 4 goes to slot 3 once, 2 to slot 2, and 1 stays in slot 0. The gap is 1, so
    // two entries move down and the count becomes 3.
    int32_t i = out.count - 1;
    int32_t k = total - 1;
    for (auto j = objects.rbegin(); j != objects.rend(); ++j) {
        if (!keep(**j))
            continue;
        while (i >= 0 && before(*j, out.items[static_cast<size_t>(i)]))
            out.items[static_cast<size_t>(k--)] = out.items[static_cast<size_t>(i--)];
        if (i >= 0 && out.items[static_cast<size_t>(i)] == *j)
            --i;
        out.items[static_cast<size_t>(k--)] = *j;
    }
    // out.items[0..i] stayed in place; the merged run starts at k + 1.
    const int32_t gap = k - i;
    if (gap > 0)
        std::memmove(&out.items[static_cast<size_t>(i + 1)], &out.items[static_cast<size_t>(k + 1)],
                     sizeof(resources::Body*) * static_cast<size_t>(total - 1 - k));
    out.count = total - gap;
}

}  // namespace

void GridCell::insert_sorted(resources::Body* body)
{
    // The body needs its grid_order before this call and must keep it while in the cell, or the
    // binary searches miss it.
    objects.insert(std::upper_bound(objects.begin(), objects.end(), body, before), body);
}

void GridCell::remove(resources::Body* body)
{
    // Finds the first body with this order and erases the pointer only if it is the same body; an
    // absent body changes nothing.
    const auto at = std::lower_bound(objects.begin(), objects.end(), body, before);
    if (at != objects.end() && *at == body)
        objects.erase(at);
}

void GridCell::collect_overlapping(const core::Vec3& point, uint32_t mask, BodyList& out) const
{
    for (resources::Body* body : objects) {
        // A full list ends the query early, so later bodies of the cell are left out.
        if (out.count >= kMaxQueryResults)
            return;
        if (is_skipped(body->flags, mask))
            continue;
        if (body->box_holds_xy(point.x, point.y))
            out.items[static_cast<size_t>(out.count++)] = body;
    }
}

void GridCell::merge_objects(uint32_t mask, BodyList& out) const
{
    merge_sorted(
        objects, [mask](const resources::Body& body) { return !is_skipped(body.flags, mask); }, out);
}

void GridCell::merge_objects_in_box(const core::Vec4& min, const core::Vec4& max, uint32_t mask, BodyList& out) const
{
    merge_sorted(
        objects,
        [&](const resources::Body& body) { return !is_skipped(body.flags, mask) && box_overlaps(body, min, max); },
        out);
}

}  // namespace zyn::scene
