#pragma once
// Every timer of the mission and its agents runs on the mission clock.

#include "core/game_clock.h"
#include "core/timer.h"

namespace zyn::mission {

// A timer on the mission clock that reads 0 now.
[[nodiscard]] inline Timer mission_timer()
{
    Timer timer;
    timer.init(kMissionClock);
    return timer;
}

}  // namespace zyn::mission
