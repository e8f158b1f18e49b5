#pragma once
// The extension's random engine: one global standard 32-bit Mersenne twister
// (MT19937, default seed 5489 until a script seeds it) shared by every
// extension operation that draws, and the uniform integer draw that scripts
// which seed it rely on for reproducible sequences. Main thread only.

#include <cstdint>
#include <random>

namespace zyn::extension {

std::mt19937& random_engine();

// A uniform integer in lo .. hi - 1: the range n = (hi - 1) - lo + 1 in
// unsigned 32-bit arithmetic; a full range takes one engine output as it is
// (added to lo, wrapping, which is also what hi = lo gives); otherwise
// outputs are drawn until one falls below the largest multiple of n, and
// its remainder by n is added to lo.
int32_t draw_uniform_int(std::mt19937& engine, int32_t lo, int32_t hi);

}  // namespace zyn::extension
