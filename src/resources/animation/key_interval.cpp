/*
 * Finds the two keys around a sample time and how far between them it lies. Both entry points
 * share one binary search and one division. The cached form first clamps the time and tries the
 * interval its caller remembers, then the ones beside it; the plain form takes the time as given
 * and keeps nothing between calls. The search relies on ascending key times.
 */
#include "resources/animation/key_interval.h"

namespace zyn::resources {

namespace {

float time_of(const std::vector<int32_t>& key_frames, int32_t i)
{
    return static_cast<float>(key_frames[static_cast<size_t>(i)]);
}

// (t - time[lower]) / (time[upper] - time[lower]); 0 over a zero span.
float factor_between(const std::vector<int32_t>& key_frames, int32_t lower, int32_t upper, float t)
{
    const int32_t span = key_frames[static_cast<size_t>(upper)] - key_frames[static_cast<size_t>(lower)];
    if (span == 0)
        return 0.0f;
    return (t - time_of(key_frames, lower)) / static_cast<float>(span);
}

// The last key whose time is at most t, between lo and hi (t at or above lo's).
int32_t binary_search(const std::vector<int32_t>& key_frames, float t, int32_t lo, int32_t hi)
{
    // Ends at hi - 1 at the latest, so the key after the result exists too. On keys 0, 10, 20, 30
    // a t of 30 gives index 2, and the factor is (30 - 20) / 10 = 1.
    while (lo < hi - 1) {
        const int32_t mid = (lo + hi) / 2;
        if (t >= time_of(key_frames, mid))
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

}  // namespace

void find_key_interval_cached(const std::vector<int32_t>& key_frames, float t, int32_t& cached_index, float& factor)
{
    const auto n = static_cast<int32_t>(key_frames.size());
    if (n < 1) {
        cached_index = -1;
        factor = 0.0f;
        return;
    }
    const float first = time_of(key_frames, 0);
    const float last = time_of(key_frames, n - 1);
    if (t < first)
        t = first;
    if (t > last)
        t = last;
    if (n == 1) {
        cached_index = 0;
        factor = 0.0f;
        return;
    }

    int32_t c = cached_index;
    bool found = false;
    // An index of -1, or one left from a longer track, fails this test and goes to the search. So
    // does a t on the last key, since an interval does not include its upper end.
    if (c >= 0 && c < n - 1) {
        if (t < time_of(key_frames, c)) {
            if (c > 0 && t >= time_of(key_frames, c - 1)) {
                c -= 1;
                found = true;
            }
        } else if (t < time_of(key_frames, c + 1)) {
            found = true;
        } else if (c < n - 2 && t < time_of(key_frames, c + 2)) {
            c += 1;
            found = true;
        }
    }
    if (!found)
        c = binary_search(key_frames, t, 0, n - 1);
    cached_index = c;
    factor = factor_between(key_frames, c, c + 1, t);
}

void find_key_interval(const std::vector<int32_t>& key_frames, float t, int32_t& lower, int32_t& upper, float& factor)
{
    const auto n = static_cast<int32_t>(key_frames.size());
    if (n < 1) {
        lower = -1;
        upper = -1;
        return;
    }
    int32_t lo = 0;
    int32_t hi = n - 1;
    // One key gives (0, 0), whose zero span makes the factor 0. Two give (0, 1) without a search:
    // t = 25 on keys 0 and 10 gives 2.5.
    if (n > 2) {
        lo = binary_search(key_frames, t, 0, n - 1);
        hi = lo + 1;
    }
    lower = lo;
    upper = hi;
    factor = factor_between(key_frames, lo, hi, t);
}

}  // namespace zyn::resources
