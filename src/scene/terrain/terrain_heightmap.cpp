// The heightmap stage: every vertex gets its first height from a ring of
// noisy ridges along the borders and a cascade of round hills of shrinking
// size whose number follows the code's ruggedness, shaped by its hill height
// and, through a per-vertex amplitude, by its valley setting. Runs right
// after the terrain seed; every draw below is part of the stored format.
// Computed in float throughout, as the stored terrains were, with the
// machine-independent sine, cosine, power and logarithm of terrain_math.h.

#include <algorithm>
#include <cmath>

#include "core/math/math_constants.h"
#include "core/math/numeric_helpers.h"
#include "core/random/crt_random.h"
#include "core/random/random_draws.h"
#include "scene/terrain/terrain_generator.h"
#include "scene/terrain/terrain_math.h"

namespace zyn::scene {

namespace {

using core::kPi;
constexpr int32_t kBorderRings = 13;
constexpr float kBorderNoiseScale = 40.0f;
constexpr int32_t kBorderOctaves = 5;
constexpr int32_t kAmplitudeOctaves = 2;
constexpr float kInverseLn2 = 1.442695f;
constexpr float kNoLowPoint = 10000.0f;

// rnd() of a value already drawn.
float unit_of(int32_t draw) { return static_cast<float>(static_cast<double>(draw % 15817) / 15817.0); }

}  // namespace

void TerrainGenerator::make_heightmap()
{
    const int32_t hill_draw = core::crt_rand();
    const int32_t scale_draw = core::crt_rand();
    height_noise_scale = (extent_x + extent_y) * 0.2f * (unit_of(scale_draw) * 0.5f + 1.0f);
    const float ox = core::random_unit_float() * 10000.0f;
    const float oy = core::random_unit_float() * 10000.0f;
    const float oz = core::random_unit_float() * 10000.0f;

    const float valley = static_cast<float>(code.valley()) / 100.0f;
    for (int32_t y = 0; y <= cells_y; ++y) {
        for (int32_t x = 0; x <= cells_x; ++x) {
            TerrainVertex& v = vertex(x, y);
            const core::Vec3 n = octave_noise(core::Vec3{v.x + ox, v.y + oy, v.z + oz}, height_noise_scale,
                                              kAmplitudeOctaves);
            const float s = n.x + n.y + n.z;
            const float flatten = std::clamp(valley * s * 9.0f, 0.0f, 1.0f);
            v.hill_amplitude = (stable_cos(flatten * kPi) + 1.0f) * 0.45f + 0.1f;
        }
    }

    // Border ridges: about 0 at the edge, highest some six cells in; the
    // corners are raised by both passes, the second seeing the first's height.
    const int32_t border_draw = core::crt_rand();
    const auto raise_ridge = [&](TerrainVertex& v, float strength) {
        const core::Vec3 n = octave_noise(core::Vec3{v.x + ox, v.y + oy, v.z + oz}, kBorderNoiseScale, kBorderOctaves);
        const float ridge = (n.z * 2.0f + 0.4f) * strength;
        if (v.z < ridge) {
            v.z = ridge;
            v.base_height = ridge;
        }
    };
    for (int32_t pass = 0; pass < 2; ++pass) {
        for (int32_t ring = 0; ring < kBorderRings; ++ring) {
            const float f = stable_sin((1.0f - static_cast<float>(ring) / 13.0f) * 3.2f);
            const float strength = f * (unit_of(border_draw) * 3.0f + 7.0f);
            const int32_t last = pass == 0 ? cells_y : cells_x;
            for (int32_t k = 0; k <= last; ++k) {
                TerrainVertex& near = pass == 0 ? vertex(ring, k) : vertex(k, ring);
                TerrainVertex& far = pass == 0 ? vertex(cells_x - ring, k) : vertex(k, cells_y - ring);
                raise_ridge(near, strength);
                raise_ridge(far, strength);
                if (ring == 0) {
                    near.border = 0.0f;
                    far.border = 0.0f;
                }
            }
        }
    }

    // Hills: levels of halving size, down to about four times the ruggedness's step.
    // They add to compact copies of the heights and amplitudes: each level
    // visits every vertex a dozen times or more, and it reads and writes 8
    // bytes of each, where the whole vertex records of a large terrain would
    // stream through the caches at every hill. The sums are the same: every
    // vertex gets the same additions in the same order.
    m_hill_heights.resize(m_vertices.size());
    m_hill_amplitudes.resize(m_vertices.size());
    for (size_t i = 0; i < m_vertices.size(); ++i) {
        m_hill_heights[i] = m_vertices[i].z;
        m_hill_amplitudes[i] = m_vertices[i].hill_amplitude;
    }
    const int32_t ruggedness = std::min(code.ruggedness(), 99);
    const float step = stable_exp2(static_cast<float>(100 - ruggedness) * 0.045f);
    const float base = (extent_x + extent_y) * 0.5f * (unit_of(hill_draw) * 0.5f + 1.0f);
    const float levels = std::max(base / (step * 4.0f), 2.0f);
    const int32_t last_level = core::truncate_float_to_int32(stable_log(levels) * kInverseLn2);
    for (int32_t i = 0; i <= last_level; ++i) {
        const float level_size = std::ldexp(1.0f, i);
        float fraction = 1.0f;
        if (i == last_level)
            fraction = (levels - level_size) / level_size;
        add_hills(base / level_size, fraction, 1.0f - 0.05f * static_cast<float>(i));
    }

    for (size_t i = 0; i < m_vertices.size(); ++i)
        m_vertices[i].z = m_hill_heights[i];

    float lowest = kNoLowPoint;
    for (const TerrainVertex& v : m_vertices)
        lowest = std::min(lowest, v.z);
    for (TerrainVertex& v : m_vertices) {
        v.z -= lowest;
        v.base_height = v.z;
    }
}

void TerrainGenerator::add_hills(float size, float fraction, float strength)
{
    const float count = fraction * extent_x * extent_y / (size * size * 0.25f);
    const int32_t rounded = core::round_to_int(count);
    const int32_t hills = core::truncate_float_to_int32((core::random_unit_float() * 0.2f + 0.4f) *
                                                        static_cast<float>(rounded) * 30.0f);
    for (int32_t i = 0; i < hills; ++i) {
        const float r1 = core::random_unit_float();
        const float r2 = core::random_unit_float();
        const float r3 = core::random_unit_float();
        const float r4 = core::random_unit_float();
        const float ry = core::random_unit_float();
        const float rx = core::random_unit_float();
        const float rh = core::random_unit_float();
        const float radius = ((r4 + r2 + r1 + r3) * 0.125f + 0.05f) * size;
        const float centre_y = (2.0f * size + extent_y) * ry - size;
        const float centre_x = (2.0f * size + extent_x) * rx - size;
        const float height = (rh * 0.1f + 0.2f) * radius * strength;
        add_hill(radius, height, centre_x, centre_y);
    }
}

// A vertex lies at (x, y) x cell_size, as setup_grid placed it. Its base
// height is not kept up here: the stage sets every one once the hills are made.
void TerrainGenerator::add_hill(float radius, float height, float centre_x, float centre_y)
{
    const int32_t first_x = std::max(0, core::truncate_float_to_int32(std::ceil((centre_x - radius) / cell_size)));
    const int32_t last_x = std::min(cells_x,
                                    core::truncate_float_to_int32(std::floor((centre_x + radius) / cell_size)));
    const int32_t first_y = std::max(0, core::truncate_float_to_int32(std::ceil((centre_y - radius) / cell_size)));
    const int32_t last_y = std::min(cells_y,
                                    core::truncate_float_to_int32(std::floor((centre_y + radius) / cell_size)));
    const float hill_scale = static_cast<float>(code.hill_height());
    for (int32_t y = first_y; y <= last_y; ++y) {
        const float dy = static_cast<float>(y) * cell_size - centre_y;
        const size_t row = vertex_index(0, y);
        float* heights = m_hill_heights.data() + row;
        const float* amplitudes = m_hill_amplitudes.data() + row;
        for (int32_t x = first_x; x <= last_x; ++x) {
            const float dx = static_cast<float>(x) * cell_size - centre_x;
            const float d = std::sqrt(dx * dx + dy * dy) / radius;
            if (d < 1.0f)
                heights[x] += (stable_cos(d * kPi) + 1.0f) * 0.5f * height * amplitudes[x] * hill_scale * 0.01f;
        }
    }
}

}  // namespace zyn::scene
