/*
 * Checks how BinaryFileReader behaves at its edges: short data, reopening, closing, releasing its
 * storage and files that cannot be opened. A successful open() loads the file into a memory
 * buffer, and the read calls then move a read position through that buffer. The failed state and
 * the read position are separate: open() clears the first, while rewind() is needed for the
 * second.
 */
#include "core/files/binary_file_reader.h"

#include "core/files/binary_file_writer.h"
#include "core/files/binary_golden_cases.h"
#include "core/files/file_stream_fixture.h"

namespace zyn::core {

class BinaryFileReaderTest : public FileStreamTest {};

TEST_F(BinaryFileReaderTest, ReadPastEndYieldsZerosSetsFailedAndLogsOnce)
{
    using S = FileStreamBase;
    // The callbacks start each variable with something other than the expected result, so a read
    // that leaves its argument untouched is caught.
    struct Case {
        const char* name;
        std::string bytes;
        std::function<void(S&)> read_and_check;
    };
    // Counts are 32-bit, low byte first. In the string cases {100, 0, 0, 0} asks for 100 bytes
    // where 2 follow, and four 0xFF bytes are a count of -1. The stream case asks for 0x40000000
    // bytes, about a thousand million, where 1 follows. A failed read empties the old content
    // instead of keeping it or delivering the part that was there.
    const Case cases[] = {
        {"int from 2 bytes", bytes_of({1, 2}),
         [](S& s) {
             int32_t v = 7;
             s.read_int(v);
             EXPECT_EQ(v, 0);
         }},
        {"float from nothing", "",
         [](S& s) {
             float v = 7;
             s.read_float(v);
             EXPECT_EQ(v, 0.0f);
         }},
        {"uint64 from 7 bytes", bytes_of({1, 1, 1, 1, 1, 1, 1}),
         [](S& s) {
             uint64_t v = 7;
             s.read_uint64(v);
             EXPECT_EQ(v, 0u);
         }},
        {"bool from nothing", "",
         [](S& s) {
             bool v = true;
             s.read_bool(v);
             EXPECT_FALSE(v);
         }},
        {"string longer than the data", bytes_of({100, 0, 0, 0, 'a', 'b'}),
         [](S& s) {
             EngineString v("old");
             s.read_string(v);
             EXPECT_TRUE(v.empty());
         }},
        {"string with a negative count", bytes_of({0xFF, 0xFF, 0xFF, 0xFF, 'a'}),
         [](S& s) {
             EngineString v("old");
             s.read_string(v);
             EXPECT_TRUE(v.empty());
         }},
        {"string with a cut count", bytes_of({3, 0}),
         [](S& s) {
             EngineString v("old");
             s.read_string(v);
             EXPECT_TRUE(v.empty());
         }},
        {"stream longer than the data", bytes_of({0x00, 0x00, 0x00, 0x40, 'a'}),
         [](S& s) {
             BinaryFileWriter target;
             target.get_buffer().append_cstr("old");
             s.read_stream(target);
             EXPECT_TRUE(target.get_buffer().empty());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one log, so it is emptied here to let the size check below count this
        // case alone.
        m_log->clear();
        BinaryFileReader reader;
        ASSERT_TRUE(reader.open(write_file("short.bin", c.bytes).c_str()));
        ASSERT_TRUE(reader.is_ok());
        c.read_and_check(reader);
        EXPECT_FALSE(reader.is_ok());
        // A failed read also uses up what was left: after an int from 2 bytes, neither byte can be
        // read any more.
        EXPECT_TRUE(reader.at_end());
        // Later reads stay failed and quiet.
        int32_t more = 5;
        reader.read_int(more);
        EXPECT_EQ(more, 0);
        EXPECT_FALSE(reader.is_ok());
        ASSERT_EQ(logged().size(), 1u);
        EXPECT_NE(logged()[0].find("short.bin"), std::string::npos) << logged()[0];
    }
}

TEST_F(BinaryFileReaderTest, ReopeningClearsTheFailure)
{
    const std::string path = write_file("two.bin", bytes_of({2, 0, 0, 0}));
    BinaryFileReader reader;
    ASSERT_TRUE(reader.open(path.c_str()));
    // Asking for 8 bytes of a 4-byte file sets the failed state and moves the read position to the
    // end, so without the rewind() below the second read would find nothing.
    int64_t wide = 1;
    reader.read_int64(wide);
    EXPECT_FALSE(reader.is_ok());
    ASSERT_TRUE(reader.open(path.c_str()));
    reader.rewind();  // a reused reader keeps its read position until rewound
    int32_t value = 0;
    reader.read_int(value);
    EXPECT_EQ(value, 2);
    EXPECT_TRUE(reader.is_ok());
}

TEST_F(BinaryFileReaderTest, StringsKeepZeroBytes)
{
    BinaryFileReader reader;
    ASSERT_TRUE(reader.open(write_file("zero.bin", bytes_of({3, 0, 0, 0, 'a', 0, 'b'})).c_str()));
    EngineString value;
    reader.read_string(value);
    // The length must come from the stored count, not from a terminator. The expected text needs
    // its explicit 3 for the same reason, as it would otherwise stop after the "a".
    EXPECT_EQ(text_of(value), std::string("a\0b", 3));
}

TEST_F(BinaryFileReaderTest, OpenFailsOnAMissingFileOrAFolder)
{
    BinaryFileReader reader;
    EXPECT_FALSE(reader.open(path_of("missing.bin").c_str()));
    EXPECT_FALSE(reader.is_ok());
    // The path is kept even though the open failed, so a caller can still name the file in a
    // message.
    EXPECT_EQ(text_of(reader.get_path()), path_of("missing.bin"));
    // On Linux a plain fopen() for reading succeeds on a folder, so this is a case of its own
    // beside the missing file.
    EXPECT_FALSE(reader.open(m_home.path().c_str()));
}

TEST_F(BinaryFileReaderTest, CloseMarksFailedButKeepsTheData)
{
    BinaryFileReader reader;
    ASSERT_TRUE(reader.open(write_file("data.bin", bytes_of({9})).c_str()));
    reader.close();
    // After close() the state reads as failed although the data can still be read, so the success
    // of earlier reads has to be asked before closing.
    EXPECT_FALSE(reader.is_ok());
    uint8_t value = 0;
    reader.read_uint8(value);
    EXPECT_EQ(value, 9);
}

TEST_F(BinaryFileReaderTest, ReleaseBufferGivesTheHeapStorageBack)
{
    BinaryFileReader reader;
    // 1000 bytes do not fit the inline storage of the string, which forces the buffer onto the
    // heap.
    ASSERT_TRUE(reader.open(write_file("big.bin", std::string(1000, 'x')).c_str()));
    EXPECT_FALSE(reader.get_buffer().is_inline());
    reader.clear_buffer();
    EXPECT_TRUE(reader.get_buffer().empty());
    EXPECT_FALSE(reader.get_buffer().is_inline());  // clearing keeps the storage
    reader.release_buffer();
    EXPECT_TRUE(reader.get_buffer().is_inline());
    EXPECT_EQ(reader.get_buffer().get_capacity(), EngineString::kInlineCapacity);
    EXPECT_TRUE(reader.at_end());
}

TEST_F(BinaryFileReaderTest, OpenOrFailOnAMissingFileIsFatal)
{
    const std::string path = path_of("missing.bin");
    // The hook is set inside the child's statement, so the parent's hook stays as it was.
    EXPECT_EXIT(
        {
            set_fatal_error_hook(&print_fatal_error_and_exit);
            BinaryFileReader reader;
            reader.open_or_fail(path.c_str());
        },
        ::testing::ExitedWithCode(42), fatal_pattern("ERROR: Unable to open file " + path));
}

}  // namespace zyn::core
