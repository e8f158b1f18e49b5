#include "network/replication/replication_choice.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "network/memory/vector_lanes.h"
#include "network/replication/replication.h"

namespace zyn::network {
namespace {

// Candidates are first counted by the leading bits of their keys: buckets
// in ranking order. Only the buckets between the lowest and the highest key
// are counted.
constexpr int32_t kBucketShift = 64 - kChoiceBucketBits;

size_t bucket_of(uint64_t key) { return static_cast<size_t>(key >> kBucketShift); }

// Candidates are counted and laid out in kCountLanes lanes, taken in turn:
// consecutive candidates, which often share a bucket, then update different
// counters rather than each waiting for the store of the one before.
constexpr size_t kCountLanes = kChoiceLanes;
constexpr uint64_t kOneCandidate = uint64_t{1} << 32;
constexpr uint64_t kBitsMask = kOneCandidate - 1;
// Room past the last laid-out key: a meeting in masked lanes stores a
// group's keys whole, the lanes past those it lays out included.
constexpr size_t kLaidOutSlack = 8;

void mark(uint64_t* chosen, uint32_t order) { chosen[order / 64] |= uint64_t{1} << (order % 64); }

// A bucket's keys are walked in ascending order, as after sorting them,
// but counted out first by the next kSubBucketBits of the keys (the keys
// of a bucket share the bits above): a sub-bucket whose bits all fit is
// taken whole, unsorted, as the walk would take each of its keys, and only
// the others are sorted, each among its few. A handful of keys is sorted
// as it is.
constexpr int32_t kSubBucketBits = 5;
constexpr size_t kSubBuckets = size_t{1} << kSubBucketBits;
constexpr int32_t kSubBucketShift = kBucketShift - kSubBucketBits;
constexpr size_t kFewestCountedOut = 16;
constexpr size_t kMostInserted = 16;  // a sub-bucket of more, ties among them, is sorted

void insertion_sort(uint64_t* begin, uint64_t* end)
{
    if (end - begin < 2)
        return;
    for (uint64_t* next = begin + 1; next != end; ++next) {
        const uint64_t key = *next;
        uint64_t* at = next;
        for (; at != begin && at[-1] > key; --at)
            *at = at[-1];
        *at = key;
    }
}

// The keys from begin to end, which do not all fit: each taken in
// ascending order while it fits, until not even the smallest would.
template <typename Take, typename Bits>
void walk_bucket_keys(uint64_t* begin, uint64_t* end, int32_t& total, int32_t smallest, int32_t budget,
                      std::vector<uint64_t>& spare, Take& take, Bits& bits_of)
{
    const auto walk_sorted = [&](const uint64_t* first, const uint64_t* last) {
        for (const uint64_t* key = first; key != last && total + smallest < budget; ++key) {
            const int32_t key_size = bits_of(*key);
            if (total + key_size >= budget)
                continue;
            total += key_size;
            take(*key);
        }
    };
    // A key that does not fit now never will (the total only grows): left
    // out before the sorting. Past the first bucket that does not fit
    // whole, little budget is left, and few keys stay. The keys kept are
    // counted out by sub-bucket as they are kept.
    const auto sub_bucket = [](uint64_t key) {
        return static_cast<size_t>(key >> kSubBucketShift) & (kSubBuckets - 1);
    };
    uint32_t starts[kSubBuckets + 1] = {};
    int32_t bits[kSubBuckets] = {};
    if (total + static_cast<int32_t>(kKeyEstimateMask) < budget) {
        // No key takes more than the estimate's mask: every one fits now,
        // and is only counted.
        for (const uint64_t* key = begin; key != end; ++key) {
            const size_t sub = sub_bucket(*key);
            ++starts[sub + 1];
            bits[sub] += bits_of(*key);
        }
    } else {
        uint64_t* kept = begin;
        for (const uint64_t* key = begin; key != end; ++key) {
            const uint64_t at = *key;
            const int32_t at_bits = bits_of(at);
            const bool fits = total + at_bits < budget;
            const size_t sub = sub_bucket(at);
            *kept = at;
            kept += fits ? 1 : 0;
            starts[sub + 1] += fits ? 1 : 0;
            bits[sub] += fits ? at_bits : 0;
        }
        end = kept;
    }
    const size_t count = static_cast<size_t>(end - begin);
    if (count < kFewestCountedOut) {
        insertion_sort(begin, end);
        walk_sorted(begin, end);
        return;
    }
    for (size_t sub = 1; sub <= kSubBuckets; ++sub)
        starts[sub] += starts[sub - 1];
    if (spare.size() < count)
        spare.resize(count);
    uint64_t* laid = spare.data();
    uint32_t ends[kSubBuckets];
    std::copy(starts, starts + kSubBuckets, ends);
    for (const uint64_t* key = begin; key != end; ++key)
        laid[ends[sub_bucket(*key)]++] = *key;
    // The leading sub-buckets that fit whole are taken in one run (an
    // empty one fits whole, and takes nothing, whatever is left).
    size_t sub = 0;
    for (; sub < kSubBuckets && total + bits[sub] < budget; ++sub)
        total += bits[sub];
    for (const uint64_t* key = laid; key != laid + starts[sub]; ++key)
        take(*key);
    for (; sub < kSubBuckets && total + smallest < budget; ++sub) {
        uint64_t* first = laid + starts[sub];
        uint64_t* last = laid + starts[sub + 1];
        if (total + bits[sub] < budget) {
            for (const uint64_t* key = first; key != last; ++key)
                take(*key);
            total += bits[sub];
            continue;
        }
        if (static_cast<size_t>(last - first) <= kMostInserted)
            insertion_sort(first, last);
        else
            std::sort(first, last);
        walk_sorted(first, last);
    }
}

// Lays out the candidates of the buckets first to last of those counted
// (counts from base on, lane after lane), bucket after bucket, each lane
// after lane (a single bucket in whatever order its candidates are met),
// marks those below mark_below, and walks the buckets in turn while some
// budget is left for the smallest candidate: a bucket's candidates taken
// whole when they fit, else walked key by key in ascending order. meet,
// take and bits_of as choose_from_counts below takes them.
template <typename Meet, typename Take, typename Bits>
void walk_laid_out_buckets(const uint64_t* counts, size_t base, size_t first, size_t last, size_t mark_below,
                           int32_t& total, int32_t smallest, int32_t budget, ChoiceScratch& scratch, Meet& meet,
                           Take& take, Bits& bits_of)
{
    const size_t laid_buckets = last - first + 1;
    scratch.lane_ends.resize(laid_buckets * kCountLanes);
    scratch.bucket_starts.resize(laid_buckets + 1);
    int32_t* lane_ends = scratch.lane_ends.data();
    int32_t laid = 0;
    for (size_t bucket = 0; bucket < laid_buckets; ++bucket) {
        scratch.bucket_starts[bucket] = laid;
        for (size_t lane = 0; lane < kCountLanes; ++lane) {
            lane_ends[bucket * kCountLanes + lane] = laid;
            laid += static_cast<int32_t>(counts[(first + bucket) * kCountLanes + lane] >> 32);
        }
    }
    scratch.bucket_starts[laid_buckets] = laid;
    scratch.laid_out.resize(static_cast<size_t>(laid) + kLaidOutSlack);
    meet(mark_below, base + first, base + last, lane_ends, scratch.laid_out.data());
    for (size_t bucket = first; bucket <= last && total + smallest < budget; ++bucket) {
        uint64_t* begin = scratch.laid_out.data() + scratch.bucket_starts[bucket - first];
        uint64_t* end = scratch.laid_out.data() + scratch.bucket_starts[bucket - first + 1];
        int32_t bits = 0;
        for (size_t lane = 0; lane < kCountLanes; ++lane)
            bits += static_cast<int32_t>(counts[bucket * kCountLanes + lane] & kBitsMask);
        if (total + bits < budget) {
            for (const uint64_t* key = begin; key != end; ++key)
                take(*key);
            total += bits;
            continue;
        }
        walk_bucket_keys(begin, end, total, smallest, budget, scratch.sorting, take, bits_of);
    }
}

// The choice from the candidates counted: counts holds the counts of the
// buckets from base on (buckets of them), lane after lane. meet(mark_below,
// laid_from, laid_to, lane_ends, rest) goes once through the candidates:
// one of a bucket below mark_below is taken as it is met; the key of one of a
// bucket from laid_from to laid_to goes to rest[lane_ends[(its bucket -
// laid_from) x kCountLanes + its lane]++], its lane being the one it was counted
// in, or, when only one bucket is laid out (laid_from == laid_to), to
// rest[lane_ends[0]++] whatever its lane (the walk takes the same keys in
// any order); the others are passed over. mark_below is never past laid_from.
// take(key) takes a laid-out candidate, bits_of(key) gives its bits.
template <typename Meet, typename Take, typename Bits>
void choose_from_counts(const uint64_t* counts, size_t base, size_t buckets, int32_t smallest, int32_t budget,
                        ChoiceScratch& scratch, Meet&& meet, Take&& take, Bits&& bits_of)
{
    int32_t total = 0;
    if (total + smallest >= budget)
        return;

    // The leading buckets whose bits all fit are taken whole, unsorted, as
    // the walk would take every one of their candidates.
    size_t whole = 0;
    for (; whole < buckets; ++whole) {
        int32_t bits = 0;
        for (size_t lane = 0; lane < kCountLanes; ++lane)
            bits += static_cast<int32_t>(counts[whole * kCountLanes + lane] & kBitsMask);
        if (total + bits >= budget)
            break;
        total += bits;
    }

    // The candidates of the buckets taken whole are marked as they are met,
    // never laid out. Most candidates lie below the boundary, so the test
    // goes the same way nearly every time.
    if (whole == buckets) {
        meet(~size_t{0}, ~size_t{0}, 0, nullptr, nullptr);
        return;
    }
    // The first bucket that does not fit whole is laid out and walked; the
    // buckets past it only when some budget is left for the smallest
    // candidate after it, which is seldom.
    walk_laid_out_buckets(counts, base, whole, whole, base + whole, total, smallest, budget, scratch, meet, take,
                          bits_of);
    if (whole + 1 == buckets || total + smallest >= budget)
        return;
    walk_laid_out_buckets(counts, base, whole + 1, buckets - 1, 0, total, smallest, budget, scratch, meet, take,
                          bits_of);
}

// A rank's bucket: that of its ranking key, whose leading 32 bits are
// ~(rank - 1).
constexpr int32_t kRankBucketShift = 32 - kChoiceBucketBits;
size_t rank_bucket(uint32_t rank) { return static_cast<size_t>(~(rank - 1) >> kRankBucketShift); }

// The ranked candidates' buckets, where the choice from ranks counts and
// meets them: one pass counts, in the lane of its object (the lane need
// only be the same when the candidates are laid out), and finds the lowest
// and highest bucket; the other marks or lays out each.
struct RankCount {
    uint64_t* counts;
    size_t lowest = ~size_t{0};
    size_t highest = 0;
};
struct RankMeeting {
    size_t mark_below;
    size_t laid_from;
    size_t laid_to;
    int32_t* lane_ends;
    uint64_t* rest;
};

// A column's candidate taken: its bit in the column's chosen set.
void take_object(const RankedColumn& column, size_t object)
{
    column.chosen[object / 64] |= uint64_t{1} << (object % 64);
}

// The object of one of a column's orders. The rows' own steps divide by a
// constant: a multiply, where a division by a step read from the column
// takes many cycles.
uint32_t object_of(const RankedColumn& column, uint32_t order)
{
    const uint32_t offset = order - column.first_order;
    if (column.order_step == kAgentRowFields)
        return offset / kAgentRowFields;
    if (column.order_step == kPlayerRowFields)
        return offset / kPlayerRowFields;
    return offset / column.order_step;
}

// A candidate of a laid-out bucket, of the column numbered column_index:
// its key goes to the end of its bucket and lane, with the column's number
// where a ranking key holds the estimated bits. The orders alone order the
// keys (they are unique), and the number finds the column again, without
// a search, when the walk takes the candidate.
// When kSingle, one bucket is laid out, its keys one after another, with
// no lane to find.
template <bool kSingle>
[[gnu::always_inline]] inline void lay_out_rank(const RankedColumn& column, uint32_t column_index, size_t object,
                                                uint32_t rank, const RankMeeting& meeting)
{
    const uint32_t order = column.first_order + static_cast<uint32_t>(object) * column.order_step;
    const uint64_t key = ranked_key(rank, order, static_cast<int32_t>(column_index));
    if constexpr (kSingle) {
        meeting.rest[meeting.lane_ends[0]++] = key;
    } else {
        const size_t bucket = rank_bucket(rank);
        meeting.rest[meeting.lane_ends[(bucket - meeting.laid_from) * kCountLanes + object % kCountLanes]++] = key;
    }
}
template <bool kSingle>
void meet_rank(const RankedColumn& column, uint32_t column_index, size_t object, const RankMeeting& meeting)
{
    const uint32_t rank = column.ranks[object];
    if (rank == kNoCandidate)
        return;
    const size_t bucket = rank_bucket(rank);
    if (bucket < meeting.mark_below)
        take_object(column, object);
    else if (bucket - meeting.laid_from <= meeting.laid_to - meeting.laid_from)
        lay_out_rank<kSingle>(column, column_index, object, rank, meeting);
}

// Where an entry that is no candidate is counted: a slot of its own per
// lane, past the buckets', so that every entry adds to a slot without a
// test and the candidates' counts stay as they were. Cleared after the
// choice.
constexpr size_t kNowhereSlot = kCountSlots;

// One entry of a column, as the lanes below treat every entry.
void count_rank(const RankedColumn& column, size_t object, uint64_t one, RankCount& count)
{
    const uint32_t rank = column.ranks[object];
    const size_t bucket = rank_bucket(rank);
    const bool candidate = rank != kNoCandidate;
    count.counts[(candidate ? bucket * kCountLanes : kNowhereSlot) + object % kCountLanes] += one;
    count.lowest = std::min(count.lowest, candidate ? bucket : ~size_t{0});
    count.highest = std::max(count.highest, candidate ? bucket : size_t{0});
}

// The lanes where a comparison held, as the bits of a word.
[[gnu::always_inline]] inline uint32_t held_lanes(FourLanes::I held)
{
#if defined(__x86_64__)
    return static_cast<uint32_t>(__builtin_ia32_movmskps(reinterpret_cast<FourLanes::F>(held)));
#else
    uint32_t bits = 0;
    for (size_t lane = 0; lane < FourLanes::kCount; ++lane)
        bits |= held[lane] != 0 ? 1u << lane : 0u;
    return bits;
#endif
}
// Eight lanes: one instruction, written out, as the compiler would not
// let a function for AVX2 inline here; eight lanes run only in functions
// compiled for AVX2, which this is inlined into.
#if defined(__x86_64__)
[[gnu::always_inline]] inline uint32_t held_lanes(const EightLanes::I& held)
{
    uint32_t bits = 0;
    asm("vmovmskps %1, %0" : "=r"(bits) : "x"(held));
    return bits;
}
#else
[[gnu::always_inline]] inline uint32_t held_lanes(const EightLanes::I& held)
{
    const FourLanes::I low = __builtin_shufflevector(held, held, 0, 1, 2, 3);
    const FourLanes::I high = __builtin_shufflevector(held, held, 4, 5, 6, 7);
    return held_lanes(low) | held_lanes(high) << FourLanes::kCount;
}
#endif

// A column's whole groups of lanes counted; returns where the rest begins.
// Every entry adds to its slot: a candidate to its bucket's, one that is
// no candidate (whose bucket works out as 0) to the nowhere slot of its lane.
template <typename L>
[[gnu::always_inline]] inline size_t count_rank_lanes(const RankedColumn& column, uint64_t one, RankCount& count)
{
    using U = typename L::U;
    constexpr size_t kWidth = L::kCount;
    static_assert(kWidth % kCountLanes == 0, "a group's first object starts a lane round");
    U lane{};
    for (size_t at = 0; at < kWidth; ++at)
        lane[at] = static_cast<uint32_t>(at % kCountLanes);
    const U nowhere = U{} + static_cast<uint32_t>(kNowhereSlot);
    // Lanes of no candidate stay out: all ones for the lowest, 0 for the highest.
    U lowest = ~U{};
    U highest = U{};
    // In locals: the stores to the counts could otherwise change them.
    uint64_t* const counts = count.counts;
    const uint32_t* const ranks = column.ranks;
    const size_t objects = column.objects;
    size_t object = 0;
    for (; object + kWidth <= objects; object += kWidth) {
        U rank;
        std::memcpy(&rank, ranks + object, sizeof(rank));
        const U candidate = reinterpret_cast<U>(rank != U{});
        const U bucket = ~(rank - 1u) >> kRankBucketShift;
        const U low = bucket | ~candidate;
        const U high = bucket & candidate;
        lowest = low < lowest ? low : lowest;
        highest = high > highest ? high : highest;
        const U slot = bucket * static_cast<uint32_t>(kCountLanes) + lane + (nowhere & ~candidate);
#pragma GCC unroll 8
        for (size_t at = 0; at < kWidth; ++at)
            counts[slot[at]] += one;
        // A barrier for the compiler alone, no instruction: without it GCC
        // keeps every count it adds in a register as well and stores them
        // all again after the loop, a store more per entry.
        asm volatile("" ::: "memory");
    }
    uint32_t lows[kWidth];
    uint32_t highs[kWidth];
    std::memcpy(lows, &lowest, sizeof(lows));
    std::memcpy(highs, &highest, sizeof(highs));
    size_t low = count.lowest;
    size_t high = count.highest;
    for (size_t at = 0; at < kWidth; ++at) {
        if (lows[at] != ~uint32_t{0})
            low = std::min(low, static_cast<size_t>(lows[at]));
        high = std::max(high, static_cast<size_t>(highs[at]));
    }
    count.lowest = low;
    count.highest = high;
    return object;
}

// The meeting's bounds on the ranks themselves: a candidate's bucket falls
// as its rank rises, so its bucket is below bucket_limit exactly when its
// rank is above rank_bound(bucket_limit), and 0, no candidate, is above no
// bound. Ranks compare as signed lanes once their top bit is flipped.
constexpr uint32_t kRankSignBit = 0x80000000u;
uint32_t rank_bound(size_t bucket_limit)
{
    constexpr size_t kNoBucket = size_t{1} << kChoiceBucketBits;
    if (bucket_limit == 0)
        return ~uint32_t{0};
    if (bucket_limit >= kNoBucket)
        return 0;
    return static_cast<uint32_t>(kNoBucket - bucket_limit) << kRankBucketShift;
}

// The meeting's three bounds as signed lanes compare them: marked above
// the first, laid out above the second and at most the third.
struct SignedRankBounds {
    int32_t marked_above;
    int32_t laid_above;
    int32_t laid_at_most;
};
SignedRankBounds signed_rank_bounds(const RankMeeting& meeting)
{
    const auto signed_bound = [](uint32_t bound) { return static_cast<int32_t>(bound ^ kRankSignBit); };
    const bool lays_out = meeting.laid_from <= meeting.laid_to;
    return SignedRankBounds{signed_bound(rank_bound(meeting.mark_below)),
                            signed_bound(lays_out ? rank_bound(meeting.laid_to + 1) : ~uint32_t{0}),
                            signed_bound(lays_out ? rank_bound(meeting.laid_from) : 0)};
}

// A column's whole groups of lanes met; returns where the rest begins. A
// group's marked candidates lie in one word of the chosen set (kWidth
// divides 64); the laid-out ones, which are few, are laid out one by one.
template <typename L, bool kSingle>
[[gnu::always_inline]] inline size_t meet_rank_lanes(const RankedColumn& column, uint32_t column_index,
                                                     const RankMeeting& meeting)
{
    using U = typename L::U;
    using I = typename L::I;
    constexpr size_t kWidth = L::kCount;
    const auto signed_bound = [](uint32_t bound) { return static_cast<int32_t>(bound ^ kRankSignBit); };
    // Marked: a bucket below mark_below. Laid out: a bucket from laid_from
    // to laid_to, none when laid_from is past laid_to.
    const bool lays_out = meeting.laid_from <= meeting.laid_to;
    const I marked_above = I{} + signed_bound(rank_bound(meeting.mark_below));
    const I laid_above = I{} + signed_bound(lays_out ? rank_bound(meeting.laid_to + 1) : ~uint32_t{0});
    const I laid_at_most = I{} + signed_bound(lays_out ? rank_bound(meeting.laid_from) : 0);
    // In locals: the stores to the chosen set could otherwise change them.
    const uint32_t* const ranks = column.ranks;
    const size_t objects = column.objects;
    uint64_t* const chosen = column.chosen;
    size_t object = 0;
    for (; object + kWidth <= objects; object += kWidth) {
        U rank;
        std::memcpy(&rank, ranks + object, sizeof(rank));
        const I signed_rank = reinterpret_cast<I>(rank ^ kRankSignBit);
        const I marked = signed_rank > marked_above;
        const I laid = (signed_rank > laid_above) & ~(signed_rank > laid_at_most);
        chosen[object / 64] |= static_cast<uint64_t>(held_lanes(marked)) << (object % 64);
        for (uint32_t lanes = held_lanes(laid); lanes != 0; lanes &= lanes - 1) {
            const size_t at = object + static_cast<size_t>(std::countr_zero(lanes));
            lay_out_rank<kSingle>(column, column_index, at, ranks[at], meeting);
        }
    }
    return object;
}

void count_ranks_four(const RankedColumn& column, uint64_t one, RankCount& count)
{
    for (size_t object = count_rank_lanes<FourLanes>(column, one, count); object < column.objects; ++object)
        count_rank(column, object, one, count);
}
template <bool kSingle>
void meet_ranks_four(const RankedColumn& column, uint32_t column_index, const RankMeeting& meeting)
{
    for (size_t object = meet_rank_lanes<FourLanes, kSingle>(column, column_index, meeting); object < column.objects;
         ++object)
        meet_rank<kSingle>(column, column_index, object, meeting);
}
#if defined(__x86_64__)
// Eight lanes counted with the AVX2 instructions the generic lanes take
// three for. A candidate's bucket falls as its rank rises, so the lowest
// bucket is that of the highest rank and the highest that of the lowest
// candidate's rank: an unsigned maximum of the ranks (0, no candidate,
// never above a candidate's) and a minimum of the ranks less one (0 less
// one, all ones, never below a candidate's).
[[gnu::target("avx2")]] void count_ranks_eight(const RankedColumn& column, uint64_t one, RankCount& count)
{
    constexpr size_t kWidth = EightLanes::kCount;
    static_assert(kWidth % kCountLanes == 0, "a group's first object starts a lane round");
    static_assert(kNowhereSlot % kCountLanes == 0 && kNowhereSlot >= kCountSlots,
                  "the nowhere slots lie past every bucket's");
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 0, 1, 2, 3);
    const __m256i nowhere = _mm256_set1_epi32(static_cast<int32_t>(kNowhereSlot));
    const __m256i all_ones = _mm256_set1_epi32(-1);
    const __m256i bucket_slots = _mm256_set1_epi32(static_cast<int32_t>(~(kCountLanes - 1)));
    constexpr int32_t kSlotShift = kRankBucketShift - std::countr_zero(kCountLanes);
    __m256i highest_rank = _mm256_setzero_si256();
    __m256i lowest_rank_less_one = all_ones;
    // In locals: the stores to the counts could otherwise change them.
    uint64_t* const counts = count.counts;
    const uint32_t* const ranks = column.ranks;
    const size_t objects = column.objects;
    size_t object = 0;
    for (; object + kWidth <= objects; object += kWidth) {
        const __m256i rank = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ranks + object));
        highest_rank = _mm256_max_epu32(highest_rank, rank);
        lowest_rank_less_one = _mm256_min_epu32(lowest_rank_less_one, _mm256_add_epi32(rank, all_ones));
        // The bucket, ~(rank - 1) >> shift, is (0 - rank) >> shift; times the
        // lanes, in the lane of the object; no candidate in its nowhere slot.
        const __m256i bucket_slot = _mm256_and_si256(_mm256_srli_epi32(_mm256_sub_epi32(_mm256_setzero_si256(), rank),
                                                                       kSlotShift),
                                                     bucket_slots);
        const __m256i no_candidate = _mm256_and_si256(_mm256_cmpeq_epi32(rank, _mm256_setzero_si256()), nowhere);
        alignas(32) uint32_t slots[kWidth];
        _mm256_store_si256(reinterpret_cast<__m256i*>(slots),
                           _mm256_or_si256(_mm256_or_si256(bucket_slot, lane), no_candidate));
#pragma GCC unroll 8
        for (size_t at = 0; at < kWidth; ++at)
            counts[slots[at]] += one;
    }
    alignas(32) uint32_t highest[kWidth];
    alignas(32) uint32_t lowest_less_one[kWidth];
    _mm256_store_si256(reinterpret_cast<__m256i*>(highest), highest_rank);
    _mm256_store_si256(reinterpret_cast<__m256i*>(lowest_less_one), lowest_rank_less_one);
    const uint32_t most = *std::max_element(highest, highest + kWidth);
    const uint32_t least_less_one = *std::min_element(lowest_less_one, lowest_less_one + kWidth);
    if (most != kNoCandidate)
        count.lowest = std::min(count.lowest, rank_bucket(most));
    if (least_less_one != ~uint32_t{0})
        count.highest = std::max(count.highest, rank_bucket(least_less_one + 1));
    for (; object < objects; ++object)
        count_rank(column, object, one, count);
}
// For four 64-bit lanes and each mask of them: the 32-bit moves that
// bring the held lanes, in order, to the front, and how many are held.
struct HeldLaneMoves {
    alignas(32) uint32_t moves[16][8];
    uint32_t counts[16];
};
constexpr HeldLaneMoves make_held_lane_moves()
{
    constexpr uint32_t kWideLanes = 4;
    HeldLaneMoves table{};
    for (uint32_t mask = 0; mask < 16; ++mask) {
        uint32_t at = 0;
        for (uint32_t lane = 0; lane < kWideLanes; ++lane) {
            if ((mask >> lane & 1u) == 0)
                continue;
            table.moves[mask][2 * at] = 2 * lane;
            table.moves[mask][2 * at + 1] = 2 * lane + 1;
            ++at;
        }
        table.counts[mask] = at;
    }
    return table;
}
inline constexpr HeldLaneMoves kHeldLaneMoves = make_held_lane_moves();

