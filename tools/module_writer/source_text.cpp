/*
 * Cuts source text into lines of tokens and lets a cursor walk them, with one error store shared
 * by both. split_source drops blank and comment lines but keeps the original line numbers, so each
 * stored line has at least one token. Readers rely on that when they use tokens[0] unchecked.
 */
#include "source_text.h"

namespace zyn::module_writer {

void SourceErrors::add(const std::string& file, int line, const std::string& message)
{
    // Only the first error is kept; a stored one always contains ':' and so is never empty, which
    // is what failed() tests.
    if (m_first.empty())
        m_first = file + ":" + std::to_string(line) + ": " + message;
}

bool split_source(const std::string& name, const std::string& text, SourceFile& file, SourceErrors& errors)
{
    file.name = name;
    file.lines.clear();
    int line_number = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        ++line_number;
        start = end + 1;
        // Lines ending in "\r\n" would otherwise carry the '\r' into their last token.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();

        SourceLine parsed;
        parsed.line = line_number;
        size_t i = 0;
        while (i < line.size()) {
            const char c = line[i];
            if (c == ' ' || c == '\t') {
                ++i;
            } else if (c == '#') {
                break;
            } else if (c == '"') {
                const size_t close = line.find('"', i + 1);
                if (close == std::string::npos) {
                    errors.add(name, line_number, "a text has no closing double quote");
                    return false;
                }
                parsed.tokens.push_back({line.substr(i + 1, close - i - 1), true});
                i = close + 1;
            } else {
                size_t j = i;
                // A '#' or a quote ends a word even without a blank: ab"c d" gives the tokens ab
                // and c d.
                while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '#' && line[j] != '"')
                    ++j;
                parsed.tokens.push_back({line.substr(i, j - i), false});
                i = j;
            }
        }
        if (!parsed.tokens.empty())
            file.lines.push_back(std::move(parsed));
        if (end == text.size())
            break;
    }
    return true;
}

int SourceCursor::last_line() const
{
    if (m_file.lines.empty())
        return 1;
    // m_next is one past the last line taken; before any take the first line is reported.
    const size_t index = m_next == 0 ? 0 : m_next - 1;
    return m_file.lines[std::min(index, m_file.lines.size() - 1)].line;
}

bool SourceCursor::fail(int line, const std::string& message)
{
    m_errors.add(m_file.name, line, message);
    return false;
}

}  // namespace zyn::module_writer
