// The pieces the server's packet build takes its replicated values through,
// each against the plain form it stands for: the choice within the budget
// (from a list of the candidates' keys, or from the ranks of the fields)
// against sorting every candidate and walking them; the ranks of a field's
// entries, four or eight at a time, against each entry's own; the versions laid out
// field after field against the row itself; the word appender against
// writing each field to the stream.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "network/memory/vector_lanes.h"
#include "network/memory/word_appender.h"
#include "network/replication/replication.h"
#include "network/replication/replication_choice.h"
#include "network/replication/replication_ranks.h"
#include "wire/bits/bit_stream.h"

namespace zyn::network {
namespace {

// The plain form: every candidate sorted, each taken while it fits, until
// not even the smallest would.
std::vector<uint32_t> chosen_by_sorting(std::vector<uint64_t> keys, int32_t budget)
{
    std::vector<uint32_t> orders;
    if (keys.empty())
        return orders;
    std::sort(keys.begin(), keys.end());
    int32_t smallest = key_bits(keys[0]);
    for (uint64_t key : keys)
        smallest = std::min(smallest, key_bits(key));
    int32_t total = 0;
    for (uint64_t key : keys) {
        if (total + smallest >= budget)
            break;
        if (total + key_bits(key) >= budget)
            continue;
        total += key_bits(key);
        orders.push_back(key_order(key));
    }
    std::sort(orders.begin(), orders.end());
    return orders;
}

std::vector<uint32_t> chosen_within_budget(const std::vector<uint64_t>& keys, uint32_t order_count, int32_t budget,
                                           ChoiceScratch& scratch)
{
    std::vector<uint64_t> chosen((order_count + 63) / 64, 0);
    choose_within_budget(keys.data(), keys.size(), budget, scratch, chosen.data());
    std::vector<uint32_t> orders;
    for (uint32_t order = 0; order < order_count; ++order)
        if ((chosen[order / 64] >> (order % 64)) & 1)
            orders.push_back(order);
    return orders;
}

// The same choice made from the ranks of a packet build's fields, each
// column's chosen set read back as orders; the count table must be zero
// again afterwards, and nothing set past a column's objects.
std::vector<uint32_t> chosen_from_ranks(std::vector<RankedColumn> columns, int32_t budget, ChoiceScratch& scratch,
                                        ChoiceLanes lanes)
{
    std::vector<std::vector<uint64_t>> chosen;
    for (RankedColumn& column : columns) {
        chosen.emplace_back((column.objects + 63) / 64, 0);
        column.chosen = chosen.back().data();
    }
    choose_ranked_within_budget(columns.data(), columns.size(), budget, scratch, lanes);
    EXPECT_TRUE(std::all_of(scratch.gathered_counts.begin(), scratch.gathered_counts.end(), [](uint64_t n) {
        return n == 0;
    })) << "the counts are left zero";
    std::vector<uint32_t> orders;
    for (size_t c = 0; c < columns.size(); ++c) {
        const RankedColumn& column = columns[c];
        for (size_t object = 0; object < chosen[c].size() * 64; ++object) {
            if (((column.chosen[object / 64] >> (object % 64)) & 1) == 0)
                continue;
            EXPECT_LT(object, column.objects) << "taken past the column";
            orders.push_back(column.first_order + static_cast<uint32_t>(object) * column.order_step);
        }
    }
    std::sort(orders.begin(), orders.end());
    return orders;
}

// Four lanes everywhere, and the wider ones where the processor has them.
std::vector<ChoiceLanes> supported_choice_lanes()
{
    std::vector<ChoiceLanes> lanes{ChoiceLanes::four};
    if (eight_lanes_supported())
        lanes.push_back(ChoiceLanes::eight);
    if (widest_choice_lanes() == ChoiceLanes::eight_masked)
        lanes.push_back(ChoiceLanes::eight_masked);
    return lanes;
}

enum class Spread : uint8_t { wide, ties, one_bucket, zeros, two_far_apart };

struct ChoiceCase {
    const char* name;
    Spread spread;
    int32_t candidates;
    double budget_share;  // of the candidates' bits
};

float priority_for(Spread spread, std::mt19937& random)
{
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    switch (spread) {
    case Spread::wide:
        return std::ldexp(unit(random) + 0.5f, static_cast<int>(random() % 60) - 20);
    case Spread::ties:
        return static_cast<float>(random() % 4) * 100.0f;
    case Spread::one_bucket:
        return 1000.0f + unit(random) * 10.0f;
    case Spread::zeros:
        return random() % 3 == 0 ? 0.0f : unit(random);
    case Spread::two_far_apart:
        return random() % 2 == 0 ? 1.0e-3f : 1.0e9f;
    }
    return 0.0f;
}

TEST(ReplicationChoiceTest, TakesWhatSortingEveryCandidateTakes)
{
    const ChoiceCase cases[] = {
        {"none", Spread::wide, 0, 0.5},
        {"one that fits", Spread::wide, 1, 2.0},
        {"one that does not", Spread::wide, 1, 0.5},
        {"fewer than the lanes", Spread::wide, 3, 0.6},
        {"wide spread, half fits", Spread::wide, 900, 0.5},
        {"wide spread, all fit", Spread::wide, 900, 1.5},
        {"wide spread, little fits", Spread::wide, 900, 0.02},
        {"wide spread, nearly all fit", Spread::wide, 900, 0.95},
        {"equal priorities, nearly all fit", Spread::ties, 700, 0.97},
        {"equal priorities in order", Spread::ties, 700, 0.4},
        {"all in one bucket", Spread::one_bucket, 500, 0.3},
        {"priorities of zero", Spread::zeros, 600, 0.7},
        {"two buckets far apart", Spread::two_far_apart, 400, 0.5},
        {"budget below the smallest", Spread::wide, 50, 0.0},
    };
    ChoiceScratch scratch;  // shared, as packet builds share it
    std::mt19937 random(51);
    for (const ChoiceCase& c : cases) {
        for (int32_t round = 0; round < 4; ++round) {
            const uint32_t order_count = static_cast<uint32_t>(c.candidates) * 3 + 70;
            std::vector<uint32_t> orders(order_count);
            for (uint32_t i = 0; i < order_count; ++i)
                orders[i] = i;
            std::shuffle(orders.begin(), orders.end(), random);
            std::vector<uint64_t> keys;
            int64_t all_bits = 0;
            for (int32_t i = 0; i < c.candidates; ++i) {
                const int32_t bits = 6 + static_cast<int32_t>(random() % 52);
                all_bits += bits;
                keys.push_back(ranking_key(priority_for(c.spread, random), orders[static_cast<size_t>(i)], bits));
            }
            const int32_t budget = static_cast<int32_t>(static_cast<double>(all_bits) * c.budget_share) + round;
            const std::vector<uint32_t> sorted = chosen_by_sorting(keys, budget);
            EXPECT_EQ(chosen_within_budget(keys, order_count, budget, scratch), sorted)
                << c.name << ", round " << round;
        }
    }
}

// A build's fields as the choice reads them: objects x fields entries, a
// field's entries ranked in a column of their own, in gathering order
// object x fields + field; some fields with no candidate are left out, as
// a build leaves them out.
TEST(ReplicationChoiceTest, TakesFromTheRanksWhatSortingEveryCandidateTakes)
{
    struct RankedCase {
        const char* name;
        Spread spread;
        uint32_t objects;
        uint32_t fields;
        uint32_t candidate_in;  // one entry in this many is a candidate
        double budget_share;    // of the candidates' bits
    };
    const RankedCase cases[] = {
        {"one entry", Spread::wide, 1, 1, 1, 2.0},
        {"fewer objects than the lanes", Spread::wide, 3, 5, 2, 0.6},
        {"agents, half fits", Spread::wide, 250, 29, 9, 0.5},
        {"agents, all fit", Spread::wide, 250, 29, 9, 1.5},
        {"agents, nearly all fit", Spread::wide, 250, 29, 3, 0.95},
        {"agents, little fits", Spread::wide, 250, 29, 2, 0.02},
        {"equal priorities", Spread::ties, 200, 29, 4, 0.6},
        {"all in one bucket", Spread::one_bucket, 300, 4, 1, 0.3},
        {"priorities of zero", Spread::zeros, 100, 29, 2, 0.7},
        {"two buckets far apart", Spread::two_far_apart, 120, 8, 1, 0.5},
        {"players", Spread::wide, 40, 2, 1, 0.4},
        {"budget below the smallest", Spread::wide, 60, 29, 2, 0.0},
    };
    ChoiceScratch scratch;  // shared, as packet builds share it
    std::mt19937 random(68);
    for (const RankedCase& c : cases) {
        for (int32_t round = 0; round < 4; ++round) {
            std::vector<std::vector<uint32_t>> ranks(c.fields);
            std::vector<RankedColumn> columns;
            std::vector<uint64_t> keys;
            int64_t all_bits = 0;
            for (uint32_t field = 0; field < c.fields; ++field) {
                const int32_t bits = 6 + static_cast<int32_t>(random() % 52);
                std::vector<uint32_t>& column = ranks[field];
                for (uint32_t object = 0; object < c.objects; ++object) {
                    const bool candidate = random() % c.candidate_in == 0;
                    column.push_back(candidate ? candidate_rank(priority_for(c.spread, random)) : kNoCandidate);
                    if (!candidate)
                        continue;
                    keys.push_back(ranked_key(column.back(), object * c.fields + field, bits));
                    all_bits += bits;
                }
                if (std::all_of(column.begin(), column.end(), [](uint32_t rank) { return rank == kNoCandidate; }))
                    continue;
                columns.push_back(RankedColumn{column.data(), column.size(), field, c.fields, bits, nullptr});
            }
            const int32_t budget = static_cast<int32_t>(static_cast<double>(all_bits) * c.budget_share) + round;
            const std::vector<uint32_t> sorted = chosen_by_sorting(keys, budget);
            for (ChoiceLanes lanes : supported_choice_lanes()) {
                EXPECT_EQ(chosen_from_ranks(columns, budget, scratch, lanes), sorted)
                    << c.name << ", lanes " << static_cast<int>(lanes) << ", round " << round;
            }
        }
    }
}

// The search for the bucket where the budget ends starts at the bucket the
// scratch's last choice found: from any bucket (the first, the last, ones
// far off on either side, a run of hints left by the budgets before) the
// choice is the one sorting makes, at budgets that end in the first
// buckets, the middle, the last or past every candidate.
TEST(ReplicationChoiceTest, AnyBoundaryHintTakesWhatSortingTakes)
{
    constexpr uint32_t kObjects = 250;
    constexpr uint32_t kFields = 6;
    const size_t hints[] = {0, 1, 200, 511, 700, 769, 770, 800, 1022, 1023, 5000};
    const double budget_shares[] = {0.001, 0.02, 0.3, 0.5, 0.8, 0.97, 1.5};
    std::mt19937 random(8606);
    std::vector<std::vector<uint32_t>> ranks(kFields);
    std::vector<RankedColumn> columns;
    std::vector<uint64_t> keys;
    int64_t all_bits = 0;
    for (uint32_t field = 0; field < kFields; ++field) {
        const int32_t bits = 6 + static_cast<int32_t>(random() % 40);
        for (uint32_t object = 0; object < kObjects; ++object) {
            const bool candidate = random() % 4 != 0;
            ranks[field].push_back(candidate ? candidate_rank(priority_for(Spread::wide, random)) : kNoCandidate);
            if (!candidate)
                continue;
            keys.push_back(ranked_key(ranks[field].back(), object * kFields + field, bits));
            all_bits += bits;
        }
        columns.push_back(RankedColumn{ranks[field].data(), kObjects, field, kFields, bits, nullptr});
    }
    for (double share : budget_shares) {
        const int32_t budget = static_cast<int32_t>(static_cast<double>(all_bits) * share) + 1;
        const std::vector<uint32_t> sorted = chosen_by_sorting(keys, budget);
        for (ChoiceLanes lanes : supported_choice_lanes()) {
            ChoiceScratch scratch;
            for (size_t hint : hints) {
                scratch.boundary_hint = hint;
                EXPECT_EQ(chosen_from_ranks(columns, budget, scratch, lanes), sorted)
                    << "share " << share << ", hint " << hint << ", lanes " << static_cast<int>(lanes);
            }
            // The hints each choice leaves, at every budget in turn.
            for (double other : budget_shares) {
                const int32_t other_budget = static_cast<int32_t>(static_cast<double>(all_bits) * other) + 1;
                EXPECT_EQ(chosen_from_ranks(columns, other_budget, scratch, lanes),
                          chosen_by_sorting(keys, other_budget))
                    << "share " << other << " after " << share << ", lanes " << static_cast<int>(lanes);
            }
        }
    }
}

// The choice's first pass meets the buckets about the hint together: the
// hint's own and one on either side. With the hint at the boundary,
// beside it on either side, or a bucket or two past those (where the pass
// finds the boundary outside and the choice searches for it after all),
// and with boundaries in the first buckets, the last ones and the middle,
// over columns of whole groups of lanes and a rest, the choice is the one
// sorting makes.
TEST(ReplicationChoiceTest, HintsAboutTheBoundaryTakeWhatSortingTakes)
{
    constexpr uint32_t kBuckets = 1u << kChoiceBucketBits;
    constexpr int32_t kBucketShift = 32 - kChoiceBucketBits;
    // The buckets the ranks fall in: the first ones (the highest ranks),
    // a run in the middle and the last ones.
    const uint32_t buckets[] = {0, 1, 2, 500, 501, 502, 503, 504, 1021, 1022, 1023};
    const auto rank_in = [&](uint32_t bucket, std::mt19937& random) {
        return ((kBuckets - 1 - bucket) << kBucketShift) + 1 + static_cast<uint32_t>(random() % (1u << kBucketShift));
    };
    constexpr uint32_t kFields = 3;
    const uint32_t objects_of[kFields] = {203, 64, 131};
    const int32_t bits_of[kFields] = {39, 15, 14};
    std::mt19937 random(3571);
    std::vector<std::vector<uint32_t>> ranks(kFields);
    std::vector<RankedColumn> columns;
    std::vector<uint64_t> keys;
    for (uint32_t field = 0; field < kFields; ++field) {
        for (uint32_t object = 0; object < objects_of[field]; ++object) {
            const uint32_t rank = random() % 6 == 0 ? kNoCandidate
                                                    : rank_in(buckets[random() % std::size(buckets)], random);
            ranks[field].push_back(rank);
            if (rank != kNoCandidate)
                keys.push_back(ranked_key(rank, object * kFields + field, bits_of[field]));
        }
        columns.push_back(
            RankedColumn{ranks[field].data(), objects_of[field], field, kFields, bits_of[field], nullptr});
    }
    std::vector<uint64_t> sorted_keys = keys;
    std::sort(sorted_keys.begin(), sorted_keys.end());
    for (size_t cut = 0; cut <= sorted_keys.size(); cut += 1 + cut % 7) {
        int32_t budget = 1;
        for (size_t k = 0; k < cut; ++k)
            budget += key_bits(sorted_keys[k]);
        const std::vector<uint32_t> sorted = chosen_by_sorting(keys, budget);
        // The bucket the budget ends in: that of the first key that does
        // not fit, in ranking order.
        const size_t boundary = cut < sorted_keys.size()
                                    ? static_cast<size_t>(sorted_keys[cut] >> (64 - kChoiceBucketBits))
                                    : kBuckets - 1;
        for (ChoiceLanes lanes : supported_choice_lanes()) {
            for (int32_t off = -3; off <= 3; ++off) {
                if (off < 0 && boundary < static_cast<size_t>(-off))
                    continue;
                ChoiceScratch scratch;
                scratch.boundary_hint = boundary + static_cast<size_t>(static_cast<ptrdiff_t>(off));
                EXPECT_EQ(chosen_from_ranks(columns, budget, scratch, lanes), sorted)
                    << "cut " << cut << ", boundary " << boundary << ", hint off by " << off << ", lanes "
                    << static_cast<int>(lanes);
            }
        }
    }
}

// A rank on either side of where a bucket of the choice begins or ends
// (every 1 << 22 of rank), or the highest ranks there are: those of an
// infinite priority and of the float whose bits are all ones.
uint32_t bucket_edge_rank(std::mt19937& random)
{
    constexpr uint32_t kBucketRanks = 1u << (32 - kChoiceBucketBits);
    const uint32_t highest[] = {candidate_rank(std::numeric_limits<float>::infinity()), ~uint32_t{0} >> 1,
                                ~uint32_t{0}};
    if (random() % 10 == 0)
        return highest[random() % std::size(highest)];
    const uint32_t edge = (248 + static_cast<uint32_t>(random() % 12)) * kBucketRanks;  // priorities about 1
    return edge - 1 + static_cast<uint32_t>(random() % 3);
}

// Packet builds' fields drawn at random with a fixed seed: any number of
// fields and objects (whole groups of lanes and the rest), fields with no
// candidate or no object at all, ranks that tie, crowd into one bucket or
// lie at the edges of buckets, and budgets that end inside a bucket, most
// of them inside the first one that does not fit whole; both lane widths
// against sorting every candidate.
TEST(ReplicationChoiceTest, RandomFieldsTakeWhatSortingEveryCandidateTakes)
{
    // weighted: each field's priorities a band of their own, so that whole
    // fields lie before or past the budget's end.
    enum class Ranks : uint8_t { wide, crowded, ties, bucket_edges, weighted };
    // Ranks spread over one bucket or two: the walk orders them by the bits
    // below the bucket's, then by order.
    constexpr uint32_t kCrowdedBase = 0x3F800001u;
    constexpr uint32_t kCrowdedSpan = 1u << 23;
    ChoiceScratch scratch;  // shared, as packet builds share it
    std::mt19937 random(6951);
    for (int32_t round = 0; round < 400; ++round) {
        const Ranks spread = static_cast<Ranks>(random() % 5);
        const uint32_t fields = 1 + static_cast<uint32_t>(random() % 31);
        const uint32_t candidate_in = 1 + static_cast<uint32_t>(random() % 4);
        const uint32_t tied[3] = {kCrowdedBase + static_cast<uint32_t>(random() % kCrowdedSpan),
                                  kCrowdedBase + static_cast<uint32_t>(random() % kCrowdedSpan),
                                  kCrowdedBase + static_cast<uint32_t>(random() % kCrowdedSpan)};
        std::vector<std::vector<uint32_t>> ranks(fields);
        std::vector<RankedColumn> columns;
        std::vector<uint64_t> keys;
        for (uint32_t field = 0; field < fields; ++field) {
            const int32_t bits = 1 + static_cast<int32_t>(random() % 200);
            const uint32_t objects = random() % 8 == 0 ? 0 : static_cast<uint32_t>(random() % 270);
            const bool no_candidate = random() % 6 == 0;
            std::vector<uint32_t>& column = ranks[field];
            for (uint32_t object = 0; object < objects; ++object) {
                uint32_t rank = kNoCandidate;
                if (!no_candidate && random() % candidate_in == 0) {
                    switch (spread) {
                    case Ranks::wide:
                        rank = candidate_rank(priority_for(Spread::wide, random));
                        break;
                    case Ranks::crowded:
                        rank = kCrowdedBase + static_cast<uint32_t>(random() % kCrowdedSpan);
                        break;
                    case Ranks::ties:
                        rank = tied[random() % std::size(tied)];
                        break;
                    case Ranks::bucket_edges:
                        rank = bucket_edge_rank(random);
                        break;
                    case Ranks::weighted:
                        rank = candidate_rank(std::ldexp(1.0f + static_cast<float>(random() % 100) / 100.0f,
                                                         static_cast<int>(field * 3) - 40));
                        break;
                    }
                }
                column.push_back(rank);
                if (rank != kNoCandidate)
                    keys.push_back(ranked_key(rank, object * fields + field, bits));
            }
            columns.push_back(RankedColumn{column.data(), column.size(), field, fields, bits, nullptr});
        }
        // The budget ends inside the bits of a candidate drawn at random in
        // ranking order, or past them all.
        std::vector<uint64_t> sorted_keys = keys;
        std::sort(sorted_keys.begin(), sorted_keys.end());
        const size_t cut = sorted_keys.empty() ? 0 : random() % (sorted_keys.size() + 1);
        int32_t budget = 1;
        for (size_t k = 0; k < cut; ++k)
            budget += key_bits(sorted_keys[k]);
        if (cut < sorted_keys.size())
            budget += static_cast<int32_t>(random() % static_cast<uint32_t>(key_bits(sorted_keys[cut])));
        const std::vector<uint32_t> sorted = chosen_by_sorting(keys, budget);
        for (ChoiceLanes lanes : supported_choice_lanes()) {
            EXPECT_EQ(chosen_from_ranks(columns, budget, scratch, lanes), sorted)
                << "round " << round << ", lanes " << static_cast<int>(lanes);
        }
    }
}

// Three fields whose priorities lie in three buckets far apart, the
// first field's the lowest and the last's the highest and dearest, over
// whole groups of lanes and a rest: at
// every budget the walk lays out the bucket where the budget ends alone,
// in whatever order its keys are met, and the buckets past it, when budget
// is left, together lane by lane; both against sorting every candidate.
TEST(ReplicationChoiceTest, EveryBudgetOverBucketsFarApartTakesWhatSortingTakes)
{
    struct Band {
        float priority;
        int32_t bits;
    };
    const Band bands[] = {{1.0e-3f, 2}, {1.0f, 3}, {1000.0f, 40}};
    constexpr uint32_t kObjects = 19;
    constexpr uint32_t kFields = static_cast<uint32_t>(std::size(bands));
    std::vector<std::vector<uint32_t>> ranks(kFields);
    std::vector<RankedColumn> columns;
    std::vector<uint64_t> keys;
    int32_t all_bits = 0;
    for (uint32_t field = 0; field < kFields; ++field) {
        for (uint32_t object = 0; object < kObjects; ++object) {
            // Priorities falling and rising across the objects, so that
            // neither the order nor the lanes follow the ranking.
            const float step = static_cast<float>((object * 7) % kObjects) / 64.0f;
            const uint32_t rank = object % 5 == 4 ? kNoCandidate
                                                  : candidate_rank(bands[field].priority * (1.0f + step));
            ranks[field].push_back(rank);
            if (rank == kNoCandidate)
                continue;
            keys.push_back(ranked_key(rank, object * kFields + field, bands[field].bits));
            all_bits += bands[field].bits;
        }
        columns.push_back(RankedColumn{ranks[field].data(), kObjects, field, kFields, bands[field].bits, nullptr});
    }
    ChoiceScratch scratch;
    for (int32_t budget = 0; budget <= all_bits + 1; ++budget) {
        const std::vector<uint32_t> sorted = chosen_by_sorting(keys, budget);
        EXPECT_EQ(chosen_within_budget(keys, kObjects * kFields, budget, scratch), sorted) << "keys, budget " << budget;
        for (ChoiceLanes lanes : supported_choice_lanes()) {
            EXPECT_EQ(chosen_from_ranks(columns, budget, scratch, lanes), sorted)
                << "budget " << budget << ", lanes " << static_cast<int>(lanes);
        }
    }
}

// The plain form of a rank: the candidate test on the full acknowledged
// counter, the age factor, the weight and the distance factor, one entry
// at a time.
uint32_t plain_rank(const RankScan& scan, const std::vector<uint32_t>& acknowledged, size_t object)
{
    const uint32_t version = scan.versions[object];
    if (acknowledged[object] >= version || object == scan.skipped[0] || object == scan.skipped[1])
        return kNoCandidate;
    float priority = replication_age_factor(scan.sent[object], version, scan.counter) * scan.weight;
    if (scan.distance_factors != nullptr)
        priority *= scan.distance_factors[object];
    return candidate_rank(priority);
}

TEST(ReplicationChoiceTest, ColumnRanksAreEachEntrysOwn)
{
    struct RankCase {
        const char* name;
        size_t objects;
        bool distances;
        uint32_t counter;
        uint32_t spread;  // of versions and counters below the counter
        size_t skipped[2];
    };
    constexpr size_t kNone = ~size_t{0};
    const RankCase cases[] = {
        {"no objects", 0, true, 70000, 40, {kNone, kNone}},
        {"fewer than four", 3, true, 70000, 40, {1, kNone}},
        {"agents, own agent and horse skipped", 250, true, 70000, 40, {17, 249}},
        {"agents, own agent rides nothing", 97, true, 70000, 300, {5, 5}},
        {"players, no distances", 33, false, 66000, 10, {kNone, kNone}},
        {"long waits and big gaps", 130, true, 4000000000u, 3000000, {kNone, kNone}},
        {"counters near the start", 64, false, 5, 8, {kNone, kNone}},
        {"sent marks past the counter", 80, true, 900, 6, {kNone, kNone}},
        {"acknowledgements just past the base", 200, true, 100000, 32770, {kNone, kNone}},
    };
    std::mt19937 random(13);
    for (const RankCase& c : cases) {
        std::vector<uint32_t> versions(c.objects);
        std::vector<uint32_t> sent(c.objects);
        std::vector<uint32_t> acknowledged(c.objects);
        std::vector<float> distances(c.objects);
        const auto below_counter = [&] {
            return c.counter - static_cast<uint32_t>(random() % std::min(c.spread, c.counter + 1));
        };
        for (size_t object = 0; object < c.objects; ++object) {
            versions[object] = random() % 9 == 0 ? 0 : below_counter() + 1;  // a setter stamps counter + 1
            sent[object] = random() % 5 == 0 ? 0 : below_counter();
            acknowledged[object] = random() % 3 == 0 ? sent[object] : below_counter();
            if (random() % 13 == 0)
                sent[object] = c.counter + 1 + static_cast<uint32_t>(random() % 4);  // past the counter
            const float factors[] = {10.0f, 10000.0f, 1000.0f, 200.0f, 0.2f * 5000.0f / 7777.0f, 5000.0f / 130.5f};
            distances[object] = factors[random() % std::size(factors)];
        }
        // Factors no agent has, each object's rank all the same its own:
        // none, an infinite one, and the float whose bits are all ones
        // (its rank stays all ones).
        const float odd_factors[] = {0.0f, std::numeric_limits<float>::infinity(), std::bit_cast<float>(~uint32_t{0})};
        for (size_t object = 0; object < c.objects; object += 7)
            distances[object] = odd_factors[object % std::size(odd_factors)];
        // The acknowledged counters as a view keeps them: 16-bit marks past
        // a base 32,768 below the counter, 0 for never; one at or below
        // the base is 0 where it is below the version, else 1.
        const uint32_t base = c.counter > 0x8000 ? c.counter - 0x8000 : 0;
        std::vector<uint16_t> marks(c.objects);
        for (size_t object = 0; object < c.objects; ++object) {
            const uint32_t counter = acknowledged[object];
            if (counter > base && counter - base <= 0xffff)
                marks[object] = static_cast<uint16_t>(counter - base);
            else if (counter != 0)
                marks[object] = counter < versions[object] ? 0 : 1;
        }
        RankScan scan{};
        scan.versions = versions.data();
        scan.sent = sent.data();
        scan.acknowledged = marks.data();
        scan.acknowledged_base = base;
        scan.distance_factors = c.distances ? distances.data() : nullptr;
        scan.objects = c.objects;
        scan.weight = 95.0f;
        scan.counter = c.counter;
        scan.skipped[0] = c.skipped[0];
        scan.skipped[1] = c.skipped[1];
        // Four lanes everywhere, and eight where the processor has them.
        for (const bool eight : {false, true}) {
            if (eight && !eight_lanes_supported())
                continue;
            const char* width = eight ? ", eight lanes" : ", four lanes";
            std::vector<uint32_t> ranks(c.objects + 1, 0xABCDu);
            const ColumnRanks found = rank_column(scan, ranks.data(), eight);
            size_t candidates = 0;
            bool stale_any = false;
            for (size_t object = 0; object < c.objects; ++object) {
                EXPECT_EQ(ranks[object], plain_rank(scan, acknowledged, object))
                    << c.name << width << ", object " << object;
                candidates += ranks[object] != kNoCandidate ? 1 : 0;
                stale_any |= acknowledged[object] < versions[object];
            }
            EXPECT_EQ(ranks[c.objects], 0xABCDu) << c.name << width << ": stored past the column";
            EXPECT_EQ(found.candidates, candidates) << c.name << width;
            EXPECT_EQ(found.up_to_date, !stale_any) << c.name << width;
        }
    }
}

TEST(ReplicationChoiceTest, RankedKeysAreTheRankingKeys)
{
    const float priorities[] = {0.0f, 1.0e-30f, 0.2f, 1.0f, 810000.0f, 3.0e12f, std::numeric_limits<float>::infinity()};
    for (float priority : priorities) {
        EXPECT_NE(candidate_rank(priority), kNoCandidate) << priority;
        EXPECT_EQ(ranked_key(candidate_rank(priority), 1234, 39), ranking_key(priority, 1234, 39)) << priority;
    }
    // Higher priorities rank higher.
    for (size_t i = 1; i < std::size(priorities); ++i)
        EXPECT_GT(candidate_rank(priorities[i]), candidate_rank(priorities[i - 1]));
}

TEST(ReplicationChoiceTest, IndexDeltaBitsAreTheNibbleVarints)
{
    constexpr uint32_t kEveryValueUpTo = 70000;  // past one, two and three groups
    for (uint32_t value = 0; value <= kEveryValueUpTo; ++value) {
        const wire::NibbleVarintBits plain = wire::nibble_varint_bits(value);
        const wire::NibbleVarintBits quick = index_delta_bits(value);
        ASSERT_EQ(quick.count, plain.count) << value;
        ASSERT_EQ(quick.bits, plain.bits) << value;
    }
    EXPECT_EQ(index_delta_bits(~uint32_t{0}).bits, wire::nibble_varint_bits(~uint32_t{0}).bits);
}

TEST(ReplicationChoiceTest, TakenColumnsHoldTheRowsVersionsAndValuesFieldAfterField)
{
    struct RowCase {
        const char* name;
        ReplicationRow row;
        int32_t entries;  // set one past the last entry wanted, so a row may end inside an object
    };
    const RowCase cases[] = {
        {"empty agents", ReplicationRow::agents, 0},
        {"agents ending inside an object", ReplicationRow::agents, 3 * kAgentRowFields + 5},
        {"whole agents", ReplicationRow::agents, 40 * kAgentRowFields},
        {"players", ReplicationRow::players, 2 * 33},
    };
    for (const RowCase& c : cases) {
        OutgoingRows rows;
        uint32_t counter = 10;
        for (int32_t index = 0; index < c.entries; index += 3) {
            ReplicatedValue value;
            value.integer = index + 1000;
            rows.refresh(c.row, index, value, counter++);
        }
        if (c.entries > 0)
            rows.refresh(c.row, c.entries - 1, ReplicatedValue{7, 0.0f, {}}, counter++);
        VersionColumns columns;
        columns.versions.assign(5, 99);  // left from a larger row
        rows.take_version_columns(c.row, columns);
        EncodedColumns values;
        values.values.assign(5, EncodedValue(99, 9));
        rows.take_encoded_columns(c.row, values);
        EXPECT_EQ(values.room, columns.room) << c.name;
        const std::vector<uint32_t>& versions = rows.versions(c.row);
        const std::vector<EncodedValue>& encoded = rows.encoded(c.row);
        const int32_t fields = fields_per_object(c.row);
        size_t seen = 0;
        for (int32_t field = 0; field < fields; ++field) {
            const size_t objects = columns.objects_in(field);
            for (size_t object = 0; object < objects; ++object) {
                const size_t index = object * static_cast<size_t>(fields) + static_cast<size_t>(field);
                ASSERT_LT(index, versions.size()) << c.name;
                EXPECT_EQ(columns.column(field)[object], versions[index]) << c.name << ", entry " << index;
                const EncodedValue value = values.values[static_cast<size_t>(field) * values.room + object];
                EXPECT_EQ(value.bits(), encoded[index].bits()) << c.name << ", entry " << index;
                EXPECT_EQ(value.count(), encoded[index].count()) << c.name << ", entry " << index;
                ++seen;
            }
        }
        EXPECT_EQ(seen, versions.size()) << c.name;
    }
}

TEST(ReplicationChoiceTest, WordAppenderWritesWhatTheStreamWouldHave)
{
    struct AppendCase {
        const char* name;
        int32_t lead_bits;  // already in the stream
        int32_t fields;
        int32_t widest;
    };
    const AppendCase cases[] = {
        {"nothing", 0, 0, 64},
        {"small fields from the start", 0, 300, 9},
        {"any width after an odd lead", 13, 400, 64},
        {"whole words", 64, 50, 64},
        {"past the stream's inline room", 7, 800, 64},
    };
    std::mt19937_64 random(7);
    for (const AppendCase& c : cases) {
        wire::BitStream plain;
        wire::BitStream gathered;
        wire::BitStream gathered_clean;  // through append_clean, given the bits masked
        for (int32_t i = 0; i < c.lead_bits; ++i) {
            const uint32_t bit = static_cast<uint32_t>(random() & 1);
            plain.write_bits(bit, 1);
            gathered.write_bits(bit, 1);
            gathered_clean.write_bits(bit, 1);
        }
        constexpr int32_t kWidestField = 64;
        WordAppender out(gathered, c.fields * kWidestField);
        WordAppender out_clean(gathered_clean, c.fields * kWidestField);
        for (int32_t i = 0; i < c.fields; ++i) {
            const int32_t width = 1 + static_cast<int32_t>(random() % static_cast<uint64_t>(c.widest));
            const uint64_t bits = random();  // bits above the width are ignored by both
            plain.write_wide_bits(bits, width);
            out.append(bits, width);
            out_clean.append_clean(width < 64 ? bits & ((uint64_t{1} << width) - 1) : bits, width);
            EXPECT_EQ(out.length_bits(), plain.length_bits()) << c.name;
            EXPECT_EQ(out_clean.length_bits(), plain.length_bits()) << c.name;
        }
        out.flush();
        out_clean.flush();
        for (wire::BitStream* stream : {&gathered, &gathered_clean}) {
            ASSERT_EQ(stream->length_bits(), plain.length_bits()) << c.name;
            EXPECT_TRUE(std::equal(plain.data(), plain.data() + plain.byte_length(), stream->data())) << c.name;
        }
        // The stream goes on as usual after the flush.
        plain.write_bits(0x15, 5);
        gathered.write_bits(0x15, 5);
        EXPECT_TRUE(std::equal(plain.data(), plain.data() + plain.byte_length(), gathered.data())) << c.name;
    }
}

}  // namespace
}  // namespace zyn::network
