// A row's section of a server packet against the plain writing it stands
// for: every object from the cursor round to the one before it, every
// gathered field of each in order, each chosen entry written as its index
// delta and its value with the stream's own writers, stopping after the
// entry that takes the packet past the section limit. The bits, the cursor
// left and the chosen sets left (just what was written) must all agree.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "network/replication/replication.h"
#include "network/replication/replication_choice.h"
#include "network/replication/row_section_writer.h"
#include "wire/bits/bit_stream.h"

namespace zyn::network {
namespace {

constexpr uint32_t kRowBase = 500;  // the row's first order: field numbers are orders past it

struct SectionCase {
    const char* name;
    int32_t fields;          // per object
    int32_t objects;         // whole objects
    bool partial_object;     // the row also holds part of one more object, with chosen entries
    int32_t gathered_every;  // the gathered fields: every this many, from field 0
    double chosen_share;     // of each gathered field's objects
    int32_t widest;          // value bits, from 1
    int32_t cursor;          // as the client's view left it, clamped by the writer
    int32_t lead_bits;       // already in the packet
    int32_t narrowest = 1;   // value bits, up to widest
};

struct Row {
    std::vector<EncodedValue> values;           // object after object, as the plain writing reads them
    std::vector<EncodedValue> by_field;         // the same field after field, as the section reads them
    size_t room = 0;                            // a few objects more than the row holds, holding other values
    std::vector<std::vector<uint64_t>> chosen;  // per gathered field
    std::vector<RankedColumn> columns;
};

Row make_row(const SectionCase& c, std::mt19937_64& random)
{
    Row row;
    const int32_t column_objects = c.objects + (c.partial_object ? 1 : 0);
    row.values.resize(static_cast<size_t>(column_objects * c.fields));
    for (EncodedValue& value : row.values) {
        const int32_t count = c.narrowest +
                              static_cast<int32_t>(random() % static_cast<uint64_t>(c.widest - c.narrowest + 1));
        value = EncodedValue(random(), count);  // the bits above the count are the value's to drop
    }
    constexpr size_t kSpareRoom = 3;
    row.room = static_cast<size_t>(column_objects) + kSpareRoom;
    row.by_field.resize(row.room * static_cast<size_t>(c.fields));
    for (EncodedValue& value : row.by_field)
        value = EncodedValue(random(), EncodedValue::kMostBits);
    for (size_t index = 0; index < row.values.size(); ++index) {
        const size_t fields = static_cast<size_t>(c.fields);
        row.by_field[index % fields * row.room + index / fields] = row.values[index];
    }
    std::bernoulli_distribution chosen(c.chosen_share);
    for (int32_t field = 0; field < c.fields; field += c.gathered_every) {
        std::vector<uint64_t> words(static_cast<size_t>((column_objects + 63) / 64), 0);
        for (int32_t object = 0; object < column_objects; ++object)
            if (chosen(random))
                words[static_cast<size_t>(object / 64)] |= uint64_t{1} << (object % 64);
        row.chosen.push_back(std::move(words));
        row.columns.push_back(RankedColumn{nullptr, static_cast<size_t>(column_objects),
                                           kRowBase + static_cast<uint32_t>(field), static_cast<uint32_t>(c.fields), 0,
                                           nullptr});
    }
    for (size_t f = 0; f < row.columns.size(); ++f)
        row.columns[f].chosen = row.chosen[f].data();
    return row;
}

bool is_chosen(const Row& row, size_t f, int32_t object)
{
    return object < static_cast<int32_t>(row.columns[f].objects) &&
           ((row.chosen[f][static_cast<size_t>(object / 64)] >> (object % 64)) & 1) != 0;
}

// The plain writing; the chosen sets are left as they were, the entries
// written are returned as sets of their own.
int32_t write_plainly(const SectionCase& c, const Row& row, wire::BitStream& body,
                      std::vector<std::vector<uint64_t>>& written)
{
    written.assign(row.chosen.size(), {});
    for (size_t f = 0; f < row.chosen.size(); ++f)
        written[f].assign(row.chosen[f].size(), 0);
    const int32_t start = std::clamp(c.cursor, 0, c.objects - 1);
    uint32_t previous = 0xFFFFFFFFu;
    for (int32_t step = 0; step < c.objects; ++step) {
        const int32_t object = (start + step) % c.objects;
        for (size_t f = 0; f < row.columns.size(); ++f) {
            if (!is_chosen(row, f, object))
                continue;
            const uint32_t index = static_cast<uint32_t>(object * c.fields) + (row.columns[f].first_order - kRowBase);
            body.write_nibble_varint(index - previous);
            previous = index;
            const EncodedValue value = row.values[index];
            body.write_wide_bits(value.bits(), value.count());
            written[f][static_cast<size_t>(object / 64)] |= uint64_t{1} << (object % 64);
            if (body.length_bits() > kSectionBitLimit)
                return object;
        }
    }
    return start;
}

// The steps this processor writes sections with: the portable ones and
// each wider one it has.
std::vector<SectionSteps> supported_steps()
{
    std::vector<SectionSteps> steps = {SectionSteps::portable};
    if (widest_section_steps() >= SectionSteps::bit_steps)
        steps.push_back(SectionSteps::bit_steps);
    if (widest_section_steps() >= SectionSteps::lanes)
        steps.push_back(SectionSteps::lanes);
    return steps;
}

const char* steps_name(SectionSteps steps)
{
    switch (steps) {
    case SectionSteps::portable:
        return "portable steps";
    case SectionSteps::bit_steps:
        return "bit steps";
    case SectionSteps::lanes:
        return "lanes";
    }
    return "?";
}

// One case written both ways from the same seed: the bits, the cursor and
// the chosen sets left must agree. The section tells the writing its
// values take at most most_value_bits.
void expect_plain_writing(const SectionCase& c, SectionSteps steps, int32_t most_value_bits, uint64_t seed)
{
    std::mt19937_64 random(seed);
    Row row = make_row(c, random);
    wire::BitStream plain;
    wire::BitStream fast;
    for (int32_t i = 0; i < c.lead_bits; ++i) {
        const uint32_t bit = static_cast<uint32_t>(random() & 1);
        plain.write_bits(bit, 1);
        fast.write_bits(bit, 1);
    }
    std::vector<std::vector<uint64_t>> written;
    const int32_t plain_cursor = write_plainly(c, row, plain, written);

    RowSection section;
    section.values = row.by_field.data();
    section.room = row.room;
    section.fields = c.fields;
    section.objects = c.objects;
    section.columns = row.columns.data();
    section.column_count = row.columns.size();
    section.row_base = kRowBase;
    section.most_value_bits = most_value_bits;
    EXPECT_EQ(write_row_section(section, c.cursor, fast, steps), plain_cursor);
    ASSERT_EQ(fast.length_bits(), plain.length_bits());
    EXPECT_TRUE(std::equal(plain.data(), plain.data() + plain.byte_length(), fast.data()));
    for (size_t f = 0; f < row.chosen.size(); ++f)
        EXPECT_EQ(row.chosen[f], written[f]) << "gathered field " << f;
    // The packet goes on as usual after the section.
    plain.write_nibble_varint(0);
    fast.write_nibble_varint(0);
    EXPECT_TRUE(std::equal(plain.data(), plain.data() + plain.byte_length(), fast.data()));
}

// What a section may tell the writing of its values: nothing (the most
// any value takes), or the case's widest, with which a tabled index delta
// and any value fit one append where the case's values are narrow enough.
std::vector<int32_t> most_value_bits_of(const SectionCase& c) { return {EncodedValue::kMostBits, c.widest}; }

TEST(RowSectionWriterTest, WritesWhatThePlainWritingWould)
{
    const SectionCase cases[] = {
        {"every agent field, a few chosen, cursor inside a word", kAgentRowFields, 300, false, 1, 0.05, 33, 77, 0},
        {"a section that fills inside a word", kAgentRowFields, 900, false, 1, 0.2, 40, 130, 19},
        {"filling once round past the row's end", kAgentRowFields, 700, false, 2, 0.1, 58, 650, 3},
        {"filling in the cursor's own word, once round", kAgentRowFields, 128, false, 1, 0.19, 20, 100, 0},
        {"every entry chosen, the widest values", kAgentRowFields, 200, false, 1, 1.0, 58, 64, 5},
        {"sparse: index deltas of three and four groups", kAgentRowFields, 1000, false, 1, 0.004, 20, 500, 7},
        {"the first delta of four groups", kAgentRowFields, 1000, false, 3, 0.0015, 12, 999, 0},
        // Deltas of up to three groups beside the widest values that fit
        // one append with any of them, and beside values a bit wider.
        {"three-group deltas, values of 41 bits", kAgentRowFields, 1000, false, 1, 0.003, 41, 400, 5, 38},
        {"three-group deltas, values of 42 bits", kAgentRowFields, 1000, false, 1, 0.003, 42, 400, 5, 38},
        {"an object the row holds in part", kAgentRowFields, 130, true, 1, 0.3, 16, 0, 0},
        {"a cursor past the row", kPlayerRowFields, 40, false, 1, 0.5, 13, 5000, 2},
        {"one field a row, one object", 1, 1, false, 1, 1.0, 9, 0, 0},
        {"one field a row, a whole word of objects", 1, 64, false, 1, 0.7, 58, 63, 1},
        {"as many fields as a mask holds", kMostSectionFields, 150, true, 1, 0.4, 30, 149, 0},
        {"objects of the most and widest entries up to the limit", kMostSectionFields, 60, false, 1, 1.0, 58, 7, 0},
        {"the widest entries from a packet near the limit", kMostSectionFields, 20, false, 1, 1.0, 58, 3, 9000},
        {"a packet already past the limit", kAgentRowFields, 50, false, 1, 0.5, 20, 10, kSectionBitLimit + 4},
        {"nothing chosen", kAgentRowFields, 90, false, 1, 0.0, 20, 45, 11},
        // About eight chosen objects a field in each word: a few gathered
        // fields whose words fall on either side of what the writing
        // gathers in lanes, by turns.
        {"a few gathered fields, words dense and sparse by turns", 9, 1000, false, 3, 0.125, 20, 333, 0},
        {"a few gathered fields, dense words", 9, 700, true, 2, 0.6, 24, 20, 0},
        // Entries of 63 bits: eight in a row each begin a word of the stream.
        {"entries of nearly a word each", kAgentRowFields, 100, false, 1, 1.0, 58, 30, 13, 58},
        {"entries of nearly a word each, from a word's start", kAgentRowFields, 100, false, 1, 1.0, 58, 0, 0, 58},
    };
    for (size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].name);
        for (const SectionSteps steps : supported_steps()) {
            SCOPED_TRACE(steps_name(steps));
            for (const int32_t most_value_bits : most_value_bits_of(cases[k])) {
                SCOPED_TRACE(most_value_bits);
                expect_plain_writing(cases[k], steps, most_value_bits, 51 + k);
            }
        }
    }
}

