#pragma once
// Reading back what the code under test wrote, through the standard library
// alone: the engine's own file layer is what many tests check, so they never
// read their results through it.

#include <optional>
#include <string>
#include <vector>

namespace zyn::test_support {

// The file's bytes; none when it cannot be opened.
[[nodiscard]] std::optional<std::string> read_file_bytes(const std::string& path);
// The file's bytes; empty when it cannot be opened.
[[nodiscard]] std::string read_file_text(const std::string& path);
// The text's lines, split at '\n' with a '\r' before it dropped; a final
// line break ends the last line rather than starting an empty one.
[[nodiscard]] std::vector<std::string> split_lines(const std::string& text);
// The lines of a text whose every line ends in "\r\n" (the engine's text
// files); a last line without it comes back with "<no line end>" appended,
// so that a comparison shows it.
[[nodiscard]] std::vector<std::string> split_crlf_lines(const std::string& text);

}  // namespace zyn::test_support
