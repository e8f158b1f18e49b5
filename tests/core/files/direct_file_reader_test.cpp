/*
 * Checks a reader that takes values straight from an open file and keeps its own buffer empty. The
 * tests write raw bytes through the fixture, open them and read typed values back in file order,
 * so an earlier read decides where the next one starts. They pin the states around those reads
 * too: a failed open and a closed reader both report not ok and at end, and a short read yields
 * zero and leaves the reader not ok.
 */
#include "core/files/direct_file_reader.h"

#include "core/files/binary_golden_cases.h"
#include "core/files/file_stream_fixture.h"

namespace zyn::core {

class DirectFileReaderTest : public FileStreamTest {};

TEST_F(DirectFileReaderTest, ReadsStraightFromTheFileWithNothingReadAhead)
{
    // The int takes the first four bytes, lowest byte first, so 1, 0, 0, 0 reads as 1 and leaves
    // the 2 for the byte read.
    const std::string path = write_file("direct.bin", bytes_of({1, 0, 0, 0, 2}));
    DirectFileReader reader;
    ASSERT_TRUE(reader.open(path.c_str()));
    EXPECT_TRUE(reader.get_buffer().empty());
    int32_t first = 0;
    reader.read_int(first);
    EXPECT_EQ(first, 1);
    EXPECT_FALSE(reader.at_end());
    uint8_t second = 0;
    reader.read_uint8(second);
    EXPECT_EQ(second, 2);
    EXPECT_TRUE(reader.is_ok());
    EXPECT_TRUE(reader.close());
    EXPECT_TRUE(reader.at_end());  // no file
    EXPECT_FALSE(reader.is_ok());
}

TEST_F(DirectFileReaderTest, StringsStopAtTheFirstZeroByte)
{
    DirectFileReader reader;
    // The count 3 covers 'a', 0 and 'b'. The value ends at the zero, yet the 'b' must be skipped
    // as well, or the next read would return it instead of 7.
    ASSERT_TRUE(reader.open(write_file("zero.bin", bytes_of({3, 0, 0, 0, 'a', 0, 'b', 7})).c_str()));
    EngineString value("old");
    reader.read_string(value);
    EXPECT_EQ(text_of(value), "a");
    uint8_t after = 0;
    reader.read_uint8(after);  // the whole counted string was consumed
    EXPECT_EQ(after, 7);
    reader.close();
}

TEST_F(DirectFileReaderTest, RunningOutOfFileYieldsZerosAndIsReportedOnce)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Lowest byte first, 0x10, 0x27 is a count of 10000 with only two bytes behind it, and 0xFE
    // followed by three 0xFF is -2.
    const Case cases[] = {
        {"int from 3 bytes", bytes_of({1, 2, 3})},
        {"string longer than the file", bytes_of({0x10, 0x27, 0, 0, 'a', 'b'})},
        {"string with a negative count", bytes_of({0xFE, 0xFF, 0xFF, 0xFF})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_log->clear();
        DirectFileReader reader;
        ASSERT_TRUE(reader.open(write_file("short.bin", c.bytes).c_str()));
        // Only the int case has three bytes; the string cases have six and four.
        if (c.bytes.size() == 3) {
            int32_t value = 9;
            reader.read_int(value);
            EXPECT_EQ(value, 0);
        } else {
            EngineString value("old");
            reader.read_string(value);
            EXPECT_TRUE(value.empty());
        }
        float later = 1.0f;
        reader.read_float(later);
        EXPECT_EQ(later, 0.0f);
        EXPECT_FALSE(reader.is_ok());
        // The float read comes after the failure and fails too, but must not add a second line to
        // the log.
        EXPECT_EQ(logged().size(), 1u);
        reader.close();
    }
}

TEST_F(DirectFileReaderTest, AtEndOnceAReadRanOut)
{
    DirectFileReader reader;
    ASSERT_TRUE(reader.open(write_file("one.bin", bytes_of({4})).c_str()));
    uint8_t value = 0;
    reader.read_uint8(value);
    EXPECT_FALSE(reader.at_end());  // the end-of-file flag comes with the first short read
    reader.read_uint8(value);
    EXPECT_TRUE(reader.at_end());
    // Destroyed without close: the file is closed by the destructor.
}

TEST_F(DirectFileReaderTest, OpenFailsOnAMissingFile)
{
    DirectFileReader reader;
    EXPECT_FALSE(reader.open(path_of("missing.bin").c_str()));
    EXPECT_FALSE(reader.is_ok());
    EXPECT_TRUE(reader.at_end());
}

}  // namespace zyn::core
