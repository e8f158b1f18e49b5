#pragma once
// The three game clocks: 64-bit tick counters with 100,000 ticks per unit,
// advanced once per frame by their owners (the application tick, the
// campaign, the mission). Timers measure themselves against them. Owners may
// also set or add to clock_ticks directly (a new campaign starts at 06:00,
// the network sets the campaign time); timers then read the new difference.
// Main thread only; no lock.

#include <cstdint>

namespace zyn::core {

constexpr int32_t kApplicationClock = 0;  // seconds of frame time
constexpr int32_t kCampaignClock = 1;     // game hours
constexpr int32_t kMissionClock = 2;      // seconds of mission time
constexpr int32_t kClockCount = 3;

constexpr int64_t kClockTicksPerUnit = 100000;

// Ticks of each clock, 0 at start.
extern uint64_t clock_ticks[kClockCount];
// The last delta given to each clock, in its units; 0.01 before the first
// advance. Read elsewhere as the last frame's time step of that clock.
extern float clock_delta[kClockCount];

// Stores the delta and adds trunc(delta * 100000) ticks (product in single
// precision, truncated toward zero; a negative delta subtracts).
void advance_clock(int32_t clock, float delta);
// Ticks / 100000.
float get_clock_seconds(int32_t clock);
// (ticks mod 10^9) / 100000: in [0, 10000), for periodic effects that must
// keep their float precision however long the game runs.
float get_clock_seconds_wrapped(int32_t clock);
float get_app_clock_seconds();

// Units -> ticks: the product in single precision, truncated toward zero.
int64_t clock_units_to_ticks(float units);

}  // namespace zyn::core
