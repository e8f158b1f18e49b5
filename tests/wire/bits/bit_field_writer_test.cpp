#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "wire/bits/bit_stream.h"

namespace zyn::wire {

namespace {

// The wire layout written bit by bit: bit k of the stream is bit (k mod 8)
// of byte (k div 8), every field least significant bit first.
class FieldWriterBitModel {
public:
    void put(uint64_t value, int32_t n)
    {
        for (int32_t i = 0; i < n; ++i)
            m_bits.push_back(((value >> i) & 1u) != 0);
    }
    [[nodiscard]] int32_t length() const { return static_cast<int32_t>(m_bits.size()); }
    [[nodiscard]] std::vector<uint8_t> bytes() const
    {
        std::vector<uint8_t> out((m_bits.size() + 7) / 8, 0);
        for (size_t i = 0; i < m_bits.size(); ++i)
            if (m_bits[i])
                out[i / 8] = static_cast<uint8_t>(out[i / 8] | (1u << (i % 8)));
        return out;
    }

private:
    std::vector<bool> m_bits;
};

std::vector<uint8_t> field_writer_stream_bytes(const BitStream& stream)
{
    return {stream.data(), stream.data() + stream.byte_length()};
}

struct FieldWriterField {
    uint64_t value;  // bits above the width included: they must stay out
    int32_t width;
};

// Widths of every kind (flags, ids, bytes, quantised values, whole words,
// joined wide fields), with values that set the bits above the width.
const std::vector<FieldWriterField>& field_writer_mix()
{
    static const std::vector<FieldWriterField> mix = {
        {0xFFFFFFFFu, 1},
        {0x5A5A5A5Au, 7},
        {0xFFFFFF81u, 8},
        {0x12345u, 9},
        {0xFFFFFFFFu, 3},
        {0xABCDEFu, 17},
        {0x87654321u, 32},
        {0xFFFFFFFFu, 13},
        {0x0u, 8},
        {0xFEDCBA9876543210u, 57},
        {0xC3u, 8},
        {0x1FFFFFFFFu, 33},
        {0xF0F0F0F0u, 31},
        {0xFFFFFFFFFFFFFFFFu, 64},
        {0x77u, 8},
        {0xFFFFu, 16},
        {0x2u, 2},
        {0xFFFFFFFFFFFFu, 48},
        {0xA5u, 8},
        {0x1u, 0},
        {0xDEADBEEFu, 24},
        {0x3u, 1},
        {0x0123456789ABCDEFu, 40},
        {0xE1u, 8},
    };
    return mix;
}

void write_fields_one_by_one(BitStream& stream, const std::vector<FieldWriterField>& fields)
{
    for (const FieldWriterField& field : fields) {
        if (field.width > 32)
            stream.write_wide_bits(field.value, field.width);
        else
            stream.write_bits(static_cast<uint32_t>(field.value), field.width);
    }
}

void write_fields_scoped(BitStream& stream, const std::vector<FieldWriterField>& fields)
{
    BitFieldWriter writer(stream);
    for (const FieldWriterField& field : fields) {
        if (field.width > 32)
            writer.write_wide(field.value, field.width);
        else
            writer.write(static_cast<uint32_t>(field.value), field.width);
    }
}

void put_fields(FieldWriterBitModel& model, const std::vector<FieldWriterField>& fields)
{
    for (const FieldWriterField& field : fields)
        model.put(field.value, field.width);
}

// Bits already in the stream before the writer starts: none, whole bytes,
// odd offsets, one short of a word, a whole word and more.
constexpr int32_t kFieldWriterLeads[] = {0, 8, 16, 3, 13, 61, 63, 64, 101};

void put_field_writer_lead(BitStream& stream, int32_t lead)
{
    stream.write_wide_bits(0x5555555555555555u, lead < 64 ? lead : 64);
    stream.write_wide_bits(0x1F1F1F1F1Fu, lead > 64 ? lead - 64 : 0);
}

void put_field_writer_lead(FieldWriterBitModel& model, int32_t lead)
{
    model.put(0x5555555555555555u, lead < 64 ? lead : 64);
    model.put(0x1F1F1F1F1Fu, lead > 64 ? lead - 64 : 0);
}

// The same lead and fields written bit by bit, one call a field and
// through one writer.
struct FieldWriterRun {
    FieldWriterBitModel model;
    BitStream single;
    BitStream scoped;
};

void write_field_writer_run(FieldWriterRun& run, int32_t lead, const std::vector<FieldWriterField>& fields)
{
    put_field_writer_lead(run.single, lead);
    put_field_writer_lead(run.scoped, lead);
    put_field_writer_lead(run.model, lead);
    write_fields_one_by_one(run.single, fields);
    write_fields_scoped(run.scoped, fields);
    put_fields(run.model, fields);
}

}  // namespace

TEST(BitFieldWriter, PutsTheBytesOfSingleFieldsAtEveryLeadingOffset)
{
    for (const int32_t lead : kFieldWriterLeads) {
        for (int32_t repeat = 1; repeat <= 3; ++repeat) {  // several passes fill many words
            std::vector<FieldWriterField> fields;
            for (int32_t r = 0; r < repeat; ++r)
                fields.insert(fields.end(), field_writer_mix().begin(), field_writer_mix().end());
            FieldWriterRun run;
            write_field_writer_run(run, lead, fields);
            FieldWriterBitModel& model = run.model;
            BitStream& single = run.single;
            BitStream& scoped = run.scoped;
            ASSERT_EQ(scoped.length_bits(), model.length()) << "lead " << lead;
            EXPECT_EQ(scoped.cursor(), model.length()) << "lead " << lead;
            EXPECT_EQ(field_writer_stream_bytes(scoped), model.bytes()) << "lead " << lead;
            EXPECT_EQ(field_writer_stream_bytes(single), model.bytes()) << "lead " << lead;

            // What the writer left behind is a stream the single calls go on from.
            scoped.write_bits(0x2D, 7);
            scoped.write_wide_bits(0xFFFFFFFFFFu, 40);
            model.put(0x2D, 7);
            model.put(0xFFFFFFFFFFu, 40);
            EXPECT_EQ(field_writer_stream_bytes(scoped), model.bytes()) << "lead " << lead;
        }
    }
}

TEST(BitFieldWriter, ReachingTheCapacityGrowsTheStreamAsSingleFieldsDo)
{
    // Fields start this many bits below the inline capacity, so that the
    // run crosses it at a word's start, inside a word and on its last bit.
    const int32_t gaps[] = {0, 1, 5, 8, 31, 40, 64, 70, 200};
    for (const int32_t gap : gaps) {
        // On the heap, so that the sanitizer sees any store past the stream.
        auto single = std::make_unique<BitStream>();
        auto scoped = std::make_unique<BitStream>();
        FieldWriterBitModel model;
        const int32_t fill = BitStream::kInlineBits - gap;
        for (BitStream* stream : {single.get(), scoped.get()}) {
            for (int32_t done = 0; done < fill; done += 32)
                stream->write_bits(0x9E3779B9u, fill - done < 32 ? fill - done : 32);
        }
        for (int32_t done = 0; done < fill; done += 32)
            model.put(0x9E3779B9u, fill - done < 32 ? fill - done : 32);
        write_fields_one_by_one(*single, field_writer_mix());
        write_fields_scoped(*scoped, field_writer_mix());
        put_fields(model, field_writer_mix());
        EXPECT_TRUE(scoped->is_on_heap()) << "gap " << gap;
        EXPECT_EQ(scoped->capacity_bits(), single->capacity_bits()) << "gap " << gap;
        ASSERT_EQ(scoped->length_bits(), model.length()) << "gap " << gap;
        EXPECT_EQ(field_writer_stream_bytes(*scoped), model.bytes()) << "gap " << gap;
        EXPECT_EQ(field_writer_stream_bytes(*single), model.bytes()) << "gap " << gap;
    }
}

TEST(BitFieldWriter, AFieldSpillingIntoTheWordTheCapacityCutsGrowsAsSingleFieldsDo)
{
    // The inline capacity ends inside a word: a field that fills the word
    // before it spills into that one, past the capacity or just up to it.
    struct Case {
        int32_t before;  // bits in the stream when the writer starts
        int32_t width;
    };
    const Case cases[] = {
        {BitStream::kInlineBits - 33, 57},  // ends 24 bits past the capacity
        {BitStream::kInlineBits - 50, 64},  // ends 14 bits past
        {BitStream::kInlineBits - 40, 40},  // ends on the capacity's last bit
        {BitStream::kInlineBits - 20, 20},  // starts in the cut word itself
    };
    for (const Case& c : cases) {
        auto single = std::make_unique<BitStream>();
        auto scoped = std::make_unique<BitStream>();
        FieldWriterBitModel model;
        for (int32_t done = 0; done < c.before; done += 32) {
            const int32_t n = c.before - done < 32 ? c.before - done : 32;
            single->write_bits(0x6A09E667u, n);
            scoped->write_bits(0x6A09E667u, n);
            model.put(0x6A09E667u, n);
        }
        single->write_wide_bits(0xBB67AE8584CAA73Bu, c.width);
        {
            BitFieldWriter writer(*scoped);
            writer.write_wide(0xBB67AE8584CAA73Bu, c.width);
        }
        model.put(0xBB67AE8584CAA73Bu, c.width);
        ASSERT_EQ(scoped->length_bits(), model.length()) << "from " << c.before;
        EXPECT_EQ(scoped->is_on_heap(), single->is_on_heap()) << "from " << c.before;
        EXPECT_EQ(scoped->capacity_bits(), single->capacity_bits()) << "from " << c.before;
        EXPECT_LE(scoped->length_bits(), scoped->capacity_bits()) << "from " << c.before;
        EXPECT_EQ(field_writer_stream_bytes(*scoped), model.bytes()) << "from " << c.before;
        EXPECT_EQ(field_writer_stream_bytes(*single), model.bytes()) << "from " << c.before;
    }
}

TEST(BitFieldWriter, FillingTheInlineStorageExactlyKeepsItInline)
{
    auto stream = std::make_unique<BitStream>();
    {
        BitFieldWriter writer(*stream);
        for (int32_t i = 0; i < BitStream::kInlineBits / 8; ++i)
            writer.write(static_cast<uint32_t>(i * 37), 8);
    }
    EXPECT_FALSE(stream->is_on_heap()) << "the last field ends on the capacity's last bit";
    EXPECT_EQ(stream->length_bits(), BitStream::kInlineBits);
    EXPECT_EQ(stream->data()[BitStream::kInlineBytes - 1], static_cast<uint8_t>((BitStream::kInlineBytes - 1) * 37));
    {
        BitFieldWriter writer(*stream);
        writer.write(1, 1);
    }
    EXPECT_TRUE(stream->is_on_heap());
    EXPECT_EQ(stream->length_bits(), BitStream::kInlineBits + 1);
    EXPECT_EQ(stream->data()[BitStream::kInlineBytes], 1);
}

namespace {

// Runs of a width known where it is written that divides the word: from a
// lead that is a multiple of the width every word ends on a field's last
// bit. The run ends on a word's end, a field before it or a field after;
// a second writer goes on from there and a single write after that.
template <int32_t kBits>
void expect_word_ending_runs()
{
    constexpr int32_t kPerWord = 64 / kBits;
    const int32_t leads[] = {0, kBits, 64 - kBits, 64, 3};
    const int32_t ends[] = {-1, 0, 1};  // fields past a whole number of words
    for (const int32_t lead : leads) {
        for (const int32_t end : ends) {
            const int32_t count = 5 * kPerWord + end;
            BitStream scoped;
            FieldWriterBitModel model;
            put_field_writer_lead(scoped, lead);
            put_field_writer_lead(model, lead);
            uint32_t value = 0x9E3779B9u * static_cast<uint32_t>(kBits + lead);
            for (int32_t pass = 0; pass < 2; ++pass) {
                BitFieldWriter writer(scoped);
                for (int32_t i = 0; i < count; ++i) {
                    value = value * 1664525u + 1013904223u;
                    writer.write<kBits>(value);
                    model.put(kBits == 32 ? value : value & ((1u << kBits) - 1), kBits);
                }
            }
            scoped.write_bits(0x5B, 7);
            model.put(0x5B, 7);
            ASSERT_EQ(scoped.length_bits(), model.length()) << "width " << kBits << " lead " << lead << " end " << end;
            EXPECT_EQ(field_writer_stream_bytes(scoped), model.bytes())
                << "width " << kBits << " lead " << lead << " end " << end;
        }
    }
    // Up to the inline capacity's last bit, and one bit past it.
    auto stream = std::make_unique<BitStream>();
    {
        BitFieldWriter writer(*stream);
        for (int32_t i = 0; i < BitStream::kInlineBits / kBits; ++i)
            writer.write<kBits>(0xFFFFFFFFu);
    }
    EXPECT_FALSE(stream->is_on_heap()) << "width " << kBits;
    EXPECT_EQ(stream->length_bits(), BitStream::kInlineBits) << "width " << kBits;
    EXPECT_EQ(stream->data()[BitStream::kInlineBytes - 1], 0xFF) << "width " << kBits;
    {
        BitFieldWriter writer(*stream);
        writer.write<kBits>(1);
    }
    EXPECT_TRUE(stream->is_on_heap()) << "width " << kBits;
    EXPECT_EQ(stream->length_bits(), BitStream::kInlineBits + kBits) << "width " << kBits;
    EXPECT_EQ(stream->data()[BitStream::kInlineBytes], 1) << "width " << kBits;
}

}  // namespace

TEST(BitFieldWriter, ConstantWidthsThatDivideTheWordEndWordsOnAFieldsLastBit)
{
    expect_word_ending_runs<1>();
    expect_word_ending_runs<2>();
    expect_word_ending_runs<4>();
    expect_word_ending_runs<8>();
    expect_word_ending_runs<16>();
    expect_word_ending_runs<32>();
}

TEST(BitFieldWriter, OnACursorInsideTheStreamWritesInPlaceAsSingleFieldsDo)
{
    BitStream single;
    BitStream scoped;
    for (BitStream* stream : {&single, &scoped}) {
        for (int32_t i = 0; i < 6; ++i)
            stream->write_bits(0xFFFFFFFFu, 32);
        stream->set_cursor(37);
    }
    const std::vector<FieldWriterField> fields = {{0x0u, 5}, {0xA5u, 8}, {0x0u, 30}, {0x123456789u, 40}};
    write_fields_one_by_one(single, fields);
    write_fields_scoped(scoped, fields);
    EXPECT_EQ(scoped.length_bits(), single.length_bits());
    EXPECT_EQ(scoped.cursor(), single.cursor());
    EXPECT_EQ(field_writer_stream_bytes(scoped), field_writer_stream_bytes(single));
}

TEST(BitFieldReader, ReadsTheFieldsBackAtEveryLeadingOffset)
{
    for (const int32_t lead : kFieldWriterLeads) {
        BitStream stream;
        put_field_writer_lead(stream, lead);
        write_fields_one_by_one(stream, field_writer_mix());
        stream.set_cursor(lead);
        {
            BitFieldReader reader(stream);
            for (const FieldWriterField& field : field_writer_mix()) {
                if (field.width > 57)  // beyond one load: in two halves, as a reader of it does
                    EXPECT_EQ(reader.read(32) | (uint64_t{reader.read(field.width - 32)} << 32),
                              field.width == 64 ? field.value : field.value & ((uint64_t{1} << field.width) - 1))
                        << "lead " << lead << " width " << field.width;
                else
                    EXPECT_EQ(reader.read_wide(field.width), field.value & ((uint64_t{1} << field.width) - 1))
                        << "lead " << lead << " width " << field.width;
            }
        }
        EXPECT_EQ(stream.cursor(), stream.length_bits()) << "lead " << lead;
        EXPECT_FALSE(stream.read_failed()) << "lead " << lead;
    }
}

TEST(BitFieldReader, AFieldPastTheEndFailsAsTheStreamsReadDoes)
{
    BitStream stream;
    stream.write_bits(0xABC, 12);
    stream.write_bits(0x5, 3);  // 15 bits
    struct Step {
        int32_t width;
        int32_t sign_width;
        uint32_t value;
        int32_t cursor_after;
    };
    const Step steps[] = {
        {8, 0, 0xBC, 8}, {8, 0, 0, 8},         // 16 bits wanted, 15 there: nothing taken
        {4, 0, 0xA, 12}, {3, 16, 0xFFFD, 15},  // the sign of the last field widened
        {1, 0, 0, 15},
    };
    BitStream by_stream = stream;
    by_stream.set_cursor(0);
    stream.set_cursor(0);
    {
        BitFieldReader reader(stream);
        for (const Step& step : steps) {
            EXPECT_EQ(reader.read(step.width, step.sign_width), step.value) << "width " << step.width;
            EXPECT_EQ(by_stream.read_bits(step.width, step.sign_width), step.value) << "width " << step.width;
            EXPECT_EQ(by_stream.cursor(), step.cursor_after) << "width " << step.width;
        }
    }
    EXPECT_EQ(stream.cursor(), 15);
    EXPECT_TRUE(stream.read_failed());
    EXPECT_TRUE(by_stream.read_failed());
}

namespace {

// Random runs of fields: widths 0 to 64, values with bits above the width.
std::vector<FieldWriterField> random_field_run(uint32_t seed, int32_t count)
{
    std::mt19937_64 random(seed);
    std::vector<FieldWriterField> fields(static_cast<size_t>(count));
    for (FieldWriterField& field : fields)
        field = {random(), static_cast<int32_t>(random() % 65)};
    return fields;
}

// One run of fields of a width known where it is written, and read back
// through the reader's width template.
template <int32_t kBits>
void expect_constant_width_run(int32_t lead)
{
    std::mt19937 random(static_cast<uint32_t>(kBits * 131 + lead));
    std::vector<uint32_t> values(700);
    for (uint32_t& value : values)
        value = static_cast<uint32_t>(random());
    BitStream single;
    BitStream scoped;
    put_field_writer_lead(single, lead);
    put_field_writer_lead(scoped, lead);
    for (const uint32_t value : values)
        single.write_bits(value, kBits);
    {
        BitFieldWriter writer(scoped);
        for (const uint32_t value : values)
            writer.write<kBits>(value);
    }
    ASSERT_EQ(scoped.length_bits(), single.length_bits()) << "width " << kBits << " lead " << lead;
    EXPECT_EQ(field_writer_stream_bytes(scoped), field_writer_stream_bytes(single))
        << "width " << kBits << " lead " << lead;
    scoped.set_cursor(lead);
    {
        BitFieldReader reader(scoped);
        for (size_t i = 0; i < values.size(); ++i) {
            const uint32_t expected = kBits == 32 ? values[i] : values[i] & ((uint32_t{1} << kBits) - 1);
            ASSERT_EQ(reader.read<kBits>(), expected) << "width " << kBits << " lead " << lead << " field " << i;
        }
    }
    EXPECT_EQ(scoped.cursor(), scoped.length_bits()) << "width " << kBits << " lead " << lead;
    EXPECT_FALSE(scoped.read_failed()) << "width " << kBits << " lead " << lead;
}

template <int32_t... kWidths>
void expect_constant_width_runs(std::integer_sequence<int32_t, kWidths...>, int32_t lead)
{
    (expect_constant_width_run<kWidths>(lead), ...);
}

}  // namespace

TEST(BitFieldWriter, RandomRunsPutThePlainWritersBytesAndReadBack)
{
    // Long enough to cross the inline capacity, so the runs also grow the stream.
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        for (const int32_t lead : kFieldWriterLeads) {
            const std::vector<FieldWriterField> fields = random_field_run(seed, 150 + static_cast<int32_t>(seed) * 40);
            FieldWriterRun run;
            write_field_writer_run(run, lead, fields);
            FieldWriterBitModel& model = run.model;
            BitStream& single = run.single;
            BitStream& scoped = run.scoped;
            ASSERT_EQ(scoped.length_bits(), model.length()) << "seed " << seed << " lead " << lead;
            EXPECT_EQ(scoped.capacity_bits(), single.capacity_bits()) << "seed " << seed << " lead " << lead;
            EXPECT_EQ(field_writer_stream_bytes(single), model.bytes()) << "seed " << seed << " lead " << lead;
            EXPECT_EQ(field_writer_stream_bytes(scoped), model.bytes()) << "seed " << seed << " lead " << lead;

            scoped.set_cursor(lead);
            {
                BitFieldReader reader(scoped);
                for (const FieldWriterField& field : fields) {
                    const uint64_t expected = field.width == 64 ? field.value
                                                                : field.value & ((uint64_t{1} << field.width) - 1);
                    const uint64_t read = field.width > 57
                                              ? reader.read(32) | (uint64_t{reader.read(field.width - 32)} << 32)
                                              : reader.read_wide(field.width);
                    ASSERT_EQ(read, expected) << "seed " << seed << " lead " << lead << " width " << field.width;
                }
            }
            EXPECT_EQ(scoped.cursor(), scoped.length_bits()) << "seed " << seed << " lead " << lead;
            EXPECT_FALSE(scoped.read_failed()) << "seed " << seed << " lead " << lead;
        }
    }
}

