/*
 * Converts floats to integers with a defined result for each input, where a plain cast would be
 * undefined out of range. The rounding functions take the floor, convert it through the truncating
 * functions and then look at the fraction, so both kinds share one out-of-range result.
 */
#include "core/math/numeric_helpers.h"

#include <cmath>
#include <limits>

namespace zyn::core {

float abs_float(float x) { return static_cast<float>(std::fabs(static_cast<double>(x))); }

float sqrt_float(float x) { return std::sqrt(x); }

float tan_float(float x) { return static_cast<float>(std::tan(static_cast<double>(x))); }

int32_t truncate_float_to_int32(float x)
{
    // -2^31 and 2^31 are exact in float; every float between them truncates into range.
    if (!(x >= -2147483648.0f && x < 2147483648.0f))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(x);
}

int64_t truncate_float_to_int64(float x)
{
    // The test is negated so that NaN, which fails both comparisons, is caught too.
    if (!(x >= -9223372036854775808.0f && x < 9223372036854775808.0f))
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(x);
}

int64_t truncate_double_to_int64(double x)
{
    if (!(x >= -9223372036854775808.0 && x < 9223372036854775808.0))
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(x);
}

int32_t round_to_int(float x)
{
    const float f = std::floor(x);
    const int32_t i = truncate_float_to_int32(f);
    // 2.75 has floor 2 and fraction 0.75, giving 3; -2.25 has floor -3 and fraction 0.75, giving
    // -2. The increment cannot overflow, because floats near the type's limits have no fraction.
    return x - f > 0.5f ? i + 1 : i;
}

int64_t round_to_int64(float x)
{
    const float f = std::floor(x);
    const int64_t i = truncate_float_to_int64(f);
    return x - f > 0.5f ? i + 1 : i;
}

}  // namespace zyn::core
