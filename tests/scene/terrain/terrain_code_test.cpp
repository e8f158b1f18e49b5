/*
 * Checks TerrainCode, six 32-bit words that are written as a hexadecimal text and hold packed bit
 * fields. The tests go from text to words and back, then from words to the field getters, and last
 * through the setters, where each change is compared with an untouched copy. Word 0 is the end of
 * the text, so the words read in the opposite order to the digits.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/text/engine_string.h"
#include "scene/terrain/terrain_code.h"

namespace zyn::scene {

namespace {

// Gives the tests a code in one expression; parsing fills an object that starts out
// default-constructed.
TerrainCode parsed(const char* text)
{
    TerrainCode code;
    code.parse(core::EngineString(text));
    return code;
}

TEST(TerrainCodeTest, AnyFiftyCharacterCodePrintsBackAsParsed)
{
    // Codes from a fixed sequence cover every digit in every position, with
    // all bits set and clear in every word.
    uint64_t state = 0x2545F4914F6CDD1Dull;
    // Lower case only, because the printed text is compared exactly and printing uses lower case.
    const char* digits = "0123456789abcdef";
    for (int round = 0; round < 2000; ++round) {
        std::string text = "0x";
        // Six words of eight digits make 48, and the prefix brings the text to 50 characters. The
        // shift steps never turn a nonzero state into 0, so the sequence cannot get stuck.
        for (int i = 0; i < 48; ++i) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            text += digits[state % 16];
        }
        // The first two rounds replace the generated text with the extremes, all bits set and all
        // bits clear.
        if (round == 0)
            text = "0x" + std::string(48, 'f');
        if (round == 1)
            text = "0x" + std::string(48, '0');
        const TerrainCode code = parsed(text.c_str());
        ASSERT_EQ(code.to_text(), text.c_str()) << text;
    }
}

TEST(TerrainCodeTest, ParsingReadsGroupsOfEightFromTheEnd)
{
    struct Case {
        const char* text;
        std::array<uint32_t, 6> words;
    };
    // Groups are cut from the right: "123456789" gives 23456789 for word 0 and leaves 1 for word
    // 1. The prefix is optional and may be 0x or 0X, and digits may be in either case. A bad
    // character still takes up its place, so 12g4 becomes 0x1204 and not 0x124.
    const Case cases[] = {
        {"0x000000000000000000000000000000000000000000000000", {0, 0, 0, 0, 0, 0}},
        {"0x1234", {0x1234, 0, 0, 0, 0, 0}},
        {"1234", {0x1234, 0, 0, 0, 0, 0}},
        {"0X00000000364A321480019064000007770005432100012345",
         {0x00012345, 0x00054321, 0x00000777, 0x80019064, 0x364a3214, 0}},
        {"0x00000000364a321480019064000007770005432100012345",
         {0x00012345, 0x00054321, 0x00000777, 0x80019064, 0x364a3214, 0}},
        // Longer than 48 digits: only the last 48 count.
        {"0xabcdef000000010000000200000003000000040000000500000006", {6, 5, 4, 3, 2, 1}},
        // Characters that are no digits count as 0.
        {"0x12g4", {0x1204, 0, 0, 0, 0, 0}},
        {"123456789", {0x23456789, 1, 0, 0, 0, 0}},
        {"", {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parsed(c.text).words, c.words) << c.text;
    // Leading zeros are kept, so even an empty code prints at full length.
    EXPECT_EQ(TerrainCode().to_text(), "0x000000000000000000000000000000000000000000000000");
}

TEST(TerrainCodeTest, FieldsReadTheirBits)
{
    // Word 3 is 0x80019064: its low ten bits are 0x64, or 100, the next ten are 100 again, and bit
    // 31 is the river flag. Word 4 is 0x364a3214: from the bottom, four fields of seven bits give
    // 20, 100, 40 and 50, and the top four bits give 3.
    const TerrainCode code = parsed("0x00000000364a321480019064000007770005432100012345");
    EXPECT_EQ(code.terrain_seed(), 0x12345);
    EXPECT_EQ(code.river_seed(), 0x54321);
    EXPECT_EQ(code.flora_seed(), 0x777);
    EXPECT_EQ(code.size_x(), 100);
    EXPECT_EQ(code.size_y(), 100);
    EXPECT_TRUE(code.place_river());
    EXPECT_FALSE(code.deep_water());
    EXPECT_EQ(code.valley(), 20);
    EXPECT_EQ(code.hill_height(), 100);
    EXPECT_EQ(code.ruggedness(), 40);
    EXPECT_EQ(code.vegetation(), 50);
    EXPECT_EQ(code.region_type(), 3);
    EXPECT_EQ(code.polygon_size(), 0);
    EXPECT_STREQ(terrain_region_name(code.region_type()), "Plain");
    EXPECT_STREQ(terrain_region_name(9), "Mountain Forest");
    // Numbers that fit the four-bit field can still lack a name, and 16 and -1 lie outside it; all
    // must give the fallback text.
    for (int32_t unnamed : {6, 7, 14, 15, 16, -1})
        EXPECT_STREQ(terrain_region_name(unnamed), "unknown") << unnamed;
}

TEST(TerrainCodeTest, SettersClampFromAboveAndTouchOnlyTheirBits)
{
    struct Case {
        const char* what;
        int32_t word;    // the word the field lies in
        uint32_t field;  // its bits
        // Plain function pointers suffice because the lambdas below capture nothing.
        void (*apply)(TerrainCode&);
        int32_t (*read)(const TerrainCode&);
        int32_t expected;
    };
    // Limits do not always follow the field width: valley stops at 99 though seven bits hold 127,
    // and disable grass stops at 2 though two bits hold 3. Valley and vegetation take fractions
    // and store hundredths. The float 0.29f lies just under 0.29, so cutting its exact product
    // with 100 would give 28, yet 29 is expected. For negative sizes the low ten bits remain: -5
    // becomes 1024 - 5 = 1019.
    const Case cases[] = {
        {"region 16", 4, 0xF0000000u, [](TerrainCode& c) { c.set_region_type(16); },
         [](const TerrainCode& c) { return c.region_type(); }, 15},
        {"size x 2000", 3, 0x3FFu, [](TerrainCode& c) { c.set_size_x(2000.0f); },
         [](const TerrainCode& c) { return c.size_x(); }, 1023},
        {"size y 87.9", 3, 0xFFC00u, [](TerrainCode& c) { c.set_size_y(87.9f); },
         [](const TerrainCode& c) { return c.size_y(); }, 87},
        {"valley 1.5", 4, 0x7Fu, [](TerrainCode& c) { c.set_valley(1.5f); },
         [](const TerrainCode& c) { return c.valley(); }, 99},
        {"valley 0.25", 4, 0x7Fu, [](TerrainCode& c) { c.set_valley(0.25f); },
         [](const TerrainCode& c) { return c.valley(); }, 25},
        {"valley 0.005 rounds down", 4, 0x7Fu, [](TerrainCode& c) { c.set_valley(0.005f); },
         [](const TerrainCode& c) { return c.valley(); }, 0},
        {"valley -1", 4, 0x7Fu, [](TerrainCode& c) { c.set_valley(-1.0f); },
         [](const TerrainCode& c) { return c.valley(); }, 0},
        {"vegetation 0.29", 4, 0x0FE00000u, [](TerrainCode& c) { c.set_vegetation(0.29f); },
         [](const TerrainCode& c) { return c.vegetation(); }, 29},
        {"hill height -3", 4, 0x3F80u, [](TerrainCode& c) { c.set_hill_height(-3.0f); },
         [](const TerrainCode& c) { return c.hill_height(); }, 0},
        {"hill height 500", 4, 0x3F80u, [](TerrainCode& c) { c.set_hill_height(500.0f); },
         [](const TerrainCode& c) { return c.hill_height(); }, 127},
        {"ruggedness 200", 4, 0x1FC000u, [](TerrainCode& c) { c.set_ruggedness(200); },
         [](const TerrainCode& c) { return c.ruggedness(); }, 127},
        {"polygon size 9", 5, 0x3u, [](TerrainCode& c) { c.set_polygon_size(9); },
         [](const TerrainCode& c) { return c.polygon_size(); }, 3},
        {"disable grass 3", 5, 0xCu, [](TerrainCode& c) { c.set_disable_grass(3); },
         [](const TerrainCode& c) { return c.disable_grass(); }, 2},
        {"deep water 5", 1, 0x80000000u, [](TerrainCode& c) { c.set_deep_water(5); },
         [](const TerrainCode& c) { return int32_t{c.deep_water()}; }, 1},
        {"place river 0", 3, 0x80000000u, [](TerrainCode& c) { c.set_place_river(0); },
         [](const TerrainCode& c) { return int32_t{c.place_river()}; }, 0},
        // A negative argument is not raised to 0: it keeps its low bits.
        {"region -1", 4, 0xF0000000u, [](TerrainCode& c) { c.set_region_type(-1); },
         [](const TerrainCode& c) { return c.region_type(); }, 15},
        {"size x -5", 3, 0x3FFu, [](TerrainCode& c) { c.set_size_x(-5.0f); },
         [](const TerrainCode& c) { return c.size_x(); }, 1019},
        {"seed 0 -1", 0, 0x7FFFFFFFu, [](TerrainCode& c) { c.set_seed(0, -1); },
         [](const TerrainCode& c) { return c.terrain_seed(); }, 0x7FFFFFFF},
        {"seed 2", 2, 0x7FFFFFFFu, [](TerrainCode& c) { c.set_seed(2, 99); },
         [](const TerrainCode& c) { return c.flora_seed(); }, 99},
    };
    // The river flag is set in this code, so the row that clears it makes a real change.
    const TerrainCode original = parsed("0x00000000364a321480019064000007770005432100012345");
    for (const Case& c : cases) {
        // A fresh copy for each row keeps one setter's effect out of the next comparison.
        TerrainCode code = original;
        c.apply(code);
        EXPECT_EQ(c.read(code), c.expected) << c.what;
        for (int32_t w = 0; w < kTerrainCodeWords; ++w) {
            // The exclusive or leaves a 1 for each bit that the setter changed.
            const uint32_t changed = code.words[static_cast<size_t>(w)] ^ original.words[static_cast<size_t>(w)];
            // In the field's own word, bits inside the field may differ; in the other five words
            // the mask is 0, so any change fails.
            EXPECT_EQ(changed & ~(w == c.word ? c.field : 0u), 0u) << c.what << ": word " << w;
        }
    }

    // The 8 opens the second group from the end, so only bit 31 of word 1 is set. That bit is the
    // deep water flag, which shares the word with the river seed.
    TerrainCode with_flags = parsed("0x000000000000000000000000000000008000000000000000");
    with_flags.set_seed(1, 5);
    EXPECT_EQ(with_flags.words[1], 0x80000005u) << "bit 31 of the seed word is kept";
    // An index past the seed words must be ignored, or it would overwrite the sizes and the river
    // flag in word 3.
    with_flags.set_seed(3, 5);
    EXPECT_EQ(with_flags.words[3], 0u) << "only words 0 to 2 hold seeds";
    TerrainCode sizes = original;
    // Both sizes and the river flag share word 3, so writing one must leave its neighbours as they
    // were.
    sizes.set_size_x(30.0f);
    EXPECT_EQ(sizes.size_y(), 100);
    EXPECT_TRUE(sizes.place_river());
    EXPECT_EQ(sizes.size_x(), 30);
}

}  // namespace

}  // namespace zyn::scene