// The keys of a group's laid-out candidates, four lanes at a time, moved
// to the front and stored whole at rest + end: the same keys in the same
// order as laying them out one by one, with no branch on which lanes hold
// one (the laid-out candidates lie few and scattered among the others, so
// such a branch is often mispredicted). The store writes up to four keys
// past the last, which the laid-out keys have room for (kLaidOutSlack).
[[gnu::target("avx2")]] inline int32_t store_held_keys(__m256i keys, uint32_t held, uint64_t* rest, int32_t end)
{
    const __m256i moves = _mm256_load_si256(reinterpret_cast<const __m256i*>(kHeldLaneMoves.moves[held]));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(rest + end), _mm256_permutevar8x32_epi32(keys, moves));
    return end + static_cast<int32_t>(kHeldLaneMoves.counts[held]);
}

// A group's first key in one lane: its object's order << kKeyOrderShift |
// the column's number; later groups add the column's step times eight.
uint64_t first_lane_key(const RankedColumn& column, uint32_t column_index, size_t lane)
{
    const uint32_t order = column.first_order + static_cast<uint32_t>(lane) * column.order_step;
    return order << kKeyOrderShift | (column_index & kKeyEstimateMask);
}

// The meeting's signed bounds in every lane, as both eight-lane forms compare them.
struct RankLaneBounds {
    __m256i sign;
    __m256i marked_above;
    __m256i laid_above;
    __m256i laid_at_most;
};
[[gnu::target("avx2")]] inline RankLaneBounds rank_lane_bounds(const RankMeeting& meeting)
{
    const SignedRankBounds bounds = signed_rank_bounds(meeting);
    return {_mm256_set1_epi32(static_cast<int32_t>(kRankSignBit)), _mm256_set1_epi32(bounds.marked_above),
            _mm256_set1_epi32(bounds.laid_above), _mm256_set1_epi32(bounds.laid_at_most)};
}

