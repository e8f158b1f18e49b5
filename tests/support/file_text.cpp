/*
 * Reads whole files as bytes and splits text into lines, either leniently or so that a missing
 * "\r\n" at the end shows.
 */
#include "support/file_text.h"

#include <fstream>
#include <sstream>

namespace zyn::test_support {

std::optional<std::string> read_file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string read_file_text(const std::string& path) { return read_file_bytes(path).value_or(std::string()); }

std::vector<std::string> split_lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Drops one '\r' only: "a\r\n" gives "a", and "a\r\r\n" keeps the first.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> split_crlf_lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        // Only the full pair ends a line, so a lone '\n' stays inside it: "a\nb\r\nc" gives "a\nb"
        // and "c<no line end>".
        const size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start) + "<no line end>");
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

}  // namespace zyn::test_support
