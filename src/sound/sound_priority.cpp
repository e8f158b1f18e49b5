/*
 * Unpacks the bit fields of a sample's flags into a class and a volume, and derives channel
 * priorities from the class; it keeps no state.
 */
#include "sound/sound_priority.h"

#include <cmath>

namespace zyn::sound {

int32_t sample_priority_class(uint32_t sample_flags)
{
    const int32_t value = static_cast<int32_t>((sample_flags >> 4) & 0xF);
    return value == 0 ? 5 : value;
}

int32_t sample_volume_step(uint32_t sample_flags)
{
    const int32_t value = static_cast<int32_t>((sample_flags >> 8) & 0xF);
    return value == 0 ? 10 : value;
}

int32_t sample_default_priority(uint32_t sample_flags)
{
    // The cast drops the fraction: class 5 gives 79.6875, so 79 and a priority of 176.
    const float share = static_cast<float>(sample_priority_class(sample_flags)) * 0.0625f * 255.0f;
    return 255 - static_cast<int32_t>(share);
}

int32_t distance_priority(uint32_t sample_flags, float distance, float distance_priority_factor)
{
    const float importance = static_cast<float>(sample_priority_class(sample_flags)) / 16.0f;
    const float f = distance_priority_factor;
    // Class 8 with f = 1 at 3.5 m gives 0.25 x 3.5 / 7 = 0.125, so value is 223.125 and the
    // priority 223.
    const float nearness = (importance * importance * f + (1.0f - f)) * 3.5f / (distance + 3.5f);
    const float value = 255.0f * (1.0f - nearness);
    // Round half down: ceil(x - 0.5).
    const float rounded = std::ceil(value - 0.5f);
    // The negated test also catches NaN, which must not reach the integer cast.
    if (!(rounded >= 2.0f))
        return 2;
    if (rounded > 255.0f)
        return 255;
    return static_cast<int32_t>(rounded);
}

}  // namespace zyn::sound
