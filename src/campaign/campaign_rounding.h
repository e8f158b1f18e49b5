#pragma once
// The campaign rules' rounding: a fraction above one half rounds up, one
// half or less rounds down (also for negative values: -2.5 gives -3).

#include <cmath>

namespace zyn::campaign {

[[nodiscard]] inline double round_nearest(double x)
{
    const double whole = std::floor(x);
    return x - whole > 0.5 ? whole + 1.0 : whole;
}

}  // namespace zyn::campaign
