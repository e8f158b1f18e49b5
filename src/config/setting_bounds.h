#pragma once
// Settings that size something the program makes (threads, channel tables,
// window rectangles) are bounded where they are used by what the machine and
// the layer below can hold: a value from the user's file is outside input.
// A value outside the bounds is cut, the setting keeps the cut value (so the
// next save writes it), and one warning names the setting and both values.

#include <cstdint>

namespace zyn::config {

// The setting, cut into [low, high]; logs "WARNING: [Section] key of v is
// outside low..high; using w" when it was cut.
int32_t bound_setting(int32_t& setting, const char* section, const char* key, int32_t low, int32_t high);

}  // namespace zyn::config
