// One row's section of a server packet written by each of the section
// writer's instruction sets (those this processor has and the lane ceiling
// allows), beside the anchor: the same entries walked plainly, object after
// object and field after field, each written with the stream's own index
// delta and value calls. Every run checks that its bytes are the anchor's.
// Rows of agents as a packet build leaves them: every field gathered, a
// share of each field's objects chosen, values of 3 to 24 bits.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "network/replication/replication.h"
#include "network/replication/replication_choice.h"
#include "network/replication/row_section_writer.h"
#include "wire/bits/bit_stream.h"

namespace {

using zyn::network::EncodedValue;
using zyn::network::kAgentRowFields;
using zyn::network::RankedColumn;
using zyn::network::SectionSteps;

constexpr int32_t kBenchRowObjects = 1000;
constexpr uint32_t kBenchRowBase = 200;
constexpr int32_t kBenchCursor = 371;
constexpr int32_t kBenchNarrowest = 3;
constexpr int32_t kBenchWidest = 24;

struct BenchRow {
    std::vector<EncodedValue> by_field;          // values[field * room + object]
    std::vector<std::vector<uint64_t>> chosen;   // as chosen, per field
    std::vector<std::vector<uint64_t>> working;  // what a write leaves
    std::vector<RankedColumn> columns;
    zyn::network::RowSection section;
};

BenchRow make_bench_row(double chosen_share)
{
    BenchRow row;
    std::mt19937_64 random(97);
    const size_t room = kBenchRowObjects;
    row.by_field.resize(room * kAgentRowFields);
    for (EncodedValue& value : row.by_field)
        value = EncodedValue(random(),
                             kBenchNarrowest + static_cast<int32_t>(random() % (kBenchWidest - kBenchNarrowest + 1)));
    std::bernoulli_distribution chosen(chosen_share);
    for (int32_t field = 0; field < kAgentRowFields; ++field) {
        std::vector<uint64_t> words((kBenchRowObjects + 63) / 64, 0);
        for (int32_t object = 0; object < kBenchRowObjects; ++object)
            if (chosen(random))
                words[static_cast<size_t>(object / 64)] |= uint64_t{1} << (object % 64);
        row.chosen.push_back(words);
        row.columns.push_back(RankedColumn{nullptr, static_cast<size_t>(kBenchRowObjects),
                                           kBenchRowBase + static_cast<uint32_t>(field), kAgentRowFields, 0, nullptr});
    }
    row.working = row.chosen;
    for (size_t f = 0; f < row.columns.size(); ++f)
        row.columns[f].chosen = row.working[f].data();
    row.section.values = row.by_field.data();
    row.section.room = room;
    row.section.fields = kAgentRowFields;
    row.section.objects = kBenchRowObjects;
    row.section.columns = row.columns.data();
    row.section.column_count = row.columns.size();
    row.section.row_base = kBenchRowBase;
    return row;
}

// The chosen sets as the packet build left them, before each write.
void restore_chosen(BenchRow& row)
{
    for (size_t f = 0; f < row.chosen.size(); ++f)
        std::copy(row.chosen[f].begin(), row.chosen[f].end(), row.working[f].begin());
}

// The anchor: every object from the cursor round, every chosen field of it,
// with the stream's own calls; stops past the limit as the writers do.
void write_section_plainly(const BenchRow& row, zyn::wire::BitStream& body)
{
    uint32_t previous = 0xFFFFFFFFu;
    for (int32_t step = 0; step < kBenchRowObjects; ++step) {
        const int32_t object = (kBenchCursor + step) % kBenchRowObjects;
        const size_t word = static_cast<size_t>(object / 64);
        const uint64_t bit = uint64_t{1} << (object % 64);
        for (int32_t field = 0; field < kAgentRowFields; ++field) {
            if ((row.chosen[static_cast<size_t>(field)][word] & bit) == 0)
                continue;
            const uint32_t index = static_cast<uint32_t>(object * kAgentRowFields + field);
            body.write_nibble_varint(index - previous);
            previous = index;
            const EncodedValue value =
                row.by_field[static_cast<size_t>(field) * kBenchRowObjects + static_cast<size_t>(object)];
            body.write_wide_bits(value.bits(), value.count());
            if (body.length_bits() > zyn::network::kSectionBitLimit)
                return;
        }
    }
}

double share_of(const benchmark::State& state) { return static_cast<double>(state.range(0)) / 1000.0; }

void BM_AnchorPlainSectionWriting(benchmark::State& state)
{
    BenchRow row = make_bench_row(share_of(state));
    zyn::wire::BitStream body;
    for (auto _ : state) {
        body.clear();
        write_section_plainly(row, body);
        benchmark::DoNotOptimize(body.data());
    }
    state.counters["bits"] = body.length_bits();
}

void BM_RowSectionWriting(benchmark::State& state, SectionSteps steps)
{
    if (steps > zyn::network::widest_section_steps()) {
        state.SkipWithError("this processor or the lane ceiling does not allow these steps");
        return;
    }
    BenchRow row = make_bench_row(share_of(state));
    zyn::wire::BitStream plain;
    write_section_plainly(row, plain);
    zyn::wire::BitStream body;
    for (auto _ : state) {
        restore_chosen(row);
        body.clear();
        benchmark::DoNotOptimize(zyn::network::write_row_section(row.section, kBenchCursor, body, steps));
        benchmark::DoNotOptimize(body.data());
    }
    if (body.length_bits() != plain.length_bits() ||
        !std::equal(plain.data(), plain.data() + plain.byte_length(), body.data()))
        state.SkipWithError("the section's bytes differ from the plain writing's");
    state.counters["bits"] = body.length_bits();
}

// Chosen shares in thousandths: sparse rows (the section ends with the
// row) and dense ones (it stops at the limit).
BENCHMARK(BM_AnchorPlainSectionWriting)->ArgName("chosen_per_mille")->Arg(20)->Arg(100);
BENCHMARK_CAPTURE(BM_RowSectionWriting, portable, SectionSteps::portable)
    ->ArgName("chosen_per_mille")
    ->Arg(20)
    ->Arg(100);
BENCHMARK_CAPTURE(BM_RowSectionWriting, bit_steps, SectionSteps::bit_steps)
    ->ArgName("chosen_per_mille")
    ->Arg(20)
    ->Arg(100);
BENCHMARK_CAPTURE(BM_RowSectionWriting, avx512_lanes, SectionSteps::lanes)
    ->ArgName("chosen_per_mille")
    ->Arg(20)
    ->Arg(100);

}  // namespace
