#include "core/text/format_check.h"

#include <gtest/gtest.h>

namespace zyn::core {

namespace {

TEST(FormatCheck, TranslationsMustConsumeTheSameArguments)
{
    struct Case {
        const char* original;
        const char* translated;
        bool same;
    };
    const Case cases[] = {
        {"Hello", "Hallo", true},
        {"%d troops", "%d Truppen", true},
        {"%s has %d men", "%s hat %d Mann", true},
        {"%s has %d men", "%d Mann hat %s", false},  // order changed
        {"%d men", "men", false},                    // argument dropped
        {"men", "%s men", false},                    // argument added
        {"%d%%", "%d %%", true},                     // %% is plain text
        {"%5.2f", "%-8.1f", true},                   // flags and digit widths may differ
        {"%d", "%i", true},
        {"%x", "%u", true},
        {"%d", "%u", false},
        {"%d", "%ld", false},  // length modifiers change the argument's size
        {"%lld", "%lld", true},
        {"%*d", "%d", false},  // '*' takes an argument
        {"%.*s", "%.*s", true},
        {"%f", "%g", true},
        {"%f", "%d", false},
        {"%s", "%c", false},
        {"%d", "%n", false},  // writes through its argument
        {"%n", "%n", false},
        {"%s", "%1$s", false},  // positional
        {"50%", "50%", false},  // a lone '%' at the end is malformed
        {"%y", "%y", false},    // unknown conversion
    };
    for (const Case& c : cases)
        EXPECT_EQ(same_conversion_specifiers(c.original, c.translated), c.same)
            << "'" << c.original << "' / '" << c.translated << "'";
}

TEST(FormatCheck, NullTextsNeverMatch)
{
    EXPECT_FALSE(same_conversion_specifiers(nullptr, "%d"));
    EXPECT_FALSE(same_conversion_specifiers("%d", nullptr));
}

}  // namespace

}  // namespace zyn::core
