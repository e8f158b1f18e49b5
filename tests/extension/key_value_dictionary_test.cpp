// The dictionary and its four forms: golden files of each form, round trips,
// typed access, and files that are refused whole.

#include "extension/key_value_dictionary.h"

#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

class KeyValueDictionaryTest : public ::testing::Test {
protected:
    // Only builds the name and creates no file, so it also serves for files that must be missing.
    EngineString path(const std::string& name) const { return EngineString((m_home.path() + "/" + name).c_str()); }
    EngineString write(const std::string& name, const std::string& bytes) const
    {
        return EngineString(m_home.write_file(name, bytes).c_str());
    }
    static std::string read(const EngineString& file)
    {
        // Binary mode keeps the line ends as they are on disk, so "\r\n" can be compared byte for
        // byte.
        std::ifstream in(file.c_str(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    static std::string value(const KeyValueDictionary& dictionary, const char* key)
    {
        // get_string can return a reference to the fallback, which is a temporary here. The text
        // is copied into the result before that temporary is gone.
        return dictionary.get_string(EngineString(key), EngineString("(absent)")).c_str();
    }

    // The test framework builds a new fixture for each test, so files of one test are not seen by
    // another.
    TempHome m_home;
};

TEST_F(KeyValueDictionaryTest, AccessorsFollowKeyOrder)
{
    KeyValueDictionary dictionary;
    dictionary.set_string(EngineString("b"), EngineString("two"));
    dictionary.set_int(EngineString("a"), -5);
    dictionary.set_string(EngineString("c"), EngineString("99999999999"));
    dictionary.set_string(EngineString("d"), EngineString("12abc"));
    const EngineString fallback("none");
    EXPECT_EQ(dictionary.count(), 4);
    // A negative index counts as the first, while an index equal to the count gives the fallback.
    EXPECT_TRUE(dictionary.key_at(-3, fallback) == "a");
    EXPECT_TRUE(dictionary.key_at(1, fallback) == "b");
    EXPECT_TRUE(dictionary.key_at(4, fallback) == "none");
    EXPECT_EQ(dictionary.get_int(EngineString("a"), 0), -5);
    EXPECT_EQ(dictionary.get_int(EngineString("b"), 7), 0);           // no digits
    EXPECT_EQ(dictionary.get_int(EngineString("c"), 0), 2147483647);  // saturated
    EXPECT_EQ(dictionary.get_int(EngineString("d"), 0), 12);
    EXPECT_EQ(dictionary.get_int(EngineString("x"), 7), 7);
    // The addresses are compared: a missing key returns the caller's own fallback and not a copy,
    // so the fallback must outlive the use of the result.
    EXPECT_EQ(&dictionary.get_string(EngineString("x"), fallback), &fallback);
    dictionary.remove(EngineString("b"));
    // Removing an unknown key does nothing, so only b goes and 4 becomes 3.
    dictionary.remove(EngineString("missing"));
    EXPECT_FALSE(dictionary.contains(EngineString("b")));
    EXPECT_EQ(dictionary.count(), 3);
}

TEST_F(KeyValueDictionaryTest, PositionsAreNineNumbers)
{
    KeyValueDictionary dictionary;
    Position fallback;
    fallback.origin = {9.0f, 9.0f, 9.0f, 0.0f};
    struct Case {
        const char* text;
        bool read;
    };
    // Empty pieces between commas are skipped, so "1,,2,..." still has nine numbers. Three numbers
    // or ten are refused and give the fallback.
    const Case cases[] = {{"1,2,3,0,1,0,0,0,1", true}, {"1,,2,3,0,1,0,0,0,1", true}, {"1,2,3", false},
                          {"1,2,3,0,1,0,0,0,1,5", false}};
    for (const Case& c : cases) {
        dictionary.set_string(EngineString("p"), EngineString(c.text));
        const Position p = dictionary.get_position(EngineString("p"), fallback);
        if (!c.read) {
            EXPECT_TRUE(p.equals(fallback)) << c.text;
            continue;
        }
        EXPECT_EQ(p.origin.x, 1.0f) << c.text;
        EXPECT_EQ(p.origin.z, 3.0f) << c.text;
        // The numbers are the origin, then f, then u. In this text f is (0, 1, 0) and u is (0, 0,
        // 1).
        EXPECT_EQ(p.f.y, 1.0f) << c.text;
        EXPECT_EQ(p.u.z, 1.0f) << c.text;
        // s is not among the nine numbers. The value expected here agrees with f cross u, which is
        // (1, 0, 0).
        EXPECT_EQ(p.s.x, 1.0f) << c.text;
    }
    EXPECT_TRUE(dictionary.get_position(EngineString("absent"), fallback).equals(fallback));

    Position frame;
    // These fractions are exact both in binary and in six decimals, so the position read back can
    // be compared for equality.
    frame.origin = {1.5f, -2.0f, 0.25f, 0.0f};
    dictionary.set_position(EngineString("frame"), frame);
    EXPECT_EQ(value(dictionary, "frame"),
              "1.500000,-2.000000,0.250000,0.000000,1.000000,0.000000,0.000000,0.000000,1.000000");
    EXPECT_TRUE(dictionary.get_position(EngineString("frame"), fallback).equals(frame));
}

TEST_F(KeyValueDictionaryTest, TextFileWithMarkCommentsAndLineEnds)
{
    // Two of these lines have no equals sign, "[section]" and "no equals sign", and are skipped
    // without failing the load. The line that starts with an equals sign is kept under the empty
    // key.
    const std::string golden =
        "\xEF\xBB\xBFname = x\r\n"
        "key=a=b\r\n"
        "semicolon = b ; c\r\n"
        "link = http://host/ // not a comment\r\n"
        "all = 1 // x ; y # z\r\n"
        "[section]\r\n"
        "no equals sign\r\n"
        " = empty key\r\n"
        "\xEF\xBB\xBFsecond=1\r\n";
    KeyValueDictionary dictionary;
    dictionary.set_string(EngineString("kept"), EngineString("yes"));
    ASSERT_TRUE(dictionary.load_text(write("golden.ini", golden)));
    EXPECT_EQ(value(dictionary, "name"), "x") << "the mark is dropped on the first line";
    EXPECT_EQ(value(dictionary, "key"), "a=b");
    EXPECT_EQ(value(dictionary, "semicolon"), "b ; c") << "one marker alone is no comment";
    EXPECT_EQ(value(dictionary, "link"), "http://host/ // not a comment");
    EXPECT_EQ(value(dictionary, "all"), "1") << "all three markers cut before the earliest";
    EXPECT_EQ(value(dictionary, ""), "empty key");
    EXPECT_EQ(value(dictionary, "\xEF\xBB\xBFsecond"), "1") << "the mark stays on a later line";
    EXPECT_EQ(value(dictionary, "kept"), "yes") << "loading adds";
    // Seven lines of the file give a pair, and the key set beforehand makes eight.
    EXPECT_EQ(dictionary.count(), 8);

    KeyValueDictionary small;
    small.set_string(EngineString("b"), EngineString("two"));
    small.set_int(EngineString("a"), 1);
    small.save_text(path("small.ini"));
    // Saving writes no mark and no blanks around the equals sign, and the keys come out sorted
    // whatever order they were set in.
    EXPECT_EQ(read(path("small.ini")), "a=1\r\nb=two\r\n");
}

TEST_F(KeyValueDictionaryTest, BinaryFileKeepsWhatTextCannot)
{
    KeyValueDictionary dictionary;
    dictionary.set_string(EngineString("a"), EngineString("1"));
    dictionary.set_string(EngineString("k=ey"), EngineString(" line\nbreak "));
    dictionary.save_binary(path("d.zyndict"));
    // After the four opening bytes come the format number 2 and the pair count 2. Each pair is the
    // key length, the value length and then both texts with no end byte, for example 4 and 12
    // before "k=ey" and its value. Numbers take four bytes, lowest first. The lengths passed to
    // std::string are needed because the literals contain zero bytes.
    const std::string golden = std::string("\x44\x4E\x59\x5A\x02\0\0\0\x02\0\0\0", 12) +
                               std::string("\x01\0\0\0\x01\0\0\0" "a1", 10) +
                               std::string("\x04\0\0\0\x0C\0\0\0" "k=ey line\nbreak ", 24);
    EXPECT_EQ(read(path("d.zyndict")), golden);
    KeyValueDictionary loaded;
    ASSERT_TRUE(loaded.load_binary(path("d.zyndict")));
    EXPECT_TRUE(loaded == dictionary);

    // The text form loses both.
    dictionary.save_text(path("d.ini"));
    // The saved line "k=ey= line" comes back as key "k" with value "ey= line", and the rest after
    // the line break has no equals sign and is lost.
    KeyValueDictionary from_text;
    ASSERT_TRUE(from_text.load_text(path("d.ini")));
    EXPECT_FALSE(from_text == dictionary);

    std::string newer = golden;
    // Byte 4 is the format number. 3 is refused, while the file below with 1 still loads.
    newer[4] = 3;
    std::string zero_inside = std::string("\x44\x4E\x59\x5A\x01\0\0\0\x01\0\0\0", 12) +
                              std::string("\x03\0\0\0\x03\0\0\0" "a\0bc\0d", 14);
    KeyValueDictionary target;
    target.set_string(EngineString("own"), EngineString("1"));
    EXPECT_FALSE(target.load_binary(write("newer.zyndict", newer)));
    // This file has the right opening bytes but ends before the rest of its header.
    EXPECT_FALSE(target.load_binary(write("other.zyndict", "DNYZ")));
    EXPECT_FALSE(target.load_binary(path("missing.zyndict")));
    // None of the three failed loads touched the pair that was already there.
    EXPECT_EQ(target.count(), 1);
    ASSERT_TRUE(target.load_binary(write("zero.zyndict", zero_inside)));
    EXPECT_EQ(value(target, "a"), "c") << "key and value end at their first zero byte";
}

TEST_F(KeyValueDictionaryTest, JsonFileIsTabIndentedWithEveryValueQuoted)
{
    KeyValueDictionary dictionary;
    dictionary.set_int(EngineString("count"), 5);
    dictionary.set_string(EngineString("name"), EngineString("Wes \"the\" Red"));
    dictionary.save_json(path("d.json"));
    // The quotes inside the value are escaped, the line ends are "\r\n" and the number 5 is
    // written as text.
    EXPECT_EQ(read(path("d.json")), "{\r\n\t\"count\" : \"5\",\r\n\t\"name\" : \"Wes \\\"the\\\" Red\"\r\n}\r\n");
    KeyValueDictionary loaded;
    ASSERT_TRUE(loaded.load_json(path("d.json")));
    EXPECT_TRUE(loaded == dictionary);

    KeyValueDictionary empty;
    empty.save_json(path("empty.json"));
    EXPECT_EQ(read(path("empty.json")), "{}\r\n");
    // Success is what counts here: "{}" is a valid object with no pairs, not an error.
    EXPECT_TRUE(loaded.load_json(path("empty.json"))) << "an empty dictionary loads back";

    KeyValueDictionary typed;
    // Files written by hand may hold comments and unquoted values. Numbers and true become their
    // text, and null becomes the empty text.
    ASSERT_TRUE(
        typed.load_json(write("typed.json", "// made by hand\n{\"a\": 1, \"b\": true, \"c\": null, \"d\": -2.5}")));
    EXPECT_EQ(value(typed, "a"), "1");
    EXPECT_EQ(value(typed, "b"), "true");
    EXPECT_EQ(value(typed, "c"), "");
    EXPECT_EQ(value(typed, "d"), "-2.5");

    KeyValueDictionary zeros;
    // Both names are cut to "k", so they fall on one key and the later value wins, itself cut to
    // "v".
    ASSERT_TRUE(zeros.load_json(write("zeros.json", "{\"k\\u0000x\": \"1\", \"k\\u0000y\": \"v\\u0000w\"}")));
    EXPECT_EQ(zeros.count(), 1) << "names end at their first zero byte, as in the binary form";
    EXPECT_EQ(value(zeros, "k"), "v");

    KeyValueDictionary target;
    target.set_string(EngineString("own"), EngineString("1"));
    // The first text has a good pair before the list. The count of 1 shows that nothing is added
    // until the whole file has been accepted.
    for (const char* text :
         {"{\"a\": \"1\", \"list\": [1, 2]}", "{\"o\": {\"x\": 1}}", "[1, 2]", "\"text\"", "{\"a\": ", "null"}) {
        EXPECT_FALSE(target.load_json(write("bad.json", text))) << text;
        EXPECT_EQ(target.count(), 1) << text;
    }
    // 5000 open brackets must end in a plain refusal, however deep the nesting goes.
    EXPECT_FALSE(target.load_json(write("deep.json", "{\"a\": " + std::string(5000, '[') + "}")));
}

TEST_F(KeyValueDictionaryTest, UrlEncodedJson)
{
    KeyValueDictionary dictionary;
    // The blank becomes %20 and the colon stays as it is. The JSON is on one line with a line end
    // after it, the final %0A.
    dictionary.set_string(EngineString("a b"), EngineString("1&2"));
    // '&' is escaped too, so the text can stand as one query parameter.
    EXPECT_EQ(std::string(dictionary.export_url_json().c_str()), "%7B%22a%20b%22:%221%262%22%7D%0A");

    KeyValueDictionary imported;
    ASSERT_TRUE(imported.import_url_json(dictionary.export_url_json()));
    EXPECT_TRUE(imported == dictionary);
    // This import adds to what is there, so the dictionary now holds "a b" and "k".
    ASSERT_TRUE(imported.import_url_json(EngineString("%7B%22k%22%3A%22v+w%22%7D")));
    EXPECT_EQ(value(imported, "k"), "v w") << "'+' is a blank";
    EXPECT_FALSE(imported.import_url_json(EngineString("%5B1%5D")));
    EXPECT_FALSE(imported.import_url_json(EngineString("not json")));
    // The two refused texts changed nothing, neither the array nor the text that is not JSON.
    EXPECT_EQ(imported.count(), 2);
    EXPECT_TRUE(imported.import_url_json(KeyValueDictionary().export_url_json())) << "empty exports load back";
}

}  // namespace
