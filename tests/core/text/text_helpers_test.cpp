#include "core/text/text_helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace zyn::core {

namespace {

TEST(TextHelpers, FormatIntList)
{
    EXPECT_STREQ(format_int_list({1, 2, 3}).c_str(), "[1][2][3]");
    EXPECT_STREQ(format_int_list({-7}).c_str(), "[-7]");
    EXPECT_TRUE(format_int_list({}).empty());
}

TEST(TextHelpers, RemoveChar)
{
    std::string text = "a,b,,c,";
    remove_char(text, ',');
    EXPECT_EQ(text, "abc");
    std::string untouched = "abc";
    remove_char(untouched, 'x');
    EXPECT_EQ(untouched, "abc");
}

TEST(TextHelpers, SplitByComma)
{
    struct Case {
        const char* text;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {"a,,b", {"a", "b"}}, {"a, b ,c", {"a", " b ", "c"}}, {",a,", {"a"}}, {"", {}}, {",,", {}}, {"one", {"one"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(split_by_comma(c.text), c.pieces) << "'" << c.text << "'";
}

TEST(TextHelpers, ParseHexLiteral)
{
    struct Case {
        const char* text;
        float value;
    };
    const Case cases[] = {
        {"0x1F", 31.0f},
        {"0x1f", 31.0f},
        {"-0x10", -16.0f},
        {"0xG1", 1.0f},  // a non-digit counts as 0
        {"0xFFFFFFFF", 4294967295.0f},
        {"0x123456789", 591751049.0f},  // only the last eight digits count: 0x23456789
        {"0x", 0.0f},
        {"", 0.0f},
        {"-", 0.0f},
        {"12", 0.0f},  // the first two characters are taken as the prefix
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_hex_literal(c.text), c.value) << "'" << c.text << "'";
}

TEST(TextHelpers, ParseDecimalInt)
{
    struct Case {
        const char* text;
        int32_t value;
    };
    const Case cases[] = {
        {"123", 123},
        {"-45", -45},
        {"0", 0},
        {"", 0},
        {"12a", 169},  // 12 * 10 + ('a' - '0')
        {"2147483647", 2147483647},
        {"2147483648", INT32_MIN},  // 32-bit wrap-around
        {"-2147483648", INT32_MIN},
        {"123456789012345678", -2045911175},  // only the first 15 characters: 123456789012345 wrapped
        {"12\x80"
         "3",
         12},         // stops at a byte of 0x80 or above
        {"1-2", 72},  // only a leading '-' negates: 1 * 10 + ('-' - '0') = 7, then 7 * 10 + 2
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_decimal_int(c.text), c.value) << "'" << c.text << "'";
        // Read in place, bounded by the token's length rather than a zero byte.
        const std::string token = std::string(c.text) + "987";
        EXPECT_EQ(parse_decimal_int(token.data(), static_cast<int32_t>(std::strlen(c.text))), c.value)
            << "'" << c.text << "' inside a longer text";
    }
    EXPECT_EQ(parse_decimal_int(nullptr), 0);
    EXPECT_EQ(parse_decimal_int("12\0"
                                "34",
                                5),
              12);  // a zero byte still ends it
}

TEST(TextHelpers, WideComparators)
{
    struct Case {
        std::u16string a, b;
        int exact, ignoring_case;
    };
    const Case cases[] = {
        {u"abc", u"abc", 0, 0},
        {u"abc", u"abd", -1, -1},
        {u"b", u"a", 1, 1},
        {u"ab", u"abc", -1, -1},
        {u"ABC", u"abc", -1, 0},
        {u"Zebra", u"apple", -1, 1},
        {u"_", u"A", 1, -1},                                       // '_' lies between the upper and lower case letters
        {u"\u00C4", u"\u00E4", -1, -1},                            // only A-Z are folded
        {std::u16string(1, char16_t(0xD800)), u"\uFFFF", -1, -1},  // code units, not code points
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compare_wide(c.a, c.b), c.exact);
        EXPECT_EQ(compare_wide(c.b, c.a), -c.exact);
        EXPECT_EQ(compare_wide_ignore_case(c.a, c.b), c.ignoring_case);
    }
}

}  // namespace

}  // namespace zyn::core
