/*
 * Checks how a file is split into lines. A table of byte contents is written, opened and read in
 * one call, then compared with the expected list; a second test covers a reader that has no file
 * open.
 */
#include "core/files/line_file_reader.h"

#include "core/files/file_stream_fixture.h"

namespace zyn::core {

class LineFileReaderTest : public FileStreamTest {};

TEST_F(LineFileReaderTest, EveryLineFeedEndsALine)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    };
    // Text after the last line feed counts as a line even when it is empty, so "a\nb\n" gives
    // three lines and an empty file gives one. A CR is dropped only directly before a line feed.
    const Case cases[] = {
        {"final line feed", "a\nb\n", {"a", "b", ""}},
        {"no final line feed", "a\nb", {"a", "b"}},
        {"empty file", "", {""}},
        {"crlf pairs", "x = 1\r\ny\r\n", {"x = 1", "y", ""}},
        {"lone cr kept", "a\rb\n", {"a\rb", ""}},
        {"empty lines", "\n\n", {"", "", ""}},
        {"line longer than a read block", std::string(5000, 'k') + "\nz", {std::string(5000, 'k'), "z"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineFileReader reader;
        ASSERT_TRUE(reader.open(write_file("module.ini", c.bytes).c_str()));
        std::vector<std::string> lines;
        for (const EngineString& line : reader.read_lines())
            lines.push_back(text_of(line));
        EXPECT_EQ(lines, c.lines);
    }
}

TEST_F(LineFileReaderTest, NoOpenFileGivesNoLines)
{
    LineFileReader reader;
    EXPECT_TRUE(reader.read_lines().empty());
    EXPECT_FALSE(reader.open(path_of("missing.ini").c_str()));
    EXPECT_TRUE(reader.read_lines().empty());
    // The file has a line to give, so the empty result after close comes from the closing.
    ASSERT_TRUE(reader.open(write_file("module.ini", "a").c_str()));
    reader.close();
    EXPECT_TRUE(reader.read_lines().empty());
}

}  // namespace zyn::core
