#pragma once
// Minimum, maximum, clamping and range tests shared by many subsystems, with
// the exact rules on ties and reversed limits that stored results rely on.

#include <cstdint>
#include <initializer_list>

namespace zyn::core {

// a when b >= a, else b (so a when equal; a NaN b gives a).
inline float min_float(float a, float b) { return b >= a ? a : b; }
inline int32_t min_int(int32_t a, int32_t b) { return a < b ? a : b; }
inline int32_t max_int(int32_t a, int32_t b) { return a > b ? a : b; }
// low when low > value (even when low > high), else high when value > high, else value.
inline float clamp_float(float value, float low, float high)
{
    if (low > value)
        return low;
    if (value > high)
        return high;
    return value;
}
// low <= value < high.
inline bool is_in_range(int32_t value, int32_t low, int32_t high) { return low <= value && value < high; }
inline bool is_at_most(int32_t value, int32_t limit) { return value <= limit; }

// The candidate nearest to the value: an equal one at once, else the first of
// the equally near ones; 0 when there are none. The configuration reader
// snaps settings to a fixed set of sizes with it.
int32_t nearest_of_values(int32_t value, int32_t count, const int32_t* candidates);
int32_t nearest_of_values(int32_t value, std::initializer_list<int32_t> candidates);

}  // namespace zyn::core
