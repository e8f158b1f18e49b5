#pragma once
// Three-dimensional gradient noise: smooth, zero at every lattice point,
// with features `scale` units apart. Deterministic: terrain, flora,
// weather, particles and light flicker depend on its exact values.

#include <cstdint>

#include "core/math/vec3.h"

namespace zyn::core {

constexpr int32_t kNoiseTableSize = 256;

// A fixed permutation of 0..255 (the lattice hash).
extern const uint8_t noise_permutation[kNoiseTableSize];
// Fixed gradient vectors inside the unit ball.
extern const Vec3 noise_gradients[kNoiseTableSize];

// Noise of (p + 1) / scale, one axis per component: each component sums the
// corners' weight times that axis's offset times that axis's gradient
// component. The sum of the components is the scalar gradient noise.
// A scale of 0 gives (0, 0, 0).
Vec3 gradient_noise(const Vec3& p, float scale);

}  // namespace zyn::core
