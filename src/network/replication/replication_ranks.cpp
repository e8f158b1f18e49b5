#include "network/replication/replication_ranks.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "network/memory/vector_lanes.h"
#include "network/replication/replication_choice.h"

namespace zyn::network {
namespace {

constexpr uint32_t kMostChangedSteps = 30;
constexpr uint32_t kMostStaleness = 200;
constexpr int32_t kWaitGrace = 3;
constexpr int32_t kLeastWait = 1;
constexpr int32_t kMostWait = 99;

// The counter an acknowledged mark stands for: 0 never, else past the base.
uint32_t acknowledged_counter(const RankScan& scan, size_t object)
{
    const uint16_t mark = scan.acknowledged[object];
    return mark == 0 ? 0 : scan.acknowledged_base + mark;
}

uint32_t rank_of(const RankScan& scan, size_t object)
{
    const uint32_t version = scan.versions[object];
    if (!(acknowledged_counter(scan, object) < version))
        return kNoCandidate;
    float priority = replication_age_factor(scan.sent[object], version, scan.counter) * scan.weight;
    if (scan.distance_factors != nullptr)
        priority *= scan.distance_factors[object];
    return candidate_rank(priority);
}

// Ranks the whole groups of lanes and returns where the rest begins.
// Inlined into each width's own function, so that each compiles for its
// own instruction set.
template <typename L, bool kDistances>
[[gnu::always_inline]] inline size_t rank_lanes(const RankScan& scan, uint32_t* ranks, size_t& candidates,
                                                bool& stale_any)
{
    using U = typename L::U;
    using I = typename L::I;
    using F = typename L::F;
    constexpr size_t kWidth = L::kCount;
    const U zero = U{} + 0u;
    const U most_changed = zero + kMostChangedSteps;
    const U most_staleness = zero + kMostStaleness;
    const U most_since = zero + static_cast<uint32_t>(kMostWait + kWaitGrace);
    const U counter = zero + scan.counter;
    const U acknowledged_base = zero + scan.acknowledged_base;
    const F weight = F{} + scan.weight;
    using Marks = typename L::M16;
    I stale_lanes = I{};
    I candidate_lanes = I{};  // -1 per candidate
    size_t object = 0;
    for (; object + kWidth <= scan.objects; object += kWidth) {
        U version;
        U sent;
        Marks marks;
        std::memcpy(&version, scan.versions + object, sizeof(version));
        std::memcpy(&sent, scan.sent + object, sizeof(sent));
        std::memcpy(&marks, scan.acknowledged + object, sizeof(marks));
        const U widened = __builtin_convertvector(marks, U);
        const U acknowledged = (widened + acknowledged_base) & reinterpret_cast<U>(widened != zero);

        const U changed_steps = version - sent;
        const U staleness_steps = sent - version;
        const U since_sent = counter - sent;
        const F steps = __builtin_convertvector(reinterpret_cast<I>(changed_steps < most_changed ? changed_steps
                                                                                                 : most_changed),
                                                F);
        const F changed = steps * steps * steps * steps;
        const F staleness = __builtin_convertvector(
            reinterpret_cast<I>(staleness_steps < most_staleness ? staleness_steps : most_staleness), F);
        // C - S - 3 within 1..99 without leaving 32 bits: a sent counter
        // past the current one waits as little as one sent just now.
        const U since = counter >= sent ? (since_sent < most_since ? since_sent : most_since) : zero;
        I waited = reinterpret_cast<I>(since) - kWaitGrace;
        waited = waited < kLeastWait ? I{} + kLeastWait : waited;
        const F wait = __builtin_convertvector(waited, F);
        const F unacknowledged = staleness * wait * wait;
        F priority = (version > sent ? changed : unacknowledged) * weight;
        if constexpr (kDistances) {
            F distance;
            std::memcpy(&distance, scan.distance_factors + object, sizeof(distance));
            priority *= distance;
        }

        const U bits = reinterpret_cast<U>(priority);
        // + 1, except for all ones (the comparison's true is all ones).
        const U rank = bits - reinterpret_cast<U>(bits != ~zero);
        const I stale = acknowledged < version;
        const U stored = rank & reinterpret_cast<U>(stale);
        std::memcpy(ranks + object, &stored, sizeof(stored));
        stale_lanes |= stale;
        candidate_lanes += stale;
    }
    for (size_t lane = 0; lane < kWidth; ++lane) {
        stale_any |= stale_lanes[lane] != 0;
        candidates += static_cast<size_t>(-candidate_lanes[lane]);
    }
    return object;
}

size_t rank_four_lanes(const RankScan& scan, uint32_t* ranks, size_t& candidates, bool& stale_any)
{
    return scan.distance_factors != nullptr ? rank_lanes<FourLanes, true>(scan, ranks, candidates, stale_any)
                                            : rank_lanes<FourLanes, false>(scan, ranks, candidates, stale_any);
}

#if defined(__x86_64__)
// Eight lanes where the processor has them, written with the AVX2
// instructions the generic lanes above would take three for: an unsigned
// minimum or maximum is one instruction, where the compiler makes a
// comparison and a select of it. Each step gives what rank_of gives: the
// clamps as a minimum and a maximum, the rank's + 1 as a maximum with the
// bits (all ones + 1 wraps to 0), a candidate as an acknowledged version
// below the newest. No fused multiply-add: every product is rounded as
// the four-lane form rounds it.
template <bool kDistances>
[[gnu::target("avx2"), gnu::always_inline]] inline size_t rank_eight_lanes_of(const RankScan& scan, uint32_t* ranks,
                                                                              size_t& candidates, bool& stale_any)
{
    constexpr size_t kWidth = EightLanes::kCount;
    const __m256i most_changed = _mm256_set1_epi32(kMostChangedSteps);
    const __m256i most_staleness = _mm256_set1_epi32(kMostStaleness);
    // C - S - 3 within 1..99, as C - S within 4..102, less 3.
    const __m256i least_since = _mm256_set1_epi32(kLeastWait + kWaitGrace);
    const __m256i most_since = _mm256_set1_epi32(kMostWait + kWaitGrace);
    const __m256i grace = _mm256_set1_epi32(kWaitGrace);
    const __m256i counter = _mm256_set1_epi32(static_cast<int32_t>(scan.counter));
    const __m256i all_ones = _mm256_set1_epi32(-1);
    const __m256 weight = _mm256_set1_ps(scan.weight);
    const __m256i acknowledged_base = _mm256_set1_epi32(static_cast<int32_t>(scan.acknowledged_base));
    // In locals: the stores to the ranks could otherwise change them.
    const uint32_t* const versions = scan.versions;
    const uint32_t* const sent_marks = scan.sent;
    const uint16_t* const acknowledged_marks = scan.acknowledged;
    const float* const distance_factors = scan.distance_factors;
    const size_t objects = scan.objects;
    __m256i fresh_lanes = _mm256_setzero_si256();  // -1 per entry that is no candidate
    size_t object = 0;
    for (; object + kWidth <= objects; object += kWidth) {
        const __m256i version = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(versions + object));
        const __m256i sent = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sent_marks + object));
        // The marks as counters: base + mark, 0 where never acknowledged.
        const __m256i marks = _mm256_cvtepu16_epi32(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(acknowledged_marks + object)));
        const __m256i acknowledged = _mm256_andnot_si256(_mm256_cmpeq_epi32(marks, _mm256_setzero_si256()),
                                                         _mm256_add_epi32(marks, acknowledged_base));

        const __m256 steps = _mm256_cvtepi32_ps(_mm256_min_epu32(_mm256_sub_epi32(version, sent), most_changed));
        const __m256 changed = _mm256_mul_ps(_mm256_mul_ps(_mm256_mul_ps(steps, steps), steps), steps);
        const __m256 staleness = _mm256_cvtepi32_ps(_mm256_min_epu32(_mm256_sub_epi32(sent, version), most_staleness));
        // A sent counter past the current one waits as little as one sent
        // just now: max(C, S) - S is then 0.
        const __m256i since_sent = _mm256_sub_epi32(_mm256_max_epu32(counter, sent), sent);
        const __m256i since = _mm256_min_epu32(_mm256_max_epu32(since_sent, least_since), most_since);
        const __m256 wait = _mm256_cvtepi32_ps(_mm256_sub_epi32(since, grace));
        const __m256 unacknowledged = _mm256_mul_ps(_mm256_mul_ps(staleness, wait), wait);
        const __m256i not_newer = _mm256_cmpeq_epi32(_mm256_max_epu32(version, sent), sent);
        __m256 priority = _mm256_mul_ps(_mm256_blendv_ps(changed, unacknowledged, _mm256_castsi256_ps(not_newer)),
                                        weight);
        if constexpr (kDistances)
            priority = _mm256_mul_ps(priority, _mm256_loadu_ps(distance_factors + object));

        const __m256i bits = _mm256_castps_si256(priority);
        const __m256i rank = _mm256_max_epu32(_mm256_sub_epi32(bits, all_ones), bits);
        const __m256i fresh = _mm256_cmpeq_epi32(_mm256_max_epu32(acknowledged, version), acknowledged);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(ranks + object), _mm256_andnot_si256(fresh, rank));
        fresh_lanes = _mm256_add_epi32(fresh_lanes, fresh);
    }
    alignas(32) int32_t fresh_counts[kWidth];
    _mm256_store_si256(reinterpret_cast<__m256i*>(fresh_counts), fresh_lanes);
    size_t fresh = 0;
    for (size_t lane = 0; lane < kWidth; ++lane)
        fresh += static_cast<size_t>(-fresh_counts[lane]);
    candidates += object - fresh;
    stale_any |= object > fresh;
    return object;
}
[[gnu::target("avx2")]] size_t rank_eight_lanes(const RankScan& scan, uint32_t* ranks, size_t& candidates,
                                                bool& stale_any)
{
    return scan.distance_factors != nullptr ? rank_eight_lanes_of<true>(scan, ranks, candidates, stale_any)
                                            : rank_eight_lanes_of<false>(scan, ranks, candidates, stale_any);
}
#else
size_t rank_eight_lanes(const RankScan& scan, uint32_t* ranks, size_t& candidates, bool& stale_any)
{
    return rank_four_lanes(scan, ranks, candidates, stale_any);
}
#endif

}  // namespace

