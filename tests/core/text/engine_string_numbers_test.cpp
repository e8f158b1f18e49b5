/*
 * Checks how EngineString turns numbers into text and text into numbers. Most tests walk a table
 * of inputs and expected results, and the last one feeds printed values back to the readers. The
 * readers return a plain value for bad text as well, and the tables fix which one: zero, a clamped
 * limit or a wrapped sum, depending on the function.
 */
#include "core/text/engine_string.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace zyn::core {

namespace {

// Uses the stored length instead of stopping at the first NUL, so a length that doesn't fit the
// text makes the comparison fail.
std::string text_of(const EngineString& s) { return std::string(s.c_str(), static_cast<size_t>(s.get_length())); }

}  // namespace

TEST(EngineStringNumbers, PrintsIntegersInARadix)
{
    struct Case {
        int value;
        int radix;
        std::string expected;
    };
    // Only radix 10 prints a minus sign here. In radix 2, 8 and 16 a negative value prints as its
    // unsigned 32-bit pattern: -8 is 0xfffffff8, in octal 37777777770. Of these radixes, 16 alone
    // adds a prefix.
    const Case cases[] = {
        {-1, 16, "0xffffffff"},
        {255, 2, "11111111"},
        {255, 16, "0xff"},
        {0, 16, "0x0"},
        {-5, 10, "-5"},
        {35, 36, "z"},
        {-1, 2, std::string(32, '1')},
        {-8, 8, "37777777770"},
        {INT32_MIN, 10, "-2147483648"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text_of(EngineString(c.value, c.radix)), c.expected) << c.value << " radix " << c.radix;
}

TEST(EngineStringNumbers, PrintsValuesOfEachType)
{
    EXPECT_EQ(text_of(EngineString(-42)), "-42");
    EXPECT_EQ(text_of(EngineString(int64_t{INT64_MIN})), "-9223372036854775808");
    EXPECT_EQ(text_of(EngineString(uint64_t{UINT64_MAX})), "18446744073709551615");
    EXPECT_EQ(text_of(EngineString(true)), "true");
    EXPECT_EQ(text_of(EngineString(false)), "false");

    struct Case {
        float value;
        std::string expected;
    };
    // Six decimals are printed whatever the size: 1e-7 shows as zero, and the largest float takes
    // 39 digits before the point.
    const Case cases[] = {
        {1.5f, "1.500000"},  {-0.25f, "-0.250000"},
        {0.1f, "0.100000"},  {1e10f, "10000000000.000000"},
        {1e-7f, "0.000000"}, {std::numeric_limits<float>::max(), "340282346638528859811704183484516925440.000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text_of(EngineString(c.value)), c.expected);
}

TEST(EngineStringNumbers, ToIntReadsLikeStrtolWithThirtyTwoBitLimits)
{
    struct Case {
        const char* text;
        int32_t expected;
    };
    // Reading stops at the first byte that can't continue the number, so "- 5" gives 0 because a
    // space follows the sign. Values out of range are clamped, not wrapped.
    const Case cases[] = {
        {"42", 42},
        {"  -17abc", -17},
        {"+5", 5},
        {"\t\n 7", 7},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"- 5", 0},
        {"0.9", 0},
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"-2147483649", INT32_MIN},
        {"99999999999999999999", INT32_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EngineString(c.text).to_int(), c.expected) << '"' << c.text << '"';
}

TEST(EngineStringNumbers, SixtyFourBitConversionsSumEveryByte)
{
    struct Case {
        const char* text;
        int64_t expected_signed;
        uint64_t expected_unsigned;
    };
    // Each byte multiplies the sum by ten and adds its code minus that of '0', digit or not: "12a"
    // is 12 * 10 + 49 = 169. The signed reader takes a leading '-' as a sign. Large sums wrap, so
    // 2^64 - 1 reads as -1 when signed.
    const Case cases[] = {
        {"-42", -42, uint64_t{0} - 3 * 100 + 42},  // '-' counts as -3 in the unsigned sum
        {"", 0, 0},
        {"12a", 169, 169},
        {"9223372036854775807", INT64_MAX, uint64_t{INT64_MAX}},
        {"18446744073709551615", -1, UINT64_MAX},
        {"18446744073709551616", 0, 0},  // wraps
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EngineString(c.text).to_int64(), c.expected_signed) << c.text;
        EXPECT_EQ(EngineString(c.text).to_uint64(), c.expected_unsigned) << c.text;
    }
}

TEST(EngineStringNumbers, ToFloatReadsLikeStrtod)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* text;
        float expected;
    };
    // The longest valid start of the text counts: "1e" has no exponent digits and reads as 1, and
    // a comma ends the number. Hexadecimal and infinity are accepted, and 1e400 overflows to
    // infinity.
    const Case cases[] = {
        {"0.5", 0.5f},   {"-3", -3.0f},     {"  1e3xyz", 1000.0f}, {"abc", 0.0f},  {"", 0.0f},
        {".25", 0.25f},  {"-.5", -0.5f},    {"+2.5", 2.5f},        {"--1", 0.0f},  {"+-1", 0.0f},
        {"0x10", 16.0f}, {"-0x1p3", -8.0f}, {"inf", inf},          {"-INF", -inf}, {"1e400", inf},
        {"0.1", 0.1f},   {"1,5", 1.0f},     {"1e", 1.0f},          {".", 0.0f},    {"7.", 7.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EngineString(c.text).to_float(), c.expected) << '"' << c.text << '"';
    // These two can't go in the table: NaN is unequal even to itself, and -0 compares equal to 0.
    EXPECT_TRUE(std::isnan(EngineString("nan").to_float()));
    EXPECT_TRUE(std::signbit(EngineString("-0").to_float()));
}

