#pragma once
// Every timer of the mission and its agents runs on the mission clock.

#include "core/tasks/game_clock.h"
#include "core/tasks/timer.h"

namespace zyn::mission {

// A timer on the mission clock that reads 0 now.
[[nodiscard]] inline core::Timer mission_timer()
{
    core::Timer timer;
    timer.init(core::kMissionClock);
    return timer;
}

}  // namespace zyn::mission
