#pragma once
// The values of a source line's tokens, each checked where it is read:
// - a number: decimal ("-19", "4096"), hexadecimal ("0xFF00FF00"), or
//   several joined with '|' to combine flags ("0x400|0x1000");
// - where a field takes an id, a record's name instead of its index
//   ("fac_outlaws", "trp_sample_bandit", "script_sample_note");
// - a real number: "0.5", "-19", "100000";
// - a text, in double quotes, written to the file with '_' for each blank.
// Each reader logs its error through the cursor and returns false.

#include <cstdint>
#include <string>

#include "module_names.h"
#include "source_text.h"

namespace zyn::module_writer {

// A number token alone (no names).
[[nodiscard]] bool parse_number(const std::string& token, int64_t& value);

[[nodiscard]] bool read_integer(SourceCursor& cursor, const SourceLine& line, size_t index, const ModuleNames& names,
                                int64_t& value);
[[nodiscard]] bool read_real(SourceCursor& cursor, const SourceLine& line, size_t index, float& value);
// A text in quotes, as the file writes it (blanks as '_').
[[nodiscard]] bool read_text(SourceCursor& cursor, const SourceLine& line, size_t index, std::string& value);
// A bare word (a mesh or body name, a record's id) as it is.
[[nodiscard]] bool read_word(SourceCursor& cursor, const SourceLine& line, size_t index, std::string& value);
// Checks that a line has exactly `count` tokens, naming what they are.
[[nodiscard]] bool expect_tokens(SourceCursor& cursor, const SourceLine& line, size_t count, const char* form);

// The two ways the module's files print real numbers: the shortest text that
// reads back the same ("0.5", "-100") and six decimals ("-19.000000").
std::string format_real_short(float value);
std::string format_real_fixed(float value);

}  // namespace zyn::module_writer
