/*
 * Keeps one global generator state; putting back a saved state resumes the same draws.
 */
#include "core/random/crt_random.h"

namespace zyn::core {

namespace {
uint32_t g_rand_state = 1;
}

void crt_srand(uint32_t seed) { g_rand_state = seed; }

int32_t crt_rand()
{
    // Unsigned, so it wraps modulo 2^32: state 1 becomes 2745024 and draws 41.
    g_rand_state = g_rand_state * 214013u + 2531011u;
    return static_cast<int32_t>((g_rand_state >> 16) & 0x7FFF);
}

uint32_t crt_rand_state() { return g_rand_state; }
void crt_set_rand_state(uint32_t state) { g_rand_state = state; }

}  // namespace zyn::core
