#pragma once
// The key interval that holds a sample time: every sampler of skeleton
// animations finds its two bracketing keys here. Key times are ascending
// frame numbers. A track of one key, or two neighbouring keys on the same
// frame, gives that lower key with factor 0 (no division by a zero span).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zyn::resources {

// With a remembered index: t is clamped to the track, and an index that
// still holds t, or whose neighbour does, is kept without a search. The
// interval is keys (index, index + 1), or (index, index) on a one-key
// track. An empty track gives index -1 and factor 0.
void find_key_interval_cached(const std::vector<int32_t>& key_frames, float t, int32_t& cached_index, float& factor);

// The same, answered at once in the common case of a sampler that runs
// every frame: t still inside the remembered interval, where no clamp can
// move it and the search would keep the index (the factor is the same
// division). Anything else goes to the full form.
[[gnu::always_inline]] inline void find_key_interval_kept(const std::vector<int32_t>& key_frames, float t,
                                                          int32_t& cached_index, float& factor)
{
    const int32_t c = cached_index;
    if (c >= 0 && c < static_cast<int32_t>(key_frames.size()) - 1) {
        const int32_t lower = key_frames[static_cast<size_t>(c)];
        const int32_t upper = key_frames[static_cast<size_t>(c) + 1];
        if (t >= static_cast<float>(lower) && t < static_cast<float>(upper)) {
            factor = (t - static_cast<float>(lower)) / static_cast<float>(upper - lower);
            return;
        }
    }
    find_key_interval_cached(key_frames, t, cached_index, factor);
}

// By plain binary search, t not clamped: the factor extrapolates outside
// the keys. An empty track gives -1 for both and leaves factor as it is.
void find_key_interval(const std::vector<int32_t>& key_frames, float t, int32_t& lower, int32_t& upper, float& factor);

// The upper key of an interval found by find_key_interval_cached.
[[nodiscard]] inline int32_t upper_key_of(const std::vector<int32_t>& key_frames, int32_t index)
{
    return index + 1 < static_cast<int32_t>(key_frames.size()) ? index + 1 : index;
}

}  // namespace zyn::resources
