#pragma once
// A module source file split into lines of tokens. The source's lexical
// rules, shared by every kind of source file:
// - '#' starts a comment that runs to the end of the line (outside a text);
// - tokens are separated by blanks and tabs;
// - a text is written by value in double quotes ("A walk through the
//   village.") and is one token; it ends at the next double quote on the same
//   line, so a text holds no double quote.
// Every error names the file and the line: "scripts.zmod:12: ...".

#include <string>
#include <vector>

namespace zyn::module_writer {

struct SourceToken {
    std::string text;  // without the quotes of a text
    bool quoted = false;
};

struct SourceLine {
    int line = 0;  // 1-based
    std::vector<SourceToken> tokens;
};

struct SourceFile {
    std::string name;               // the file name errors show
    std::vector<SourceLine> lines;  // only lines with tokens
};

// The first error met, if any: where it is and what is wrong.
class SourceErrors {
public:
    void add(const std::string& file, int line, const std::string& message);
    [[nodiscard]] bool failed() const { return !m_first.empty(); }
    [[nodiscard]] const std::string& first() const { return m_first; }

private:
    std::string m_first;
};

// Splits the text of a source file; an unclosed text is an error.
[[nodiscard]] bool split_source(const std::string& name, const std::string& text, SourceFile& file,
                                SourceErrors& errors);

// A reader over the lines of one file, with the file's name for errors.
class SourceCursor {
public:
    SourceCursor(const SourceFile& file, SourceErrors& errors) : m_file(file), m_errors(errors) {}

    [[nodiscard]] bool at_end() const { return m_next >= m_file.lines.size(); }
    [[nodiscard]] const SourceLine& peek() const { return m_file.lines[m_next]; }
    const SourceLine& take() { return m_file.lines[m_next++]; }
    // The line number of the last line taken (the file's last line at the end).
    [[nodiscard]] int last_line() const;
    [[nodiscard]] const std::string& file_name() const { return m_file.name; }

    // Records an error at a line and returns false, for `return fail(...)`.
    bool fail(int line, const std::string& message);
    bool failed() const { return m_errors.failed(); }

private:
    const SourceFile& m_file;
    SourceErrors& m_errors;
    size_t m_next = 0;
};

}  // namespace zyn::module_writer
