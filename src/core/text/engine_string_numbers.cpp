// Numbers in engine strings: printing values and reading them back. Text is
// printed and parsed in the "C" locale whatever the process locale is.

#include "core/text/engine_string.h"

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace zyn::core {

namespace {

// The C library's isspace in the "C" locale (what strtol and strtod skip).
inline bool is_c_space(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

inline bool is_digit(unsigned char c) { return static_cast<unsigned>(c - '0') < 10; }

double strtod_in_c_locale(const char* text)
{
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return strtod_l(text, nullptr, c_locale);
}

// Sum of (byte - 48) x 10^k over the bytes, k counted from the last one, with
// 64-bit wrap-around and no digit check. Bytes are taken as signed chars, as
// the original platform's char is signed.
uint64_t unchecked_digit_sum(const char* bytes, int32_t count)
{
    uint64_t sum = 0;
    for (int32_t i = 0; i < count; ++i)
        sum = sum * 10 + static_cast<uint64_t>(int64_t{static_cast<signed char>(bytes[i])} - 48);
    return sum;
}

}  // namespace

EngineString::EngineString(int value) : EngineString()
{
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    append_bytes(buffer, static_cast<int32_t>(result.ptr - buffer));
}

EngineString::EngineString(int value, int radix) : EngineString()
{
    if (radix == 10 || radix < 2 || radix > 36) {
        // Outside 2..36 there are no digits to print with: decimal instead.
        char buffer[16];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        append_bytes(buffer, static_cast<int32_t>(result.ptr - buffer));
        return;
    }
    if (radix == 16)
        append_bytes("0x", 2);
    // Every radix but 10 prints the 32-bit two's complement (-1 is ffffffff).
    char buffer[40];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<uint32_t>(value), radix);
    append_bytes(buffer, static_cast<int32_t>(result.ptr - buffer));
}

EngineString::EngineString(int64_t value) : EngineString()
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    append_bytes(buffer, static_cast<int32_t>(result.ptr - buffer));
}

EngineString::EngineString(uint64_t value) : EngineString()
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    append_bytes(buffer, static_cast<int32_t>(result.ptr - buffer));
}

EngineString::EngineString(bool value) : EngineString() { append_cstr(value ? "true" : "false"); }

EngineString::EngineString(float value) : EngineString()
{
    // "%f": fixed notation with six decimals; FLT_MAX needs 46 characters.
    char buffer[128];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                      std::chars_format::fixed, 6);
    append_bytes(buffer, static_cast<int32_t>(result.ptr - buffer));
}

int32_t EngineString::to_int() const
{
    // strtol in base 10 where long is 32-bit: white space, a sign, digits up
    // to the first non-digit, saturated at the 32-bit limits.
    const auto* p = reinterpret_cast<const unsigned char*>(m_data);
    while (is_c_space(*p))
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+') {
        negative = *p == '-';
        ++p;
    }
    constexpr uint64_t kSaturated = uint64_t{1} << 31;  // past every 32-bit magnitude
    uint64_t magnitude = 0;
    for (; is_digit(*p); ++p) {
        if (magnitude < kSaturated)
            magnitude = magnitude * 10 + (*p - '0');
    }
    if (negative)
        return magnitude >= kSaturated ? INT32_MIN : -static_cast<int32_t>(magnitude);
    return magnitude >= kSaturated ? INT32_MAX : static_cast<int32_t>(magnitude);
}

int64_t EngineString::to_int64() const
{
    if (m_length > 0 && m_data[0] == '-')
        return static_cast<int64_t>(0 - unchecked_digit_sum(m_data + 1, m_length - 1));
    return static_cast<int64_t>(unchecked_digit_sum(m_data, m_length));
}

uint64_t EngineString::to_uint64() const { return unchecked_digit_sum(m_data, m_length); }

float EngineString::to_float() const
{
    // strtod's result, found by from_chars on the common decimal forms (it is
    // correctly rounded as strtod is, and much faster); hexadecimal, inf,
    // nan, out-of-range values and anything odd go to strtod itself.
    const char* p = m_data;
    const char* end = m_data + m_length;
    while (p < end && is_c_space(static_cast<unsigned char>(*p)))
        ++p;
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+')) {
        negative = *p == '-';
        ++p;
    }
    const bool decimal = p < end && (is_digit(static_cast<unsigned char>(*p)) || *p == '.') &&
                         !(p[0] == '0' && p + 1 < end && (p[1] == 'x' || p[1] == 'X'));
    if (decimal) {
        double value = 0.0;
        const auto result = std::from_chars(p, end, value, std::chars_format::general);
        if (result.ec == std::errc())
            return static_cast<float>(negative ? -value : value);
    }
    return static_cast<float>(strtod_in_c_locale(m_data));
}

bool EngineString::to_bool() const
{
    if (equals_ignore_case("true"))
        return true;
    if (equals_ignore_case("false"))
        return false;
    return to_int() != 0;
}

bool EngineString::is_integer() const
{
    int32_t first = 0;
    int32_t end = 0;
    find_trimmed(first, end);
    if (first < end && m_data[first] == '-')
        ++first;
    if (first == end)
        return false;
    for (int32_t i = first; i < end; ++i) {
        if (!is_digit(static_cast<unsigned char>(m_data[i])))
            return false;
    }
    return true;
}

bool EngineString::is_unsigned_integer() const
{
    int32_t first = 0;
    int32_t end = 0;
    find_trimmed(first, end);
    if (first == end)
        return false;
    for (int32_t i = first; i < end; ++i) {
        if (!is_digit(static_cast<unsigned char>(m_data[i])))
            return false;
    }
    return true;
}

bool EngineString::is_blank() const
{
    int32_t first = 0;
    int32_t end = 0;
    find_trimmed(first, end);
    return first == end;
}

}  // namespace zyn::core
