#pragma once
// Which replicated entries one server packet carries. Every candidate (an
// entry the client lacks in its newest version) is known by a ranking key:
// its priority, then its gathering order, then its estimated bits. The
// choice walks the candidates from the lowest key up, takes each whose bits
// still fit the budget and stops once not even the smallest candidate would.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace zyn::network {

// Sorted ascending, higher priorities come first and equal ones in the
// order they were gathered. Priorities are never negative, and the bits of
// non-negative floats order as the floats do. Below the priority: the order,
// then the estimated bits (under kKeyOrderShift), which never decide the
// ranking as orders are unique.
constexpr int32_t kKeyOrderShift = 8;
constexpr uint32_t kKeyEstimateMask = (1u << kKeyOrderShift) - 1;
// Orders stay below this.
constexpr uint32_t kKeyOrderLimit = 1u << (32 - kKeyOrderShift);

[[nodiscard]] inline uint64_t ranking_key(float priority, uint32_t order, int32_t estimated_bits)
{
    uint32_t bits = 0;
    static_assert(sizeof(bits) == sizeof(priority));
    std::memcpy(&bits, &priority, sizeof(bits));
    return (static_cast<uint64_t>(~bits) << 32) | (order << kKeyOrderShift) |
           (static_cast<uint32_t>(estimated_bits) & kKeyEstimateMask);
}
// A candidate's priority kept in 32 bits as a packet build gathers it:
// the bits of the priority + 1, so that 0 stays free for "no candidate" and
// higher ranks come first. The one float whose bits are all ones (a NaN no
// arithmetic here makes) ranks as the one below it.
constexpr uint32_t kNoCandidate = 0;
[[nodiscard]] inline uint32_t candidate_rank(float priority)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &priority, sizeof(bits));
    return bits == ~uint32_t{0} ? bits : bits + 1;
}
// The ranking key of a candidate of that rank (not kNoCandidate).
[[nodiscard]] inline uint64_t ranked_key(uint32_t rank, uint32_t order, int32_t estimated_bits)
{
    return (static_cast<uint64_t>(~(rank - 1)) << 32) | (order << kKeyOrderShift) |
           (static_cast<uint32_t>(estimated_bits) & kKeyEstimateMask);
}
[[nodiscard]] inline uint32_t key_order(uint64_t key) { return static_cast<uint32_t>(key) >> kKeyOrderShift; }
[[nodiscard]] inline int32_t key_bits(uint64_t key)
{
    return static_cast<int32_t>(static_cast<uint32_t>(key) & kKeyEstimateMask);
}

// The choice counts the candidates by bucket (the leading kChoiceBucketBits
// of their keys: half a binary order of magnitude of priority) and by lane:
// per slot, candidates << 32 | their bits.
constexpr int32_t kChoiceBucketBits = 10;
constexpr size_t kChoiceLanes = 4;
constexpr size_t kCountSlots = (size_t{1} << kChoiceBucketBits) * kChoiceLanes;

struct RankedColumn;

// What the choice keeps between packets, so that it allocates only while
// its lists grow.
struct ChoiceScratch {
    std::vector<uint64_t>
        gathered_counts;                 // kCountSlots and a lane's worth, zero but while the choice from ranks counts
    std::vector<uint64_t> counts;        // per bucket and lane: candidates << 32 | their bits
    std::vector<int32_t> lane_ends;      // per bucket and lane: where the next candidate is laid out
    std::vector<int32_t> bucket_starts;  // per bucket, and the end
    std::vector<uint64_t> laid_out;      // the candidates, bucket after bucket
    std::vector<uint64_t> sorting;       // a bucket's keys while they are sorted
    std::vector<uint64_t> window_sets;   // per column, the candidates of each bucket about the hint, a bit by object
    std::vector<RankedColumn> past_columns;  // the columns walked past the boundary, those that cannot fit emptied
    // The bucket where the last choice from ranks met the budget, where the
    // next one starts its search; any bucket gives the same choice.
    size_t boundary_hint = size_t{1} << (kChoiceBucketBits - 1);
};

// Sets in chosen (a bit set by order, cleared by the caller, with room for
// every order) the orders of the candidates the walk takes within the
// budget. The keys are unique; their order in the list does not matter.
void choose_within_budget(const uint64_t* keys, size_t count, int32_t budget, ChoiceScratch& scratch, uint64_t* chosen);

// The most columns one choice from ranks takes: a column is known by a
// number below the estimate's mask while the choice walks its candidates.
constexpr size_t kMostRankedColumns = size_t{kKeyEstimateMask} + 1;
// One field's candidates as a packet build ranked them: per object its rank
// (kNoCandidate for none); object k's entry has gathering order first_order
// + k x order_step (order_step above the field, so that an order names one
// column and object). chosen: a bit set by object, with room for every
// object, cleared by the caller.
struct RankedColumn {
    const uint32_t* ranks;
    size_t objects;
    uint32_t first_order;
    uint32_t order_step;
    int32_t estimated_bits;
    uint64_t* chosen;
};
// The same choice, made from the fields' ranks rather than from a list of
// every candidate's key, and marked in each column's chosen set: the
// candidates are counted straight from the ranks, the ones the walk takes
// anyway (every candidate of the leading buckets that fit whole) marked as
// they are met, and keys are made only for the rest. A column may have no
// candidate (a packet build leaves such out); the orders stay below
// kKeyOrderLimit and are unique; there are at most kMostRankedColumns
// columns. Leaves scratch.gathered_counts zero.
void choose_ranked_within_budget(const RankedColumn* columns, size_t column_count, int32_t budget,
                                 ChoiceScratch& scratch);
// The lanes the choice from ranks meets the ranks in: four, which count
// every candidate into its bucket; eight (AVX2), which search for the
// boundary bucket by counting the ranks above a bound; or eight whose
// laid-out keys are packed together under a mask (AVX-512 with its
// narrower forms), with no branch on which lanes hold one, searching
// alike. Each only where the processor has it; all choose the same.
enum class ChoiceLanes : uint8_t { four, eight, eight_masked };
// The widest this processor has (asked once) under the lane ceiling.
[[nodiscard]] ChoiceLanes widest_choice_lanes();
// The same choice in the lanes chosen (only where supported).
void choose_ranked_within_budget(const RankedColumn* columns, size_t column_count, int32_t budget,
                                 ChoiceScratch& scratch, ChoiceLanes lanes);
// The entry of the order, one of the columns', marked in its column's chosen set.
void take_order(const RankedColumn* columns, size_t column_count, uint32_t order);

}  // namespace zyn::network
