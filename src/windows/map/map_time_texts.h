#pragma once
// The map's clock texts: the message key of the time of day for an hour of
// the day, and the labels of the map window that show it and the date.

#include <cstdint>

namespace zyn::windows {

// The key of the part of the day the hour (0 to 24, fractions included) falls
// in: "ui_midnight" before 1:00 and from 23:00, "ui_late_night" from 1:00,
// and so on through the day.
[[nodiscard]] const char* map_time_of_day_key(double hour_of_day);

}  // namespace zyn::windows
