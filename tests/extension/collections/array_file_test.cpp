// The array file: hand-made golden files of each kind load as drawn in the
// format's layout, save then load is the identity, and files that claim
// what they do not hold are refused whole.

#include "extension/collections/array_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "extension/collections/multi_array.h"
#include "support/temp_home.h"

namespace zyn::extension {

namespace {

// Builds the fixed start of a file: four letters, the version 1 in four bytes, the kind in four
// bytes, then the caller's bytes for the dimension count and each size. Numbers are little-endian,
// so {1, 0, 0, 0, 2, 0, 0, 0} means one dimension of size 2, and that header is 20 bytes long.
std::string header(int32_t kind, std::initializer_list<uint8_t> sizes_bytes)
{
    // The explicit length is needed because the text holds zero bytes, and a plain C string would
    // end at the first one. The literals below pass their lengths for the same reason.
    std::string bytes("\x41\x4E\x59\x5A\x01\x00\x00\x00", 8);
    bytes += static_cast<char>(kind);
    bytes += std::string(3, '\0');
    bytes += std::string(sizes_bytes.begin(), sizes_bytes.end());
    return bytes;
}

// Each element is a record with its byte length in front: 4 and then the value. FE FF FF FF is -2
// in two's complement.
const std::string kGoldenInts = header(0, {1, 0, 0, 0, 2, 0, 0, 0}) +
                                std::string("\x04\0\0\0\x01\0\0\0\x04\0\0\0\xFE\xFF\xFF\xFF", 16);
// The first record is length 2 and "ab", the second is length 0 with no bytes after it, which
// makes 4 + 2 + 4 = 10 bytes.
const std::string kGoldenStrings = header(1, {1, 0, 0, 0, 2, 0, 0, 0}) + std::string("\x02\0\0\0ab\0\0\0\0", 10);
// The length 0x24 is 36, nine floats of four bytes. The bytes 00 00 80 3F are 1.0f, and the side
// row is not stored at all.
const std::string kGoldenPosition = header(2, {1, 0, 0, 0, 1, 0, 0, 0}) + std::string("\x24\0\0\0", 4) +
                                    std::string("\0\0\x80\x3F\0\0\0\x40\0\0\x40\x40"  // origin 1, 2, 3
                                                "\0\0\0\0\0\0\x80\x3F\0\0\0\0"        // forward 0, 1, 0
                                                "\0\0\0\0\0\0\0\0\0\0\x80\x3F",       // up 0, 0, 1
                                                36);

class ArrayFileTest : public ::testing::Test {
protected:
    // Creates the file and returns its path, whereas path() below just forms a name and creates
    // nothing.
    core::EngineString write(const std::string& name, const std::string& bytes)
    {
        return core::EngineString(m_home.write_file(name, bytes).c_str());
    }
    core::EngineString path(const std::string& name) const
    {
        return core::EngineString((m_home.path() + "/" + name).c_str());
    }
    // Binary mode keeps the bytes as they are on disk, without line-ending changes. A file that
    // cannot be opened reads as an empty string.
    std::string read(const core::EngineString& path)
    {
        std::ifstream file(path.c_str(), std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        return bytes.str();
    }

    test_support::TempHome m_home;
};

TEST_F(ArrayFileTest, GoldenFilesLoadAsDrawn)
{
    const core::EngineString ints_path = write("ints.zynarray", kGoldenInts);
    EXPECT_TRUE(is_array_file(ints_path));
    EXPECT_EQ(array_file_version(ints_path), 1);
    EXPECT_EQ(array_file_kind(ints_path), kIntElements);
    auto ints = load_array_file(ints_path, kIntElements);
    ASSERT_TRUE(ints->is_valid());
    std::vector<int32_t> values;
    // The cast relies on the kind passed to load_array_file, so validity is asserted first and the
    // class must match that kind.
    static_cast<IntArray&>(*ints).for_each_element([&](int32_t v) { values.push_back(v); });
    EXPECT_EQ(values, (std::vector<int32_t>{1, -2}));

    auto strings = load_array_file(write("strings.zynarray", kGoldenStrings), kStringElements);
    ASSERT_TRUE(strings->is_valid());
    std::vector<std::string> texts;
    static_cast<StringArray&>(*strings).for_each_element(
        [&](const core::EngineString& t) { texts.emplace_back(t.c_str()); });
    EXPECT_EQ(texts, (std::vector<std::string>{"ab", ""}));

    auto positions = load_array_file(write("positions.zynarray", kGoldenPosition), kPositionElements);
    ASSERT_TRUE(positions->is_valid());
    // An element is addressed by one index per dimension, so a one-dimensional array takes a path
    // of a single entry.
    const int32_t first[] = {0};
    const core::Position& p = *static_cast<PositionArray&>(*positions).element(first);
    EXPECT_EQ(p.origin.x, 1.0f);
    EXPECT_EQ(p.origin.y, 2.0f);
    EXPECT_EQ(p.origin.z, 3.0f);
    // Forward (0, 1, 0) crossed with up (0, 0, 1) gives (1, 0, 0), so x is 1 although the file
    // holds no side row.
    EXPECT_EQ(p.s.x, 1.0f) << "the side row is rebuilt from forward and up";
    EXPECT_EQ(p.f.y, 1.0f);
    EXPECT_EQ(p.u.z, 1.0f);

    // What the savers write is the golden bytes again.
    EXPECT_TRUE(ints->save(path("ints_again.zynarray")));
    EXPECT_EQ(read(path("ints_again.zynarray")), kGoldenInts);
    EXPECT_TRUE(strings->save(path("strings_again.zynarray")));
    EXPECT_EQ(read(path("strings_again.zynarray")), kGoldenStrings);
    EXPECT_TRUE(positions->save(path("positions_again.zynarray")));
    EXPECT_EQ(read(path("positions_again.zynarray")), kGoldenPosition);
}

TEST_F(ArrayFileTest, SaveThenLoadIsTheIdentityForEveryKind)
{
    IntArray ints(std::vector<int32_t>{2, 3});
    int32_t next = -3;
    // Fills the six elements with -3000009 up to 2000006 in steps of 1000003, so negative values,
    // zero and values wider than two bytes all pass through the file.
    ints.for_each_element([&](int32_t& v) { v = next++ * 1000003; });
    StringArray strings(std::vector<int32_t>{3, 1});
    // The texts cover an empty record, bytes above 0x7F and a long string. There are exactly
    // three, one for each element of the 3 by 1 array, so the index stays in range.
    const char* texts[] = {"", "h\xc3\xa9llo", "a longer text that does not fit the inline buffer of a string"};
    size_t at = 0;
    strings.for_each_element([&](core::EngineString& t) { t = texts[at++]; });
    PositionArray positions(std::vector<int32_t>{2});
    const int32_t second[] = {1};
    core::Position& p = *positions.element(second);
    p.origin = {-1.5f, 2.25f, 1e6f, 0.0f};
    p.f = {0.0f, 0.0f, 1.0f, 0.0f};
    p.u = {0.0f, -1.0f, 0.0f, 0.0f};
    // This row has to agree with the one rebuilt on load: (0, 0, 1) crossed with (0, -1, 0) is (1,
    // 0, 0). Any other side row would be lost in the file and fail the final comparison.
    p.s = {1.0f, 0.0f, 0.0f, 0.0f};

    // The positions come last because every round writes the same file, and the check after the
    // loop loads what the last round left there.
    const MultiArray* arrays[] = {&ints, &strings, &positions};
    for (const MultiArray* array : arrays) {
        const core::EngineString file = path("round_trip.zynarray");
        ASSERT_TRUE(array->save(file));
        // The bytes are kept before the second save overwrites the file. Comparing both saves
        // covers every element without a separate comparison for each kind.
        const std::string saved = read(file);
        auto loaded = load_array_file(file, array->kind());
        ASSERT_TRUE(loaded->is_valid()) << array->kind();
        EXPECT_EQ(loaded->dimensions(), array->dimensions());
        ASSERT_TRUE(loaded->save(file));
        EXPECT_EQ(read(file), saved) << "kind " << array->kind();
    }
    auto loaded = load_array_file(path("round_trip.zynarray"), kPositionElements);
    EXPECT_TRUE(static_cast<PositionArray&>(*loaded).element(second)->equals(p));
}

TEST_F(ArrayFileTest, ForeignNewerAndImpossibleFilesAreRefusedWhole)
{
    std::string newer = kGoldenInts;
    // Byte 4 is the low byte of the version, right after the four letters, so the version becomes
    // 2.
    newer[4] = 2;
    std::string zero_later_size = header(0, {2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0});
    // Fifteen dimensions need fifteen sizes of four bytes, hence the 60 bytes. The header is
    // complete, and the count itself is the ground for refusal.
    std::string many_dimensions = header(0, {15, 0, 0, 0}) + std::string(60, '\x01');
    // The size reads as 0x7FFFFFFF, or 2147483647 elements.
    std::string huge = header(0, {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F});
    // Dropping the first 20 bytes leaves the two int records, while the new header claims three.
    std::string claims_more = header(0, {1, 0, 0, 0, 3, 0, 0, 0}) + kGoldenInts.substr(20);
    std::string long_record = kGoldenStrings;
    // Byte 20 is the low byte of the first record's length. It changes from 2 to 127, far beyond
    // the 30 bytes of the file.
    long_record[20] = 0x7F;
    std::string short_int = header(0, {1, 0, 0, 0, 1, 0, 0, 0}) + std::string("\x02\0\0\0\x01\x01", 6);
    // The length is 35 and 35 bytes do follow, so the record ends inside the file and is refused
    // for being one byte too short for nine floats.
    std::string short_position = kGoldenPosition.substr(0, 20) + std::string("\x23\0\0\0", 4) +
                                 kGoldenPosition.substr(24, 35);
    struct Case {
        const char* what;
        std::string bytes;
        int32_t kind;
    };
    const Case cases[] = {
        {"another kind", kGoldenInts, kStringElements},
        {"a newer version", newer, kIntElements},
        {"a later dimension of size 0", zero_later_size, kIntElements},
        {"more than 14 dimensions", many_dimensions, kIntElements},
        {"more entries than the bound", huge, kIntElements},
        {"more elements than bytes", claims_more, kIntElements},
        {"a record past the end", long_record, kStringElements},
        {"an int record under 4 bytes", short_int, kIntElements},
        {"a position record under 36 bytes", short_position, kPositionElements},
        {"nothing", "", kIntElements},
    };
    for (const Case& c : cases) {
        // A refused file still yields an array object, never null in these cases, so callers must
        // ask is_valid() before using it.
        auto array = load_array_file(write("bad.zynarray", c.bytes), c.kind);
        ASSERT_NE(array, nullptr) << c.what;
        EXPECT_FALSE(array->is_valid()) << c.what;
    }
    // Version and kind answer -1 when they cannot be read: here the file is missing, or ends after
    // its four letters.
    EXPECT_EQ(array_file_version(path("missing")), -1);
    EXPECT_EQ(array_file_kind(write("short.zynarray", "ANYZ")), -1);
    EXPECT_FALSE(is_array_file(write("other.zynarray", "ZYNA")));
}

}  // namespace

}  // namespace zyn::extension
