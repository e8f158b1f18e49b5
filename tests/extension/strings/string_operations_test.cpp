// The string operations (4200-4245) as scripts run them: UTF-16 units on
// non-ASCII text, the registers they fill, and the regular expressions with
// their error path.

#include <gtest/gtest.h>

#include "config/config_store.h"
#include "config/game_variables.h"
#include "extension/storage_fixture.h"

namespace zyn::extension {

namespace {

// Adds nothing to its base. It gives these tests their own suite name, and the operands they pass
// are mostly indices of the registers that s() and fp() reach.
class StringOperationsTest : public StorageTest {};

// "Ærøskøbing": 10 letters, 14 bytes; "😀" one code point, two UTF-16 units.
const char* const kNonAscii = "\xC3\x86r\xC3\xB8sk\xC3\xB8"
                              "bing";
// The literal is split before the b because a hex escape takes every hex digit that follows, so
// "\x80b" would be read as one escape. The units are a, 0xD83D, 0xDE00 and b.
const char* const kEmoji = "a\xF0\x9F\x98\x80"
                           "b";

TEST_F(StringOperationsTest, LengthsAndIndicesCountUtf16Units)
{
    s(1) = kNonAscii;
    s(2) = kEmoji;
    // The second argument of compute is the value that comes back when the operation stores
    // nothing, so -1 cannot be mistaken for a length.
    EXPECT_EQ(compute(script::kOpStoreTextLength, -1, {1}), 10);
    EXPECT_EQ(compute(script::kOpStoreTextLength, -1, {2}), 4);
    EXPECT_EQ(compute(script::kOpStoreTextUnit, -1, {1, 0}), 0xC6);
    EXPECT_EQ(compute(script::kOpStoreTextUnit, -1, {2, 1}), 0xD83D);

    // The operands are target, source, start and length. In units, Æ is 0, r 1, ø 2, s 3 and k 4,
    // so three units from 2 are "øsk"; counted in bytes, the cut would start at the r.
    EXPECT_TRUE(run(script::kOpTextSubstring, {3, 1, 2, 3}));
    EXPECT_EQ(s(3), "\xC3\xB8sk") << "units 2..4";
    EXPECT_TRUE(run(script::kOpTextSubstring, {3, 2, 1, 2}));
    EXPECT_EQ(s(3), "\xF0\x9F\x98\x80") << "both halves of the pair";
    EXPECT_TRUE(run(script::kOpTextReverse, {3, 1}));
    EXPECT_EQ(s(3), "gnib\xC3\xB8ks\xC3\xB8r\xC3\x86");

    s(4) = "hello";
    clear_log();
    // A range that runs over the end is reported and then cut, not refused: 3 + 5 is past the 5
    // units of "hello", so the two units from 3 are stored and the operation still succeeds.
    EXPECT_TRUE(run(script::kOpTextSubstring, {3, 4, 3, 5}));
    EXPECT_EQ(s(3), "lo");
    EXPECT_TRUE(logged(script_error("substring range (start: 3, length: 5) out of string bounds (length: 5).")));
    EXPECT_TRUE(run(script::kOpTextSubstring, {3, 4, 1}));
    EXPECT_EQ(s(3), "ello") << "the length defaults to the rest";
    clear_log();
    // Index 10 equals the length, and the last valid index is 9. Nothing is stored, so the preset
    // 55 comes back.
    EXPECT_EQ(compute(script::kOpStoreTextUnit, 55, {1, 10}), 55);
    EXPECT_TRUE(logged(script_error("index (10) out of string bounds (length: 10).")));

    // The units are b 0, ø 1, b 2 and ø 3, so the finds below give 1 and 3 where byte offsets
    // would give 1 and 4.
    s(5) = "b\xC3\xB8"
           "b\xC3\xB8";
    s(6) = "\xC3\xB8";
    EXPECT_EQ(compute(script::kOpStoreTextFind, 0, {5, 6}), 1);
    EXPECT_EQ(compute(script::kOpStoreTextFindLast, 0, {5, 6}), 3);
    // The third operand is the start of the search and the fourth its end, not a length: {3, 2}
    // finds nothing, although a hit begins at 3.
    EXPECT_EQ(compute(script::kOpStoreTextFind, 0, {5, 6, 2}), 3);
    EXPECT_EQ(compute(script::kOpStoreTextFind, 0, {5, 6, 0, 0}), -1) << "the hit lies after the end";
    EXPECT_EQ(compute(script::kOpStoreTextFind, 0, {5, 6, 9}), -1) << "a start beyond the text, no message";
    EXPECT_EQ(compute(script::kOpStoreTextFindLast, 0, {5, 6, 0, 2}), 1);
    EXPECT_EQ(compute(script::kOpStoreTextFind, 0, {5, 6, 3, 2}), -1);
}

TEST_F(StringOperationsTest, ComparisonsClassesAndNumbers)
{
    s(1) = "Abc";
    s(2) = "aBC";
    // The last operand is the ignore-case switch, here and in the compare, contains, starts-with
    // and ends-with operations below.
    EXPECT_FALSE(run(script::kOpTextEquals, {1, 2, 0}));
    EXPECT_TRUE(run(script::kOpTextEquals, {1, 2, 1}));
    // 'A' (65) comes before 'a' (97), so the first text is the smaller one until case is ignored.
    EXPECT_EQ(compute(script::kOpStoreTextCompare, 9, {1, 2, 0}), -1);
    EXPECT_EQ(compute(script::kOpStoreTextCompare, 9, {1, 2, 1}), 0);
    s(3) = "bc";
    EXPECT_FALSE(run(script::kOpTextContains, {2, 3, 0}));
    EXPECT_TRUE(run(script::kOpTextContains, {2, 3, 1}));
    EXPECT_TRUE(run(script::kOpTextEndsWith, {1, 3, 0}));
    s(3) = "AB";
    EXPECT_TRUE(run(script::kOpTextStartsWith, {1, 3, 1}));
    EXPECT_FALSE(run(script::kOpTextStartsWith, {1, 3, 0}));

    s(4) = kNonAscii;
    EXPECT_TRUE(run(script::kOpTextIsLetters, {4})) << "letters beyond ASCII are letters";
    EXPECT_TRUE(run(script::kOpTextIsLetters, {4, -1}));
    // Without an index the whole text has to pass, and the digit and the space make this one fail.
    // With an index only that unit is tested: unit 1 is the digit, unit 2 the space.
    s(5) = "a1 b";
    EXPECT_FALSE(run(script::kOpTextIsLetters, {5}));
    EXPECT_TRUE(run(script::kOpTextIsDigits, {5, 1}));
    EXPECT_TRUE(run(script::kOpTextIsSpace, {5, 2}));
    s(6) = "";
    EXPECT_TRUE(run(script::kOpTextIsDigits, {6})) << "an empty text passes";
    clear_log();
    // An index at the length is reported, yet the test answers true, so a true result alone does
    // not prove that a letter was there.
    EXPECT_TRUE(run(script::kOpTextIsLetters, {5, 4}));
    EXPECT_TRUE(logged(script_error("index (4) out of string bounds (length: 4).")));

    struct Number {
        const char* text;
        int64_t plain;
        int64_t fixed;
    };
    // Mode 0 drops the fraction towards zero, so -3.5 gives -3. Mode 1 keeps two decimals as a
    // number times 100, so 12.75 gives 1275. Reading stops at the first character that does not
    // fit, and a text without a number stores 0 over the preset 9.
    for (const Number& n : {Number{"12.75abc", 12, 1275}, Number{" -3.5", -3, -350}, Number{"x", 0, 0}}) {
        s(7) = n.text;
        EXPECT_EQ(compute(script::kOpStoreTextNumber, 9, {7, 0}), n.plain) << n.text;
        EXPECT_EQ(compute(script::kOpStoreTextNumber, 9, {7, 1}), n.fixed) << n.text;
    }
    // Spaces around the number are accepted, but at least one digit is required, so a lone sign
    // and the empty text fail, unlike in the digit test above.
    for (const auto& [text, integer] : std::vector<std::pair<const char*, bool>>{
             {"-12", true}, {" 42 ", true}, {"12a", false}, {"-", false}, {"", false}, {"1-2", false}}) {
        s(8) = text;
        EXPECT_EQ(run(script::kOpTextIsInteger, {8}), integer) << text;
    }
}

// Lengths and equality read ASCII texts as their bytes: the same answers as
// their UTF-16 units, tokens expanded first, up to the first zero byte;
// anything else as UTF-16 (an invalid byte is one U+FFFD).
TEST_F(StringOperationsTest, LengthAndEqualityReadTheExpandedTextUpToItsFirstZero)
{
    // The token {reg3} expands to this value, so it counts as 5 units and not as the 6 characters
    // written.
    context().registers[3] = 12345;
    // The zero is written after construction, because a text handed over as const char* ends at
    // its first zero. The bytes behind it stay in the string: "abxcd" becomes a, b, 0, c, d.
    const auto with_zero = [](const char* text, int32_t zero_at) {
        core::EngineString value = text;
        value.data()[zero_at] = 0;
        return value;
    };
    struct Length {
        core::EngineString text;
        int64_t units;
    };
    const std::vector<Length> lengths = {
        {"{reg3}", 5}, {"a^b", 3}, {with_zero("abxcd", 2), 2}, {"\xC3\x86r\xC3\xB8", 3}, {"\xFF", 1}, {"", 0},
    };
    for (const Length& length : lengths) {
        s(1) = length.text;
        EXPECT_EQ(compute(script::kOpStoreTextLength, -1, {1}), length.units) << length.text.c_str();
    }

    struct Equality {
        core::EngineString a;
        core::EngineString b;
        bool equal;
        bool equal_ignoring_case;
    };
    // The pairs with a zero differ only behind it, so they are equal. Ignoring case folds ASCII
    // letters only, which keeps Æ and æ apart, and two different invalid bytes are equal because
    // both read as U+FFFD.
    const std::vector<Equality> equalities = {
        {"{reg3}", "12345", true, true},
        {"{reg3}", "{reg3}", true, true},
        {"ab", "abc", false, false},
        {"aBc^", "Abc\n", false, true},
        {with_zero("abxcd", 2), "ab", true, true},
        {with_zero("abxcd", 2), with_zero("abxyz", 2), true, true},
        {"\xC3\x86r", "\xC3\x86r", true, true},
        {"\xC3\x86r", "\xC3\xA6r", false, false},
        {"\xFF", "\xFE", true, true},
        {"abc", "ab\xFF", false, false},
    };
    for (const Equality& equality : equalities) {
        s(1) = equality.a;
        s(2) = equality.b;
        EXPECT_EQ(run(script::kOpTextEquals, {1, 2, 0}), equality.equal)
            << equality.a.c_str() << " " << equality.b.c_str();
        EXPECT_EQ(run(script::kOpTextEquals, {1, 2, 1}), equality.equal_ignoring_case)
            << equality.a.c_str() << " " << equality.b.c_str();
    }
}

TEST_F(StringOperationsTest, SplitSortJoinAndEdits)
{
    s(1) = "a,,b";
    s(2) = ",";
    // The operands are the first target register, the text, the separator and a switch that drops
    // empty pieces. The result is the number of pieces stored.
    EXPECT_EQ(compute(script::kOpStoreTextSplit, -1, {10, 1, 2, 0}), 3);
    EXPECT_EQ(s(10), "a");
    EXPECT_EQ(s(11), "");
    EXPECT_EQ(s(12), "b");
    EXPECT_EQ(compute(script::kOpStoreTextSplit, -1, {10, 1, 2, 1}), 2);
    EXPECT_EQ(s(11), "b");
    // Only registers 126 and 127 are left for the three pieces, so the count is 2: it tells what
    // was stored, not what the text holds.
    EXPECT_EQ(compute(script::kOpStoreTextSplit, -1, {126, 1, 2, 0}), 2) << "up to register 127";
    EXPECT_EQ(compute(script::kOpStoreTextSplit, -1, {10, 1, 2, 0, 1}), 1) << "the limit caps the pieces";

    const char* texts[] = {"pear", "Apple", "fig", "apple"};
    for (int32_t i = 0; i < 4; ++i)
        s(124 + i) = texts[i];
    // The operands are first register, count, ignore case and descending. A count of 20 is cut to
    // the four registers up to 127, and "Apple" and "apple", equal without case, come out in the
    // order they went in.
    EXPECT_TRUE(run(script::kOpSortStringRegisters, {124, 20, 1, 0}));
    EXPECT_EQ(s(124), "Apple");
    EXPECT_EQ(s(125), "apple");
    EXPECT_EQ(s(126), "fig");
    EXPECT_EQ(s(127), "pear");
    EXPECT_TRUE(run(script::kOpSortStringRegisters, {124, 4, 0, 1}));
    EXPECT_EQ(s(124), "pear");
    EXPECT_EQ(s(127), "Apple") << "by code units 'A' < 'a'";

    s(3) = " - ";
    // The operands are target, first register, count and separator, and the sort above left "fig"
    // in 125 and "apple" in 126.
    EXPECT_TRUE(run(script::kOpJoinStringRegisters, {4, 125, 2, 3}));
    EXPECT_EQ(s(4), "fig - apple");
    // A count of 9 stops after register 127, and without a separator operand the texts are joined
    // directly.
    EXPECT_TRUE(run(script::kOpJoinStringRegisters, {4, 125, 9}));
    EXPECT_EQ(s(4), "figappleApple");

    // The source stays in register 5 and each edit writes to 6, so every result starts from the
    // same text. Its leading tab shows which edits touch spaces only.
    s(5) = "\t \xC3\x89t\xC3\xA9 A_b ";
    EXPECT_TRUE(run(script::kOpTextTrim, {6, 5, 0}));
    EXPECT_EQ(s(6), "\xC3\x89t\xC3\xA9 A_b");
    // Mode 2 trims the end only, while mode 0 trims both ends.
    EXPECT_TRUE(run(script::kOpTextTrim, {6, 5, 2}));
    EXPECT_EQ(s(6), "\t \xC3\x89t\xC3\xA9 A_b");
    EXPECT_TRUE(run(script::kOpTextToLower, {6, 5}));
    EXPECT_EQ(s(6), "\t \xC3\x89t\xC3\xA9 a_b ") << "A-Z only, as in the C locale";
    EXPECT_TRUE(run(script::kOpTextSpacesToUnderscores, {6, 5}));
    EXPECT_EQ(s(6), "\t_\xC3\x89t\xC3\xA9_A_b_");
    EXPECT_TRUE(run(script::kOpTextUnderscoresToSpaces, {6, 5}));
    EXPECT_EQ(s(6), "\t \xC3\x89t\xC3\xA9 A b ");
    s(7) = "\xC3\xA9";
    s(8) = "e";
    // Only é is replaced; É is another character and stays.
    EXPECT_TRUE(run(script::kOpTextReplace, {6, 5, 7, 8}));
    EXPECT_EQ(s(6), "\t \xC3\x89te A_b ");
    s(9) = "{<b>}x";
    // This edit has a single operand and works in place.
    EXPECT_TRUE(run(script::kOpTextRemoveMarkupBrackets, {9}));
    EXPECT_EQ(s(9), "bx");
    s(9) = "abc";
    EXPECT_TRUE(run(script::kOpTextMd5, {6, 9}));
    EXPECT_EQ(s(6), "900150983cd24fb0d6963f7d28e17f72");
}

TEST_F(StringOperationsTest, EngineTexts)
{
    // The name is stored with an underscore and asked for with a space, so the lookup has to turn
    // spaces into underscores. A missing name stores an empty text over the old one.
    config::game_variables().insert_or_assign(core::EngineString("hud_scale"), core::EngineString("1.25"));
    s(1) = "hud scale";
    EXPECT_TRUE(run(script::kOpGetGameVariable, {2, 1}));
    EXPECT_EQ(s(2), "1.25");
    s(1) = "missing";
    EXPECT_TRUE(run(script::kOpGetGameVariable, {2, 1}));
    EXPECT_EQ(s(2), "");
    config::game_variables().erase(core::EngineString("hud_scale"));

    // The store is shared by the whole process, so a copy is put back below to keep the added
    // entry away from other tests.
    const config::ConfigStore saved_store = config::config_store;
    config::config_store.entry("Test_Section", "sKey_Name").text = "configured";
    s(3) = "Test Section";
    s(4) = "sKey Name";
    EXPECT_TRUE(run(script::kOpGetConfigValue, {5, 3, 4}));
    EXPECT_EQ(s(5), "configured");
    config::config_store = saved_store;

    // Without a precision, and with a negative one, five decimals are written and rounded:
    // 0.666666... gives 0.66667.
    fp(3) = 2.0f / 3.0f;
    EXPECT_TRUE(run(script::kOpFormatFloatRegister, {6, 3}));
    EXPECT_EQ(s(6), "0.66667");
    EXPECT_TRUE(run(script::kOpFormatFloatRegister, {6, 3, 2}));
    EXPECT_EQ(s(6), "0.67");
    EXPECT_TRUE(run(script::kOpFormatFloatRegister, {6, 3, -4}));
    EXPECT_EQ(s(6), "0.66667");

    // "%20" is decoded, but "%2" lacks its second digit and is kept as text.
    s(7) = "a%20b%2";
    EXPECT_TRUE(run(script::kOpTextUrlUnescape, {8, 7}));
    EXPECT_EQ(s(8), "a b%2");

    // The marker shows that a lookup without a result leaves its target alone, although the
    // operation succeeds.
    s(9) = "unchanged";
    EXPECT_TRUE(run(script::kOpGetProfileName, {9, 0})) << "no profiles";
    EXPECT_EQ(s(9), "unchanged");
    EXPECT_TRUE(run(script::kOpGetSkillName, {9, 42}));
    EXPECT_EQ(s(9), "unchanged");
    EXPECT_TRUE(run(script::kOpTextNoEffect, {}));
    clear_log();
    // String registers run from 0 to 127, so 128 is the first invalid one. The error is logged and
    // the operation still returns true.
    EXPECT_TRUE(run(script::kOpTextToLower, {128, 7}));
    EXPECT_TRUE(logged(script_error("Invalid Register ID: 128")));
}

TEST_F(StringOperationsTest, RegularExpressions)
{
    s(1) = "a1b22c333";
    s(2) = "[0-9]+";
    // A match has to cover the whole text, an occurrence only a part of it, so the letters between
    // the digits decide this pair.
    EXPECT_FALSE(run(script::kOpRegexMatches, {1, 2}));
    EXPECT_TRUE(run(script::kOpRegexOccurs, {1, 2}));
    s(3) = "a1b22c333";
    s(4) = "[a-c0-9]+";
    EXPECT_TRUE(run(script::kOpRegexMatches, {3, 4}));

    // The markers show what a collection writes: three hits fill 10 to 12, and register 13 is not
    // cleared.
    s(10) = s(11) = s(12) = s(13) = "untouched";
    EXPECT_TRUE(run(script::kOpRegexCollect, {10, 1, 2, 0}));
    EXPECT_EQ(s(10), "1");
    EXPECT_EQ(s(11), "22");
    EXPECT_EQ(s(12), "333");
    EXPECT_EQ(s(13), "untouched");
    s(11) = "untouched";
    EXPECT_TRUE(run(script::kOpRegexCollect, {10, 1, 2, 1}));
    EXPECT_EQ(s(11), "untouched") << "the limit";
    EXPECT_TRUE(run(script::kOpRegexCollect, {126, 1, 2, 0}));
    EXPECT_EQ(s(127), "22") << "and nothing past register 127";

    s(5) = "<$&>";
    EXPECT_TRUE(run(script::kOpRegexReplace, {6, 1, 2, 5}));
    EXPECT_EQ(s(6), "a<1>b<22>c<333>");
    s(5) = "$1-$2";
    s(7) = "(\\w)(\\d)";
    // The matches are a1, b2, c3 and 33. The second 2 has no digit after it and is copied as it
    // is, which gives a-1, b-2, 2, c-3, 3-3.
    EXPECT_TRUE(run(script::kOpRegexReplace, {6, 1, 7, 5}));
    EXPECT_EQ(s(6), "a-1b-22c-33-3");

    s(8) = "(";
    s(6) = "kept";
    for (const script::Opcode opcode : {script::kOpRegexMatches, script::kOpRegexOccurs}) {
        clear_log();
        // A broken pattern answers false just as a failed match does; only the log tells them
        // apart.
        EXPECT_FALSE(run(opcode, {1, 8})) << opcode;
        EXPECT_TRUE(logged(script_error("invalid regex: missing closing parenthesis"))) << opcode;
    }
    clear_log();
    EXPECT_FALSE(run(script::kOpRegexReplace, {6, 1, 8, 5}));
    EXPECT_EQ(s(6), "kept");
    EXPECT_TRUE(logged(script_error("invalid regex: missing closing parenthesis")));

    // A match that explodes ends in the engine's error, false, and no register changed.
    s(20) = std::string(3000, 'a').c_str();
    // Each a can be taken by either branch, so the ways to try double with every letter, and no b
    // or c ever ends the search with a match.
    s(21) = "(a|a)*(b|c)";
    s(30) = "kept";
    clear_log();
    EXPECT_FALSE(run(script::kOpRegexCollect, {30, 20, 21, 0}));
    EXPECT_EQ(s(30), "kept");
    EXPECT_TRUE(logged(script_error("invalid regex: match limit exceeded")));
}

TEST_F(StringOperationsTest, ScriptResults)
{
    std::vector<int64_t> twenty;
    for (int64_t i = 1; i <= 20; ++i)
        twenty.push_back(i * 10);
    // Only the first 16 of the 20 values are kept. Results are numbered from 1, so number 16 is
    // 160.
    EXPECT_TRUE(run_list(script::kOpSetScriptResults, twenty));
    EXPECT_EQ(compute(script::kOpStoreScriptResultCount, -1, {}), 16);
    EXPECT_EQ(compute(script::kOpStoreScriptResult, -1, {16}), 160);
    // A new set replaces the old one entirely: number 3 held 30 before and is now unset, which has
    // another message than a number outside 1 to 16.
    EXPECT_TRUE(run(script::kOpSetScriptResults, {7, 8}));
    EXPECT_EQ(compute(script::kOpStoreScriptResult, -1, {2}), 8);
    clear_log();
    EXPECT_EQ(compute(script::kOpStoreScriptResult, -1, {3}), -1);
    EXPECT_TRUE(logged(script_error("unset result value 3")));
    EXPECT_EQ(compute(script::kOpStoreScriptResult, -1, {17}), -1);
    EXPECT_TRUE(logged(script_error("invalid script result index 17")));
}

}  // namespace

}  // namespace zyn::extension
