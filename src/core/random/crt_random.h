#pragma once
// The C runtime random sequence of the original platform:
// state = state * 214013 + 2531011, result (state >> 16) & 0x7FFF, seed 1 at start.
// Generated terrain, faces and equipment depend on it draw by draw, so the
// engine keeps its own instead of the system's rand(). One global sequence,
// used from the main thread.

#include <cstdint>

namespace zyn::core {

constexpr int32_t kCrtRandMax = 0x7FFF;

void crt_srand(uint32_t seed);
int32_t crt_rand();         // 0..kCrtRandMax
uint32_t crt_rand_state();  // for tests and savegames
void crt_set_rand_state(uint32_t state);

}  // namespace zyn::core
