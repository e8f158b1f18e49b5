/*
 * Checks how EngineString stores, compares, searches, edits and splits text. Up to 47 bytes live
 * inside the object and longer text moves to a heap buffer, which stays in use when the text gets
 * short again. The string also carries a read cursor, a byte offset that read_token moves forward
 * and that edits leave alone. Tests compare contents through engine_text_of, and look at capacity,
 * is_inline or the buffer address where storage is the point.
 */
#include "core/text/engine_string.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace zyn::core {

namespace {

// Goes by the stored length, so text after an embedded NUL is compared too.
std::string engine_text_of(const EngineString& s)
{
    return std::string(s.c_str(), static_cast<size_t>(s.get_length()));
}

// Appends byte by byte, so a count above 47 also takes the string through its move to the heap.
EngineString repeated(char c, int count)
{
    EngineString s;
    for (int i = 0; i < count; ++i)
        s.append_char(c);
    return s;
}

}  // namespace

// --- Storage ---------------------------------------------------------------

TEST(EngineStringStorage, FortySevenBytesStayInlineTheFortyEighthMovesToTheHeap)
{
    // Capacity includes the terminator: 48 bytes hold 47 characters. The next character needs 49
    // bytes, and the capacity doubles to 96.
    EngineString s = repeated('a', 47);
    EXPECT_TRUE(s.is_inline());
    EXPECT_EQ(s.get_capacity(), 48);
    s.append_char('b');
    EXPECT_FALSE(s.is_inline());
    EXPECT_EQ(s.get_capacity(), 96);
    EXPECT_EQ(engine_text_of(s), std::string(47, 'a') + "b");
    EXPECT_EQ(s.c_str()[48], '\0');
}

TEST(EngineStringStorage, GrowthDoublesOrFitsRoundedToEight)
{
    struct Case {
        int32_t first_reserve;  // 0: stay inline
        int32_t n;
        int32_t expected_capacity;
    };
    // n counts characters, so n + 1 bytes must fit. If they don't, the new capacity is the larger
    // of twice the old one and n + 1 rounded up to a multiple of 8. From 48, n = 100 gives max(96,
    // 104) = 104; from 104, n = 104 gives max(208, 112) = 208.
    const Case cases[] = {
        {0, 47, 48},                       // fits already
        {0, 48, 96},                       // doubled
        {0, 100, 104},                     // n + 1 rounded up
        {100, 104, 208}, {100, 103, 104},  // fits the 104-byte buffer
        {0, 1000, 1008},
    };
    for (const Case& c : cases) {
        EngineString s("keep");
        if (c.first_reserve > 0)
            s.reserve(c.first_reserve);
        s.reserve(c.n);
        EXPECT_EQ(s.get_capacity(), c.expected_capacity) << c.first_reserve << " then " << c.n;
        EXPECT_EQ(engine_text_of(s), "keep");
    }
}

TEST(EngineStringStorage, ReserveDiscardKeepsTheTextOnlyWithoutReallocation)
{
    EngineString small("text");
    small.reserve_discard(20);
    EXPECT_EQ(engine_text_of(small), "text");
    // Zero and negative sizes already fit, so the buffer stays as it is.
    small.reserve_discard(0);
    small.reserve_discard(-5);
    EXPECT_EQ(small.get_capacity(), 48);

    EngineString grown("text");
    // 48 characters need 49 bytes, one more than the inline buffer has. The text is dropped with
    // the old buffer, and the new one must still start out as a valid empty string.
    grown.reserve_discard(48);
    EXPECT_EQ(grown.get_length(), 0);
    EXPECT_EQ(grown.c_str()[0], '\0');
    EXPECT_EQ(grown.get_capacity(), 96);
}

TEST(EngineStringStorage, HeapBufferIsKeptByClearAndShortTexts)
{
    // 200 characters force a heap buffer. Neither clear nor a 5-byte text may give it up, so code
    // that refills a string can count on the capacity it had.
    EngineString s = repeated('x', 200);
    const int32_t capacity = s.get_capacity();
    s.clear();
    EXPECT_EQ(s.get_length(), 0);
    s.assign_cstr("short");
    EXPECT_FALSE(s.is_inline());
    EXPECT_EQ(s.get_capacity(), capacity);
    EXPECT_EQ(engine_text_of(s), "short");
}

