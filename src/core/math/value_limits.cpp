/*
 * Snaps a value to the closest entry of a list in one linear scan; the initializer-list overload
 * forwards its storage to the pointer version.
 */
#include "core/math/value_limits.h"

#include <cstdlib>

namespace zyn::core {

int32_t nearest_of_values(int32_t value, int32_t count, const int32_t* candidates)
{
    if (count < 1 || !candidates)
        return 0;
    int32_t best = candidates[0];
    int64_t best_distance = -1;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t candidate = candidates[i];
        if (candidate == value)
            return candidate;
        // In 64 bits: the difference of two int32 values may not fit in 32.
        const int64_t distance = std::llabs(static_cast<int64_t>(candidate) - value);
        // A negative best_distance means nothing is measured yet. Strict less-than keeps the
        // earlier of two ties: 5 among {4, 6} gives distance 1 twice, so 4 stays.
        if (best_distance < 0 || distance < best_distance) {
            best = candidate;
            best_distance = distance;
        }
    }
    return best;
}

int32_t nearest_of_values(int32_t value, std::initializer_list<int32_t> candidates)
{
    return nearest_of_values(value, static_cast<int32_t>(candidates.size()), candidates.begin());
}

}  // namespace zyn::core
