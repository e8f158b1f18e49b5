#pragma once
// EntryPoint: one of the 128 spawn points of a mission, with the cursor
// that places the agents of a spawn group in rows.

#include <cstdint>

#include "core/math/position.h"
#include "core/tasks/timer.h"

namespace zyn::resources {
class FaceBody;
}

namespace zyn::mission {

constexpr int32_t kEntryPointCount = 128;

struct EntryPoint {
    EntryPoint();

    core::Position placed_frame;                       // as placed in the scene, or the default frame
    core::Position cursor;                             // where the next agent spawns
    core::Position origin_frame;                       // the cursor's levelled starting frame
    core::Position row_start;                          // where the current row began
    int32_t rows = 0;                                  // rows begun since the cursor was reset
    int32_t in_row = 0;                                // agents placed in the current row
    core::Timer spawn_timer;                           // mission clock; restarted at every placement
    int32_t missing = 1;                               // 1 while the scene has no entry-point object of this number
    const resources::FaceBody* ground_face = nullptr;  // under the cursor at the last placement

    // Identity frames, spawn timer at now, no rows, missing.
    void reset();
};

}  // namespace zyn::mission
