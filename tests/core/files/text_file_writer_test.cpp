/*
 * Checks the text form of written values and its way into the file. A write adds the value and a
 * blank to the buffer; the buffer reaches the file on close, on destruction, or at once with auto
 * flush, and line feeds become CR LF on that way. The tests compare both buffer and file, and one
 * reads the values back through the text reader in the order they were written. Open modes, failed
 * opens and the locale have tests of their own.
 */
#include "core/files/text_file_writer.h"

#include <clocale>
#include <functional>

#include "core/files/text_file_reader.h"
#include "core/files/file_stream_fixture.h"

namespace zyn::core {

class TextFileWriterTest : public FileStreamTest {};

namespace {
// One write call and the exact text it must produce. The call takes the base class, so it goes
// through the common stream interface.
struct FormCase {
    const char* name;
    std::function<void(FileStreamBase&)> write;
    std::string text;
};

std::vector<FormCase> form_cases()
{
    using S = FileStreamBase;
    // 123456.7890625 is exact in a float and lies midway between two six-digit results; the tie
    // goes to the even last digit, 123456.789062. Unsigned 32-bit values are printed as signed
    // ones, so 4294967295 becomes -1, while 64-bit ones keep their unsigned form. An empty string
    // still writes its blank.
    return {
        {"float 0.5", [](S& s) { s.write_float(0.5f); }, "0.500000 "},
        {"float -1.25", [](S& s) { s.write_float(-1.25f); }, "-1.250000 "},
        {"float 0.1", [](S& s) { s.write_float(0.1f); }, "0.100000 "},
        {"float with an exact tie", [](S& s) { s.write_float(123456.7890625f); }, "123456.789062 "},
        {"float 1e10", [](S& s) { s.write_float(1e10f); }, "10000000000.000000 "},
        {"float max", [](S& s) { s.write_float(3.40282347e38f); }, "340282346638528859811704183484516925440.000000 "},
        {"bool true", [](S& s) { s.write_bool(true); }, "1 "},
        {"bool false", [](S& s) { s.write_bool(false); }, "0 "},
        {"uint64 max", [](S& s) { s.write_uint64(UINT64_MAX); }, "18446744073709551615 "},
        {"int64 min", [](S& s) { s.write_int64(INT64_MIN); }, "-9223372036854775808 "},
        {"uint32 max", [](S& s) { s.write_uint(4294967295u); }, "-1 "},
        {"uint32 2^31", [](S& s) { s.write_uint(2147483648u); }, "-2147483648 "},
        {"int32", [](S& s) { s.write_int(-15); }, "-15 "},
        {"uint8", [](S& s) { s.write_uint8(255); }, "255 "},
        {"cstr", [](S& s) { s.write_cstr("a b"); }, "a b "},
        {"empty cstr", [](S& s) { s.write_cstr(""); }, " "},
        {"token", [](S& s) { s.write_token(EngineString("itm_sword")); }, "itm_sword "},
        {"stream copy from the read position",
         [](S& s) {
             TextFileWriter source;
             source.get_buffer().append_cstr("hello");
             // Two of the five characters count as read, so the copy has the length 3 and the text
             // "llo".
             source.get_buffer().set_read_pos(2);
             s.write_stream(source);
         },
         "3 llo "},
    };
}
}  // namespace

TEST_F(TextFileWriterTest, EveryKindIsWrittenInItsForm)
{
    for (const FormCase& c : form_cases()) {
        SCOPED_TRACE(c.name);
        // The cases share one path; a plain open replaces the content, so a case sees only its own
        // text.
        const std::string path = path_of("form.txt");
        TextFileWriter writer;
        ASSERT_TRUE(writer.open(path.c_str()));
        c.write(writer);
        EXPECT_EQ(text_of(writer.get_buffer()), c.text);
        EXPECT_TRUE(writer.close());
        EXPECT_EQ(read_file(path), c.text);
    }
}

TEST_F(TextFileWriterTest, FloatsArePrintedInTheCLocaleWhateverTheUsersIs)
{
    // setlocale returns null for a locale that is not installed, and the second name is tried only
    // then. With neither there is no decimal comma to test against.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma installed";
    TextFileWriter writer;
    writer.write_float(0.5f);
    // The locale belongs to the whole process, so it is set back before the check and the tests
    // that follow.
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(text_of(writer.get_buffer()), "0.500000 ");
}

TEST_F(TextFileWriterTest, OpenOrFailReallyOpensTheFile)
{
    const std::string path = path_of("opened.txt");
    TextFileWriter writer;
    writer.open_or_fail(path.c_str());
    // Returning without a fatal error is not enough; the writer must also hold an open file that
    // takes the value.
    EXPECT_TRUE(writer.is_writing());
    writer.write_int(5);
    EXPECT_TRUE(writer.close());
    EXPECT_EQ(read_file(path), "5 ");
}

TEST_F(TextFileWriterTest, OpenOrFailOnAnUnwritablePathIsFatal)
{
    const std::string path = path_of("no_such_folder/out.txt");
    // The folder in the path does not exist, so the file cannot be created. The fatal exit happens
    // in a child process, and the message must name the path as given.
    EXPECT_EXIT(
        {
            set_fatal_error_hook(&print_fatal_error_and_exit);
            TextFileWriter writer;
            writer.open_or_fail(path.c_str());
        },
        ::testing::ExitedWithCode(42), fatal_pattern("ERROR: Unable to open file " + path));
}

TEST_F(TextFileWriterTest, AppendKeepsTheContentAndPlainOpenReplacesIt)
{
    const std::string path = write_file("append.txt", "old ");
    {
        // The writer is not closed by hand. Leaving the block destroys it, which must bring the
        // buffered value into the file before the file is read.
        TextFileWriter writer;
        ASSERT_TRUE(writer.open(path.c_str(), true));
        writer.write_int(1);
    }
    EXPECT_EQ(read_file(path), "old 1 ");
    {
        TextFileWriter writer;
        ASSERT_TRUE(writer.open(path.c_str(), false));
        writer.write_int(2);
    }
    EXPECT_EQ(read_file(path), "2 ");
}

TEST_F(TextFileWriterTest, AutoFlushWritesEveryValueAtOnce)
{
    const std::string path = path_of("auto.txt");
    TextFileWriter writer;
    ASSERT_TRUE(writer.open(path.c_str()));
    writer.write_int(3);
    // Without auto flush the value is only in the buffer, and the open has already created an
    // empty file.
    EXPECT_EQ(read_file(path), "");
    writer.set_auto_flush(true);
    EXPECT_TRUE(writer.get_auto_flush());
    writer.write_cstr("x");
    // The flush brings out the earlier 3 as well as the new value, in the order of writing.
    EXPECT_EQ(read_file(path), "3 x ");
}

TEST_F(TextFileWriterTest, LineFeedsReachTheFileAsCrLfAndReadBackAsWritten)
{
    const std::string path = path_of("lines.txt");
    {
        TextFileWriter writer;
        ASSERT_TRUE(writer.open(path.c_str()));
        writer.write_cstr("a\nb");
        writer.write_int(7);
        // The buffer keeps the plain line feed; the CR is added only on the way to the file.
        EXPECT_EQ(text_of(writer.get_buffer()), "a\nb 7 ");
    }
    EXPECT_EQ(read_file(path), "a\r\nb 7 ");

    TextFileReader reader;
    ASSERT_TRUE(reader.open(path.c_str()));
    EXPECT_EQ(text_of(reader.get_buffer()), "a\nb 7 ");
}

TEST_F(TextFileWriterTest, EveryKindReadsBackThroughTheTextReader)
{
    const std::string path = path_of("round.txt");
    {
        TextFileWriter writer;
        ASSERT_TRUE(writer.open(path.c_str()));
        writer.write_float(-2.5f);
        writer.write_bool(true);
        writer.write_uint64(UINT64_MAX);
        writer.write_int64(-42);
        writer.write_uint(4294967295u);
        writer.write_int(INT32_MIN);
        writer.write_uint8(200);
        writer.write_cstr("a b");
        TextFileWriter source;
        // These eight bytes contain blanks, quotes and a line feed, which would break up a token.
        // The count in front lets the reader copy them whole. It counts the line feed as one byte,
        // and it fits on reading because the reader drops the CR that the file has gained.
        source.get_buffer().append_cstr("x \"y\"\n z");
        writer.write_stream(source);
        // This number after the stream shows that reading stopped exactly at the stream's end.
        writer.write_int(99);
    }
    TextFileReader reader;
    ASSERT_TRUE(reader.open(path.c_str()));
    float f = 0;
    bool b = false;
    uint64_t u64 = 0;
    int64_t i64 = 0;
    uint32_t u32 = 0;
    int32_t i32 = 0;
    uint8_t u8 = 0;
    // Two strings are read for the single "a b" written above.
    EngineString first, second;
    TextFileWriter target;
    int32_t last = 0;
    // The reads follow the order of the writes, as the text has no names or types to tell values
    // apart.
    reader.read_float(f);
    reader.read_bool(b);
    reader.read_uint64(u64);
    reader.read_int64(i64);
    reader.read_uint(u32);
    reader.read_int(i32);
    reader.read_uint8(u8);
    reader.read_string(first);
    reader.read_string(second);
    reader.read_stream(target);
    reader.read_int(last);
    EXPECT_EQ(f, -2.5f);
    EXPECT_TRUE(b);
    EXPECT_EQ(u64, UINT64_MAX);
    EXPECT_EQ(i64, -42);
    // The file holds -1 for this value, and the unsigned read turns it back into the same 32 bits.
    EXPECT_EQ(u32, 4294967295u);
    EXPECT_EQ(i32, INT32_MIN);
    EXPECT_EQ(u8, 200);
    EXPECT_EQ(text_of(first), "a");  // a written blank splits the string into two tokens
    EXPECT_EQ(text_of(second), "b");
    EXPECT_EQ(text_of(target.get_buffer()), "x \"y\"\n z");
    EXPECT_EQ(last, 99);
}

}  // namespace zyn::core