TEST(EngineStringStorage, AppendingItselfAcrossAGrowthCopiesTheOldText)
{
    EngineString s = repeated('q', 30);
    s.append_char('!');
    s.append(s);  // 62 bytes: the source buffer is replaced while appending
    EXPECT_EQ(engine_text_of(s), std::string(30, 'q') + "!" + std::string(30, 'q') + "!");
    // The source lies inside the string's own buffer again, but 62 + 10 characters fit the 96
    // bytes it has by now, so this append needs no new buffer.
    s.append_bytes(s.c_str() + 1, 10);
    EXPECT_EQ(s.get_length(), 72);
    EXPECT_EQ(engine_text_of(s).substr(62), std::string(10, 'q'));
}

TEST(EngineStringStorage, CopiesAreDeepAndMovesHandTheBufferOver)
{
    EngineString original = repeated('m', 100);
    EngineString copy(original);
    copy.data()[0] = 'X';
    EXPECT_EQ(original[0], 'm');

    // 100 characters are on the heap, so a move can pass the pointer on. The same address
    // afterwards shows that no text was copied.
    const char* buffer = original.c_str();
    EngineString moved(std::move(original));
    EXPECT_EQ(moved.c_str(), buffer);
    EXPECT_EQ(moved.get_length(), 100);
    EXPECT_TRUE(original.empty());  // NOLINT(bugprone-use-after-move): the moved-from state is specified
    EXPECT_TRUE(original.is_inline());

    EngineString target("small");
    target = std::move(moved);
    EXPECT_EQ(target.c_str(), buffer);
    // The reverse mix: the target holds a heap buffer and the source is inline. An inline text has
    // no buffer to hand over, so its bytes have to be copied.
    target = EngineString("inline again");
    EXPECT_EQ(engine_text_of(target), "inline again");
}

TEST(EngineStringStorage, SetLengthAfterWritingIntoTheBuffer)
{
    EngineString s;
    s.reserve(9);
    std::snprintf(s.data(), static_cast<size_t>(s.get_capacity()), "%s", "written");
    // -1 measures the text up to its terminator, here 7 bytes. Any code that writes through data()
    // must call set_length afterwards, or the stored length stays what it was.
    s.set_length(-1);
    EXPECT_EQ(engine_text_of(s), "written");
    s.set_length(3);
    EXPECT_EQ(engine_text_of(s), "wri");
    EXPECT_EQ(s.c_str()[3], '\0');
}

// --- Cursor and copies ---------------------------------------------------------

TEST(EngineStringCursor, CopyRules)
{
    // Reading "one" leaves the cursor at 3, on the space. The checks below split in two: copy
    // construction, concatenation and substring start at 0, while assign and operator= take over
    // the source's cursor. Fresh text from a C or standard string resets it.
    EngineString source("one two three");
    (void)source.read_token();
    ASSERT_EQ(source.get_read_pos(), 3);

    EXPECT_EQ(EngineString(source).get_read_pos(), 0);
    EXPECT_EQ(source.concat_cstr("!").get_read_pos(), 0);
    EXPECT_EQ(source.substring(0, 3).get_read_pos(), 0);

    EngineString assigned("x");
    assigned.assign(source);
    EXPECT_EQ(assigned.get_read_pos(), 3);
    EngineString operator_assigned;
    operator_assigned = source;
    EXPECT_EQ(operator_assigned.get_read_pos(), 3);

    assigned.assign_cstr("fresh");
    EXPECT_EQ(assigned.get_read_pos(), 0);
    // The explicit 3 keeps the NUL in the middle; built from the bare literal, the text would end
    // after "a".
    operator_assigned.assign_standard_string(std::string("a\0b", 3));
    EXPECT_EQ(operator_assigned.get_read_pos(), 0);
    EXPECT_EQ(operator_assigned.get_length(), 3);
}

