/*
 * Stores the shared state only; reading it does not advance it, so repeated reads agree.
 */
#include "core/random/deterministic_random.h"

namespace zyn::core {

namespace {
uint32_t g_deterministic_state = 0;
}

uint32_t deterministic_random_state() { return g_deterministic_state; }
void set_deterministic_random_state(uint32_t state) { g_deterministic_state = state; }

}  // namespace zyn::core
