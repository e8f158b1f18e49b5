#pragma once
// Time of the packet layer: application clock seconds, in double so that
// time stamps keep their precision however long a server runs. The
// application clock is the engine's; tests move it to drive time.

#include "core/game_clock.h"

inline double network_seconds()
{
    return static_cast<double>(clock_ticks[kApplicationClock]) / static_cast<double>(kClockTicksPerUnit);
}
