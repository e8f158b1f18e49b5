/*
 * Keeps a ring of the latest world changes and answers whether a box has stayed clear of them.
 * note opens a numbered change, add_box then widens that same change, and clear_since walks the
 * numbers after a remembered count. Doubt falls on one side: a change that has no bounds or is no
 * longer kept counts as a possible meeting.
 */
#include "platform/physics/bullet_world_changes.h"

#include <cmath>

namespace zyn::platform {

namespace {

// Boxes of one change this near each other are kept as one: the parts of
// one ragdoll, or bodies falling side by side (metres).
constexpr btScalar kMergeReach = btScalar(1.0);

bool boxes_meet(const btVector3& low, const btVector3& high, const btVector3& other_low, const btVector3& other_high)
{
    return low.x() <= other_high.x() && low.y() <= other_high.y() && low.z() <= other_high.z() &&
           high.x() >= other_low.x() && high.y() >= other_low.y() && high.z() >= other_low.z();
}

bool finite_box(const btVector3& low, const btVector3& high)
{
    for (int axis = 0; axis < 3; ++axis) {
        if (!std::isfinite(low[axis]) || !std::isfinite(high[axis]))
            return false;
    }
    return true;
}

}  // namespace

void BulletWorldChanges::note(bool bounded)
{
    // The count goes up first because latest picks the slot by it: change 17 takes slot 1 and
    // overwrites change 1.
    ++m_count;
    Change& change = latest();
    change.number = m_count;
    change.bounded = bounded;
    change.boxes = 0;
}

void BulletWorldChanges::add_box(const btVector3& low, const btVector3& high)
{
    Change& change = latest();
    if (!change.bounded)
        return;
    if (!finite_box(low, high)) {
        change.bounded = false;
        return;
    }
    const btVector3 reach(kMergeReach, kMergeReach, kMergeReach);
    int32_t into = -1;
    for (int32_t i = 0; i < change.boxes && into < 0; ++i) {
        const auto at = static_cast<size_t>(i);
        // Only the new box is grown for this test: one spanning x 0 to 1 can join a kept box that
        // starts at x 2, but not one at 2.5.
        if (boxes_meet(low - reach, high + reach, change.low[at], change.high[at]))
            into = i;
    }
    if (into < 0 && change.boxes < kBoxesPerChange) {
        const auto at = static_cast<size_t>(change.boxes++);
        change.low[at] = low;
        change.high[at] = high;
        return;
    }
    // Near a kept box, or no room for another: the last kept box grows.
    const auto at = static_cast<size_t>(into >= 0 ? into : change.boxes - 1);
    change.low[at].setMin(low);
    change.high[at].setMax(high);
}

bool BulletWorldChanges::clear_since(uint64_t since, const btVector3& low, const btVector3& high) const
{
    if (since == m_count)
        return true;
    // A since above the count must be caught first, or the unsigned difference would wrap. With
    // the count at 20, since 4 is still answered, from changes 5 to 20, while since 3 is not.
    if (since > m_count || m_count - since > static_cast<uint64_t>(kKeptChanges))
        return false;
    for (uint64_t number = since + 1; number <= m_count; ++number) {
        const Change& change = m_changes[static_cast<size_t>(number % kKeptChanges)];
        if (change.number != number || !change.bounded)
            return false;
        for (int32_t i = 0; i < change.boxes; ++i) {
            const auto at = static_cast<size_t>(i);
            if (boxes_meet(change.low[at], change.high[at], low, high))
                return false;
        }
    }
    return true;
}

}  // namespace zyn::platform
