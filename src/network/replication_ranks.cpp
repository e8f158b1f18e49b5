/*
 * Ranks one field of many objects by how far a client's copy lags behind, times a weight and,
 * where given, a distance factor. rank_column sends whole groups of four through rank_lanes,
 * finishes the remainder with rank_of, then takes the skipped objects out. The vector and scalar
 * paths repeat the same arithmetic, so a change to one formula or limit has to be made in both.
 */
#include "network/replication_ranks.h"

#include <algorithm>
#include <cstring>

#include "network/replication_choice.h"
#include "network/vector_lanes.h"

namespace zyn::network {
namespace {

constexpr uint32_t kMostChangedSteps = 30;
constexpr uint32_t kMostStaleness = 200;
constexpr int32_t kWaitGrace = 3;
constexpr int32_t kLeastWait = 1;
constexpr int32_t kMostWait = 99;

U32x4 at_most(U32x4 value, uint32_t most) { return value < splat(most) ? value : splat(most); }

uint32_t rank_of(const RankScan& scan, size_t object)
{
    const uint32_t version = scan.versions[object];
    if (!(scan.acknowledged[object] < version)) return kNoCandidate;
    // Multiplied in the same order as in rank_lanes, so the float rounding does not depend on
    // which path an object takes.
    float priority = replication_age_factor(scan.sent[object], version, scan.counter) * scan.weight;
    if (scan.distance_factors != nullptr) priority *= scan.distance_factors[object];
    return candidate_rank(priority);
}

// Ranks the whole groups of four and returns where the rest begins.
template <bool kDistances>
size_t rank_lanes(const RankScan& scan, uint32_t* ranks, size_t& candidates, bool& stale_any)
{
    const U32x4 counter = splat(scan.counter);
    const F32x4 weight = splat(scan.weight);
    I32x4 stale_lanes = splat(0);
    I32x4 candidate_lanes = splat(0);  // -1 per candidate
    size_t object = 0;
    for (; object + kLanes <= scan.objects; object += kLanes) {
        U32x4 version;
        U32x4 sent;
        U32x4 acknowledged;
        std::memcpy(&version, scan.versions + object, sizeof(version));
        std::memcpy(&sent, scan.sent + object, sizeof(sent));
        std::memcpy(&acknowledged, scan.acknowledged + object, sizeof(acknowledged));

        // Both cases are computed for every lane. Where sent is past version the difference wraps
        // to a huge number, is capped to 30, and is dropped by the selection below.
        const F32x4 steps = __builtin_convertvector(reinterpret_cast<I32x4>(at_most(version - sent, kMostChangedSteps)), F32x4);
        const F32x4 changed = steps * steps * steps * steps;
        const F32x4 staleness = __builtin_convertvector(reinterpret_cast<I32x4>(at_most(sent - version, kMostStaleness)), F32x4);
        // C - S - 3 within 1..99 without leaving 32 bits: a sent counter
        // past the current one waits as little as one sent just now.
        const U32x4 since = counter >= sent ? at_most(counter - sent, kMostWait + kWaitGrace) : splat(0u);
        I32x4 waited = reinterpret_cast<I32x4>(since) - kWaitGrace;
        waited = waited < splat(kLeastWait) ? splat(kLeastWait) : waited;
        const F32x4 wait = __builtin_convertvector(waited, F32x4);
        const F32x4 unacknowledged = staleness * wait * wait;
        F32x4 priority = (version > sent ? changed : unacknowledged) * weight;
        if constexpr (kDistances) {
            F32x4 distance;
            std::memcpy(&distance, scan.distance_factors + object, sizeof(distance));
            priority *= distance;
        }

        const U32x4 bits = reinterpret_cast<U32x4>(priority);
        // + 1, except for all ones (the comparison's true is all ones).
        const U32x4 rank = bits - reinterpret_cast<U32x4>(bits != splat(~uint32_t{0}));
        const I32x4 stale = acknowledged < version;
        // Lanes that are not stale are masked to zero, which has to equal the kNoCandidate that
        // rank_of returns for them.
        const U32x4 stored = rank & reinterpret_cast<U32x4>(stale);
        std::memcpy(ranks + object, &stored, sizeof(stored));
        stale_lanes |= stale;
        candidate_lanes += stale;
    }
    for (size_t lane = 0; lane < kLanes; ++lane) {
        stale_any |= stale_lanes[lane] != 0;
        // Each stale lane added -1, so the negated sum is its count.
        candidates += static_cast<size_t>(-candidate_lanes[lane]);
    }
    return object;
}

}  // namespace

// A version newer than the last send counts by the fourth power of the gap: 3 steps give 81, 30 or
// more give 810000. Otherwise the value was sent but may be unacknowledged, and the factor grows
// with the square of the wait: version 100, sent 110, counter 120 give 10 * 7 * 7 = 490. Equal
// sent and version give 0.
float replication_age_factor(uint32_t sent, uint32_t version, uint32_t counter)
{
    if (version > sent) {
        const float steps = static_cast<float>(std::min(version - sent, kMostChangedSteps));
        return steps * steps * steps * steps;
    }
    const float staleness = static_cast<float>(std::min(sent - version, kMostStaleness));
    // Signed 64 bits let a sent counter past the current one go negative and clamp to 1, where
    // unsigned subtraction would wrap to the longest wait.
    const int64_t waited = static_cast<int64_t>(counter) - static_cast<int64_t>(sent) - kWaitGrace;
    const float wait = static_cast<float>(std::clamp<int64_t>(waited, kLeastWait, kMostWait));
    return staleness * wait * wait;
}

ColumnRanks rank_column(const RankScan& scan, uint32_t* ranks)
{
    size_t candidates = 0;
    bool stale_any = false;
    size_t object = scan.distance_factors != nullptr ? rank_lanes<true>(scan, ranks, candidates, stale_any)
                                                     : rank_lanes<false>(scan, ranks, candidates, stale_any);
    for (; object < scan.objects; ++object) {
        ranks[object] = rank_of(scan, object);
        const bool stale = scan.acknowledged[object] < scan.versions[object];
        stale_any |= stale;
        candidates += stale ? 1 : 0;
    }
    // The skipped objects stay out of the candidates, not out of whether
    // the field is up to date.
    for (size_t s = 0; s < std::size(scan.skipped); ++s) {
        const size_t skipped = scan.skipped[s];
        if (skipped >= scan.objects || (s > 0 && skipped == scan.skipped[0])) continue;
        // An object that was up to date was never counted; subtracting it anyway could wrap the
        // count below zero.
        candidates -= ranks[skipped] != kNoCandidate ? 1 : 0;
        ranks[skipped] = kNoCandidate;
    }
    return ColumnRanks{candidates, !stale_any};
}

}  // namespace zyn::network
