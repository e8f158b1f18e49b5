// The dictionary and its four forms: golden files of each form, round trips,
// typed access, and files that are refused whole.

#include "extension/collections/key_value_dictionary.h"

#include "core/log/log.h"
#include "support/log_capture.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace zyn::extension {

namespace {

// Drives KeyValueDictionary through its accessors and its text, binary, JSON and URL forms,
// comparing saved bytes with golden strings and loaded dictionaries with their source. The fixture
// owns a temporary home: write() puts raw bytes there and returns the full path, path() names a
// file without creating it, and read() brings saved bytes back. Two rules run through the tests: a
// load adds to what the dictionary already holds, and a refused load or save leaves the dictionary
// or the old file as it was. Round trips therefore load into a fresh dictionary before comparing.
class KeyValueDictionaryTest : public ::testing::Test {
protected:
    core::EngineString path(const std::string& name) const
    {
        return core::EngineString((m_home.path() + "/" + name).c_str());
    }
    core::EngineString write(const std::string& name, const std::string& bytes) const
    {
        return core::EngineString(m_home.write_file(name, bytes).c_str());
    }
    static std::string read(const core::EngineString& file)
    {
        // Binary mode keeps "\r\n" and zero bytes as they are, which the golden comparisons depend
        // on. A file that cannot be opened reads as an empty string.
        std::ifstream in(file.c_str(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    // A text with its zero bytes.
    template <size_t N>
    static core::EngineString whole(const char (&text)[N])
    {
        core::EngineString result;
        // N counts the literal's closing zero, so N - 1 bytes are appended: whole("a\0b") has N =
        // 4 and gives three bytes. Building the text from a plain const char* would stop at the
        // first zero.
        result.append_bytes(text, static_cast<int32_t>(N - 1));
        return result;
    }
    static std::string value(const KeyValueDictionary& dictionary, const char* key)
    {
        // get_string can return a reference to the temporary fallback, so the std::string is made
        // within the same expression. It is copied through c_str() and ends at the first zero
        // byte; compare texts holding zeros with whole() instead.
        return dictionary.get_string(core::EngineString(key), core::EngineString("(absent)")).c_str();
    }

    test_support::TempHome m_home;
};

TEST_F(KeyValueDictionaryTest, AccessorsFollowKeyOrder)
{
    KeyValueDictionary dictionary;
    dictionary.set_string(core::EngineString("b"), core::EngineString("two"));
    dictionary.set_int(core::EngineString("a"), -5);
    dictionary.set_string(core::EngineString("c"), core::EngineString("99999999999"));
    dictionary.set_string(core::EngineString("d"), core::EngineString("12abc"));
    const core::EngineString fallback("none");
    EXPECT_EQ(dictionary.count(), 4);
    // The keys sort as a, b, c, d although "b" was set first. A negative index is answered with
    // the first key, while index 4, equal to count(), gets the fallback.
    EXPECT_TRUE(dictionary.key_at(-3, fallback) == "a");
    EXPECT_TRUE(dictionary.key_at(1, fallback) == "b");
    EXPECT_TRUE(dictionary.key_at(4, fallback) == "none");
    EXPECT_EQ(dictionary.get_int(core::EngineString("a"), 0), -5);
    // The fallback of 7 is for an absent key. A key that is present but has no leading digits
    // reads as 0, and "12abc" below reads as 12 because parsing stops at the first letter.
    EXPECT_EQ(dictionary.get_int(core::EngineString("b"), 7), 0);           // no digits
    EXPECT_EQ(dictionary.get_int(core::EngineString("c"), 0), 2147483647);  // saturated
    EXPECT_EQ(dictionary.get_int(core::EngineString("d"), 0), 12);
    EXPECT_EQ(dictionary.get_int(core::EngineString("x"), 7), 7);
    // Comparing addresses shows that an absent key returns the caller's own fallback by reference,
    // so the fallback must outlive the use of the result.
    EXPECT_EQ(&dictionary.get_string(core::EngineString("x"), fallback), &fallback);
    dictionary.remove(core::EngineString("b"));
    dictionary.remove(core::EngineString("missing"));
    EXPECT_FALSE(dictionary.contains(core::EngineString("b")));
    EXPECT_EQ(dictionary.count(), 3);
}

TEST_F(KeyValueDictionaryTest, PositionsAreNineNumbers)
{
    KeyValueDictionary dictionary;
    core::Position fallback;
    // Nines appear in none of the texts below, so a returned fallback cannot be mistaken for a
    // parsed position.
    fallback.origin = {9.0f, 9.0f, 9.0f, 0.0f};
    struct Case {
        const char* text;
        bool read;
    };
    // Empty fields are skipped before counting: "1,,2,3,..." has ten fields but nine numbers and
    // is read. Three numbers or ten are refused, and the caller gets the whole fallback, not a
    // partly filled position.
    const Case cases[] = {{"1,2,3,0,1,0,0,0,1", true},
                          {"1,,2,3,0,1,0,0,0,1", true},
                          {"1,2,3", false},
                          {"1,2,3,0,1,0,0,0,1,5", false}};
    for (const Case& c : cases) {
        dictionary.set_string(core::EngineString("p"), core::EngineString(c.text));
        const core::Position p = dictionary.get_position(core::EngineString("p"), fallback);
        if (!c.read) {
            EXPECT_TRUE(p.equals(fallback)) << c.text;
            continue;
        }
        EXPECT_EQ(p.origin.x, 1.0f) << c.text;
        EXPECT_EQ(p.origin.z, 3.0f) << c.text;
        // The nine numbers are origin, f and u in that order: here (1,2,3), (0,1,0) and (0,0,1).
        // The axis s is not in the text; its x of 1 agrees with the cross product of f and u,
        // which is (1,0,0).
        EXPECT_EQ(p.f.y, 1.0f) << c.text;
        EXPECT_EQ(p.u.z, 1.0f) << c.text;
        EXPECT_EQ(p.s.x, 1.0f) << c.text;
    }
    EXPECT_TRUE(dictionary.get_position(core::EngineString("absent"), fallback).equals(fallback));

    core::Position frame;
    // These values are exact in binary and fit in six decimals, so the round trip below can demand
    // equality. Other fractions could lose digits in the text.
    frame.origin = {1.5f, -2.0f, 0.25f, 0.0f};
    dictionary.set_position(core::EngineString("frame"), frame);
    EXPECT_EQ(value(dictionary, "frame"),
              "1.500000,-2.000000,0.250000,0.000000,1.000000,0.000000,0.000000,0.000000,1.000000");
    EXPECT_TRUE(dictionary.get_position(core::EngineString("frame"), fallback).equals(frame));
}

TEST_F(KeyValueDictionaryTest, TextFileWithMarkCommentsAndLineEnds)
{
    // Each line aims at one parsing rule: the split is at the first '=', blanks around key and
    // value are trimmed, and a comment is cut only when "//", ';' and '#' all occur on the line.
    // "[section]" and the line without '=' add no entry.
    const std::string golden = "\xEF\xBB\xBFname = x\r\n"
                               "key=a=b\r\n"
                               "semicolon = b ; c\r\n"
                               "link = http://host/ // not a comment\r\n"
                               "all = 1 // x ; y # z\r\n"
                               "[section]\r\n"
                               "no equals sign\r\n"
                               " = empty key\r\n"
                               "\xEF\xBB\xBFsecond=1\r\n";
    KeyValueDictionary dictionary;
    dictionary.set_string(core::EngineString("kept"), core::EngineString("yes"));
    ASSERT_TRUE(dictionary.load_text(write("golden.ini", golden)));
    EXPECT_EQ(value(dictionary, "name"), "x") << "the mark is dropped on the first line";
    EXPECT_EQ(value(dictionary, "key"), "a=b");
    EXPECT_EQ(value(dictionary, "semicolon"), "b ; c") << "one marker alone is no comment";
    EXPECT_EQ(value(dictionary, "link"), "http://host/ // not a comment");
    EXPECT_EQ(value(dictionary, "all"), "1") << "all three markers cut before the earliest";
    EXPECT_EQ(value(dictionary, ""), "empty key");
    EXPECT_EQ(value(dictionary, "\xEF\xBB\xBFsecond"), "1") << "the mark stays on a later line";
    EXPECT_EQ(value(dictionary, "kept"), "yes") << "loading adds";
    // Seven of the nine lines give an entry, the one with the empty key included, and "kept" makes
    // eight.
    EXPECT_EQ(dictionary.count(), 8);

    KeyValueDictionary small;
    small.set_string(core::EngineString("b"), core::EngineString("two"));
    small.set_int(core::EngineString("a"), 1);
    ASSERT_TRUE(small.save_text(path("small.ini")));
    // Saving follows key order, not the order of setting, and writes no byte order mark, no blanks
    // around '=' and "\r\n" after each entry.
    EXPECT_EQ(read(path("small.ini")), "a=1\r\nb=two\r\n");
}

TEST_F(KeyValueDictionaryTest, BinaryFileKeepsWhatTextCannot)
{
    KeyValueDictionary dictionary;
    dictionary.set_string(core::EngineString("a"), core::EngineString("1"));
    // The '=' in the key, the line feed and the blanks at both ends of the value are each
    // something the key=value form would split or trim on loading.
    dictionary.set_string(core::EngineString("k=ey"), core::EngineString(" line\nbreak "));
    ASSERT_TRUE(dictionary.save_binary(path("d.zyndict")));
    // The layout is four leading bytes, then version 2 and count 2 as little-endian words, then
    // for each entry the key length, the value length and both texts without terminators. The
    // second entry has lengths 4 and 12, so it takes 4 + 4 + 4 + 12 = 24 bytes. Explicit lengths
    // are passed because the literals contain zero bytes.
    const std::string golden = std::string("\x44\x4E\x59\x5A\x02\0\0\0\x02\0\0\0", 12) +
                               std::string("\x01\0\0\0\x01\0\0\0"
                                           "a1",
                                           10) +
                               std::string("\x04\0\0\0\x0C\0\0\0"
                                           "k=ey line\nbreak ",
                                           24);
    EXPECT_EQ(read(path("d.zyndict")), golden);
    KeyValueDictionary loaded;
    ASSERT_TRUE(loaded.load_binary(path("d.zyndict")));
    EXPECT_TRUE(loaded == dictionary);

    // The text form cannot hold either: it refuses rather than change them.
    EXPECT_FALSE(dictionary.save_text(path("d.ini")));
    EXPECT_FALSE(std::filesystem::exists(path("d.ini").c_str()));

    std::string newer = golden;
    // Byte 4 is the low byte of the version word, so this is the same file marked version 3, and
    // it is refused. The file built next carries version 1, which still loads.
    newer[4] = 3;
    std::string zero_inside = std::string("\x44\x4E\x59\x5A\x01\0\0\0\x01\0\0\0", 12) +
                              std::string("\x03\0\0\0\x03\0\0\0"
                                          "a\0bc\0d",
                                          14);
    KeyValueDictionary target;
    target.set_string(core::EngineString("own"), core::EngineString("1"));
    EXPECT_FALSE(target.load_binary(write("newer.zyndict", newer)));
    // "DNYZ" is the same four bytes that open the golden file, with nothing after them: no version
    // and no count.
    EXPECT_FALSE(target.load_binary(write("other.zyndict", "DNYZ")));
    EXPECT_FALSE(target.load_binary(path("missing.zyndict")));
    // Three refusals in a row have left just the entry set above.
    EXPECT_EQ(target.count(), 1);
    ASSERT_TRUE(target.load_binary(write("zero.zyndict", zero_inside)));
    // Both lookups need whole(): a key cut at its zero byte would be "a" and would not be found.
    EXPECT_EQ(target.get_string(whole("a\0b"), core::EngineString()), whole("c\0d")) << "zero bytes are kept";
}

TEST_F(KeyValueDictionaryTest, EveryFormKeepsEveryTextWholeOrRefusesTheSave)
{
    // Awkward texts, as a key and as a value, through every form: each comes
    // back byte for byte, or the form says it cannot hold it and the save is
    // refused with the entry named and the old file kept.
    struct Awkward {
        const char* name;
        std::string text;
        bool text_key, text_value;  // the key=value text form can hold it
        bool json_key, json_value;  // JSON (the file and the URL form) can hold it
    };
    // The flags follow from what loading would do. Text splits a key at '=', trims blanks at the
    // ends, ends an entry at a line break and cuts a line with all three markers. JSON needs valid
    // UTF-8, and a zero byte is held in a value but refused in a key. The UTF-8 literal is split
    // before "bing" because 'b' is a hex digit and would join the escape before it.
    const Awkward cases[] = {
        {"a zero byte", std::string("a\0b", 3), false, false, false, true},
        {"only a zero byte", std::string("\0", 1), false, false, false, true},
        {"a line feed", "two\nlines", false, false, true, true},
        {"a carriage return", "a\rb", false, false, true, true},
        {"an equals sign", "a=b", false, true, true, true},
        {"quotes", "say \"hi\" 'there'", true, true, true, true},
        {"backslashes", "C:\\path\\", true, true, true, true},
        {"bytes that are not UTF-8", "\xFF\xFE\x80", true, true, false, false},
        {"an overlong zero", "\xC0\x80", true, true, false, false},
        {"a surrogate", "\xED\xA0\x80", true, true, false, false},
        {"UTF-8",
         "\xC3\x86r\xC3\xB8sk\xC3\xB8"
         "bing \xF0\x9F\x98\x80",
         true, true, true, true},
        {"nothing", "", true, true, true, true},
        {"blanks at the ends", " padded ", false, false, true, true},
        {"a tab inside", "a\tb", true, true, true, true},
        {"all three comment markers", "a // b ; c # d", false, false, true, true},
    };
    struct Form {
        const char* name;
        const char* file;
        bool (KeyValueDictionary::*save)(const core::EngineString&) const;
        bool (KeyValueDictionary::*load)(const core::EngineString&);
        // Compared only after a refusal. The binary form holds every text, so its entry is not
        // used.
        const char* cannot_hold;  // the end of the refusal's reason
    };
    const Form forms[] = {
        {"text", "d.ini", &KeyValueDictionary::save_text, &KeyValueDictionary::load_text,
         ", which a key=value text file cannot hold; the old file was kept"},
        {"binary", "d.zyndict", &KeyValueDictionary::save_binary, &KeyValueDictionary::load_binary, ""},
        {"JSON", "d.json", &KeyValueDictionary::save_json, &KeyValueDictionary::load_json,
         ", which JSON cannot hold; the old file was kept"},
    };
    test_support::LogCapture log(m_home.path());
    ASSERT_TRUE(core::open_log());
    for (const Awkward& c : cases) {
        core::EngineString text;
        text.append_bytes(c.text.data(), static_cast<int32_t>(c.text.size()));
        for (const bool as_key : {true, false}) {
            KeyValueDictionary dictionary;
            // The harmless entry shares the dictionary with the awkward one, so a refusal has to
            // pick out the right entry, and a save that dropped the awkward entry would not
            // compare equal after loading.
            dictionary.set_string(core::EngineString("plain"), core::EngineString("1"));
            dictionary.set_string(as_key ? text : core::EngineString("key"),
                                  as_key ? core::EngineString("value") : text);
            const std::string where = std::string(c.name) + (as_key ? " in a key" : " in a value");
            for (const Form& form : forms) {
                // Binary is expected to hold everything; text and JSON take the table's column for
                // a key or for a value.
                const bool holds = form.save == &KeyValueDictionary::save_binary ||
                                   (form.save == &KeyValueDictionary::save_text ? (as_key ? c.text_key : c.text_value)
                                                                                : (as_key ? c.json_key : c.json_value));
                // The target exists before each save, so success shows that old content is
                // replaced and refusal shows that it survives.
                const core::EngineString file = write(form.file, "the old file");
                // Clearing just before the save makes the single line counted below belong to this
                // refusal.
                log.clear();
                EXPECT_EQ((dictionary.*form.save)(file), holds) << form.name << ", " << where;
                if (holds) {
                    KeyValueDictionary loaded;
                    ASSERT_TRUE((loaded.*form.load)(file)) << form.name << ", " << where;
                    EXPECT_TRUE(loaded == dictionary) << form.name << ", " << where << ": the text changed";
                } else {
                    EXPECT_EQ(read(file), "the old file") << form.name << ", " << where;
                    ASSERT_EQ(log.lines().size(), 1u) << form.name << ", " << where;
                    const std::string& line = log.lines()[0];
                    // rfind with position 0 can match only at the start of the line, so this is a
                    // prefix test; 0u is the match position.
                    EXPECT_EQ(line.rfind("WARNING: Could not save " + std::string(file.c_str()) + ": the ", 0), 0u)
                        << line;
                    // For an awkward value the entry is named exactly as 'key'. For an awkward key
                    // only the opening quote is checked, so the test does not fix how unprintable
                    // bytes are shown in the log.
                    EXPECT_NE(line.find(as_key ? "key '" : "key 'key'"), std::string::npos) << line;
                    EXPECT_EQ(line.substr(line.size() - std::strlen(form.cannot_hold)), form.cannot_hold) << line;
                }
            }
            core::EngineString exported;
            const bool json_holds = as_key ? c.json_key : c.json_value;
            // The URL form follows the same JSON columns as the file, but reports a text it cannot
            // hold through its return value.
            ASSERT_EQ(dictionary.export_url_json(exported), json_holds) << "URL form, " << where;
            if (json_holds) {
                KeyValueDictionary imported;
                ASSERT_TRUE(imported.import_url_json(exported)) << "URL form, " << where;
                EXPECT_TRUE(imported == dictionary) << "URL form, " << where << ": the text changed";
            }
        }
    }
}

TEST_F(KeyValueDictionaryTest, JsonFileIsTabIndentedWithEveryValueQuoted)
{
    KeyValueDictionary dictionary;
    dictionary.set_int(core::EngineString("count"), 5);
    dictionary.set_string(core::EngineString("name"), core::EngineString("Wes \"the\" Red"));
    ASSERT_TRUE(dictionary.save_json(path("d.json")));
    // The number set with set_int is written as a quoted string, like every value. Entries are in
    // key order, with " : " between name and value and "\r\n" line ends.
    EXPECT_EQ(read(path("d.json")), "{\r\n\t\"count\" : \"5\",\r\n\t\"name\" : \"Wes \\\"the\\\" Red\"\r\n}\r\n");
    KeyValueDictionary loaded;
    ASSERT_TRUE(loaded.load_json(path("d.json")));
    EXPECT_TRUE(loaded == dictionary);

    KeyValueDictionary empty;
    ASSERT_TRUE(empty.save_json(path("empty.json")));
    EXPECT_EQ(read(path("empty.json")), "{}\r\n");
    // The dictionary still holds two entries here; the check is that "{}" counts as a successful
    // load although it brings nothing.
    EXPECT_TRUE(loaded.load_json(path("empty.json"))) << "an empty dictionary loads back";

    KeyValueDictionary typed;
    // Loading is wider than saving: a leading comment and unquoted scalars are accepted, and each
    // scalar becomes its text. Null becomes an empty value under an existing key, or value() would
    // return "(absent)".
    ASSERT_TRUE(
        typed.load_json(write("typed.json", "// made by hand\n{\"a\": 1, \"b\": true, \"c\": null, \"d\": -2.5}")));
    EXPECT_EQ(value(typed, "a"), "1");
    EXPECT_EQ(value(typed, "b"), "true");
    EXPECT_EQ(value(typed, "c"), "");
    EXPECT_EQ(value(typed, "d"), "-2.5");

    KeyValueDictionary zeros;
    // The two names differ only after their zero byte, so cutting them there would merge them into
    // one entry. Loading accepts such names although save_json refuses to write them.
    ASSERT_TRUE(zeros.load_json(write("zeros.json", "{\"k\\u0000x\": \"1\", \"k\\u0000y\": \"v\\u0000w\"}")));
    EXPECT_EQ(zeros.count(), 2) << "names are kept whole, as in the binary form";
    EXPECT_EQ(zeros.get_string(whole("k\0y"), core::EngineString()), whole("v\0w"));

    KeyValueDictionary target;
    target.set_string(core::EngineString("own"), core::EngineString("1"));
    // Covers nested values, roots that are not objects, and a document that breaks off. In the
    // first text "a" is fine and comes before the list, so a count still at 1 shows that nothing
    // is added until the whole document is accepted.
    for (const char* text :
         {"{\"a\": \"1\", \"list\": [1, 2]}", "{\"o\": {\"x\": 1}}", "[1, 2]", "\"text\"", "{\"a\": ", "null"}) {
        EXPECT_FALSE(target.load_json(write("bad.json", text))) << text;
        EXPECT_EQ(target.count(), 1) << text;
    }
    // Five thousand open brackets must end in an ordinary refusal and not in a stack overflow,
    // which a parser recursing once per bracket would risk.
    EXPECT_FALSE(target.load_json(write("deep.json", "{\"a\": " + std::string(5000, '[') + "}")));
}

TEST_F(KeyValueDictionaryTest, UrlEncodedJson)
{
    KeyValueDictionary dictionary;
    dictionary.set_string(core::EngineString("a b"), core::EngineString("1&2"));
    // '&' is escaped too, so the text can stand as one query parameter.
    core::EngineString exported;
    ASSERT_TRUE(dictionary.export_url_json(exported));
    // Decoded, this is {"a b":"1&2"} and a line feed. The blank is written as %20 and not as '+',
    // and ':' is left as it is.
    EXPECT_EQ(std::string(exported.c_str()), "%7B%22a%20b%22:%221%262%22%7D%0A");

    KeyValueDictionary imported;
    ASSERT_TRUE(imported.import_url_json(exported));
    EXPECT_TRUE(imported == dictionary);
    // Import accepts what export does not write: an escaped colon and '+' for a blank. It adds to
    // the entry already imported, which is why the count below is 2 after the two refusals.
    ASSERT_TRUE(imported.import_url_json(core::EngineString("%7B%22k%22%3A%22v+w%22%7D")));
    EXPECT_EQ(value(imported, "k"), "v w") << "'+' is a blank";
    EXPECT_FALSE(imported.import_url_json(core::EngineString("%5B1%5D")));
    EXPECT_FALSE(imported.import_url_json(core::EngineString("not json")));
    EXPECT_EQ(imported.count(), 2);
    ASSERT_TRUE(KeyValueDictionary().export_url_json(exported));
    EXPECT_TRUE(imported.import_url_json(exported)) << "empty exports load back";
}

}  // namespace

}  // namespace zyn::extension
