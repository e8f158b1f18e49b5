#pragma once
// Levels of detail chosen by projected size: a meta mesh shows level n + 1
// once the size falls below kLodThresholds[n].

#include <cstdint>

inline constexpr int32_t kLodThresholdCount = 4;
inline constexpr float kLodThresholds[kLodThresholdCount] = {0.01f, 0.0025f, 0.000625f, 0.00015625f};
// Just below a threshold, so a forced level does not flicker at the border.
inline constexpr float kForcedLodMargin = 0.000005f;

// The level every entity shows in edit mode: -1 chosen by distance, -2 the
// sizes frozen as they are, 0 and up that level.
inline constexpr int32_t kLodByDistance = -1;
inline constexpr int32_t kLodFrozen = -2;
int32_t& edit_mode_forced_lod();
