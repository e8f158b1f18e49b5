// The main menu's version texts: the program's version, a module's version
// written short when it is a multiple of 100, and the rules that leave the
// module's line out.

#include "windows/start/main_menu_texts.h"

#include <gtest/gtest.h>

namespace zyn::windows {

TEST(MainMenuTextsTest, TheProgramVersionReadsOneDotOneSevenFour) { EXPECT_EQ(format_program_version(), "1.174"); }

// The number is read as thousands, a point and a remainder padded to three digits, so 3 becomes
// "0.003" and 12345 becomes "12.345". Only a multiple of 100 is cut, and it keeps its hundreds
// digit even when that is zero: 2000 gives "2.0", while 1250 with its single zero stays "1.250".
TEST(MainMenuTextsTest, AModuleVersionDropsItsLastTwoDigitsOnlyWhenBothAreZero)
{
    struct Case {
        int32_t version;
        const char* text;
    };
    const Case cases[] = {{1200, "1.2"}, {1174, "1.174"}, {2000, "2.0"},   {1250, "1.250"},
                          {3, "0.003"},  {100, "0.1"},    {1201, "1.201"}, {12345, "12.345"}};
    for (const Case& c : cases)
        EXPECT_EQ(format_module_version(c.version), c.text) << c.version;
}

TEST(MainMenuTextsTest, TheModuleLineIsLeftOutForTheDefaultModuleANoVersionOrNoPlaceInTheLayout)
{
    struct Case {
        const char* module;
        int32_t version;
        bool layout_has_place;
        const char* line;  // null: no line
    };
    // The "vorland" row shows that the default module's name is matched with its case. Zero and a
    // negative version both count as no version, and the last row differs from the first only in
    // the layout flag.
    const Case cases[] = {
        {"Sample", 1200, true, "Sample 1.2"}, {"Sample", 1174, true, "Sample 1.174"},
        {"Vorland", 1200, true, nullptr},     {"vorland", 1200, true, "vorland 1.2"},
        {"Sample", 0, true, nullptr},         {"Sample", -5, true, nullptr},
        {"Sample", 1200, false, nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<core::EngineString> line = module_version_line(core::EngineString(c.module), c.version,
                                                                           c.layout_has_place);
        if (c.line) {
            // The assertion ends the test here, because the next line dereferences the optional.
            ASSERT_TRUE(line.has_value()) << c.module << " " << c.version;
            EXPECT_EQ(*line, c.line) << c.module << " " << c.version;
        } else {
            EXPECT_FALSE(line.has_value()) << c.module << " " << c.version;
        }
    }
}

}  // namespace zyn::windows