// Eight lanes met with AVX2. With one bucket laid out, its keys are made in
// the lanes (as the masked form makes them) and stored by store_held_keys,
// in the groups that hold any; a chosen word's eight groups set its marks
// in one store.
template <bool kSingle>
[[gnu::target("avx2")]] void meet_ranks_eight(const RankedColumn& column, uint32_t column_index,
                                              const RankMeeting& meeting)
{
    if constexpr (!kSingle) {
        for (size_t object = meet_rank_lanes<EightLanes, kSingle>(column, column_index, meeting);
             object < column.objects; ++object)
            meet_rank<kSingle>(column, column_index, object, meeting);
    } else {
        constexpr size_t kWidth = EightLanes::kCount;
        constexpr uint32_t kHalfMask = 0xF;
        constexpr int32_t kHalfLanes = 4;
        const auto [sign, marked_above, laid_above, laid_at_most] = rank_lane_bounds(meeting);
        // In locals: the stores to the chosen set and the laid-out keys could
        // otherwise change them.
        const uint32_t* const ranks = column.ranks;
        const size_t objects = column.objects;
        uint64_t* const chosen = column.chosen;
        uint64_t* const rest = meeting.rest;
        alignas(32) uint64_t first_keys[kWidth];
        for (size_t lane = 0; lane < kWidth; ++lane)
            first_keys[lane] = first_lane_key(column, column_index, lane);
        __m256i low_keys = _mm256_load_si256(reinterpret_cast<const __m256i*>(first_keys));
        __m256i high_keys = _mm256_load_si256(reinterpret_cast<const __m256i*>(first_keys + kHalfLanes));
        // The keys' order from one group to the next.
        const uint64_t group_step = static_cast<uint64_t>(static_cast<uint32_t>(kWidth * column.order_step)
                                                          << kKeyOrderShift);
        int32_t laid_end = meeting.lane_ends[0];
        // A group of eight, group groups past the one whose keys low_keys
        // and high_keys hold: its marked candidates as the low bits of the
        // result, its laid-out keys stored (made only in a group that
        // holds one).
        const auto meet_group = [&](size_t object, uint32_t group) __attribute__((always_inline, target("avx2")))
        {
            const __m256i rank = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ranks + object));
            const __m256i signed_rank = _mm256_xor_si256(rank, sign);
            const uint32_t marked = static_cast<uint32_t>(
                _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(signed_rank, marked_above))));
            const __m256i laid_lanes = _mm256_andnot_si256(_mm256_cmpgt_epi32(signed_rank, laid_at_most),
                                                           _mm256_cmpgt_epi32(signed_rank, laid_above));
            const uint32_t laid = static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(laid_lanes)));
            // Most groups hold none of the bucket's few candidates (a packet's
            // a few dozen among well over a thousand entries), and then make
            // no keys.
            if (laid != 0) {
                const __m256i step = _mm256_set1_epi64x(static_cast<int64_t>(group * group_step));
                // The leading 32 bits of a key, ~(rank - 1), are 0 - rank.
                const __m256i leading = _mm256_sub_epi32(_mm256_setzero_si256(), rank);
                const __m256i low =
                    _mm256_or_si256(_mm256_slli_epi64(_mm256_cvtepu32_epi64(_mm256_castsi256_si128(leading)), 32),
                                    _mm256_add_epi64(low_keys, step));
                const __m256i high =
                    _mm256_or_si256(_mm256_slli_epi64(_mm256_cvtepu32_epi64(_mm256_extracti128_si256(leading, 1)), 32),
                                    _mm256_add_epi64(high_keys, step));
                laid_end = store_held_keys(low, laid & kHalfMask, rest, laid_end);
                laid_end = store_held_keys(high, laid >> kHalfLanes, rest, laid_end);
            }
            return marked;
        };
        // A chosen word's groups met together: their marks go into the
        // word once, where each group's would load and store it, and the
        // keys move on by the word's groups.
        constexpr size_t kWordObjects = 64;
        constexpr uint32_t kGroupsPerWord = kWordObjects / kWidth;
        const __m256i word_step = _mm256_set1_epi64x(static_cast<int64_t>(kGroupsPerWord * group_step));
        size_t object = 0;
        for (; object + kWordObjects <= objects; object += kWordObjects) {
            uint64_t marked = 0;
#pragma GCC unroll 8
            for (uint32_t group = 0; group < kGroupsPerWord; ++group)
                marked |= static_cast<uint64_t>(meet_group(object + group * kWidth, group)) << (group * kWidth);
            chosen[object / kWordObjects] |= marked;
            low_keys = _mm256_add_epi64(low_keys, word_step);
            high_keys = _mm256_add_epi64(high_keys, word_step);
        }
        for (uint32_t group = 0; object + kWidth <= objects; object += kWidth, ++group)
            chosen[object / kWordObjects] |= static_cast<uint64_t>(meet_group(object, group))
                                             << (object % kWordObjects);
        meeting.lane_ends[0] = laid_end;
        for (; object < objects; ++object)
            meet_rank<kSingle>(column, column_index, object, meeting);
    }
}
// Eight lanes compared into masks (AVX-512 with its narrower forms): a
// group's marked candidates are one mask, and its laid-out keys, when one
// bucket is laid out, are packed together and stored whole, whichever
// lanes hold one, with no branch on them (the laid-out candidates lie few
// and scattered among the others, so a branch on them is often
// mispredicted). The keys are made in the lanes: the leading 32 bits,
// ~(rank - 1), are 0 - rank, and the order rises by the column's step
// from object to object. Past the last key the store writes up to a
// group's keys more, which the laid-out keys have room for
// (kLaidOutSlack).
template <bool kSingle>
[[gnu::target("avx2,avx512f,avx512vl")]] void meet_ranks_masked(const RankedColumn& column, uint32_t column_index,
                                                                const RankMeeting& meeting)
{
    using U32x8 = uint32_t __attribute__((vector_size(32)));
    using U64x8 = uint64_t __attribute__((vector_size(64)));
    constexpr size_t kWidth = EightLanes::kCount;
    const auto [sign, marked_above, laid_above, laid_at_most] = rank_lane_bounds(meeting);
    // In locals: the stores to the chosen set and the laid-out keys could
    // otherwise change them.
    const uint32_t* const ranks = column.ranks;
    const size_t objects = column.objects;
    uint64_t* const chosen = column.chosen;
    uint64_t* const rest = meeting.rest;
    U64x8 low_keys;
    for (size_t lane = 0; lane < kWidth; ++lane)
        low_keys[lane] = first_lane_key(column, column_index, lane);
    const uint64_t group_step = static_cast<uint32_t>(kWidth * column.order_step) << kKeyOrderShift;
    int32_t laid_end = kSingle ? meeting.lane_ends[0] : 0;
    size_t object = 0;
    for (; object + kWidth <= objects; object += kWidth, low_keys += group_step) {
        const __m256i rank = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ranks + object));
        const __m256i signed_rank = _mm256_xor_si256(rank, sign);
        const __mmask8 marked = _mm256_cmpgt_epi32_mask(signed_rank, marked_above);
        const __mmask8 laid = _mm256_mask_cmple_epi32_mask(_mm256_cmpgt_epi32_mask(signed_rank, laid_above),
                                                           signed_rank, laid_at_most);
        chosen[object / 64] |= static_cast<uint64_t>(marked) << (object % 64);
        if constexpr (kSingle) {
            const U32x8 high = reinterpret_cast<U32x8>(_mm256_sub_epi32(_mm256_setzero_si256(), rank));
            const U64x8 keys = __builtin_convertvector(high, U64x8) << 32 | low_keys;
            _mm512_storeu_si512(rest + laid_end, _mm512_maskz_compress_epi64(laid, reinterpret_cast<__m512i>(keys)));
            laid_end += std::popcount(static_cast<uint32_t>(laid));
        } else {
            for (uint32_t lanes = laid; lanes != 0; lanes &= lanes - 1) {
                const size_t at = object + static_cast<size_t>(std::countr_zero(lanes));
                lay_out_rank<kSingle>(column, column_index, at, ranks[at], meeting);
            }
        }
    }
    if constexpr (kSingle)
        meeting.lane_ends[0] = laid_end;
    for (; object < objects; ++object)
        meet_rank<kSingle>(column, column_index, object, meeting);
}
#else
void count_ranks_eight(const RankedColumn& column, uint64_t one, RankCount& count)
{
    count_ranks_four(column, one, count);
}
template <bool kSingle>
void meet_ranks_eight(const RankedColumn& column, uint32_t column_index, const RankMeeting& meeting)
{
    meet_ranks_four<kSingle>(column, column_index, meeting);
}
template <bool kSingle>
void meet_ranks_masked(const RankedColumn& column, uint32_t column_index, const RankMeeting& meeting)
{
    meet_ranks_four<kSingle>(column, column_index, meeting);
}
#endif

