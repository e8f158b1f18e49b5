/*
 * Checks how EngineString handles its bytes as UTF-8, markup, URL text, UTF-16 and clipboard
 * content. Most tests walk a table of cases, build a string from raw bytes, call one or two
 * conversions and compare the outcome with expected bytes or code units. Two helpers carry bytes
 * in and out by length, so a zero byte inside a text takes part in the comparison. Malformed input
 * is covered as thoroughly as valid input, because the conversions treat it differently from one
 * another.
 */
#include "core/text/engine_string.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/clipboard.h"

namespace zyn::core {

namespace {

// Passes the length explicitly: built from c_str() alone, the result would end at the first zero
// byte, and "%00x" could not be checked as two bytes.
std::string string_text_of(const EngineString& s)
{
    return std::string(s.c_str(), static_cast<size_t>(s.get_length()));
}

EngineString from_bytes(const std::string& bytes)
{
    EngineString s;
    s.assign_standard_string(bytes);
    return s;
}

}  // namespace

// --- UTF-8 code points ------------------------------------------------------------

TEST(EngineStringUtf8, CountsAndDecodesSequencesByLeadByte)
{
    struct Case {
        std::string text;
        std::vector<int32_t> code_points;
    };
    // Worked example for the unchecked continuation byte: 0xC3 gives 3, shifted left by 6 is 0xC0,
    // and '(' is 0x28, so the pair decodes to 0xE8. Likewise 0x110000, one past the last Unicode
    // code point, is still delivered.
    const Case cases[] = {
        {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", {0x61, 0xE9, 0x20AC, 0x1F600}},
        {"a\xE2", {0x61}},  // a lead byte cut off by the end counts nothing
        {"\xE2\x82", {}},
        {"\x80x\xBF", {'x'}},      // stray continuation bytes are skipped
        {"\xC0\xAF\xC1\x81", {}},  // C0 and C1 are no lead bytes
        {"\xF5\x80\x80\x80", {}},
        {"\xE0\x80\x80", {0}},             // overlong forms decode as they come
        {"\xC3(", {0xC0 | ('(' & 0x3F)}},  // continuation bytes are not checked
        {"\xF4\x90\x80\x80", {0x110000}},
        {std::string("a\0b", 3), {'a', 0, 'b'}},
    };
    // decode_utf8 receives only a pointer, so the buffer must have room for kMaxDecodedChars
    // values whatever the text holds.
    std::vector<int32_t> destination(EngineString::kMaxDecodedChars);
    for (const Case& c : cases) {
        const EngineString s = from_bytes(c.text);
        EXPECT_EQ(s.count_utf8_chars(), static_cast<int32_t>(c.code_points.size())) << c.text;
        const int32_t count = s.decode_utf8(destination.data());
        // The buffer is reused between cases and keeps old values behind the new ones, so only the
        // first count entries are compared.
        EXPECT_EQ(std::vector<int32_t>(destination.begin(), destination.begin() + count), c.code_points) << c.text;
    }
}

TEST(EngineStringUtf8, DecodingStopsAtTheDestinationSize)
{
    EngineString s;
    // The limit only shows while kMaxDecodedChars is below these 20000 characters. Counting has no
    // such limit, so the two results differ here.
    for (int i = 0; i < 20000; ++i)
        s.append_cstr("\xC3\xA9");
    std::vector<int32_t> destination(EngineString::kMaxDecodedChars);
    EXPECT_EQ(s.decode_utf8(destination.data()), EngineString::kMaxDecodedChars);
    EXPECT_EQ(destination.back(), 0xE9);
    EXPECT_EQ(s.count_utf8_chars(), 20000);
}

// --- Markup ---------------------------------------------------------------------------

TEST(EngineStringMarkup, StripsTagsAndKeepsImagesWhenAsked)
{
    struct Case {
        const char* text;
        std::string without_tags;
        std::string without_tags_but_images;
    };
    // Tags do not nest: in "<a<b>c" the first '>' closes everything since the first '<'. An
    // unclosed '<' swallows the rest of the text, while a '>' outside a tag is ordinary text.
    const Case cases[] = {
        {"<b>bold</b> x", "bold x", "bold x"},
        {"x<b>y", "xy", "xy"},
        {"a<b", "a", "a"},
        {"a>b", "a>b", "a>b"},
        {"<a<b>c", "c", "c"},
        {"<b>a</b><img src>", "a", "a<img src>"},
        {"x<img", "x", "x"},  // "<img" ending the text is a tag
        {"<img>", "", "<img>"},
        {"<IMG a>b", "b", "b"},  // case-sensitive
        {"<p><img=x></p>", "", "<img=x>"},
    };
    for (const Case& c : cases) {
        const EngineString s(c.text);
        EXPECT_EQ(string_text_of(s.strip_markup_tags()), c.without_tags) << c.text;
        EXPECT_EQ(string_text_of(s.strip_tags_except_images()), c.without_tags_but_images) << c.text;
    }
}

// --- URL escaping ------------------------------------------------------------------------

TEST(EngineStringUrl, EscapesUnsafeBytes)
{
    struct Case {
        std::string text;
        std::string escaped;
    };
    // A '%' passes through unchanged, so "50% off" becomes '%' followed by "%20". Text before a
    // colon can count as a scheme, even "Score", and then decides the fate of '/', '?' and '#':
    // mailto escapes all three, http keeps them, and file keeps '/' but escapes '#'. With no
    // scheme they stay as well.
    const Case cases[] = {
        {"a b", "a%20b"},
        {"<>\"{}|\\^[]`", "%3C%3E%22%7B%7D%7C%5C%5E%5B%5D%60"},
        {"50% off", "50%%20off"},
        {"\xC3\xA9\x7F", "%C3%A9%7F"},
        {"\t\n", "%09%0A"},
        {"a/b?c d#e f", "a/b?c%20d#e%20f"},
        {"name=Sir Knight&x=1", "name=Sir%20Knight%26x=1"},
        {"http://host/p?name=Sir Knight&admin=1#top", "http://host/p?name=Sir%20Knight%26admin=1#top"},
        {"{\"a\":\"b c\"}\n", "%7B%22a%22:%22b%20c%22%7D%0A"},
        {"http://host/a b?q=1 2", "http://host/a%20b?q=1%202"},
        {"http://fo\\o/b#c", "http://fo/o/b#c"},
        {"HTTP:a/b", "HTTP:a%2Fb"},
        {"mailto:a/b?c#d", "mailto:a%2Fb%3Fc%23d"},
        {"file:/a\\b#c", "file:/a/b%23c"},
        {"ftp:/x/y", "ftp:/x/y"},
        {"Score: 1/2", "Score:%201%2F2"},
        {"a:b/c", "a:b/c"},  // a one-letter scheme is no scheme
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(string_text_of(from_bytes(c.text).url_escape()), c.escaped) << c.text;
}

TEST(EngineStringUrl, UnescapesPercentSequencesOnly)
{
    struct Case {
        std::string text;
        std::string unescaped;
    };
    // A '%' is replaced only when two hex digits of either case follow; otherwise it stays and
    // reading goes on with the next byte, which turns "%%41" into "%A". Output is not read again,
    // so "%2541" ends as "%41".
    const Case cases[] = {
        {"a%20b", "a b"}, {"a+b", "a+b"},         {"%zz", "%zz"}, {"%4", "%4"},     {"100%", "100%"},
        {"%41%42", "AB"}, {"%c3%A9", "\xC3\xA9"}, {"%%41", "%A"}, {"%2541", "%41"}, {"%00x", std::string("\0x", 2)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(string_text_of(from_bytes(c.text).url_unescape()), c.unescaped) << c.text;
}

TEST(EngineStringUrl, EscapeThenUnescapeRoundTrips)
{
    const std::string long_blanks(40, ' ');
    // No case contains a '%': escaping lets that byte through, so a text already holding "%41"
    // could come back as "A".
    const std::string cases[] = {
        "plain",
        "Sir Knight of \xC3\x89le",
        "<b>\"quoted\"</b> {x} [y] | ^ ` \\",
        "{\"key\":\"value with spaces\",\"n\":3}\n",
        "a/b?c#d",
        long_blanks,  // 120 escaped bytes: the result grows past its first buffer
        std::string("\x01\x1F\x80\xFF", 4),
    };
    for (const std::string& text : cases) {
        const EngineString escaped = from_bytes(text).url_escape();
        EXPECT_EQ(escaped.find_char(' '), -1) << text;
        EXPECT_EQ(string_text_of(escaped.url_unescape()), text);
    }
}

// --- Wide text ---------------------------------------------------------------------------

TEST(EngineStringWide, Utf8AndUtf16RoundTrip)
{
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"plain", u"plain"},
        {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", u"a\u00E9\u20AC\U0001F600"},
        {"\xEF\xBB\xBF"
         "x",
         u"\uFEFFx"},
    };
    for (const Case& c : cases) {
        const EngineString s = from_bytes(c.utf8);
        EXPECT_EQ(s.make_wide_copy(), c.utf16) << c.utf8;
        // Starts with old content to show that the copy replaces the target instead of appending
        // to it.
        std::u16string out = u"previous";
        s.copy_to_wide_string(out);
        EXPECT_EQ(out, c.utf16) << c.utf8;

        EngineString back("old text");
        back.assign_wide(c.utf16);
        EXPECT_EQ(string_text_of(back), c.utf8);
    }
}

TEST(EngineStringWide, InvalidSequencesBecomeReplacementCharacters)
{
    // The literal is split because a hex escape takes in every hex digit after it, and 'b' is one.
    EXPECT_EQ(from_bytes("a\xFF"
                         "b")
                  .make_wide_copy(),
              u"a\uFFFDb");
    // A cut-off sequence yields one replacement character here, whereas decode_utf8 drops it. The
    // encoded surrogate below yields one for each of its three bytes.
    EXPECT_EQ(from_bytes("\xE2\x82").make_wide_copy(), u"\uFFFD");
    EXPECT_EQ(from_bytes("\xED\xA0\x80").make_wide_copy(), u"\uFFFD\uFFFD\uFFFD");  // an encoded surrogate

    EngineString s;
    s.assign_wide(std::u16string(1, char16_t{0xD800}) + u"x");
    EXPECT_EQ(string_text_of(s), "\xEF\xBF\xBDx");
}

TEST(EngineStringWide, ZeroBytesAndEmptyTexts)
{
    // The two conversions differ on purpose-relevant input: make_wide_copy ends at the zero byte,
    // copy_to_wide_string goes by the length and keeps all five units.
    const EngineString with_zero = from_bytes(std::string("ab\0cd", 5));
    EXPECT_EQ(with_zero.make_wide_copy(), u"ab");
    std::u16string out;
    with_zero.copy_to_wide_string(out);
    EXPECT_EQ(out, std::u16string(u"ab\0cd", 5));

    // out still holds five units from the call above, so an empty source has to clear it.
    EngineString().copy_to_wide_string(out);
    EXPECT_TRUE(out.empty());

    EngineString reading("one two");
    (void)reading.read_token();
    reading.assign_wide(u"");
    EXPECT_TRUE(reading.empty());
    EXPECT_EQ(reading.get_read_pos(), 3);  // an empty source leaves the cursor
    reading.assign_wide(u"x");
    EXPECT_EQ(reading.get_read_pos(), 0);
}

TEST(EngineStringWide, LongTextsGrowTheBuffer)
{
    // Each unit becomes three bytes, the highest growth from UTF-16 to UTF-8, so 100 units need
    // 300 bytes.
    std::u16string wide;
    std::string utf8;
    for (int i = 0; i < 100; ++i) {
        wide += u"\u20AC";
        utf8 += "\xE2\x82\xAC";
    }
    EngineString s;
    s.assign_wide(wide);
    EXPECT_EQ(string_text_of(s), utf8);
    EXPECT_EQ(s.make_wide_copy(), wide);
}

// --- Clipboard -----------------------------------------------------------------------------

TEST(EngineStringClipboard, CopiesThePlainText)
{
    EngineString("key 1234-ABCD").copy_to_clipboard();
    EXPECT_EQ(platform::get_clipboard_text(), "key 1234-ABCD");
    // The clipboard text ends at the zero byte although the string holds eight bytes.
    from_bytes(std::string("cut\0here", 8)).copy_to_clipboard();
    EXPECT_EQ(platform::get_clipboard_text(), "cut");
}

}  // namespace zyn::core
