#pragma once
// Priorities and volumes from a sample's flags. Channel priorities run from
// 0 (most important) to 256 (least important).

#include <cstdint>

namespace zyn::sound {

// Priority class 1-15 from bits 4-7; 0 there means 5.
int32_t sample_priority_class(uint32_t sample_flags);
// Volume 1-15 of 15 from bits 8-11; 0 there means 10.
int32_t sample_volume_step(uint32_t sample_flags);
// The sample's default channel priority: 255 - int(class x 0.0625 x 255).
int32_t sample_default_priority(uint32_t sample_flags);
// The priority of a positioned request at `distance` metres from the listener:
// 255 x (1 - ((class/16)^2 x f + (1 - f)) x 3.5 / (d + 3.5)) with f =
// [Sound] fDistancePriorityFactor, rounded to nearest (exactly .5 rounds
// down) and clamped to 2-255. Near and important sounds get small numbers.
int32_t distance_priority(uint32_t sample_flags, float distance, float distance_priority_factor);

}  // namespace zyn::sound