// What the candidates ranked above a bound come to, across the columns:
// their number and their estimated bits.
struct RankedAbove {
    int64_t count = 0;
    int64_t bits = 0;
};
// The highest rank and the lowest candidate's rank less one, across the
// columns (0 and all ones when there is no candidate).
struct RankExtremes {
    uint32_t highest = 0;
    uint32_t lowest_less_one = ~uint32_t{0};
};

#if defined(__x86_64__)
// Sixteen ranks a compare, the tail under a mask that loads zeros: no
// candidate, above no bound and neither extreme.
[[gnu::target("avx2,avx512f,avx512vl,popcnt")]] RankedAbove ranked_above_masked(const RankedColumn* columns,
                                                                                size_t column_count, uint32_t bound)
{
    constexpr size_t kWidth = 16;
    const __m512i limit = _mm512_set1_epi32(static_cast<int32_t>(bound));
    RankedAbove above;
    for (size_t c = 0; c < column_count; ++c) {
        const uint32_t* const ranks = columns[c].ranks;
        const size_t objects = columns[c].objects;
        int64_t count = 0;
        size_t object = 0;
        for (; object + kWidth <= objects; object += kWidth)
            count += std::popcount(
                static_cast<uint32_t>(_mm512_cmpgt_epu32_mask(_mm512_loadu_si512(ranks + object), limit)));
        if (object < objects) {
            const __mmask16 tail = static_cast<__mmask16>((1u << (objects - object)) - 1);
            count += std::popcount(
                static_cast<uint32_t>(_mm512_cmpgt_epu32_mask(_mm512_maskz_loadu_epi32(tail, ranks + object), limit)));
        }
        above.count += count;
        above.bits += count * (static_cast<uint32_t>(columns[c].estimated_bits) & kKeyEstimateMask);
    }
    return above;
}
// In vector lanes of the compiler's: GCC's own unsigned minimum and maximum
// intrinsics warn of lanes left undefined.
[[gnu::target("avx2,avx512f,avx512vl")]] RankExtremes rank_extremes_masked(const RankedColumn* columns,
                                                                           size_t column_count)
{
    using U32x16 = uint32_t __attribute__((vector_size(64)));
    constexpr size_t kWidth = 16;
    U32x16 highest = U32x16{} + 0u;
    U32x16 lowest_less_one = ~highest;
    const auto add = [&](const U32x16& rank) {
        highest = rank > highest ? rank : highest;
        const U32x16 less_one = rank - 1u;
        lowest_less_one = less_one < lowest_less_one ? less_one : lowest_less_one;
    };
    for (size_t c = 0; c < column_count; ++c) {
        const uint32_t* const ranks = columns[c].ranks;
        const size_t objects = columns[c].objects;
        size_t object = 0;
        for (; object + kWidth <= objects; object += kWidth) {
            U32x16 rank;
            std::memcpy(&rank, ranks + object, sizeof(rank));
            add(rank);
        }
        if (object < objects) {
            const __mmask16 tail = static_cast<__mmask16>((1u << (objects - object)) - 1);
            add(reinterpret_cast<U32x16>(_mm512_maskz_loadu_epi32(tail, ranks + object)));
        }
    }
    RankExtremes extremes;
    for (size_t lane = 0; lane < kWidth; ++lane) {
        extremes.highest = std::max(extremes.highest, highest[lane]);
        extremes.lowest_less_one = std::min(extremes.lowest_less_one, lowest_less_one[lane]);
    }
    return extremes;
}
// The same in eight lanes of AVX2: each comparison's true (all ones, -1)
// is subtracted from a count per lane, two groups a step so that the two
// counts do not wait on each other; unsigned ranks compare as signed
// lanes once their top bit is flipped. A column's last few ranks are
// loaded under a mask and its lanes' counts added in the lanes, where
// one by one they took a step each.
[[gnu::target("avx2")]] RankedAbove ranked_above_eight(const RankedColumn* columns, size_t column_count, uint32_t bound)
{
    constexpr size_t kWidth = EightLanes::kCount;
    const __m256i sign = _mm256_set1_epi32(static_cast<int32_t>(kRankSignBit));
    const __m256i limit = _mm256_set1_epi32(static_cast<int32_t>(bound ^ kRankSignBit));
    const __m256i lane_numbers = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    // Shuffles of four 32-bit lanes: (2, 3, 0, 1) and (1, 0, 3, 2).
    constexpr int kSwapHalves = 0x4E;
    constexpr int kSwapNeighbours = 0xB1;
    RankedAbove above;
    for (size_t c = 0; c < column_count; ++c) {
        const uint32_t* const ranks = columns[c].ranks;
        const size_t objects = columns[c].objects;
        __m256i first = _mm256_setzero_si256();
        __m256i second = _mm256_setzero_si256();
        size_t object = 0;
        for (; object + 2 * kWidth <= objects; object += 2 * kWidth) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ranks + object));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ranks + object + kWidth));
            first = _mm256_sub_epi32(first, _mm256_cmpgt_epi32(_mm256_xor_si256(a, sign), limit));
            second = _mm256_sub_epi32(second, _mm256_cmpgt_epi32(_mm256_xor_si256(b, sign), limit));
        }
        if (object + kWidth <= objects) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ranks + object));
            first = _mm256_sub_epi32(first, _mm256_cmpgt_epi32(_mm256_xor_si256(a, sign), limit));
            object += kWidth;
        }
        // The last few in lanes too, the lanes past them loaded as 0,
        // which is above no bound.
        if (object < objects) {
            const __m256i in_tail = _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int32_t>(objects - object)),
                                                       lane_numbers);
            const __m256i a = _mm256_maskload_epi32(reinterpret_cast<const int*>(ranks + object), in_tail);
            second = _mm256_sub_epi32(second, _mm256_cmpgt_epi32(_mm256_xor_si256(a, sign), limit));
        }
        const __m256i both = _mm256_add_epi32(first, second);
        __m128i sum = _mm_add_epi32(_mm256_castsi256_si128(both), _mm256_extracti128_si256(both, 1));
        sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, kSwapHalves));
        sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, kSwapNeighbours));
        const int64_t count = static_cast<uint32_t>(_mm_cvtsi128_si32(sum));
        above.count += count;
        above.bits += count * (static_cast<uint32_t>(columns[c].estimated_bits) & kKeyEstimateMask);
    }
    return above;
}
[[gnu::target("avx2")]] RankExtremes rank_extremes_eight(const RankedColumn* columns, size_t column_count)
{
    constexpr size_t kWidth = EightLanes::kCount;
    const __m256i all_ones = _mm256_set1_epi32(-1);
    __m256i highest = _mm256_setzero_si256();
    __m256i lowest_less_one = all_ones;
    RankExtremes extremes;
    for (size_t c = 0; c < column_count; ++c) {
        const uint32_t* const ranks = columns[c].ranks;
        const size_t objects = columns[c].objects;
        size_t object = 0;
        for (; object + kWidth <= objects; object += kWidth) {
            const __m256i rank = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ranks + object));
            highest = _mm256_max_epu32(highest, rank);
            lowest_less_one = _mm256_min_epu32(lowest_less_one, _mm256_add_epi32(rank, all_ones));
        }
        for (; object < objects; ++object) {
            extremes.highest = std::max(extremes.highest, ranks[object]);
            extremes.lowest_less_one = std::min(extremes.lowest_less_one, ranks[object] - 1);
        }
    }
    alignas(32) uint32_t highs[kWidth];
    alignas(32) uint32_t lows[kWidth];
    _mm256_store_si256(reinterpret_cast<__m256i*>(highs), highest);
    _mm256_store_si256(reinterpret_cast<__m256i*>(lows), lowest_less_one);
    for (size_t lane = 0; lane < kWidth; ++lane) {
        extremes.highest = std::max(extremes.highest, highs[lane]);
        extremes.lowest_less_one = std::min(extremes.lowest_less_one, lows[lane]);
    }
    return extremes;
}
#else
RankedAbove ranked_above_masked(const RankedColumn* columns, size_t column_count, uint32_t bound)
{
    RankedAbove above;
    for (size_t c = 0; c < column_count; ++c) {
        int64_t count = 0;
        for (size_t object = 0; object < columns[c].objects; ++object)
            count += columns[c].ranks[object] > bound ? 1 : 0;
        above.count += count;
        above.bits += count * (static_cast<uint32_t>(columns[c].estimated_bits) & kKeyEstimateMask);
    }
    return above;
}
RankExtremes rank_extremes_masked(const RankedColumn* columns, size_t column_count)
{
    RankExtremes extremes;
    for (size_t c = 0; c < column_count; ++c)
        for (size_t object = 0; object < columns[c].objects; ++object) {
            extremes.highest = std::max(extremes.highest, columns[c].ranks[object]);
            extremes.lowest_less_one = std::min(extremes.lowest_less_one, columns[c].ranks[object] - 1);
        }
    return extremes;
}
RankedAbove ranked_above_eight(const RankedColumn* columns, size_t column_count, uint32_t bound)
{
    return ranked_above_masked(columns, column_count, bound);
}
RankExtremes rank_extremes_eight(const RankedColumn* columns, size_t column_count)
{
    return rank_extremes_masked(columns, column_count);
}
#endif

