#pragma once
// Levels of detail chosen by projected size (the thresholds and the choice
// are the resource side's, resources/meshes/level_of_detail.h): a forced level k
// gives a size just below threshold k, where level k is chosen.

#include <cstdint>

#include "resources/meshes/level_of_detail.h"

namespace zyn::scene {

// Just below a threshold, so a forced level does not flicker at the border.
inline constexpr float kForcedLodMargin = 0.000005f;

// The level every entity shows in edit mode: -1 chosen by distance, -2 the
// sizes frozen as they are, 0 and up that level.
inline constexpr int32_t kLodByDistance = -1;
inline constexpr int32_t kLodFrozen = -2;
int32_t& edit_mode_forced_lod();

}  // namespace zyn::scene