TEST(EngineStringNumbers, ToBool)
{
    struct Case {
        const char* text;
        bool expected;
    };
    // The word is matched in any case but must be the whole text, so "true " is false. Numbers
    // count as true when they aren't zero, with leading space allowed.
    const Case cases[] = {
        {"TRUE", true}, {"False", false}, {"2", true},  {"abc", false},   {"0", false},
        {" 1", true},   {"", false},      {"-1", true}, {"true ", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EngineString(c.text).to_bool(), c.expected) << '"' << c.text << '"';
}

TEST(EngineStringNumbers, IntegerAndBlankTests)
{
    struct Case {
        const char* text;
        bool integer;
        bool unsigned_integer;
        bool blank;
    };
    // White space around the number is ignored, but not inside it. A plus sign is refused,
    // although to_int accepts one, and empty text is blank but no integer.
    const Case cases[] = {
        {" -12 ", true, false, false},   {"-", false, false, false},    {"", false, false, true},
        {"+5", false, false, false},     {"007", true, true, false},    {"1 2", false, false, false},
        {"12a", false, false, false},    {"\t \n", false, false, true}, {"--1", false, false, false},
        {"\r\n42\n", true, true, false},
    };
    for (const Case& c : cases) {
        const EngineString s(c.text);
        EXPECT_EQ(s.is_integer(), c.integer) << '"' << c.text << '"';
        EXPECT_EQ(s.is_unsigned_integer(), c.unsigned_integer) << '"' << c.text << '"';
        EXPECT_EQ(s.is_blank(), c.blank) << '"' << c.text << '"';
    }
}

TEST(EngineStringNumbers, PrintedValuesReadBack)
{
    for (int value : {0, 1, -1, 12345, INT32_MAX, INT32_MIN})
        EXPECT_EQ(EngineString(value).to_int(), value);
    // Chosen to survive printing with six decimals; 1e-7f would come back as 0.
    for (float value : {0.5f, -2.25f, 1024.0f, 0.000001f})
        EXPECT_EQ(EngineString(value).to_float(), value);
}

}  // namespace zyn::core