// The boundary the choice from ranks searches for: the first bucket whose
// candidates, with those of every bucket before, no longer fit (none, past
// the last bucket, when every candidate fits), with what the candidates of
// the buckets before it and up to it, it included, come to.
constexpr size_t kBucketCount = size_t{1} << kChoiceBucketBits;
struct BoundarySearch {
    size_t boundary = kBucketCount;
    RankedAbove below;
    RankedAbove through;
};

// Each step counts the candidates ranked above one bucket's bound in every
// column (the buckets up to bucket b, b included, hold the candidates
// ranked above rank_bound(b + 1)), a pass over the ranks; the counts only
// grow from bucket to bucket, so the boundary is the one bucket whose step
// reaches the budget where the step before does not. The steps start at
// the boundary the thread's last choice found (the hint): a server's
// packets to its clients, built one after another, most often end in the
// same bucket or the next, and then two steps find it, where halving the
// span of the ranked buckets takes five or six and a pass for the span.
// From a hint that misses, the steps go out from it by doubling, then
// halve what is left. Whatever the hint, the boundary and its counts are
// the same.
template <typename Above>
BoundarySearch search_boundary(int32_t budget, size_t hint, Above& ranked_above)
{
    BoundarySearch found;
    // The boundary lies from first to past (past == kBucketCount: none
    // known to reach the budget); below holds the buckets' before first,
    // through those up to past, past included.
    size_t first = 0;
    size_t past = kBucketCount;
    const auto step_at = [&](size_t bucket) {
        const RankedAbove above = ranked_above(rank_bound(bucket + 1));
        if (above.bits >= budget) {
            past = bucket;
            found.through = above;
            return true;
        }
        first = bucket + 1;
        found.below = above;
        return false;
    };
    if (step_at(std::min(hint, kBucketCount - 1))) {
        for (size_t step = 1; first < past && step_at(past - std::min(step, past - first)); step *= 2) {
        }
    } else {
        for (size_t step = 1; first < past && !step_at(first - 1 + std::min(step, past - first)); step *= 2) {
        }
    }
    while (first < past)
        step_at(first + (past - first) / 2);
    found.boundary = first;
    return found;
}