TEST(BitFieldWriter, WidthsKnownWhereTheyAreWrittenPutThePlainWritersBytes)
{
    for (const int32_t lead : kFieldWriterLeads)
        expect_constant_width_runs(std::make_integer_sequence<int32_t, 33>{}, lead);
}

TEST(BitFieldReader, AReadPastTheEndAfterARunStillReadsTheBitsLeft)
{
    // The reader's word holds the last bits of the stream when a longer
    // field fails: a shorter one after it still gets them.
    BitStream stream;
    for (int32_t i = 0; i < 20; ++i)
        stream.write_bits(static_cast<uint32_t>(i * 29 + 3), 7);  // 140 bits
    stream.set_cursor(0);
    {
        BitFieldReader reader(stream);
        for (int32_t i = 0; i < 19; ++i)
            ASSERT_EQ(reader.read(7), static_cast<uint32_t>(i * 29 + 3) & 0x7F) << "field " << i;
        EXPECT_EQ(reader.read(8), 0u);
        EXPECT_EQ(reader.read(7), static_cast<uint32_t>(19 * 29 + 3) & 0x7F);
        EXPECT_EQ(reader.read(1), 0u);
    }
    EXPECT_EQ(stream.cursor(), 140);
    EXPECT_TRUE(stream.read_failed());
}

