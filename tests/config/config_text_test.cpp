/*
 * Checks the conversions between setting texts and typed values in both directions. Numbers are
 * read from the longest usable beginning of a text and become 0 where there is none, while
 * integers out of range are held at the limit. Pairs and triples are split at commas and fall back
 * to reading the whole text for every component. The format functions give the form stored in
 * files, and the last test feeds their output back into the parsers.
 */
#include "config/config_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace zyn::config {

TEST(ConfigText, IntReadsTheLongestDecimalBeginningAndSaturates)
{
    struct Case {
        const char* text;
        int32_t expected;
    };
    // Reading stops at the first character that cannot continue the number, so "0x10" gives the 0
    // before the x. A sign must touch its digits: "- 5" is 0.
    const Case cases[] = {
        {"42", 42},
        {"  -17", -17},
        {"+8", 8},
        {"7 # note", 7},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"- 5", 0},
        {"2147483647", 2147483647},
        {"2147483648", std::numeric_limits<int32_t>::max()},
        {"-2147483648", std::numeric_limits<int32_t>::min()},
        {"-2147483649", std::numeric_limits<int32_t>::min()},
        {"99999999999999999999999999", std::numeric_limits<int32_t>::max()},
        {"0x10", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_config_int(c.text), c.expected) << c.text;
}