// Every column's candidates met in the lanes given, as meet of
// choose_from_counts meets them (each column numbered by its place).
void meet_columns(const RankedColumn* columns, size_t column_count, ChoiceLanes lanes, const RankMeeting& meeting)
{
    const auto meet_all = [&]<bool kSingle>() {
        for (size_t c = 0; c < column_count; ++c) {
            const uint32_t index = static_cast<uint32_t>(c);
            switch (lanes) {
            case ChoiceLanes::eight_masked:
                meet_ranks_masked<kSingle>(columns[c], index, meeting);
                break;
            case ChoiceLanes::eight:
                meet_ranks_eight<kSingle>(columns[c], index, meeting);
                break;
            case ChoiceLanes::four:
                meet_ranks_four<kSingle>(columns[c], index, meeting);
                break;
            }
        }
    };
    if (meeting.laid_from == meeting.laid_to)
        meet_all.template operator()<true>();
    else
        meet_all.template operator()<false>();
}

// The buckets about the boundary the thread's last choice found (the
// hint), met in one pass over the ranks: a server's packets built one
// after another most often end in the bucket of the last one or in one
// next to it (nine in ten of a busy server's), where the search takes two
// or three passes and the meeting one more. The pass compares each rank
// with the bounds of the window's buckets, so that it marks the buckets
// before the window, sets each window bucket's candidates apart and
// counts what lies above each bound, all at once.
constexpr size_t kWindowBuckets = 3;
constexpr size_t kWindowBounds = kWindowBuckets + 1;
constexpr size_t kWindowWordObjects = 64;

size_t window_words(const RankedColumn& column)
{
    return (column.objects + kWindowWordObjects - 1) / kWindowWordObjects;
}

#if defined(__x86_64__)
// One column's ranks against the window's bounds (bounds[k]: the buckets
// before the window's first + k hold the ranks above it): the candidates
// of the buckets before the window marked in the chosen set, those of
// window bucket k set in sets[k x words + word], and the candidates
// above each bound counted in above[k].
//
// A group of eight ranks is compared with the four bounds and the four
// comparisons packed into one movemask: per bound, a nibble for the
// group's first four objects (bits 4k) and one for its last four (bits 16
// + 4k). A word's eight groups are then turned into the four bounds'
// words at once: two swaps put each bound's two nibbles side by side, a
// byte a bound, and two shuffles gather each bound's bytes of the eight
// groups into its word.
[[gnu::target("avx2,popcnt")]] void sort_into_window_eight(const RankedColumn& column,
                                                           const uint32_t (&bounds)[kWindowBounds], uint64_t* sets,
                                                           int64_t (&above)[kWindowBounds])
{
    static_assert(kWindowBounds == 4, "four comparisons pack into one movemask");
    constexpr size_t kWidth = EightLanes::kCount;
    constexpr size_t kGroups = kWindowWordObjects / kWidth;
    const __m256i sign = _mm256_set1_epi32(static_cast<int32_t>(kRankSignBit));
    __m256i limits[kWindowBounds];
    for (size_t k = 0; k < kWindowBounds; ++k)
        limits[k] = _mm256_set1_epi32(static_cast<int32_t>(bounds[k] ^ kRankSignBit));
    // Within each 128-bit half, the bytes of each bound's four groups
    // together (byte k of each 32-bit lane), then across the halves each
    // bound's two runs of four side by side.
    const __m256i bytes_by_bound = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0, 4, 8, 12,
                                                    1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    const __m256i runs_by_bound = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    // The swaps: the second byte with the third, then the second nibble of
    // each half with the third.
    constexpr int kByteSwapShift = 8;
    constexpr int kNibbleSwapShift = 4;
    const __m256i byte_swap_mask = _mm256_set1_epi32(0x0000FF00);
    const __m256i nibble_swap_mask = _mm256_set1_epi32(0x00F000F0);
    // In locals: the stores to the chosen set and the window's sets could
    // otherwise change them.
    const uint32_t* const ranks = column.ranks;
    const size_t objects = column.objects;
    uint64_t* const chosen = column.chosen;
    const size_t words = window_words(column);
    const auto pack_ranks = [&](__m256i loaded) __attribute__((always_inline, target("avx2")))
    {
        const __m256i rank = _mm256_xor_si256(loaded, sign);
        const __m256i low = _mm256_packs_epi32(_mm256_cmpgt_epi32(rank, limits[0]),
                                               _mm256_cmpgt_epi32(rank, limits[1]));
        const __m256i high = _mm256_packs_epi32(_mm256_cmpgt_epi32(rank, limits[2]),
                                                _mm256_cmpgt_epi32(rank, limits[3]));
        return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_packs_epi16(low, high)));
    };
    const auto pack_group = [&](size_t object) __attribute__((always_inline, target("avx2")))
    {
        return pack_ranks(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(ranks + object)));
    };
    const __m256i lane_numbers = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    int64_t counted[kWindowBounds] = {};
    for (size_t word = 0; word < words; ++word) {
        const size_t base = word * kWindowWordObjects;
        const size_t end = std::min(base + kWindowWordObjects, objects);
        alignas(32) uint32_t packed[kGroups] = {};
        if (end - base == kWindowWordObjects) {
#pragma GCC unroll 8
            for (size_t group = 0; group < kGroups; ++group)
                packed[group] = pack_group(base + group * kWidth);
        } else {
            size_t object = base;
            size_t group = 0;
            for (; object + kWidth <= end; object += kWidth, ++group)
                packed[group] = pack_group(object);
            // The last few under a mask that loads 0 past them: no
            // candidate, above no bound.
            if (object < end) {
                const __m256i in_tail = _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int32_t>(end - object)),
                                                           lane_numbers);
                packed[group] = pack_ranks(
                    _mm256_maskload_epi32(reinterpret_cast<const int*>(ranks + object), in_tail));
            }
        }
        __m256i masks = _mm256_load_si256(reinterpret_cast<const __m256i*>(packed));
        __m256i swap = _mm256_and_si256(_mm256_xor_si256(masks, _mm256_srli_epi32(masks, kByteSwapShift)),
                                        byte_swap_mask);
        masks = _mm256_xor_si256(masks, _mm256_xor_si256(swap, _mm256_slli_epi32(swap, kByteSwapShift)));
        swap = _mm256_and_si256(_mm256_xor_si256(masks, _mm256_srli_epi32(masks, kNibbleSwapShift)), nibble_swap_mask);
        masks = _mm256_xor_si256(masks, _mm256_xor_si256(swap, _mm256_slli_epi32(swap, kNibbleSwapShift)));
        masks = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(masks, bytes_by_bound), runs_by_bound);
        alignas(32) uint64_t held[kWindowBounds];
        _mm256_store_si256(reinterpret_cast<__m256i*>(held), masks);
        chosen[word] |= held[0];