TEST(BitFieldReader, AReaderAtACursorOutsideTheStreamFailsEveryReadAndKeepsTheCursor)
{
    // A cursor set before the start or past the end: nothing is loaded
    // from outside the stream's words, and no read takes a bit.
    for (const int32_t cursor : {-1, -64, 65, 1000}) {
        BitStream stream;
        for (int32_t i = 0; i < 8; ++i)
            stream.write_bits(0xFFu, 8);  // 64 bits
        stream.set_cursor(cursor);
        {
            BitFieldReader reader(stream);
            EXPECT_EQ(reader.read(1), 0u) << "cursor " << cursor;
            EXPECT_EQ(reader.read(8), 0u) << "cursor " << cursor;
        }
        EXPECT_EQ(stream.cursor(), cursor);
        EXPECT_TRUE(stream.read_failed()) << "cursor " << cursor;
    }
}

TEST(BitFieldReader, FieldsAcrossWordsOfAGrownStreamReadBack)
{
    // Past the inline words the stream's storage is on the heap; fields of
    // every width joined across word ends read back whole.
    BitStream stream;
    uint32_t expected[2000];
    for (int32_t i = 0; i < 2000; ++i) {
        const int32_t width = 1 + i % 32;
        expected[i] = static_cast<uint32_t>(i * 2654435761u) & (width == 32 ? ~0u : (1u << width) - 1);
        stream.write_bits(expected[i], width);
    }
    stream.set_cursor(0);
    {
        BitFieldReader reader(stream);
        for (int32_t i = 0; i < 2000; ++i)
            ASSERT_EQ(reader.read(1 + i % 32), expected[i]) << "field " << i;
        EXPECT_EQ(reader.read(1), 0u);
    }
    EXPECT_EQ(stream.cursor(), stream.length_bits());
    EXPECT_TRUE(stream.read_failed());
}

}  // namespace zyn::wire
