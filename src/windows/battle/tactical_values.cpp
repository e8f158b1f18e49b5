/*
 * Holds one set of values, built on first use; a reset assigns a new set, whose constructor binds
 * both timers to the application clock again.
 */
#include "windows/battle/tactical_values.h"

#include "core/tasks/game_clock.h"

namespace zyn::windows {

TacticalValues::TacticalValues()
{
    target_health_timer.init(core::kApplicationClock);
    next_map_timer.init(core::kApplicationClock);
}

TacticalValues& tactical_values()
{
    static TacticalValues values;
    return values;
}

void reset_tactical_values() { tactical_values() = TacticalValues(); }

}  // namespace zyn::windows