// A move hands the cursor over with the text, as assign does, for inline
// and heap texts alike; the moved-from string is empty with its cursor at 0.
TEST(EngineStringCursor, AMoveCarriesTheCursor)
{
    for (const std::string& text : {std::string("one two three"), "one " + std::string(80, 'x')}) {
        EngineString source(text.c_str());
        (void)source.read_token();
        ASSERT_EQ(source.get_read_pos(), 3);

        EngineString constructed(std::move(source));
        EXPECT_EQ(constructed.get_read_pos(), 3) << text;
        EXPECT_EQ(source.get_read_pos(), 0) << text;  // NOLINT(bugprone-use-after-move): specified state
        EXPECT_TRUE(source.empty()) << text;
        // The second token starts at byte 4. The heap text has no further space, so find gives
        // npos and the huge count makes substr take the whole rest.
        EXPECT_EQ(engine_text_of(constructed.read_token()), text.substr(4, text.find(' ', 4) - 4)) << text;

        EngineString assigned("z");
        // read_token has moved the cursor on from 3, to a place that depends on the text, so it is
        // noted before the move.
        const int32_t position = constructed.get_read_pos();
        assigned = std::move(constructed);
        EXPECT_EQ(assigned.get_read_pos(), position) << text;
        EXPECT_EQ(constructed.get_read_pos(), 0) << text;  // NOLINT(bugprone-use-after-move)
    }
}

TEST(EngineStringCursor, EditsDoNotMoveTheCursor)
{
    EngineString s("alpha beta gamma");
    (void)s.read_token();
    s.insert(0, EngineString(">>"));
    s.erase(0, 1);
    s.append_cstr(" delta");
    s.replace_all(EngineString("a"), EngineString("A"));
    s.trim();
    s.to_lower();
    // The cursor is a plain offset, not tied to a word: it was 5 after "alpha" and is still 5
    // although the edits at the front shifted the text.
    EXPECT_EQ(s.get_read_pos(), 5);
}

// --- Construction, appending, formatting -----------------------------------------

TEST(EngineStringBuild, JoinPutsTheSeparatorBetweenElementsOnly)
{
    struct Case {
        std::vector<const char*> parts;
        std::string expected;
    };
    // Empty elements count like others, so two of them still give one separator.
    const Case cases[] = {
        {{}, ""},
        {{"a"}, "a"},
        {{"a", "b", "c"}, "a, b, c"},
        {{"", ""}, ", "},
    };
    for (const Case& c : cases) {
        std::vector<EngineString> strings(c.parts.begin(), c.parts.end());
        EXPECT_EQ(engine_text_of(EngineString(strings, EngineString(", "))), c.expected);
    }
}

TEST(EngineStringBuild, AppendsAndConcatenations)
{
    EngineString s("ab");
    // Empty and null text both add nothing and must not cause a growth.
    s.append_cstr("");
    s.append_cstr(nullptr);
    EXPECT_EQ(s.get_capacity(), 48);
    s.append(EngineString("cd"));
    s.append_char('e');
    EXPECT_EQ(engine_text_of(s), "abcde");
    EXPECT_EQ(engine_text_of(s.concat(EngineString("f"))), "abcdef");
    EXPECT_EQ(engine_text_of(s.concat_char('!')), "abcde!");
    // concat and concat_char return new strings, so s still holds what it had before them.
    EXPECT_EQ(engine_text_of(s), "abcde");
    EXPECT_EQ(engine_text_of(EngineString('z')), "z");
}

TEST(EngineStringBuild, FormatAndAppendFormat)
{
    EXPECT_EQ(engine_text_of(EngineString::format("%s %d %.2f", "x", -3, 0.5)), "x -3 0.50");
    EXPECT_EQ(engine_text_of(EngineString::format("%s", "")), "");

    EngineString s("n=");
    s.append_format("%05d", 42);
    EXPECT_EQ(engine_text_of(s), "n=00042");
    const int32_t capacity = s.get_capacity();
    s.append_format("%s", "");
    EXPECT_EQ(engine_text_of(s), "n=00042");
    EXPECT_EQ(s.get_capacity(), capacity);
}