float replication_age_factor(uint32_t sent, uint32_t version, uint32_t counter)
{
    if (version > sent) {
        const float steps = static_cast<float>(std::min(version - sent, kMostChangedSteps));
        return steps * steps * steps * steps;
    }
    const float staleness = static_cast<float>(std::min(sent - version, kMostStaleness));
    const int64_t waited = static_cast<int64_t>(counter) - static_cast<int64_t>(sent) - kWaitGrace;
    const float wait = static_cast<float>(std::clamp<int64_t>(waited, kLeastWait, kMostWait));
    return staleness * wait * wait;
}

ColumnRanks rank_column(const RankScan& scan, uint32_t* ranks)
{
    return rank_column(scan, ranks, eight_lanes_supported());
}

ColumnRanks rank_column(const RankScan& scan, uint32_t* ranks, bool eight_lanes)
{
    size_t candidates = 0;
    bool stale_any = false;
    size_t object = eight_lanes ? rank_eight_lanes(scan, ranks, candidates, stale_any)
                                : rank_four_lanes(scan, ranks, candidates, stale_any);
    for (; object < scan.objects; ++object) {
        ranks[object] = rank_of(scan, object);
        const bool stale = acknowledged_counter(scan, object) < scan.versions[object];
        stale_any |= stale;
        candidates += stale ? 1 : 0;
    }
    // The skipped objects stay out of the candidates, not out of whether
    // the field is up to date.
    for (size_t s = 0; s < std::size(scan.skipped); ++s) {
        const size_t skipped = scan.skipped[s];
        if (skipped >= scan.objects || (s > 0 && skipped == scan.skipped[0]))
            continue;
        candidates -= ranks[skipped] != kNoCandidate ? 1 : 0;
        ranks[skipped] = kNoCandidate;
    }
    return ColumnRanks{candidates, !stale_any};
}

}  // namespace zyn::network