#pragma GCC unroll 4
        for (size_t k = 0; k < kWindowBuckets; ++k)
            sets[k * words + word] = held[k + 1] & ~held[k];
#pragma GCC unroll 4
        for (size_t k = 0; k < kWindowBounds; ++k)
            counted[k] += std::popcount(held[k]);
    }
    for (size_t k = 0; k < kWindowBounds; ++k)
        above[k] += counted[k];
}
#else
void sort_into_window_eight(const RankedColumn& column, const uint32_t (&bounds)[kWindowBounds], uint64_t* sets,
                            int64_t (&above)[kWindowBounds])
{
    const size_t words = window_words(column);
    for (size_t word = 0; word < words; ++word) {
        uint64_t held[kWindowBounds] = {};
        const size_t base = word * kWindowWordObjects;
        for (size_t object = base; object < std::min(base + kWindowWordObjects, column.objects); ++object)
            for (size_t k = 0; k < kWindowBounds; ++k)
                held[k] |= static_cast<uint64_t>(column.ranks[object] > bounds[k] ? 1 : 0) << (object - base);
        column.chosen[word] |= held[0];
        for (size_t k = 0; k < kWindowBuckets; ++k)
            sets[k * words + word] = held[k + 1] & ~held[k];
        for (size_t k = 0; k < kWindowBounds; ++k)
            above[k] += std::popcount(held[k]);
    }
}
#endif

// The window's pass counts with the processor's popcnt in eight lanes
// (every processor with AVX2 has it; asked once).
bool window_pass_supported()
{
#if defined(__x86_64__)
    static const bool supported = __builtin_cpu_supports("popcnt");
    return supported;
#else
    return true;
#endif
}

// The window's pass (sort_into_window_eight) over every column. When the
// boundary lies in the window, found holds it and the counts before and
// through it, as search_boundary gives them; the candidates of the
// buckets before it are marked and its own laid out in scratch.laid_out,
// each key holding its column's number where the bits would be, in
// whatever order (the walk takes the same keys in any order); returns
// true. Else the chosen sets are left clear and false returned.
bool meet_window_eight(const RankedColumn* columns, size_t column_count, int32_t budget, ChoiceScratch& scratch,
                       BoundarySearch& found)
{
    // The window: the hint's bucket and one on either side, moved within
    // the buckets at either end.
    const size_t first = std::min(std::max(scratch.boundary_hint, size_t{1}) - 1, kBucketCount - kWindowBuckets);
    uint32_t bounds[kWindowBounds];
    for (size_t k = 0; k < kWindowBounds; ++k)
        bounds[k] = rank_bound(first + k);
    size_t words = 0;
    for (size_t c = 0; c < column_count; ++c)
        words += window_words(columns[c]);
    scratch.window_sets.resize(words * kWindowBuckets);
    RankedAbove above[kWindowBounds];
    uint64_t* sets = scratch.window_sets.data();
    for (size_t c = 0; c < column_count; ++c) {
        int64_t counts[kWindowBounds] = {};
        sort_into_window_eight(columns[c], bounds, sets, counts);
        const int64_t bits = static_cast<uint32_t>(columns[c].estimated_bits) & kKeyEstimateMask;
        for (size_t k = 0; k < kWindowBounds; ++k) {
            above[k].count += counts[k];
            above[k].bits += counts[k] * bits;
        }
        sets += window_words(columns[c]) * kWindowBuckets;
    }
    // The first window bucket whose candidates, with those before it,
    // reach the budget, where those before the window do not.
    size_t through = 1;
    while (through < kWindowBounds && above[through].bits < budget)
        ++through;
    if (above[0].bits >= budget || through == kWindowBounds) {
        for (size_t c = 0; c < column_count; ++c)
            std::fill(columns[c].chosen, columns[c].chosen + window_words(columns[c]), uint64_t{0});
        return false;
    }
    const size_t boundary_set = through - 1;
    found.boundary = first + boundary_set;
    found.below = above[boundary_set];
    found.through = above[through];
    scratch.laid_out.resize(static_cast<size_t>(found.through.count - found.below.count) + kLaidOutSlack);
    uint64_t* const rest = scratch.laid_out.data();
    size_t laid = 0;
    sets = scratch.window_sets.data();
    for (size_t c = 0; c < column_count; ++c) {
        const RankedColumn& column = columns[c];
        const size_t column_words = window_words(column);
        // A key's order and column number rise by the column's step from
        // object to object; its leading 32 bits, ~(rank - 1), are 0 - rank.
        const uint64_t first_low = static_cast<uint64_t>(column.first_order) << kKeyOrderShift | (c & kKeyEstimateMask);
        const uint64_t object_step = static_cast<uint64_t>(column.order_step) << kKeyOrderShift;
        constexpr int32_t kLeadingShift = 32;
        for (size_t word = 0; word < column_words; ++word) {
            uint64_t taken = 0;
            for (size_t k = 0; k < boundary_set; ++k)
                taken |= sets[k * column_words + word];
            column.chosen[word] |= taken;
            for (uint64_t held = sets[boundary_set * column_words + word]; held != 0; held &= held - 1) {
                const uint32_t object = static_cast<uint32_t>(word * kWindowWordObjects) +
                                        static_cast<uint32_t>(std::countr_zero(held));
                rest[laid++] = static_cast<uint64_t>(0u - column.ranks[object]) << kLeadingShift |
                               (first_low + object * object_step);
            }
        }
        sets += column_words * kWindowBuckets;
    }
    return true;
}

