/*
 * Exercises the configuration store from file bytes to typed values and back. Texts are written to
 * files in the fixture's home directory, parsed into a ConfigStore, looked up by section and key,
 * then changed, merged, extracted or written out again. An entry carries a text and a file_index,
 * the number its file got when first parsed, and write_file and extract_file pick entries by that
 * number. The last two tests go through the shared config_store, which the config_get functions
 * read without being handed a store.
 */
#include "config/config_store.h"

#include <gtest/gtest.h>

#include <string>

#include "config/config_values.h"
#include "config_fixture.h"

namespace zyn::config {

namespace {

class ConfigStoreTest : public ConfigFixture {
protected:
    // Parses the bytes as one file into a fresh store.
    ConfigStore parse(const std::string& bytes, const std::string& name = "in.ini")
    {
        ConfigStore store;
        // A failed parse is reported but does not stop the test, so the store is returned either
        // way. The temporary path string lives until the whole expression ends, which keeps
        // c_str() valid during the call.
        EXPECT_TRUE(store.parse_file(write_home_file(name, bytes).c_str()));
        return store;
    }
};

std::string text_of(const ConfigStore& store, const char* section, const char* key)
{
    const ConfigEntry* e = store.find(section, key);
    return e ? std::string(e->text.c_str(), static_cast<size_t>(e->text.get_length())) : "<none>";
}

}  // namespace

TEST_F(ConfigStoreTest, LinesParseWithTheDocumentedQuirks)
{
    // Only a line that ends with its closing bracket switches section here: "[Other] ; trailing
    // comment" leaves General current, so "stays" lands there. "[]" returns to the unnamed section
    // that also holds keys placed before the first header, and "[Broken" does not leave it.
    const ConfigStore store = parse("top=level\n"
                                    "[General]\n"
                                    "  sUrl = http://example.org/a  \r\n"
                                    "iA = 7 # note\n"
                                    "iB = 7 ; a # b // c\n"
                                    "iC=5 ; note\n"
                                    "k=a=b\n"
                                    "=empty key\n"
                                    "blank =   \t\n"
                                    "no equals here\n"
                                    "[Other] ; trailing comment\n"
                                    "stays=in General\n"
                                    "[ Spaced ]\n"
                                    "x=1\n"
                                    "[]\n"
                                    "y=2\n"
                                    "[Broken\n"
                                    "z=3\n"
                                    "x=later wins");
    struct Case {
        const char* section;
        const char* key;
        const char* text;
    };
    // The text after the value is cut for iB, whose line holds ";", "#" and "//", but kept for iA
    // and iC, which hold just one of those marks. The last x replaces nothing in Spaced, because
    // it belongs to the unnamed section.
    const Case cases[] = {
        {"", "top", "level"},
        {"General", "sUrl", "http://example.org/a"},
        {"General", "iA", "7 # note"},
        {"General", "iB", "7"},
        {"General", "iC", "5 ; note"},
        {"General", "k", "a=b"},
        {"General", "", "empty key"},
        {"General", "blank", ""},
        {"General", "stays", "in General"},
        {"Spaced", "x", "1"},
        {"", "x", "later wins"},
        {"", "y", "2"},
        {"", "z", "3"},
        {"Other", "stays", "<none>"},
        {"General", "no equals here", "<none>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text_of(store, c.section, c.key), c.text) << c.section << "/" << c.key;
    EXPECT_EQ(store.sections().count(std::string_view("Other")), 0u);
    EXPECT_EQ(store.sections().count(std::string_view("Broken")), 0u);
}

TEST_F(ConfigStoreTest, ByteOrderMarkIsDroppedOnlyOnTheFirstLine)
{
    // The second mark stays part of its key. A hexadecimal escape takes in every hex digit that
    // follows, so a key starting with a digit or a to f could not be written directly after \xBF;
    // "m" and "[" end the escape.
    const ConfigStore store = parse("\xEF\xBB\xBF[A]\nk=1\n\xEF\xBB\xBFm=2\n");
    EXPECT_EQ(text_of(store, "A", "k"), "1");
    EXPECT_EQ(text_of(store, "A", "\xEF\xBB\xBFm"), "2");
    EXPECT_EQ(text_of(store, "A", "m"), "<none>");
}

TEST_F(ConfigStoreTest, FileIndicesFollowTheOrderOfFirstParse)
{
    const std::string a = write_home_file("a.ini", "[S]\nk=from a\nonly_a=1\n");
    const std::string b = write_home_file("b.ini", "[S]\nk=from b\n");
    ConfigStore store;
    EXPECT_FALSE(store.parse_file("missing.ini"));  // still receives index 0
    EXPECT_TRUE(store.parse_file(a.c_str()));
    EXPECT_TRUE(store.parse_file(b.c_str()));
    EXPECT_EQ(store.files().at("missing.ini"), 0);
    EXPECT_EQ(store.files().at(a.c_str()), 1);
    EXPECT_EQ(store.files().at(b.c_str()), 2);
    // The later parse replaces both the text and the owning index of a key that the files share.
    EXPECT_EQ(text_of(store, "S", "k"), "from b");
    EXPECT_EQ(store.find("S", "k")->file_index, 2);

    EXPECT_TRUE(store.parse_file(a.c_str()));  // re-parse: old index, wins again
    EXPECT_EQ(store.file_count(), 3);
    EXPECT_EQ(store.find("S", "k")->file_index, 1);
    EXPECT_EQ(text_of(store, "S", "k"), "from a");
}

TEST_F(ConfigStoreTest, WriteFileSortsByBytesEndsLinesWithCrLfAndKeepsOnlyItsFile)
{
    // The names are out of order on purpose. In byte order capitals come before small letters, so
    // B precedes a and b among the sections, and B precedes a and z among the keys.
    const std::string path = write_home_file("w.ini", "[b]\nz=1\nB=2\na=3\n[B]\nk=v\n[a]\nkey=x\nfree=\n"
                                                      "[]\nroot=1\n");
    ConfigStore store;
    store.parse_file(path.c_str());
    store.entry("a", "created").text = "by setter";  // index 0: this file's
    // kNoFile matches no parsed file, so this entry is left out of the output below.
    store.entry("b", "detached").file_index = ConfigStore::kNoFile;
    const std::string other = write_home_file("other.ini", "[a]\nkey=y\n[c]\nc=1\n");
    store.parse_file(other.c_str());  // takes a/key and c/c away from w.ini

    store.write_file(path.c_str());
    EXPECT_EQ(read_whole_file(path), "[]\r\nroot=1\r\n"
                                     "[B]\r\nk=v\r\n"
                                     "[a]\r\ncreated=by setter\r\nfree=\r\n"
                                     "[b]\r\nB=2\r\na=3\r\nz=1\r\n");
}

TEST_F(ConfigStoreTest, WriteFileOfAnUnknownPathCreatesNothing)
{
    ConfigStore store;
    // The new entry has index 0, but no file has been parsed, so the path has no index that could
    // match it.
    store.entry("S", "k").text = "v";
    const std::string path = home_path("never_parsed.ini");
    store.write_file(path.c_str());
    EXPECT_EQ(read_whole_file(path), "<missing>");

    // A known path left with no entries of its own is emptied.
    const std::string known = write_home_file("known.ini", "[S]\nk=1\n");
    ConfigStore other;
    other.parse_file(known.c_str());
    // Parsing later.ini moves S/k to index 1. Nothing is left for known.ini, and not even the
    // section header is written.
    other.parse_file(write_home_file("later.ini", "[S]\nk=2\n").c_str());
    other.write_file(known.c_str());
    EXPECT_EQ(read_whole_file(known), "");
}

TEST_F(ConfigStoreTest, WriteKeepsNamesOnlyUpToTheirFirstZeroByte)
{
    ConfigStore store;
    // Parsing registers the path even with no file behind it, as index 0, so the entry created
    // next belongs to z.ini and is written there.
    store.parse_file(home_path("z.ini").c_str());
    core::EngineString& text = store.entry("S", "k").text;
    // The explicit length of 5 carries the zero byte and "cd" into the text; the file still
    // receives only "ab".
    text.append_bytes("ab\0cd", 5);
    store.write_file(home_path("z.ini").c_str());
    EXPECT_EQ(read_whole_file(home_path("z.ini")), "[S]\r\nk=ab\r\n");
}

TEST_F(ConfigStoreTest, MergeCopiesTextsAndExtractTakesOneFile)
{
    const std::string a = write_home_file("a.ini", "[S]\nk=1\nm=2\n");
    const std::string b = write_home_file("b.ini", "[S]\nm=3\n[T]\nn=4\n");
    ConfigStore store;
    store.parse_file(a.c_str());
    store.parse_file(b.c_str());

    // S/m comes along because b.ini was parsed last and took it over from a.ini. The extracted
    // store knows no files, and its entries restart at index 0, although b.ini had index 1 in the
    // source.
    const ConfigStore only_b = store.extract_file(b.c_str());
    EXPECT_TRUE(only_b.files().empty());
    EXPECT_EQ(text_of(only_b, "S", "m"), "3");
    EXPECT_EQ(text_of(only_b, "T", "n"), "4");
    EXPECT_EQ(text_of(only_b, "S", "k"), "<none>");
    EXPECT_EQ(only_b.find("T", "n")->file_index, 0);
    EXPECT_TRUE(store.extract_file("unknown.ini").sections().empty());

    ConfigStore target;
    // The failed parse uses up index 0, so y.ini gets 1. An index copied from only_b would be 0
    // and would show up in the check of S/m.
    target.parse_file("x.ini");
    target.parse_file(write_home_file("y.ini", "[S]\nm=old\n").c_str());
    target.merge(only_b);
    EXPECT_EQ(text_of(target, "S", "m"), "3");
    EXPECT_EQ(target.find("S", "m")->file_index, 1);  // indices are not copied
    EXPECT_EQ(target.find("T", "n")->file_index, 0);  // new entries start at 0
}

TEST_F(ConfigStoreTest, GettersNeverInsertAndSettersCreateForTheUserFile)
{
    EXPECT_EQ(config_get_int("Battle", "iMissing", 12), 12);
    EXPECT_EQ(std::string(config_get_string("Battle", "sMissing", "dflt").c_str()), "dflt");
    EXPECT_TRUE(config_store.sections().empty());

    config_set_float(config_store, "Battle", "fX", 75.0f);
    EXPECT_EQ(text_of(config_store, "Battle", "fX"), "75.000000");
    EXPECT_EQ(config_store.find("Battle", "fX")->file_index, 0);

    // Any index other than 0 would do here: it shows that a setter changes the text of an existing
    // entry and leaves its owner alone.
    config_store.entry("Battle", "fX").file_index = 3;
    config_set_float(config_store, "Battle", "fX", 1.0f);
    EXPECT_EQ(config_store.find("Battle", "fX")->file_index, 3);

    config_detach_setting("Battle", "fX");
    EXPECT_EQ(config_store.find("Battle", "fX")->file_index, ConfigStore::kNoFile);

    // Lookups are exact and case-sensitive.
    EXPECT_EQ(config_get_float("battle", "fX", -1.0f), -1.0f);
    EXPECT_EQ(config_get_float("Battle", "fx", -1.0f), -1.0f);
    // Detaching only removes the owning file; the value can still be read.
    EXPECT_EQ(config_get_float("Battle", "fX", -1.0f), 1.0f);
}

TEST_F(ConfigStoreTest, TypedValuesRoundTripThroughTheStore)
{
    config_set_hex(config_store, "S", "u", 255u);
    config_set_bool(config_store, "S", "b", true);
    // A lone semicolon is kept because the setter stores the text directly, without passing
    // through the line parser.
    config_set_char(config_store, "S", "c", ';');
    config_set_ivec2(config_store, "S", "vi", IntPair{800, 600});
    core::Vec3 offset;
    offset.x = 0.0f;
    offset.y = -0.37f;
    offset.z = -0.04f;
    config_set_vec3(config_store, "S", "v3", offset);
    EXPECT_EQ(text_of(config_store, "S", "u"), "0xff");
    EXPECT_EQ(config_get_hex("S", "u", 0), 255u);
    EXPECT_TRUE(config_get_bool("S", "b", false));
    EXPECT_EQ(config_get_char("S", "c", 'x'), ';');
    EXPECT_EQ(config_get_ivec2("S", "vi", {}).y, 600);
    EXPECT_EQ(config_get_vec3("S", "v3", core::Vec3()).y, -0.37f);
}

}  // namespace zyn::config
