/*
 * Stateless helpers that turn number lists into text, split and strip strings, parse hexadecimal
 * and decimal numbers, and order UTF-16 text. The parsers report no errors: unexpected characters
 * still yield a number, and sums wrap in unsigned 32-bit arithmetic. Both comparisons share one
 * template and differ only in the folding passed to it.
 */
#include "core/text/text_helpers.h"

#include <algorithm>

namespace zyn::core {

EngineString format_int_list(const std::vector<int32_t>& values)
{
    EngineString text;
    for (int32_t value : values)
        text.append_format("[%d]", value);
    return text;
}

void remove_char(std::string& text, char c) { text.erase(std::remove(text.begin(), text.end(), c), text.end()); }

std::vector<std::string> split_by_comma(const std::string& text)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    // start may equal the size, and the step past the last piece makes it size + 1, which ends the
    // loop. For "a,,b" it runs 0, 2, 3, 5 and gives "a" and "b".
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos)
            comma = text.size();
        if (comma > start)
            pieces.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return pieces;
}

float parse_hex_literal(const std::string& text)
{
    float sign = 1.0f;
    size_t first_digit = 2;
    if (!text.empty() && text[0] == '-') {
        sign = -1.0f;
        first_digit = 3;
    }
    uint32_t sum = 0;
    uint32_t power = 1;  // 16^k in 32 bits: from the ninth digit on it is 0
    // Runs from the last digit back to the prefix: "0x1F" adds 15 * 1, then 1 * 16, giving 31. A
    // text no longer than its prefix gives zero.
    for (size_t i = text.size(); i > first_digit; --i) {
        const char c = text[i - 1];
        uint32_t digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<uint32_t>(c - '0');
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<uint32_t>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<uint32_t>(c - 'a' + 10);
        sum += digit * power;
        power *= 16u;
    }
    return sign * static_cast<float>(sum);
}

int32_t parse_decimal_int(const char* text) { return parse_decimal_int(text, kMaxDecimalIntChars); }

int32_t parse_decimal_int(const char* text, int32_t length)
{
    if (!text)
        return 0;
    // The '-' uses up one of the 15 characters, and a zero or negative length gives 0.
    const int32_t count = length < kMaxDecimalIntChars ? length : kMaxDecimalIntChars;
    uint32_t value = 0;
    const bool negative = count > 0 && text[0] == '-';
    for (int32_t i = negative ? 1 : 0; i < count; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == 0 || c >= 0x80)
            break;
        // Unsigned arithmetic keeps the wrap-around defined. A space counts as -16, so " 5" gives
        // -155.
        value = value * 10u + static_cast<uint32_t>(static_cast<int32_t>(c) - '0');
    }
    if (negative)
        value = 0u - value;
    return static_cast<int32_t>(value);
}

namespace {

char16_t fold_ascii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// When one text begins the other, the shorter sorts first.
template <typename Fold>
int compare_units(const std::u16string& a, const std::u16string& b, Fold fold)
{
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        const char16_t x = fold(a[i]);
        const char16_t y = fold(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

}  // namespace

int compare_wide(const std::u16string& a, const std::u16string& b)
{
    return compare_units(a, b, [](char16_t c) { return c; });
}

int compare_wide_ignore_case(const std::u16string& a, const std::u16string& b)
{
    // Folding to lower case puts '_' before the letters: "B" sorts after "_" here but before it in
    // compare_wide.
    return compare_units(a, b, fold_ascii);
}

}  // namespace zyn::core
