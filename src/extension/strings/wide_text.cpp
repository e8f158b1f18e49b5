/*
 * Classifies, folds, compares and trims text one code unit at a time. The in-place case changes
 * and both comparisons rest on the same single-unit mappings, so they agree on which letters pair
 * up. A caller can try the ASCII view first and fall back on a UTF-16 copy when it is refused.
 */
#include "extension/strings/wide_text.h"

#include <algorithm>

#include "platform/text/wide_char_classes.h"

namespace zyn::extension {

core::EngineString from_wide(const std::u16string& text)
{
    core::EngineString result;
    result.assign_wide(text);
    return result;
}

bool is_letter_unit(char16_t unit) { return platform::is_wide_letter(unit); }
bool is_digit_unit(char16_t unit) { return platform::is_wide_digit(unit); }
bool is_space_unit(char16_t unit) { return platform::is_wide_space(unit); }

// Adding 32 turns 'Q' (81) into 'q' (113); other units pass unchanged, so a text keeps its length.
char16_t lower_unit(char16_t unit) { return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + 32) : unit; }
char16_t upper_unit(char16_t unit) { return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - 32) : unit; }

void to_lower_units(std::u16string& text) { std::transform(text.begin(), text.end(), text.begin(), lower_unit); }
void to_upper_units(std::u16string& text) { std::transform(text.begin(), text.end(), text.begin(), upper_unit); }

bool equal_ignore_case(std::u16string_view a, std::u16string_view b)
{
    auto same = [](char16_t x, char16_t y) { return lower_unit(x) == lower_unit(y); };
    // The sizes must match first, because std::equal reads as many units from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), same);
}

bool equal_ignore_case(std::string_view a, std::string_view b)
{
    auto same = [](char x, char y) {
        return lower_unit(static_cast<unsigned char>(x)) == lower_unit(static_cast<unsigned char>(y));
    };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), same);
}

bool read_ascii_units(const core::EngineString& text, std::string_view& units)
{
    const char* const bytes = text.c_str();
    const auto length = static_cast<size_t>(text.get_length());
    size_t end = 0;
    for (; end < length && bytes[end] != 0; ++end) {
        if ((static_cast<unsigned char>(bytes[end]) & kNonAsciiBit) != 0)
            return false;
    }
    // The view borrows the bytes c_str() returned and must not outlive them.
    units = std::string_view(bytes, end);
    return true;
}

std::u16string trimmed_units(const std::u16string& text, int side)
{
    size_t first = 0;
    size_t end = text.size();
    if (side == 0 || side == 1) {
        while (first < end && is_space_unit(text[first]))
            ++first;
    }
    if (side == 0 || side == 2) {
        // Stopping at first matters for all-blank text: three spaces with side 0 give first = end
        // = 3, an empty result.
        while (end > first && is_space_unit(text[end - 1]))
            --end;
    }
    return text.substr(first, end - first);
}

}  // namespace zyn::extension
