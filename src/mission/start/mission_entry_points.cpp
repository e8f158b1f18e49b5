// The spawn cursor of an entry point: agents of one entry point stand in
// rows of 11, 1.2 apart; each new row stands 1.8 behind the last, shifted
// 0.6 to alternate sides. A place on a steep slope, above a drop or behind
// an obstacle is tried again at random within 0.6 of it.

#include <cmath>

#include "core/random/random_draws.h"
#include "mission/mission.h"
#include "resources/bodies/body.h"
#include "scene/scene.h"

namespace zyn::mission {

namespace {

constexpr float kPlaceSpacing = 1.2f;
constexpr float kRowSpacing = 1.8f;
constexpr float kRowShift = 0.6f;
constexpr int32_t kLastInRow = 10;  // in_row counts from 0: 11 agents a row
constexpr int32_t kRounds = 10;
constexpr int32_t kTriesPerRound = 100;
constexpr uint32_t kFaceWalkable = 0x10;
constexpr float kMinGroundNormalZ = 0.35f;
constexpr float kMaxStepHeight = 2.0f;
constexpr float kEyeHeight = 0.7f;
constexpr float kMaxSightLength = 15.0f;
constexpr float kJitterRange = 1.2f;  // a retry lands within +-0.6

// The offset of a new row from the row's start: back 1.8, half a place aside.
core::Vec4 new_row(EntryPoint& entry)
{
    entry.rows += 1;
    entry.in_row = 0;
    entry.cursor = entry.row_start;
    const float side = (entry.rows % 2) != 0 ? -kRowShift : kRowShift;
    return entry.cursor.s * side - entry.cursor.f * kRowSpacing;
}

}  // namespace

void Mission::advance_entry_point(int32_t entry_no)
{
    if (entry_no < 0 || entry_no >= kEntryPointCount)
        return;
    EntryPoint& entry = entry_points[static_cast<size_t>(entry_no)];
    // The place moves along the row.
    entry.spawn_timer.reset();
    entry.in_row += 1;
    entry.ground_face = nullptr;
    core::Vec4 offset = entry.cursor.s * kPlaceSpacing;
    // A full row starts a new one.
    if (entry.in_row > kLastInRow)
        offset = new_row(entry);
    // A free place, in rounds of tries.
    bool placed = false;
    for (int32_t round = 0; round < kRounds && !placed; ++round) {
        for (int32_t attempt = 0; attempt < kTriesPerRound && !placed; ++attempt) {
            core::Vec4& o = entry.cursor.origin;
            const core::Vec3 candidate{o.x + offset.x, o.y + offset.y, o.z + offset.z};
            float ground = 0.0f;
            resources::FaceBody* face = nullptr;
            if (scene)
                scene->find_ground_below(candidate, ground, face);
            if (face) {
                entry.ground_face = face;
                const bool standable = (face->flags & kFaceWalkable) != 0 ||
                                       std::fabs(face->normal.z) > kMinGroundNormalZ;
                resources::Body* blocker = nullptr;
                const bool level = std::fabs(o.z - ground) < kMaxStepHeight;
                if (standable && level &&
                    scene->cast_ray(core::Vec3{o.x, o.y, o.z + kEyeHeight},
                                    core::Vec3{candidate.x, candidate.y, ground + kEyeHeight}, blocker,
                                    kMaxSightLength)) {
                    o = core::Vec4{candidate.x, candidate.y, ground, o.w};
                    placed = true;
                    break;
                }
            }
            offset.x = core::random_unit_float() * kJitterRange - kRowShift;
            offset.y = core::random_unit_float() * kJitterRange - kRowShift;
        }
        if (!placed)
            offset = new_row(entry);
    }
    // The ground face and the row's start.
    if (!entry.ground_face && scene)
        entry.ground_face = scene->find_upward_face();
    if (entry.in_row == 0)
        entry.row_start = entry.cursor;
}

}  // namespace zyn::mission
