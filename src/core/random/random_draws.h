#pragma once
// The decisions' random draws. They take the original platform's rand()
// sequence (core/random/crt_random.h), so generated content and outcomes follow it
// draw by draw.

#include <cstdint>

namespace zyn::core {

// One of 15817 steps in [0, 1): rand() % 15817 / 15817.
float random_unit_float();
// rand() % n; n should be positive (0 gives 0, a negative n acts as its size).
int32_t random_int(int32_t n);

}  // namespace zyn::core