// The two functions cut at different lengths: of 5000 characters format keeps 2048 and
// append_format 2047, the latter counted without the text already there.
TEST(EngineStringBuild, OverlongFormatsAreCut)
{
    const std::string long_text(5000, 'y');
    EXPECT_EQ(EngineString::format("%s", long_text.c_str()).get_length(), 2048);
    EngineString s("a");
    s.append_format("%s", long_text.c_str());
    EXPECT_EQ(s.get_length(), 1 + 2047);
    EXPECT_EQ(s.c_str()[s.get_length()], '\0');
}

// --- Comparison ---------------------------------------------------------------

TEST(EngineStringCompare, EqualityCaseAndPrefixes)
{
    struct Case {
        const char* a;
        const char* b;
        bool equal;
        bool equal_ignore_case;
        bool a_starts_with_b;
    };
    // An empty prefix fits any text, but a prefix longer than the text never does. The bytes A9
    // and 89 differ by 0x20, just as ASCII letters do between cases, so a fold that ignored the
    // ASCII range would wrongly call that pair equal.
    const Case cases[] = {
        {"", "", true, true, true},           {"abc", "abc", true, true, true},
        {"abc", "ABC", false, true, false},   {"abc", "ab", false, false, true},
        {"ab", "abc", false, false, false},   {"abc", "", false, false, true},
        {"a[1]", "A[1]", false, true, false}, {"\xC3\xA9", "\xC3\x89", false, false, false},  // only ASCII letters fold
    };
    for (const Case& c : cases) {
        const EngineString a(c.a);
        EXPECT_EQ(a.equals(EngineString(c.b)), c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(a == EngineString(c.b), c.equal);
        EXPECT_EQ(a.equals_cstr(c.b), c.equal);
        EXPECT_EQ(a.equals_ignore_case(c.b), c.equal_ignore_case) << c.a << " / " << c.b;
        EXPECT_EQ(a.starts_with(EngineString(c.b)), c.a_starts_with_b) << c.a << " / " << c.b;
    }
}

TEST(EngineStringCompare, EqualStringsHashAlike)
{
    const EngineStringHash hash;
    // Keeps its heap buffer after the short assignment, so the same text sits in two kinds of
    // storage. The hash may depend on the text alone, since strings that compare equal must hash
    // alike.
    EngineString on_heap = repeated('x', 60);
    on_heap.assign_cstr("troop");
    EXPECT_EQ(hash(EngineString("troop")), hash(on_heap));
}

// --- Searching ---------------------------------------------------------------

TEST(EngineStringSearch, FindFromAStart)
{
    struct Case {
        const char* text;
        const char* pattern;
        int32_t start;
        int32_t expected;
    };
    // Results count from the beginning of the text, not from start. A negative start is taken as
    // 0. An empty pattern is found at start itself up to and including the length: 3 in "abc"
    // gives 3, while 4 gives -1.
    const Case cases[] = {
        {"abcabc", "bc", 0, 1}, {"abcabc", "bc", 2, 4}, {"abcabc", "bc", 5, -1},
        {"abcabc", "x", 0, -1}, {"abc", "", 2, 2},      {"abc", "", 3, 3},
        {"abc", "", 4, -1},     {"abc", "abcd", 0, -1}, {"abc", "a", -3, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EngineString(c.text).find(EngineString(c.pattern), c.start), c.expected)
            << c.text << " / " << c.pattern << " @" << c.start;
}

TEST(EngineStringSearch, FindChar)
{
    const EngineString s("a.b.c");
    EXPECT_EQ(s.find_char('.'), 1);
    // The byte at start is part of the search: the dots are at 1 and 3, so starting at 2 finds the
    // second and starting at 4 finds none.
    EXPECT_EQ(s.find_char('.', 2), 3);
    EXPECT_EQ(s.find_char('.', 4), -1);
    EXPECT_EQ(s.find_char('a', -7), 0);
    EXPECT_EQ(s.find_char('c', 5), -1);
    EXPECT_EQ(s.find_char('z'), -1);
}

TEST(EngineStringSearch, RfindGivesTheLastOccurrence)
{
    struct Case {
        const char* text;
        const char* pattern;
        int32_t expected;
    };
    // Matches may overlap: "aa" is last found at 1 in "aaa". An empty pattern matches at the very
    // end, which is 4 for "abab" and 0 for empty text.
    const Case cases[] = {
        {"abab", "ab", 2}, {"abab", "c", -1}, {"abab", "", 4}, {"aaa", "aa", 1}, {"ab", "abc", -1}, {"", "", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EngineString(c.text).rfind(EngineString(c.pattern)), c.expected) << c.text << " / " << c.pattern;
}

// --- Editing in place ---------------------------------------------------------

TEST(EngineStringEdit, EraseAndInsert)
{
    struct Case {
        const char* text;
        int32_t pos;
        int32_t count;
        std::string expected;
    };
    // The count is cut to what is left: 10 from position 4 of six bytes removes two. A position
    // equal to the length is allowed and removes nothing.
    const Case erase_cases[] = {
        {"abcdef", 1, 2, "adef"},
        {"abcdef", 4, 10, "abcd"},
        {"abcdef", 0, 0, "abcdef"},
        {"abcdef", 6, 1, "abcdef"},
    };
    for (const Case& c : erase_cases) {
        EngineString s(c.text);
        s.erase(c.pos, c.count);
        EXPECT_EQ(engine_text_of(s), c.expected) << c.text << " erase " << c.pos << "," << c.count;
    }

    EngineString range("0123456789");
    // Takes a start and an end, the end not included, unlike erase with its count: 2 to 5 removes
    // the digits 2, 3 and 4.
    range.erase_range(2, 5);
    EXPECT_EQ(engine_text_of(range), "0156789");
    range.erase_range(4, 4);
    EXPECT_EQ(engine_text_of(range), "0156789");

    EngineString s("ace");
    s.insert(1, EngineString("b"));
    s.insert_char(3, 'd');
    // The text is "abcde" by now, so position 5 is its end and the insert works as an append.
    s.insert(5, EngineString("fg"));
    s.insert_char(0, '>');
    EXPECT_EQ(engine_text_of(s), ">abcdefg");
    // Source and target are one string, so the inserted bytes must be the text as it was before
    // the gap opened: ">", then ">abcdefg", then "abcdefg".
    s.insert(1, s);
    EXPECT_EQ(engine_text_of(s), ">>abcdefgabcdefg");

    // 40 + 20 characters no longer fit inline, so both halves around position 20 must survive the
    // change of buffer.
    EngineString grows = repeated('-', 40);
    grows.insert(20, repeated('+', 20));
    EXPECT_EQ(engine_text_of(grows), std::string(20, '-') + std::string(20, '+') + std::string(20, '-'));
}

TEST(EngineStringEdit, ReplaceAll)
{
    struct Case {
        const char* text;
        const char* pattern;
        const char* replacement;
        std::string expected;
    };
    // The cases fix where the search goes on after a replacement. In "aabb" removing the inner
    // "ab" joins a new one, which must go too, yet "xx" must not search the inserted text again or
    // it would never end. The last case grows past the inline buffer.
    const Case cases[] = {
        {"a_b_c", "_", " ", "a b c"},
        {"xx", "x", "xx", "xxxx"},  // ends although the replacement holds the pattern
        {"aabb", "ab", "", ""},     // patterns formed anew are replaced too
        {"abc", "z", "y", "abc"},
        {"one two one", "one", "three", "three two three"},
        {"ab", "", "-", "-a-b-"},  // an empty pattern ends too
        {"aaa", "a", "", ""},
        {"x.y", ".", "........................................................",
         "x........................................................y"},
    };
    for (const Case& c : cases) {
        EngineString s(c.text);
        s.replace_all(EngineString(c.pattern), EngineString(c.replacement));
        EXPECT_EQ(engine_text_of(s), c.expected) << c.text << ": " << c.pattern << " -> " << c.replacement;
    }
}

TEST(EngineStringEdit, CharacterMaps)
{
    // The two high bytes at the end must pass through each step unchanged.
    EngineString s("..Hello_World of ZYN\xC3\x89");
    s.strip_leading_dots();
    s.to_lower();
    EXPECT_EQ(engine_text_of(s), "hello_world of zyn\xC3\x89");
    s.underscores_to_spaces();
    EXPECT_EQ(engine_text_of(s), "hello world of zyn\xC3\x89");
    // Not an undo of the step before: the space ahead of "of" was there from the start and becomes
    // an underscore as well.
    s.spaces_to_underscores();
    EXPECT_EQ(engine_text_of(s), "hello_world_of_zyn\xC3\x89");

    EngineString dots("...");
    dots.strip_leading_dots();
    EXPECT_TRUE(dots.empty());
}

TEST(EngineStringEdit, TrimRemovesAsciiWhiteSpaceOnly)
{
    struct Case {
        std::string text;
        std::string expected;
    };
    // All six ASCII white space characters are trimmed, vertical tab and form feed included. 0x1F
    // lies right below the space character and stays, so trimming isn't a test for codes up to
    // 0x20.
    const Case cases[] = {
        {"  a b  ", "a b"},         {"     ", ""}, {"", ""}, {"\t\n\v\f\r x \r\n", "x"},
        {"\xA0x\xA0", "\xA0x\xA0"},  // a high byte is never white space
        {"\x1Fx", "\x1Fx"},
    };
    for (const Case& c : cases) {
        EngineString s;
        s.assign_standard_string(c.text);
        s.trim();
        EXPECT_EQ(engine_text_of(s), c.expected) << '"' << c.text << '"';
    }

    // Trimming moves the text within its buffer: one character is left of 61, but the string
    // doesn't go back to inline storage.
    EngineString heap = repeated(' ', 60);
    heap.append_char('z');
    const int32_t capacity = heap.get_capacity();
    heap.trim();
    EXPECT_EQ(engine_text_of(heap), "z");
    EXPECT_EQ(heap.get_capacity(), capacity);
}

TEST(EngineStringEdit, Substring)
{
    const EngineString s("abcdef");
    // The arguments are a start and an end, not a count. Both are clamped to the text, so -2 acts
    // as 0 and 99 as 6, and an end at or before the start gives an empty string.
    EXPECT_EQ(engine_text_of(s.substring(1, 4)), "bcd");
    EXPECT_EQ(engine_text_of(s.substring(4, 4)), "");
    EXPECT_EQ(engine_text_of(s.substring(4, 2)), "");
    EXPECT_EQ(engine_text_of(s.substring(3, 99)), "def");
    EXPECT_EQ(engine_text_of(s.substring(-2, 2)), "ab");
}

// --- Tokens -------------------------------------------------------------------

TEST(EngineStringTokens, TokensQuotesAndWhiteSpace)
{
    struct Case {
        std::string text;
        std::vector<std::string> tokens;
    };
    // A quote opens a quoted token only where a token starts, so x"y is one token with the quote
    // kept. A closing quote ends its token even with no space behind it. The literal is split
    // after \x01 because b is a hexadecimal digit and would otherwise join the escape.
    const Case cases[] = {
        {"  abc  def", {"abc", "def"}},
        {"\"a b\" c", {"a b", "c"}},
        {"x\"y", {"x\"y"}},
        {"itm_sword 12 0.500000 -3 \"a b\" 1024\n", {"itm_sword", "12", "0.500000", "-3", "a b", "1024"}},
        {"a\x01"
         "b\x7F\xC3\xA9\tc\r\nd",
         {"a", "b\x7F\xC3\xA9", "c", "d"}},  // control bytes separate, high bytes do not
        {"\"\"x", {"", "x"}},
        {"\"q\"tail", {"q", "tail"}},
        {"one\"two three\"", {"one\"two", "three\""}},
    };
    for (const Case& c : cases) {
        EngineString s;
        s.assign_standard_string(c.text);
        for (const std::string& expected : c.tokens) {
            const EngineString token = s.read_token();
            EXPECT_EQ(engine_text_of(token), expected) << c.text;
            EXPECT_EQ(token.get_read_pos(), 0);
        }
        // With the tokens used up, a read gives empty text and the cursor stands at the end or
        // beyond, which is how a loop can tell it is finished.
        EXPECT_EQ(engine_text_of(s.read_token()), "") << c.text;
        EXPECT_GE(s.get_read_pos(), s.get_length()) << c.text;
    }
}

TEST(EngineStringTokens, UnterminatedQuoteEndsTheText)
{
    EngineString s("a \"open and more");
    EXPECT_EQ(engine_text_of(s.read_token()), "a");
    EXPECT_EQ(engine_text_of(s.read_token()), "open and more");
    // The cursor steps over the place where the closing quote would be, so it ends one past the
    // length. Code must therefore test for >= the length, not ==, and another read must not move
    // the cursor further.
    EXPECT_EQ(s.get_read_pos(), s.get_length() + 1);
    EXPECT_EQ(engine_text_of(s.read_token()), "");
    EXPECT_EQ(s.get_read_pos(), s.get_length() + 1);
}

TEST(EngineStringTokens, QuotedEmptyTokenIsToldFromTheEndByTheCursor)
{
    EngineString s("\"\"");
    // An empty token looks the same as no token, so the cursor has to be compared before the read:
    // 0 is below 2, so something is left, and the second read starts at 2 with nothing left.
    EXPECT_LT(s.get_read_pos(), s.get_length());
    EXPECT_EQ(engine_text_of(s.read_token()), "");
    EXPECT_EQ(s.get_read_pos(), 2);
    EXPECT_EQ(engine_text_of(s.read_token()), "");
    EXPECT_EQ(s.get_read_pos(), 2);
}

TEST(EngineStringTokens, ShortTokensStayInlineLongOnesGrow)
{
    // 47 characters are the most that fit inline, so the first token shows the limit and the
    // second has to grow well past it.
    EngineString s(std::string(47, 'a').append(" ").append(std::string(300, 'b')).c_str());
    const EngineString short_token = s.read_token();
    EXPECT_TRUE(short_token.is_inline());
    EXPECT_EQ(short_token.get_length(), 47);
    const EngineString long_token = s.read_token();
    EXPECT_EQ(engine_text_of(long_token), std::string(300, 'b'));
}

// --- Splitting ----------------------------------------------------------------

TEST(EngineStringSplit, EmptyPiecesAreKeptOrSkipped)
{
    struct Case {
        const char* text;
        bool skip_empty;
        std::vector<std::string> pieces;
    };
    // With empty pieces kept, n separators give n + 1 pieces, so even empty text yields one. With
    // them skipped the result can hold no pieces at all, so callers can't rely on a first element.
    const Case cases[] = {
        {"a,,b", false, {"a", "", "b"}},
        {"a,,b", true, {"a", "b"}},
        {"a,", false, {"a", ""}},
        {"a,", true, {"a"}},
        {"", false, {""}},
        {"", true, {}},
        {",", false, {"", ""}},
        {",", true, {}},
        {",x,", false, {"", "x", ""}},
        {"one", true, {"one"}},
    };
    for (const Case& c : cases) {
        const std::vector<EngineString> pieces = EngineString(c.text).split(',', c.skip_empty);
        std::vector<std::string> texts;
        for (const EngineString& piece : pieces)
            texts.push_back(engine_text_of(piece));
        EXPECT_EQ(texts, c.pieces) << '"' << c.text << "\" skip_empty=" << c.skip_empty;
    }
}

// --- Names --------------------------------------------------------------------

TEST(EngineStringNamesTest, PlayerNamesAndIdentifiers)
{
    struct Case {
        const char* text;
        bool player_name, identifier;
    };
    // Empty text passes both tests, so callers that need a name must check for that themselves.
    // Identifiers take ASCII letters, digits and underscores; player names also take the brackets,
    // '~', '-' and '*' shown here. Spaces, dots and non-ASCII bytes fail both.
    const Case cases[] = {
        {"", true, true},     {"[ABC]_x~1", true, false}, {"a b", false, false},         {"trp_1", true, true},
        {"a-b", true, false}, {"*star*", true, false},    {"caf\xC3\xA9", false, false}, {"a.b", false, false},
        {"Z9_", true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EngineString(c.text).is_valid_player_name(), c.player_name) << c.text;
        EXPECT_EQ(EngineString(c.text).is_identifier(), c.identifier) << c.text;
    }
}

}  // namespace zyn::core
