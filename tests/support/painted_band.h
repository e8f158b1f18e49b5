#pragma once
// A ground paint with something on it, for tests and benchmarks of the
// terrain generator: paint layer 0 lays ground spec 3 over the first quarter
// of the rows, and the elevation layer (11 of a default paint) raises the
// same band by 1.5 m. The paint must have its default layers, sized to the
// terrain (a generation with make_default_paint gives it them).

#include <cstddef>
#include <cstdint>

#include "core/files/little_endian.h"
#include "scene/terrain/ground_paint.h"

namespace zyn::test_support {

inline void paint_band_over_first_quarter(scene::GroundPaint& paint)
{
    const int32_t vx = paint.vertices_x;
    const int32_t vy = paint.vertices_y;
    paint.layers[0].id = 3;
    paint.layers[0].data.assign(static_cast<size_t>(vx * vy), 0);
    paint.layers[11].data.assign(static_cast<size_t>(vx * vy), 0);
    for (int32_t x = 0; x < vx; ++x) {
        for (int32_t y = 0; y < vy / 4; ++y) {
            paint.layers[0].data[static_cast<size_t>(y + x * vy)] = core::float_bits(0.8f);
            paint.layers[11].data[static_cast<size_t>(y + x * vy)] = core::float_bits(1.5f);
        }
    }
}

}  // namespace zyn::test_support
