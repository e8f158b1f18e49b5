#pragma once
// Wide text of the string operations. String registers hold UTF-8; the wide
// operations convert their inputs to UTF-16 (up to the first zero byte; an
// invalid sequence becomes U+FFFD) and work on UTF-16 code units: indices,
// lengths, classes and case are per unit. Character classes are Unicode's
// (platform/text/wide_char_classes.h); case mapping and case-insensitive
// comparison fold A-Z only, as the runtime's wide functions do in the "C"
// locale the engine runs in.

#include <string>
#include <string_view>

#include "core/text/engine_string.h"

namespace zyn::extension {

[[nodiscard]] inline std::u16string to_wide(const core::EngineString& text) { return text.make_wide_copy(); }
[[nodiscard]] core::EngineString from_wide(const std::u16string& text);
// The text up to its first zero byte when every byte of it is ASCII: then
// each byte is one UTF-16 unit of the same value, and the wide operations
// may work on the bytes. False (and `units` untouched) otherwise.
[[nodiscard]] bool read_ascii_units(const core::EngineString& text, std::string_view& units);
constexpr unsigned char kNonAsciiBit = 0x80;  // set in every byte of a multi-byte UTF-8 sequence

[[nodiscard]] bool is_letter_unit(char16_t unit);
[[nodiscard]] bool is_digit_unit(char16_t unit);
[[nodiscard]] bool is_space_unit(char16_t unit);

[[nodiscard]] char16_t lower_unit(char16_t unit);
[[nodiscard]] char16_t upper_unit(char16_t unit);
void to_lower_units(std::u16string& text);
void to_upper_units(std::u16string& text);

// Equality with A-Z folded to a-z.
[[nodiscard]] bool equal_ignore_case(std::u16string_view a, std::u16string_view b);
[[nodiscard]] bool equal_ignore_case(std::string_view a, std::string_view b);

// The text without white space at both ends (side 0), the start (1) or the end (2).
[[nodiscard]] std::u16string trimmed_units(const std::u16string& text, int side);

}  // namespace zyn::extension
