/*
 * Checks how a text file is split into tokens and turned into values. Opening loads the text into
 * the buffer with the CR of CR LF pairs removed; typed reads then take one token after another, so
 * the order of reads must follow the text. The number tables pin conversions that are looser than
 * the standard ones. Running out of tokens or stream bytes is fatal, as is a failed open_or_fail,
 * and these cases run in a child process.
 */
#include "core/files/text_file_reader.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/files/file_stream_fixture.h"
#include "core/files/text_file_writer.h"

namespace zyn::core {

class TextFileReaderTest : public FileStreamTest {
protected:
    // A reader over `text` written to a file of its own.
    void open_text(TextFileReader& reader, const std::string& text)
    {
        // A failed ASSERT returns only from this helper, and the calling test goes on. The file
        // name is fixed, so a later call in the same test replaces the text.
        ASSERT_TRUE(reader.open(write_file("tokens.txt", text).c_str()));
    }
};

TEST_F(TextFileReaderTest, IntegersUseTheStreamsDecimalConversion)
{
    struct Case {
        const char* token;
        int32_t expected;
    };
    // The long number keeps its first fifteen digits, 123456789012345, whose low 32 bits read as a
    // signed value are -2045911175. A lone minus has no digits and gives 0.
    const Case cases[] = {
        {"-15", -15},
        {"0123", 123},
        {"12a", 169},  // no digit check: 12 * 10 + ('a' - '0')
        {"12345678901234567", static_cast<int32_t>(static_cast<uint32_t>(123456789012345ull))},
        {"-2147483648", INT32_MIN},
        {"4294967295", -1},  // 32-bit wrap, not saturation
        {"\"42\"", 42},      // quoted tokens convert too
        {"-", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        TextFileReader reader;
        open_text(reader, std::string("  ") + c.token + "\n");
        // No case expects 7, so a read that leaves the variable alone fails.
        int32_t value = 7;
        reader.read_int(value);
        EXPECT_EQ(value, c.expected);
    }
}

TEST_F(TextFileReaderTest, UnsignedAndByteReadsKeepTheirBits)
{
    TextFileReader reader;
    // Both unsigned values go beyond the signed range or below zero, yet their 32 bits must arrive
    // intact: -1 becomes 4294967295.
    open_text(reader, "-1 2147483648 255 300");
    uint32_t u = 0;
    reader.read_uint(u);
    EXPECT_EQ(u, 4294967295u);
    reader.read_uint(u);
    EXPECT_EQ(u, 2147483648u);
    uint8_t b = 0;
    reader.read_uint8(b);
    EXPECT_EQ(b, 255);
    reader.read_uint8(b);
    EXPECT_EQ(b, 44);  // 300 kept in 8 bits
}

TEST_F(TextFileReaderTest, BoolsAreWordsOrNumbers)
{
    struct Case {
        const char* token;
        bool expected;
    };
    // A token other than the word "true" counts by its leading decimal number. "0x10" stops at the
    // x with 0 and is false, unlike the float read, which takes it as hexadecimal 16.
    const Case cases[] = {
        {"true", true},   {"TRUE", true},   {"1", true},  {"7", true},    {"+3", true},  {"99999999999", true},
        {"false", false}, {"False", false}, {"0", false}, {"abc", false}, {"-0", false}, {"0x10", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        TextFileReader reader;
        open_text(reader, c.token);
        // Starting from the opposite value makes sure that the read sets it.
        bool value = !c.expected;
        reader.read_bool(value);
        EXPECT_EQ(value, c.expected);
    }
}

TEST_F(TextFileReaderTest, FloatsAreParsedLikeStrtodInTheCLocale)
{
    struct Case {
        const char* token;
        float expected;
    };
    // Parsing stops at the first character that does not fit, so "1,5" gives 1 and "3.5abc" gives
    // 3.5. "1e-50" is too small for a float and becomes 0.
    const Case cases[] = {
        {"0.5", 0.5f}, {"-2.5e3", -2500.0f}, {"+1.5", 1.5f},     {".25", 0.25f},  {"1,5", 1.0f},        {"0x10", 16.0f},
        {"abc", 0.0f}, {"3.5abc", 3.5f},     {"0.100000", 0.1f}, {"1e-50", 0.0f}, {"-0.000000", -0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        TextFileReader reader;
        open_text(reader, c.token);
        float value = 7.0f;
        reader.read_float(value);
        EXPECT_EQ(value, c.expected);
        // Negative zero compares equal to zero, so the sign needs its own check.
        EXPECT_EQ(std::signbit(value), std::signbit(c.expected));
    }

    TextFileReader reader;
    open_text(reader, "1e999 -inf nan");
    float value = 0;
    reader.read_float(value);
    EXPECT_EQ(value, INFINITY);
    reader.read_float(value);
    EXPECT_EQ(value, -INFINITY);
    reader.read_float(value);
    // NaN is unequal even to itself, so an equality check could not pass.
    EXPECT_TRUE(std::isnan(value));
}

TEST_F(TextFileReaderTest, WideIntegersUseTheEngineStringConversions)
{
    TextFileReader reader;
    // The twenty digits of the second number are all used, with no cut after fifteen as in the
    // 32-bit read. The missing digit check is the same: "12a" is 120 + 49 = 169.
    open_text(reader, "-42 18446744073709551615 12a");
    int64_t signed_value = 0;
    reader.read_int64(signed_value);
    EXPECT_EQ(signed_value, -42);
    uint64_t unsigned_value = 0;
    reader.read_uint64(unsigned_value);
    EXPECT_EQ(unsigned_value, UINT64_MAX);
    reader.read_int64(signed_value);
    EXPECT_EQ(signed_value, 169);
}

TEST_F(TextFileReaderTest, StringsAreTokensAndQuotedTokensKeepTheirBlanks)
{
    TextFileReader reader;
    // A quote opens a quoted token only at the token's start. Inside x"y and last"open it is an
    // ordinary character, and the pair "" is a token of no characters.
    open_text(reader, "\"a b\" c x\"y \"\" \tlast\"open");
    const char* const expected[] = {"a b", "c", "x\"y", "", "last\"open"};
    for (const char* text : expected) {
        EngineString value("old");
        // The target gets a read position of its own first, to show that reading into it sets the
        // position back to 0.
        value.set_read_pos(2);
        reader.read_string(value);
        EXPECT_EQ(text_of(value), text);
        EXPECT_EQ(value.get_read_pos(), 0);
    }
    EXPECT_TRUE(reader.at_end());
}

TEST_F(TextFileReaderTest, CrLfPairsReadAsLineFeeds)
{
    TextFileReader reader;
    // The final CR has no line feed and stays in the buffer, but still ends the token. Taken as a
    // digit, it would turn 2 into 20 + (13 - 48) = -15.
    open_text(reader, "1\r\n\"a\r\nb\"\r\n2\r");
    int32_t number = 0;
    reader.read_int(number);
    EXPECT_EQ(number, 1);
    EngineString quoted;
    reader.read_string(quoted);
    EXPECT_EQ(text_of(quoted), "a\nb");
    reader.read_int(number);
    EXPECT_EQ(number, 2);
    EXPECT_EQ(text_of(reader.get_buffer()), "1\n\"a\nb\"\n2\r");  // a lone CR stays
}

TEST_F(TextFileReaderTest, OnlyTheCrOfEachCrLfPairIsDropped)
{
    // The long runs put the pair, and the double CR that must stay, thousands of bytes into the
    // text.
    const std::string long_run(5000, 'x');
    struct Case {
        std::string text;
        std::string kept;
    };
    const Case cases[] = {
        {"no line ends", "no line ends"},
        {"\r\r\n", "\r\n"},
        {"\r\n\r\n", "\n\n"},
        {"\r", "\r"},
        {"a\rb\r\nc\r", "a\rb\nc\r"},
        {"\n\r", "\n\r"},
        {long_run + "\r\n" + long_run + "\r\r" + long_run, long_run + "\n" + long_run + "\r\r" + long_run},
    };
    for (const Case& c : cases) {
        TextFileReader reader;
        open_text(reader, c.text);
        EXPECT_EQ(text_of(reader.get_buffer()), c.kept) << c.text.size();
    }
}

TEST_F(TextFileReaderTest, ModulePathsWithBackslashesAndOtherCaseOpen)
{
    write_file("Modules/Sample/Troops.txt", "troopsfile version 3");
    // The module path is relative, so it is looked up from the current folder. The folder belongs
    // to the whole process and stays changed after this test.
    std::filesystem::current_path(m_home.path());
    TextFileReader reader;
    ASSERT_TRUE(reader.open("modules\\sample\\troops.txt"));
    // The path is reported as the caller gave it, not in the spelling found on disk.
    EXPECT_EQ(text_of(reader.get_path()), "modules\\sample\\troops.txt");
    EngineString word;
    reader.read_string(word);
    EXPECT_EQ(text_of(word), "troopsfile");
}

TEST_F(TextFileReaderTest, ReadingPastTheLastTokenIsFatal)
{
    struct Case {
        const char* name;
        std::string text;
        int32_t tokens_before_end;
    };
    // The count says how many reads must succeed before the fatal one. An unclosed quote still
    // gives its text as one token, so the failure comes with the read after it.
    const Case cases[] = {
        {"empty file", "", 0},
        {"blanks and line ends only", " \r\n\t \n", 0},
        {"after the last token", "1 2 \r\n", 2},
        {"after an unclosed quote", "\"open", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file("Modules/Sample/short.txt", c.text);
        std::filesystem::current_path(m_home.path());
        const std::string module_path = "Modules\\Sample\\short.txt";
        // The statement runs in a child process, so the hook set there does not reach the parent.
        // The hook prints the message and exits with 42, which the parent checks together with the
        // text.
        EXPECT_EXIT(
            {
                set_fatal_error_hook(&print_fatal_error_and_exit);
                TextFileReader reader;
                reader.open_or_fail(module_path.c_str());
                EngineString token;
                for (int32_t i = 0; i < c.tokens_before_end; ++i)
                    reader.read_string(token);
                int32_t value = 0;
                reader.read_int(value);
            },
            ::testing::ExitedWithCode(42),
            fatal_pattern("ERROR: Unexpected End of File while reading file: " + module_path));
    }
}

// A stream's byte count is checked against the bytes after it, not the
// whole file: 6 is less than the file's length but more than what is left.
TEST_F(TextFileReaderTest, AStreamLongerThanTheBytesLeftIsFatal)
{
    const std::string text = "first second third 6 xyz";
    {
        TextFileReader reader;
        // The stream's three bytes are followed by more text, so exactly "xyz" must be copied.
        open_text(reader, "first second third 3 xyz 7");
        EngineString word;
        for (int i = 0; i < 3; ++i)
            reader.read_string(word);
        TextFileWriter target;
        reader.read_stream(target);
        EXPECT_EQ(text_of(target.get_buffer()), "xyz") << "a count that fits exactly";
    }
    const std::string path = write_file("short_stream.txt", text);
    // If the stream read returned, the child would exit with 0 and print the copied length, and
    // the test would fail on the exit code. Here 3 bytes follow the count and its blank, against a
    // count of 6 and a file of 24.
    EXPECT_EXIT(
        {
            set_fatal_error_hook(&print_fatal_error_and_exit);
            TextFileReader reader;
            (void)reader.open(path.c_str());
            EngineString word;
            for (int i = 0; i < 3; ++i)
                reader.read_string(word);
            TextFileWriter target;
            reader.read_stream(target);
            std::fprintf(stderr, "read %d bytes", static_cast<int>(target.get_buffer().get_length()));
            std::exit(0);
        },
        ::testing::ExitedWithCode(42), fatal_pattern("ERROR: Unexpected End of File while reading file: " + path));
}

TEST_F(TextFileReaderTest, AMissingModuleFileIsFatal)
{
    std::filesystem::current_path(m_home.path());
    EXPECT_EXIT(
        {
            set_fatal_error_hook(&print_fatal_error_and_exit);
            TextFileReader reader;
            reader.open_or_fail("Modules\\Sample\\missing.txt");
        },
        ::testing::ExitedWithCode(42), fatal_pattern("ERROR: Unable to open file Modules\\Sample\\missing.txt"));
}

TEST_F(TextFileReaderTest, AnEmptyFileOpensFine)
{
    TextFileReader reader;
    open_text(reader, "");
    // An empty file is at its end from the start but still counts as open, unlike a missing one.
    EXPECT_TRUE(reader.is_ok());
    EXPECT_TRUE(reader.at_end());
}

TEST_F(TextFileReaderTest, AReaderOpenedAgainReadsTheNewFileFromItsStart)
{
    TextFileReader reader;
    ASSERT_TRUE(reader.open(write_file("first.txt", "1 2 3").c_str()));
    int32_t value = 0;
    for (int32_t i = 0; i < 3; ++i)
        reader.read_int(value);
    EXPECT_TRUE(reader.at_end());

    // The reader is opened again without a close while its position is at the end of the first
    // text. Both the text and the position must be replaced for 40 to be found.
    ASSERT_TRUE(reader.open(write_file("second.txt", "40 50").c_str()));
    reader.read_int(value);
    EXPECT_EQ(value, 40);
    reader.read_int(value);
    EXPECT_EQ(value, 50);
    EXPECT_TRUE(reader.at_end());
}

}  // namespace zyn::core
