/*
 * Converts single configuration values between text and typed form and keeps no state between
 * calls. The number readers strip white space and one sign, then take bytes until one cannot
 * continue the number; the rest is ignored, and a text without digits gives zero. The vector
 * readers split at commas and hand the pieces to the scalar readers, so the same rules hold for
 * each component. The formatters write finite values in a form that the matching reader accepts.
 */
#include "config/config_text.h"

#include <charconv>
#include <cstdio>
#include <limits>

namespace zyn::config {

namespace {

// The white space that number reading skips: the "C" locale's isspace.
bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Gives -1 for a byte that is no hex digit, which parse_config_hex takes as the end of the number.
int hex_digit_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Skips white space and one sign; returns true for '-'.
bool skip_space_and_sign(std::string_view& text)
{
    size_t i = 0;
    while (i < text.size() && is_space(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // The caller's own view is shortened, so its parser starts at the first digit. A second sign
    // stays in front and ends the number at once: "--5" reads as 0.
    text.remove_prefix(i);
    return negative;
}

// Only text is folded to lower case, so word must be passed in lower case. Bytes outside A to Z
// are compared as they are.
bool equals_ignore_case(std::string_view text, std::string_view word)
{
    if (text.size() != word.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i])
            return false;
    }
    return true;
}

// The format may use fewer than three values: C ignores surplus arguments, so one helper serves
// scalars, pairs and triples. snprintf returns the length needed without the terminator, so 511
// characters still fit the buffer and 512 need the second pass.
std::string printf_string(const char* format, double a, double b = 0, double c = 0)
{
    char buffer[512];
    const int n = std::snprintf(buffer, sizeof buffer, format, a, b, c);
    if (n < 0)
        return std::string();
    if (static_cast<size_t>(n) < sizeof buffer)
        return std::string(buffer, static_cast<size_t>(n));
    // "%f" of a float near its limit needs about 50 characters per value; never cut.
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), format, a, b, c);
    big.resize(static_cast<size_t>(n));
    return big;
}

}  // namespace

int32_t parse_config_int(std::string_view text)
{
    const bool negative = skip_space_and_sign(text);
    // Accumulated in 64 bits and saturated as soon as it leaves the int32
    // range, so arbitrarily long digit strings cannot overflow.
    int64_t magnitude = 0;
    // One above the int32 maximum, because the most negative value needs that magnitude.
    // "-2147483648" is read exactly, while "2147483648" comes down to 2147483647 once the sign is
    // known.
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    for (char c : text) {
        if (!is_digit(c))
            break;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > kLimit)
            magnitude = kLimit;
    }
    const int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

uint32_t parse_config_hex(std::string_view text)
{
    const bool negative = skip_space_and_sign(text);
    // The prefix goes only when a hex digit follows it. "0xg" keeps it and reads as 0, because the
    // x ends the number.
    if (text.size() >= 3 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') && hex_digit_value(text[2]) >= 0)
        text.remove_prefix(2);
    uint64_t value = 0;
    bool overflow = false;
    for (char c : text) {
        const int digit = hex_digit_value(c);
        if (digit < 0)
            break;
        value = value * 16 + static_cast<uint64_t>(digit);
        if (value > 0xFFFFFFFFu) {
            overflow = true;
            // The cap keeps the next multiplication within 64 bits. The flag is needed as well,
            // since ffffffff is also a proper value: "-ffffffff" gives 1, but "-1ffffffff" gives
            // ffffffff.
            value = 0xFFFFFFFFu;
        }
    }
    if (overflow)
        return 0xFFFFFFFFu;  // the largest value, whatever the sign
    const auto result = static_cast<uint32_t>(value);
    return negative ? 0u - result : result;
}

float parse_config_float(std::string_view text)
{
    const bool negative = skip_space_and_sign(text);
    // Find the longest valid beginning: digits, an optional fraction, and an
    // exponent only when digits follow it.
    size_t i = 0;
    size_t digits = 0;
    while (i < text.size() && is_digit(text[i]))
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && is_digit(text[i]))
            ++i, ++digits;
    }
    // Texts such as ".", "-" or "inf" end here, so from_chars never gets to read a named infinity
    // or NaN.
    if (digits == 0)
        return 0.0f;
    // Without digits after the exponent mark the number ends before it: "1.5e+" reads as 1.5.
    size_t end = i;
    bool negative_exponent = false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
            negative_exponent = text[j] == '-';
            ++j;
        }
        if (j < text.size() && is_digit(text[j])) {
            while (j < text.size() && is_digit(text[j]))
                ++j;
            end = j;
        }
    }

    double value = 0.0;
    // from_chars accepts neither leading white space nor '+', so both had to be stripped before.
    // It uses no locale.
    const auto [ptr, error] = std::from_chars(text.data(), text.data() + end, value, std::chars_format::general);
    (void)ptr;
    if (error == std::errc::result_out_of_range) {
        // Overflow gives infinity and underflow zero, as the C library's reader does.
        value = negative_exponent ? 0.0 : std::numeric_limits<double>::infinity();
    }
    const auto result = static_cast<float>(value);
    return negative ? -result : result;
}