// Rows of every shape the writing takes: any number of fields and
// objects, sparse to full chosen sets, narrow to wide values, any cursor
// and packet length before the section.
TEST(RowSectionWriterTest, RandomSectionsAreWrittenAsThePlainWritingWould)
{
    std::mt19937_64 shapes(73);
    constexpr int kSections = 300;
    const double shares[] = {0.002, 0.02, 0.1, 0.3, 0.6, 1.0};
    for (int k = 0; k < kSections; ++k) {
        SectionCase c{};
        c.name = "random";
        c.fields = 1 + static_cast<int32_t>(shapes() % kMostSectionFields);
        c.objects = 1 + static_cast<int32_t>(shapes() % 1100);
        c.partial_object = shapes() % 4 == 0;
        c.gathered_every = 1 + static_cast<int32_t>(shapes() % 4);
        c.chosen_share = shares[shapes() % std::size(shares)];
        c.widest = 1 + static_cast<int32_t>(shapes() % EncodedValue::kMostBits);
        c.narrowest = 1 + static_cast<int32_t>(shapes() % static_cast<uint64_t>(c.widest));
        c.cursor = static_cast<int32_t>(shapes() % static_cast<uint64_t>(c.objects + 2));
        c.lead_bits = static_cast<int32_t>(shapes() % (kSectionBitLimit + 40));
        SCOPED_TRACE(k);
        const uint64_t seed = shapes();
        for (const SectionSteps steps : supported_steps()) {
            SCOPED_TRACE(steps_name(steps));
            for (const int32_t most_value_bits : most_value_bits_of(c)) {
                SCOPED_TRACE(most_value_bits);
                expect_plain_writing(c, steps, most_value_bits, seed);
            }
        }
    }
}

}  // namespace
}  // namespace zyn::network
