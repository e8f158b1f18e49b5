#pragma once
// The character classes of wide text as the original platform's runtime
// answers them: by Unicode, whatever the program's locale, so a letter with
// an accent is a letter even in the "C" locale the engine runs in. A
// surrogate half is in no class.

namespace zyn::platform {

[[nodiscard]] bool is_wide_letter(char32_t c);
[[nodiscard]] bool is_wide_digit(char32_t c);
[[nodiscard]] bool is_wide_space(char32_t c);

}  // namespace zyn::platform
