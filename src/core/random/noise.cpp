/*
 * Finds the lattice cell around the scaled point, hashes its eight corners to gradients through
 * the permutation table, and sums their weighted contributions separately for each axis.
 */
#include "core/random/noise.h"

#include <cmath>

#include "core/math/numeric_helpers.h"

namespace zyn::core {

namespace {

// Weight of a corner offset t in [-1, 1]: 1 at 0, 0 at +-1, flat at both.
float corner_weight(float t)
{
    // The weights of the two corners along an axis sum to 1: t = 0.5 gives 1 - 0.75 + 0.25 = 0.5
    // for both.
    const float a = std::fabs(t);
    return 1.0f - 3.0f * t * t + 2.0f * a * a * a;
}

// The mask needs a power-of-two table size and also brings negative indices into range: -1 reads
// entry 255.
int32_t permute(int32_t i) { return noise_permutation[i & (kNoiseTableSize - 1)]; }

}  // namespace

Vec3 gradient_noise(const Vec3& p, float scale)
{
    if (scale == 0.0f)
        return {0.0f, 0.0f, 0.0f};

    const Vec3 q((p.x + 1.0f) / scale, (p.y + 1.0f) / scale, (p.z + 1.0f) / scale);
    const float fx = std::floor(q.x);
    const float fy = std::floor(q.y);
    const float fz = std::floor(q.z);
    const int32_t ix = truncate_float_to_int32(fx);
    const int32_t iy = truncate_float_to_int32(fy);
    const int32_t iz = truncate_float_to_int32(fz);
    const float tx = q.x - fx;
    const float ty = q.y - fy;
    const float tz = q.z - fz;

    // Index arithmetic is modulo 256 throughout (permute masks it).
    const int32_t a = permute(ix) + iy;
    const int32_t b = permute(ix + 1) + iy;
    // Hashes x and y for the four cell columns once; the inner loop then only adds the z index.
    const int32_t cell[2][2] = {{permute(a), permute(a + 1)}, {permute(b), permute(b + 1)}};

    Vec3 sum(0.0f, 0.0f, 0.0f);
    for (int32_t dx = 0; dx < 2; ++dx) {
        const float ox = tx - static_cast<float>(dx);
        const float wx = corner_weight(ox);
        for (int32_t dy = 0; dy < 2; ++dy) {
            const float oy = ty - static_cast<float>(dy);
            const float wxy = wx * corner_weight(oy);
            for (int32_t dz = 0; dz < 2; ++dz) {
                const float oz = tz - static_cast<float>(dz);
                const float w = wxy * corner_weight(oz);
                // On a lattice point the near corner has offset 0 and the far corners weight 0, so
                // each term vanishes.
                const Vec3& g = noise_gradients[permute(cell[dx][dy] + iz + dz)];
                sum.x += w * ox * g.x;
                sum.y += w * oy * g.y;
                sum.z += w * oz * g.z;
            }
        }
    }
    return sum;
}

}  // namespace zyn::core
