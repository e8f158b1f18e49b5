/*
 * Rounds doubles to whole numbers and narrows them to i32 without wrapping; round_to_i32 does
 * both, in that order.
 */
#include "campaign/campaign_numbers.h"

#include <cmath>
#include <limits>

namespace zyn::campaign {

double round_nearest(double x)
{
    const double whole = std::floor(x);
    return x - whole > 0.5 ? whole + 1.0 : whole;
}

int32_t saturate_to_i32(double value)
{
    // NaN is caught first, as it fails both range tests below and would reach a cast undefined for
    // it.
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

int32_t round_to_i32(double value) { return saturate_to_i32(round_nearest(value)); }

}  // namespace zyn::campaign
