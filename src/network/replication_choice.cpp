#include "network/replication_choice.h"

#include <algorithm>

namespace zyn::network {
namespace {

// Candidates are first counted by the leading bits of their keys: buckets
// in ranking order. Only the buckets between the lowest and the highest key
// are counted.
constexpr int32_t kBucketShift = 64 - kChoiceBucketBits;

size_t bucket_of(uint64_t key) { return static_cast<size_t>(key >> kBucketShift); }

// Candidate k is counted and laid out in lane k % kLanes: consecutive
// candidates, which often share a bucket, then update different counters
// rather than each waiting for the store of the one before.
constexpr size_t kLanes = kChoiceLanes;
constexpr uint64_t kOneCandidate = uint64_t{1} << 32;
constexpr uint64_t kBitsMask = kOneCandidate - 1;

void mark(uint64_t* chosen, uint32_t order) { chosen[order / 64] |= uint64_t{1} << (order % 64); }

}  // namespace

void choose_within_budget(const uint64_t* keys, size_t count, int32_t budget, ChoiceScratch& scratch, uint64_t* chosen)
{
    KeyBounds bounds;
    for (size_t k = 0; k < count; ++k) bounds.take(keys[k]);
    choose_within_budget(keys, count, bounds, budget, scratch, chosen);
}

namespace {

// The choice from the keys counted: counted_at_base holds the counts of the
// buckets from the lowest key's on, lane after lane.
void choose_from_counts(const uint64_t* keys, size_t count, const KeyBounds& bounds, const uint64_t* counted_at_base,
                        int32_t budget, ChoiceScratch& scratch, uint64_t* chosen)
{
    const uint64_t lowest = bounds.lowest;
    const uint64_t highest = bounds.highest;
    const int32_t smallest = bounds.smallest;
    int32_t total = 0;
    if (total + smallest >= budget) return;

    // Per bucket and lane: how many candidates and their bits.
    const size_t base = bucket_of(lowest);
    const size_t buckets = bucket_of(highest) - base + 1;
    const uint64_t* counts = counted_at_base;
    const auto bucket_bits = [counts](size_t bucket) {
        int32_t bits = 0;
        for (size_t lane = 0; lane < kLanes; ++lane) bits += static_cast<int32_t>(counts[bucket * kLanes + lane] & kBitsMask);
        return bits;
    };

    // The leading buckets whose bits all fit are taken whole, unsorted, as
    // the walk would take every one of their candidates.
    size_t whole = 0;
    while (whole < buckets && total + bucket_bits(whole) < budget) total += bucket_bits(whole++);

    // The candidates of the buckets taken whole are marked as they are met,
    // never laid out; only those from the first bucket that does not fit
    // on are laid out, bucket after bucket (each bucket lane after lane).
    // Most candidates lie below that boundary, so the test goes the same
    // way nearly every time.
    if (whole == buckets) {
        for (size_t k = 0; k < count; ++k) mark(chosen, key_order(keys[k]));
        return;
    }
    const size_t first_laid = base + whole;
    const uint64_t laid_from = static_cast<uint64_t>(first_laid) << kBucketShift;  // first_laid < the bucket count
    const size_t laid_buckets = buckets - whole;
    scratch.lane_ends.resize(laid_buckets * kLanes);
    scratch.bucket_starts.resize(laid_buckets + 1);
    int32_t* lane_ends = scratch.lane_ends.data();
    int32_t laid = 0;
    for (size_t bucket = 0; bucket < laid_buckets; ++bucket) {
        scratch.bucket_starts[bucket] = laid;
        for (size_t lane = 0; lane < kLanes; ++lane) {
            lane_ends[bucket * kLanes + lane] = laid;
            laid += static_cast<int32_t>(counts[(whole + bucket) * kLanes + lane] >> 32);
        }
    }
    scratch.bucket_starts[laid_buckets] = laid;
    scratch.laid_out.resize(static_cast<size_t>(laid));
    uint64_t* rest = scratch.laid_out.data();
    for (size_t k = 0; k < count; ++k) {
        const uint64_t key = keys[k];
        if (key < laid_from) mark(chosen, key_order(key));
        else rest[lane_ends[(bucket_of(key) - first_laid) * kLanes + k % kLanes]++] = key;
    }

    // From there the walk goes bucket by bucket: a bucket that fits is still
    // taken whole; only one that does not is sorted and walked key by key.
    for (size_t bucket = whole; bucket < buckets && total + smallest < budget; ++bucket) {
        uint64_t* begin = rest + scratch.bucket_starts[bucket - whole];
        uint64_t* end = rest + scratch.bucket_starts[bucket - whole + 1];
        const int32_t bits = bucket_bits(bucket);
        if (total + bits < budget) {
            for (const uint64_t* key = begin; key != end; ++key) mark(chosen, key_order(*key));
            total += bits;
            continue;
        }
        std::sort(begin, end);
        for (const uint64_t* key = begin; key != end && total + smallest < budget; ++key) {
            const int32_t key_size = key_bits(*key);
            if (total + key_size >= budget) continue;
            total += key_size;
            mark(chosen, key_order(*key));
        }
    }
}

}  // namespace

void choose_within_budget(const uint64_t* keys, size_t count, const KeyBounds& bounds, int32_t budget,
                          ChoiceScratch& scratch, uint64_t* chosen)
{
    if (count == 0) return;
    const size_t base = bucket_of(bounds.lowest);
    scratch.counts.assign((bucket_of(bounds.highest) - base + 1) * kLanes, 0);
    uint64_t* counts = scratch.counts.data();
    for (size_t k = 0; k < count; ++k) counts[count_slot(keys[k], k) - base * kLanes] += counted(keys[k]);
    choose_from_counts(keys, count, bounds, counts, budget, scratch, chosen);
}

void choose_counted_within_budget(const uint64_t* keys, size_t count, const KeyBounds& bounds, int32_t budget,
                                  ChoiceScratch& scratch, uint64_t* chosen)
{
    if (count == 0) return;
    const uint64_t* counts = scratch.gathered_counts.data() + bucket_of(bounds.lowest) * kLanes;
    choose_from_counts(keys, count, bounds, counts, budget, scratch, chosen);
    forget_gathered_counts(bounds, scratch);
}

void forget_gathered_counts(const KeyBounds& bounds, ChoiceScratch& scratch)
{
    if (bounds.lowest > bounds.highest) return;  // nothing was counted
    uint64_t* counts = scratch.gathered_counts.data();
    std::fill(counts + bucket_of(bounds.lowest) * kLanes, counts + (bucket_of(bounds.highest) + 1) * kLanes, 0);
}

}  // namespace zyn::network
