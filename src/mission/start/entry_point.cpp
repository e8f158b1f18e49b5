/*
 * Builds a spawn point through reset(), so a new one and a reused one start in the same state.
 */
#include "mission/start/entry_point.h"

#include "mission/mission_timer.h"

namespace zyn::mission {

EntryPoint::EntryPoint() { reset(); }

void EntryPoint::reset()
{
    placed_frame.set_identity();
    cursor.set_identity();
    origin_frame.set_identity();
    row_start.set_identity();
    rows = 0;
    in_row = 0;
    spawn_timer = mission_timer();
    missing = 1;
    ground_face = nullptr;
}

}  // namespace zyn::mission