TEST(ConfigText, HexAcceptsPrefixSignAndSaturatesAt32Bits)
{
    struct Case {
        const char* text;
        uint32_t expected;
    };
    // A minus sign wraps modulo 2^32, so "-0x10" becomes 0xFFFFFFF0. A magnitude above 32 bits
    // gives 0xFFFFFFFF with either sign, so "-100000000" does not wrap to 0.
    const Case cases[] = {
        {"ff", 255u},
        {"0xff", 255u},
        {"0XFF", 255u},
        {" 0x0000FF00", 0xFF00u},
        {"FF000915", 0xFF000915u},
        {"-1", 0xFFFFFFFFu},
        {"-0x10", 0xFFFFFFF0u},
        {"100000000", 0xFFFFFFFFu},
        {"-100000000", 0xFFFFFFFFu},
        {"0x", 0u},
        {"0xg", 0u},
        {"zz", 0u},
        {"", 0u},
        {"12g4", 0x12u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_config_hex(c.text), c.expected) << c.text;
}

TEST(ConfigText, FloatReadsTheLongestValidBeginning)
{
    struct Case {
        const char* text;
        float expected;
    };
    // An exponent without digits is dropped, so "1e+" reads as 1. Unlike strtof, the parser takes
    // no "inf", "nan" or hexadecimal floats: "0x1p3" yields the leading 0. A comma is no decimal
    // point, so "1,5" is 1.
    const Case cases[] = {
        {"75", 75.0f},    {"0.3422", 0.3422f}, {" -2.5", -2.5f}, {"+.5", 0.5f},   {"5.", 5.0f},  {"1e3", 1000.0f},
        {"1E-2x", 0.01f}, {"1e", 1.0f},        {"1e+", 1.0f},    {"2.5.3", 2.5f}, {"abc", 0.0f}, {".", 0.0f},
        {"", 0.0f},       {"inf", 0.0f},       {"nan", 0.0f},    {"0x1p3", 0.0f}, {"1,5", 1.0f}, {"1e-400", 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_config_float(c.text), c.expected) << c.text;
    // Overflow goes to infinity with the sign kept, not to the largest finite float as the integer
    // parsers would suggest.
    EXPECT_EQ(parse_config_float("1e400"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(parse_config_float("-1e400"), -std::numeric_limits<float>::infinity());
}

TEST(ConfigText, BoolIsTrueForTrueOrANonZeroNumber)
{
    struct Case {
        const char* text;
        bool expected;
    };
    // The word must be the whole text, in any case. "true " has a trailing space, so it is read as
    // a number instead, which gives 0 and therefore false.
    const Case cases[] = {
        {"true", true},   {"TRUE", true}, {"tRuE", true}, {"2", true},  {"-1", true},     {"False", false},
        {"false", false}, {"yes", false}, {"", false},    {"0", false}, {"true ", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_config_bool(c.text), c.expected) << c.text;
}

TEST(ConfigText, CharIsTheFirstByte)
{
    // An empty text has no first byte and gives the zero character.
    EXPECT_EQ(parse_config_char(""), '\0');
    EXPECT_EQ(parse_config_char(";"), ';');
    EXPECT_EQ(parse_config_char("abc"), 'a');
}

TEST(ConfigText, PairsWithoutAUsableCommaReadTheWholeText)
{
    struct Case {
        const char* text;
        float x, y;
    };
    // A comma at either end does not split. ",3" is then read whole as a number, which gives 0 for
    // both parts, and "3," gives 3 twice. In "1,2,3" the second part is "2,3", which reads as 2.
    const Case cases[] = {
        {"3", 3, 3}, {",3", 0, 0}, {"3,", 3, 3}, {"0.1,-2", 0.1f, -2}, {"1,2,3", 1, 2}, {"-100", -100, -100},
    };
    for (const Case& c : cases) {
        const FloatPair v = parse_config_vec2(c.text);
        EXPECT_EQ(v.x, c.x) << c.text;
        EXPECT_EQ(v.y, c.y) << c.text;
    }
}

TEST(ConfigText, TriplesNeedTwoCommasBeforeTheEnd)
{
    struct Case {
        const char* text;
        float x, y, z;
    };
    // Here a leading comma does split, unlike in pairs: ",2,3" gives 0, 2, 3. The second comma
    // must not be the last character, so "1,2," falls back to 1 for all three.
    const Case cases[] = {
        {"1,2", 1, 1, 1},  {"0.1,0.2", 0.1f, 0.1f, 0.1f},        {",2,3", 0, 2, 3}, {"1,2,", 1, 1, 1},
        {"1,,3", 1, 0, 3}, {"0,-0.37,-0.04", 0, -0.37f, -0.04f}, {"5", 5, 5, 5},
    };
    for (const Case& c : cases) {
        const FloatTriple v = parse_config_vec3(c.text);
        EXPECT_EQ(v.x, c.x) << c.text;
        EXPECT_EQ(v.y, c.y) << c.text;
        EXPECT_EQ(v.z, c.z) << c.text;
    }
}

TEST(ConfigText, IntPairsFollowTheFloatPairRules)
{
    struct Case {
        const char* text;
        int32_t x, y;
    };
    // ",600" gives 0 twice, not 0 and 600, because a leading comma does not split a pair.
    const Case cases[] = {{"800,600", 800, 600}, {"800", 800, 800}, {",600", 0, 0}, {"-1,-1", -1, -1}};
    for (const Case& c : cases) {
        const IntPair v = parse_config_ivec2(c.text);
        EXPECT_EQ(v.x, c.x) << c.text;
        EXPECT_EQ(v.y, c.y) << c.text;
    }
}

TEST(ConfigText, FormatsMatchTheFileForms)
{
    struct Case {
        std::string text;
        const char* expected;
    };
    // Floats have six fixed decimals, so 1e-7 is stored as zero and cannot be read back.
    // Hexadecimal values carry no leading zeros: 0x0000FF00 becomes "0xff00".
    const Case cases[] = {
        {format_config_int(-32), "-32"},
        {format_config_hex(0), "0x0"},
        {format_config_hex(255), "0xff"},
        {format_config_hex(0xFFFFFFFFu), "0xffffffff"},
        {format_config_hex(0x0000FF00u), "0xff00"},
        {format_config_float(75.0f), "75.000000"},
        {format_config_float(0.5f), "0.500000"},
        {format_config_float(1e-7f), "0.000000"},
        {format_config_float(0.3422f), "0.342200"},
        {format_config_bool(true), "true"},
        {format_config_bool(false), "false"},
        {format_config_vec2({-180, 145}), "-180.000000,145.000000"},
        {format_config_vec3({0, -0.37f, -0.04f}), "0.000000,-0.370000,-0.040000"},
        {format_config_ivec2({-1, 600}), "-1,600"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, c.expected);
    // Large floats are printed in full, never cut.
    EXPECT_EQ(format_config_float(std::numeric_limits<float>::max()).size(), 46u);
}

TEST(ConfigText, FormattedValuesReadBackUnchanged)
{
    // These values survive six decimals, so exact comparison is right. A smaller one such as 1e-7
    // would come back as 0.
    const float floats[] = {0.0f, 2.2f, -40.0f, 0.25f, 12000000.0f};
    for (float f : floats)
        EXPECT_EQ(parse_config_float(format_config_float(f)), f) << f;
    const uint32_t words[] = {0u, 1u, 0xFF000915u, 0xFFFFFFFFu};
    for (uint32_t w : words)
        EXPECT_EQ(parse_config_hex(format_config_hex(w)), w) << w;
    const int32_t ints[] = {0, -1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
    for (int32_t i : ints)
        EXPECT_EQ(parse_config_int(format_config_int(i)), i) << i;
}

}  // namespace zyn::config
