#include "core/math/light.h"

#include "core/random/crt_random.h"
#include "core/random/noise.h"
#include "core/tasks/game_clock.h"

namespace zyn::core {

Color Light::sample_flicker()
{
    // Each light gets its own offset into the noise so that lights lit at
    // the same moment do not flicker in step.
    if (flicker_phase < 0)
        flicker_phase = crt_rand() % 1017;

    const float t = get_clock_seconds_wrapped(kMissionClock) + static_cast<float>(flicker_phase);

    float amplitude = 1.0f;
    float gain = 0.6f;
    float total = 0.0f;
    float sum = 0.0f;
    for (int octave = 0; octave < 4; ++octave) {
        const float n = gradient_noise(Vec3(t, 0.0f, 0.0f), amplitude * flicker_speed).x;
        total += n * amplitude;
        sum += amplitude;
        amplitude *= gain;
        gain = 0.61f;
    }
    const float e = (total / sum) * flicker_magnitude * 15.0f + 1.0f;
    return Color(color.r * e, color.g * e, color.b * e, color.a);
}

}  // namespace zyn::core
