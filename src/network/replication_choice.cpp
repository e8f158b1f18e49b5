#include "network/replication_choice.h"

#include <algorithm>

namespace zyn::network {
namespace {

// Candidates are first counted by the leading bits of their keys: buckets
// in ranking order. Only the buckets between the lowest and the highest key
// are counted.
constexpr int32_t kBucketShift = 64 - kChoiceBucketBits;

size_t bucket_of(uint64_t key) { return static_cast<size_t>(key >> kBucketShift); }

// Candidates are counted and laid out in kLanes lanes, taken in turn:
// consecutive candidates, which often share a bucket, then update different
// counters rather than each waiting for the store of the one before.
constexpr size_t kLanes = kChoiceLanes;
constexpr uint64_t kOneCandidate = uint64_t{1} << 32;
constexpr uint64_t kBitsMask = kOneCandidate - 1;

void mark(uint64_t* chosen, uint32_t order) { chosen[order / 64] |= uint64_t{1} << (order % 64); }

// The choice from the candidates counted: counts holds the counts of the
// buckets from base on (buckets of them), lane after lane. meet(mark_below,
// laid_from, laid_to, lane_ends, rest) goes once through the candidates:
// one of a bucket below mark_below is marked in chosen; the key of one of a
// bucket from laid_from to laid_to goes to rest[lane_ends[(its bucket -
// laid_from) x kLanes + its lane]++], its lane being the one it was counted
// in; the others are passed over.
template <typename Meet>
void choose_from_counts(const uint64_t* counts, size_t base, size_t buckets, int32_t smallest, int32_t budget,
                        ChoiceScratch& scratch, uint64_t* chosen, Meet&& meet)
{
    int32_t total = 0;
    if (total + smallest >= budget) return;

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
    // never laid out. Most candidates lie below the boundary, so the test
    // goes the same way nearly every time.
    if (whole == buckets) {
        meet(~size_t{0}, ~size_t{0}, 0, nullptr, nullptr);
        return;
    }
    // Lays out the candidates of the buckets first to last (counted from
    // base), bucket after bucket, each lane after lane, and marks those
    // below mark_below.
    const auto lay_out = [&](size_t first, size_t last, size_t mark_below) {
        const size_t laid_buckets = last - first + 1;
        scratch.lane_ends.resize(laid_buckets * kLanes);
        scratch.bucket_starts.resize(laid_buckets + 1);
        int32_t* lane_ends = scratch.lane_ends.data();
        int32_t laid = 0;
        for (size_t bucket = 0; bucket < laid_buckets; ++bucket) {
            scratch.bucket_starts[bucket] = laid;
            for (size_t lane = 0; lane < kLanes; ++lane) {
                lane_ends[bucket * kLanes + lane] = laid;
                laid += static_cast<int32_t>(counts[(first + bucket) * kLanes + lane] >> 32);
            }
        }
        scratch.bucket_starts[laid_buckets] = laid;
        scratch.laid_out.resize(static_cast<size_t>(laid));
        meet(mark_below, base + first, base + last, lane_ends, scratch.laid_out.data());
    };
    // A bucket's candidates, laid out from the bucket first on: taken whole
    // when they fit, else sorted and walked key by key.
    const auto walk = [&](size_t bucket, size_t first) {
        uint64_t* begin = scratch.laid_out.data() + scratch.bucket_starts[bucket - first];
        uint64_t* end = scratch.laid_out.data() + scratch.bucket_starts[bucket - first + 1];
        const int32_t bits = bucket_bits(bucket);
        if (total + bits < budget) {
            for (const uint64_t* key = begin; key != end; ++key) mark(chosen, key_order(*key));
            total += bits;
            return;
        }
        std::sort(begin, end);
        for (const uint64_t* key = begin; key != end && total + smallest < budget; ++key) {
            const int32_t key_size = key_bits(*key);
            if (total + key_size >= budget) continue;
            total += key_size;
            mark(chosen, key_order(*key));
        }
    };

    // The first bucket that does not fit whole is laid out and walked; the
    // buckets past it only when some budget is left for the smallest
    // candidate after it, which is seldom.
    lay_out(whole, whole, base + whole);
    walk(whole, whole);
    if (whole + 1 == buckets || total + smallest >= budget) return;
    lay_out(whole + 1, buckets - 1, 0);
    for (size_t bucket = whole + 1; bucket < buckets && total + smallest < budget; ++bucket) walk(bucket, whole + 1);
}

// A rank's bucket: that of its ranking key, whose leading 32 bits are
// ~(rank - 1).
size_t rank_bucket(uint32_t rank) { return static_cast<size_t>(~(rank - 1) >> (32 - kChoiceBucketBits)); }

}  // namespace

void choose_within_budget(const uint64_t* keys, size_t count, int32_t budget, ChoiceScratch& scratch, uint64_t* chosen)
{
    if (count == 0) return;
    uint64_t lowest = ~uint64_t{0};
    uint64_t highest = 0;
    int32_t smallest = static_cast<int32_t>(kKeyEstimateMask);
    for (size_t k = 0; k < count; ++k) {
        lowest = std::min(lowest, keys[k]);
        highest = std::max(highest, keys[k]);
        smallest = std::min(smallest, key_bits(keys[k]));
    }
    // Candidate k is counted, and laid out, in lane k % kLanes.
    const size_t base = bucket_of(lowest);
    const size_t buckets = bucket_of(highest) - base + 1;
    scratch.counts.assign(buckets * kLanes, 0);
    uint64_t* counts = scratch.counts.data();
    for (size_t k = 0; k < count; ++k)
        counts[(bucket_of(keys[k]) - base) * kLanes + k % kLanes] += kOneCandidate + static_cast<uint64_t>(key_bits(keys[k]));
    choose_from_counts(counts, base, buckets, smallest, budget, scratch, chosen,
                       [keys, count, chosen](size_t mark_below, size_t laid_from, size_t laid_to, int32_t* lane_ends, uint64_t* rest) {
                           for (size_t k = 0; k < count; ++k) {
                               const uint64_t key = keys[k];
                               const size_t bucket = bucket_of(key);
                               if (bucket < mark_below) mark(chosen, key_order(key));
                               else if (bucket - laid_from <= laid_to - laid_from)
                                   rest[lane_ends[(bucket - laid_from) * kLanes + k % kLanes]++] = key;
                           }
                       });
}

void choose_ranked_within_budget(const RankedColumn* columns, size_t column_count, int32_t budget, ChoiceScratch& scratch,
                                 uint64_t* chosen)
{
    // The count: each candidate in its bucket, in the lane of its object
    // (the lane need only be the same when the candidates are laid out);
    // an entry that is none adds nothing where it would count. Every
    // column has a candidate, so the fewest bits are its columns' fewest.
    if (scratch.gathered_counts.size() < kCountSlots) scratch.gathered_counts.assign(kCountSlots, 0);
    uint64_t* counts = scratch.gathered_counts.data();
    size_t lowest = ~size_t{0};
    size_t highest = 0;
    int32_t smallest = static_cast<int32_t>(kKeyEstimateMask);
    for (size_t c = 0; c < column_count; ++c) {
        const RankedColumn& column = columns[c];
        const uint64_t one = kOneCandidate + (static_cast<uint32_t>(column.estimated_bits) & kKeyEstimateMask);
        for (size_t object = 0; object < column.objects; ++object) {
            const uint32_t rank = column.ranks[object];
            const size_t bucket = rank_bucket(rank);
            const bool candidate = rank != kNoCandidate;
            counts[bucket * kLanes + object % kLanes] += candidate ? one : 0;
            lowest = std::min(lowest, candidate ? bucket : ~size_t{0});
            highest = std::max(highest, candidate ? bucket : size_t{0});
        }
        smallest = std::min(smallest, static_cast<int32_t>(static_cast<uint32_t>(column.estimated_bits) & kKeyEstimateMask));
    }
    if (lowest > highest) return;  // no candidate, nothing counted

    choose_from_counts(counts + lowest * kLanes, lowest, highest - lowest + 1, smallest, budget, scratch, chosen,
                       [columns, column_count, chosen](size_t mark_below, size_t laid_from, size_t laid_to, int32_t* lane_ends,
                                                       uint64_t* rest) {
                           for (size_t c = 0; c < column_count; ++c) {
                               const RankedColumn& column = columns[c];
                               uint32_t order = column.first_order;
                               for (size_t object = 0; object < column.objects; ++object, order += column.order_step) {
                                   const uint32_t rank = column.ranks[object];
                                   if (rank == kNoCandidate) continue;
                                   const size_t bucket = rank_bucket(rank);
                                   if (bucket < mark_below) mark(chosen, order);
                                   else if (bucket - laid_from <= laid_to - laid_from)
                                       rest[lane_ends[(bucket - laid_from) * kLanes + object % kLanes]++] =
                                           ranked_key(rank, order, column.estimated_bits);
                               }
                           }
                       });
    std::fill(counts + lowest * kLanes, counts + (highest + 1) * kLanes, 0);
}

}  // namespace zyn::network