// The choice from ranks with no counts: the boundary is searched for
// (search_boundary), sixteen ranks a compare under masks or eight in AVX2;
// a few such passes touch fewer lines and stores than counting every entry
// into its bucket (whose adds to the same few counts wait on one another's
// stores). The boundary's candidates are then laid out and walked as
// choose_from_counts would; only when budget is left past it are the
// buckets counted after all, for the walk beyond. In eight lanes the
// window's pass (meet_window_eight) comes first: where the boundary lies
// within a bucket of the hint, that one pass has marked, laid out and
// counted what the search and the meeting would; else they follow it.
// meet, take and bits_of as choose_from_counts takes them.
template <typename Meet, typename Take, typename Bits>
void choose_by_search(const RankedColumn* columns, size_t column_count, int32_t smallest, int32_t budget,
                      ChoiceScratch& scratch, bool masked, Meet& meet, Take& take, Bits& bits_of)
{
    const auto ranked_above = [&](uint32_t bound) {
        return masked ? ranked_above_masked(columns, column_count, bound)
                      : ranked_above_eight(columns, column_count, bound);
    };
    if (column_count == 0 || smallest >= budget)
        return;
    BoundarySearch search;
    const bool in_window = !masked && window_pass_supported() &&
                           meet_window_eight(columns, column_count, budget, scratch, search);
    if (!in_window) {
        search = search_boundary(budget, scratch.boundary_hint, ranked_above);
        if (search.boundary == kBucketCount) {
            meet(~size_t{0}, ~size_t{0}, 0, nullptr, nullptr);
            return;
        }
    }
    const size_t boundary = search.boundary;
    scratch.boundary_hint = boundary;
    const RankedAbove below = search.below;
    const RankedAbove through = search.through;
    int32_t total = static_cast<int32_t>(below.bits);
    const int32_t laid = static_cast<int32_t>(through.count - below.count);
    if (!in_window) {
        scratch.lane_ends.assign(kCountLanes, 0);
        scratch.bucket_starts.assign({0, laid});
        scratch.laid_out.resize(static_cast<size_t>(laid) + kLaidOutSlack);
        meet(boundary, boundary, boundary, scratch.lane_ends.data(), scratch.laid_out.data());
    }
    walk_bucket_keys(scratch.laid_out.data(), scratch.laid_out.data() + laid, total, smallest, budget, scratch.sorting,
                     take, bits_of);
    if (total + smallest >= budget)
        return;
    // Past the boundary's bucket less budget is left than its key that did
    // not fit: only the columns whose candidates still fit can add one (the
    // total only grows), and the others are left out of the counting and
    // the meeting beyond, as if they held no object. Their numbers stay,
    // so that a laid-out key still finds its column.
    scratch.past_columns.assign(columns, columns + column_count);
    for (RankedColumn& column : scratch.past_columns)
        if (total + static_cast<int32_t>(static_cast<uint32_t>(column.estimated_bits) & kKeyEstimateMask) >= budget)
            column.objects = 0;
    const RankedColumn* const past = scratch.past_columns.data();
    const RankExtremes extremes = masked ? rank_extremes_masked(past, column_count)
                                         : rank_extremes_eight(past, column_count);
    const size_t lowest = rank_bucket(extremes.highest);
    const size_t highest = rank_bucket(extremes.lowest_less_one + 1);
    // No candidate of those columns lies past the boundary (or none at all,
    // whose extremes give bucket 0).
    if (extremes.highest == kNoCandidate || highest <= boundary)
        return;
    const ChoiceLanes lanes = masked ? ChoiceLanes::eight_masked : ChoiceLanes::eight;
    const auto meet_past = [past, column_count, lanes](size_t mark_below, size_t laid_from, size_t laid_to,
                                                       int32_t* lane_ends, uint64_t* rest) {
        meet_columns(past, column_count, lanes, RankMeeting{mark_below, laid_from, laid_to, lane_ends, rest});
    };

    if (scratch.gathered_counts.size() < kCountSlots + kCountLanes)
        scratch.gathered_counts.assign(kCountSlots + kCountLanes, 0);
    RankCount count;
    count.counts = scratch.gathered_counts.data();
    for (size_t c = 0; c < column_count; ++c)
        count_ranks_eight(past[c], kOneCandidate + (static_cast<uint32_t>(past[c].estimated_bits) & kKeyEstimateMask),
                          count);
    uint64_t* counts = count.counts;
    std::fill(counts + kNowhereSlot, counts + kNowhereSlot + kCountLanes, 0);
    const size_t from = std::max(boundary + 1, lowest);
    walk_laid_out_buckets(counts + lowest * kCountLanes, lowest, from - lowest, highest - lowest, 0, total, smallest,
                          budget, scratch, meet_past, take, bits_of);
    std::fill(counts + lowest * kCountLanes, counts + (highest + 1) * kCountLanes, 0);
}

}  // namespace

ChoiceLanes widest_choice_lanes()
{
    if (masked_lanes_supported())
        return ChoiceLanes::eight_masked;
    return eight_lanes_supported() ? ChoiceLanes::eight : ChoiceLanes::four;
}

void choose_within_budget(const uint64_t* keys, size_t count, int32_t budget, ChoiceScratch& scratch, uint64_t* chosen)
{
    if (count == 0)
        return;
    uint64_t lowest = ~uint64_t{0};
    uint64_t highest = 0;
    int32_t smallest = static_cast<int32_t>(kKeyEstimateMask);
    for (size_t k = 0; k < count; ++k) {
        lowest = std::min(lowest, keys[k]);
        highest = std::max(highest, keys[k]);
        smallest = std::min(smallest, key_bits(keys[k]));
    }
    // Candidate k is counted, and laid out, in lane k % kCountLanes.
    const size_t base = bucket_of(lowest);
    const size_t buckets = bucket_of(highest) - base + 1;
    scratch.counts.assign(buckets * kCountLanes, 0);
    uint64_t* counts = scratch.counts.data();
    for (size_t k = 0; k < count; ++k)
        counts[(bucket_of(keys[k]) - base) * kCountLanes + k % kCountLanes] += kOneCandidate +
                                                                               static_cast<uint64_t>(key_bits(keys[k]));
    choose_from_counts(
        counts, base, buckets, smallest, budget, scratch,
        [keys, count, chosen](size_t mark_below, size_t laid_from, size_t laid_to, int32_t* lane_ends, uint64_t* rest) {
            for (size_t k = 0; k < count; ++k) {
                const uint64_t key = keys[k];
                const size_t bucket = bucket_of(key);
                if (bucket < mark_below)
                    mark(chosen, key_order(key));
                else if (bucket - laid_from <= laid_to - laid_from)
                    rest[lane_ends[laid_from == laid_to ? 0 : (bucket - laid_from) * kCountLanes + k % kCountLanes]++] =
                        key;
            }
        },
        [chosen](uint64_t key) { mark(chosen, key_order(key)); }, key_bits);
}

void take_order(const RankedColumn* columns, size_t column_count, uint32_t order)
{
    // Only the column whose orders the order is one of holds it: the
    // orders of a column's objects are all of the column's field.
    for (size_t c = 0; c < column_count; ++c) {
        const RankedColumn& column = columns[c];
        if (order < column.first_order)
            continue;
        const uint32_t object = object_of(column, order);
        if (object * column.order_step == order - column.first_order && object < column.objects)
            take_object(column, object);
    }
}

void choose_ranked_within_budget(const RankedColumn* columns, size_t column_count, int32_t budget,
                                 ChoiceScratch& scratch)
{
    choose_ranked_within_budget(columns, column_count, budget, scratch, widest_choice_lanes());
}

void choose_ranked_within_budget(const RankedColumn* columns, size_t column_count, int32_t budget,
                                 ChoiceScratch& scratch, ChoiceLanes lanes)
{
    const auto meet = [columns, column_count, lanes](size_t mark_below, size_t laid_from, size_t laid_to,
                                                     int32_t* lane_ends, uint64_t* rest) {
        meet_columns(columns, column_count, lanes, RankMeeting{mark_below, laid_from, laid_to, lane_ends, rest});
    };
    // A laid-out key holds its column's number where the bits would be.
    const auto take = [columns](uint64_t key) {
        const RankedColumn& column = columns[static_cast<size_t>(key_bits(key))];
        take_object(column, object_of(column, key_order(key)));
    };
    const auto bits_of = [columns](uint64_t key) {
        return static_cast<int32_t>(static_cast<uint32_t>(columns[static_cast<size_t>(key_bits(key))].estimated_bits) &
                                    kKeyEstimateMask);
    };
    // The fewest bits are the columns' fewest: the candidates' own when
    // every column has one, else below them, which only lets the walk look
    // further without taking more.
    int32_t smallest = static_cast<int32_t>(kKeyEstimateMask);
    for (size_t c = 0; c < column_count; ++c)
        smallest = std::min(smallest,
                            static_cast<int32_t>(static_cast<uint32_t>(columns[c].estimated_bits) & kKeyEstimateMask));
    if (lanes != ChoiceLanes::four) {
        choose_by_search(columns, column_count, smallest, budget, scratch, lanes == ChoiceLanes::eight_masked, meet,
                         take, bits_of);
        return;
    }

    if (scratch.gathered_counts.size() < kCountSlots + kCountLanes)
        scratch.gathered_counts.assign(kCountSlots + kCountLanes, 0);
    RankCount count;
    count.counts = scratch.gathered_counts.data();
    for (size_t c = 0; c < column_count; ++c) {
        const RankedColumn& column = columns[c];
        const uint64_t one = kOneCandidate + (static_cast<uint32_t>(column.estimated_bits) & kKeyEstimateMask);
        count_ranks_four(column, one, count);
    }
    const size_t lowest = count.lowest;
    const size_t highest = count.highest;
    uint64_t* counts = count.counts;
    std::fill(counts + kNowhereSlot, counts + kNowhereSlot + kCountLanes, 0);
    if (lowest > highest)
        return;  // no candidate, nothing counted

    choose_from_counts(counts + lowest * kCountLanes, lowest, highest - lowest + 1, smallest, budget, scratch, meet,
                       take, bits_of);
    std::fill(counts + lowest * kCountLanes, counts + (highest + 1) * kCountLanes, 0);
}

}  // namespace zyn::network