// "TRUE" and "2" give true; "yes" is no number and gives false.
bool parse_config_bool(std::string_view text)
{
    if (equals_ignore_case(text, "true"))
        return true;
    if (equals_ignore_case(text, "false"))
        return false;
    return parse_config_int(text) != 0;
}

char parse_config_char(std::string_view text) { return text.empty() ? '\0' : text.front(); }

// A comma counts only with text on both sides: "5," gives 5,5 and ",5" gives 0,0. A third part is
// ignored, so "1,2,3" gives 1,2.
FloatPair parse_config_vec2(std::string_view text)
{
    const size_t comma = text.find(',');
    if (comma == std::string_view::npos || comma == 0 || comma + 1 == text.size()) {
        const float v = parse_config_float(text);
        return {v, v};
    }
    return {parse_config_float(text.substr(0, comma)), parse_config_float(text.substr(comma + 1))};
}

FloatTriple parse_config_vec3(std::string_view text)
{
    const size_t first = text.find(',');
    const size_t second = first == std::string_view::npos ? first : text.find(',', first + 1);
    // Only a missing or trailing second comma leads to the fallback: "1,2" gives 1,1,1. Other
    // empty parts read as 0, unlike in the pair readers: "1,,3" gives 1,0,3 and ",2,3" gives
    // 0,2,3.
    if (second == std::string_view::npos || second + 1 == text.size()) {
        const float v = parse_config_float(text);
        return {v, v, v};
    }
    return {parse_config_float(text.substr(0, first)), parse_config_float(text.substr(first + 1, second - first - 1)),
            parse_config_float(text.substr(second + 1))};
}

// Follows the comma rule of parse_config_vec2. Each part stops at a decimal point, so "1.9,2"
// gives 1,2.
IntPair parse_config_ivec2(std::string_view text)
{
    const size_t comma = text.find(',');
    if (comma == std::string_view::npos || comma == 0 || comma + 1 == text.size()) {
        const int32_t v = parse_config_int(text);
        return {v, v};
    }
    return {parse_config_int(text.substr(0, comma)), parse_config_int(text.substr(comma + 1))};
}

std::string format_config_int(int32_t value) { return std::to_string(value); }

std::string format_config_hex(uint32_t value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%x", static_cast<unsigned>(value));
    return buffer;
}

// Keeps six decimals: 0.0000001 is written as 0.000000 and reads back as 0.
std::string format_config_float(float value) { return printf_string("%f", value); }

std::string format_config_bool(bool value) { return value ? "true" : "false"; }

std::string format_config_vec2(FloatPair value) { return printf_string("%f,%f", value.x, value.y); }

std::string format_config_vec3(FloatTriple value) { return printf_string("%f,%f,%f", value.x, value.y, value.z); }

std::string format_config_ivec2(IntPair value) { return std::to_string(value.x) + "," + std::to_string(value.y); }

}  // namespace zyn::config
