// The key=value text format: line rules on reading, key order on writing.

#include "core/files/key_value_text.h"

#include "platform/fs/file_system.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

namespace zyn::core {

namespace {

// Goes through real files in a temporary folder, since loading and saving both work on paths.
class KeyValueTextTest : public testing::Test {
protected:
    // Loads the text into a fresh map. The check is an EXPECT because gtest's ASSERT macros return
    // without a value and so cannot be used in a function that returns one.
    KeyValueMap load(const std::string& text)
    {
        const std::string path = home.write_file("dict.txt", text);
        KeyValueMap entries;
        EXPECT_TRUE(load_key_value_text(EngineString(path.c_str()), entries));
        return entries;
    }
    static std::string value_of(const KeyValueMap& entries, const char* key)
    {
        const auto found = entries.find(std::string_view(key));
        // The marker text keeps an absent key apart from a key whose value is empty.
        return found == entries.end() ? "<missing>" : found->second.c_str();
    }
    test_support::TempHome home;
};

TEST_F(KeyValueTextTest, LineRules)
{
    struct Case {
        const char* text;
        const char* key;
        const char* value;
    };
    // Only the first '=' splits the line, so "key=a=b" keeps "a=b". A comment is cut only when
    // "//", ';' and '#' all occur: the url has "//" alone and stays whole, while "1 // x ; y # z"
    // is cut at the "//" and then trimmed to "1".
    const Case cases[] = {
        {"key = value\n", "key", "value"},
        {"key=a=b\n", "key", "a=b"},
        {"\xEF\xBB\xBFname=x\n", "name", "x"},
        {"  \t k \t=\t v  \r\n", "k", "v"},
        {"a = b ; c\n", "a", "b ; c"},  // one marker alone stays
        {"url = http://x//y\n", "url", "http://x//y"},
        {"a = 1 // x ; y # z\n", "a", "1"},  // all three: cut at the earliest
        {"= x\n", "", "x"},                  // the empty key is allowed
        {"last = no line feed", "last", "no line feed"},
    };
    for (const Case& c : cases) {
        const KeyValueMap entries = load(c.text);
        EXPECT_EQ(value_of(entries, c.key), c.value) << c.text;
        // A single entry shows that no part of the line was taken for another key.
        EXPECT_EQ(entries.size(), 1u) << c.text;
    }
}

TEST_F(KeyValueTextTest, IgnoredLinesAndLaterValuesWin)
{
    // The section line, the empty line and the line without '=' add nothing. The two k lines share
    // one entry, which with the x key and the marked second key makes three.
    const KeyValueMap entries = load("[section]\n\nno equals here\nk=1\nk=2\nx\xEF\xBB\xBF=not first\n"
                                     "\xEF\xBB\xBFsecond=kept\n");
    EXPECT_EQ(value_of(entries, "k"), "2");
    EXPECT_EQ(value_of(entries, "\xEF\xBB\xBFsecond"), "kept");  // the mark is dropped on the first line only
    EXPECT_EQ(entries.size(), 3u);
}

TEST_F(KeyValueTextTest, LoadingAddsToWhatIsThereAndMissingFileChangesNothing)
{
    KeyValueMap entries;
    entries.emplace(EngineString("old"), EngineString("1"));
    // This key is in the file as well, so its value must be replaced, while "old" is not in the
    // file and must survive.
    entries.emplace(EngineString("k"), EngineString("old value"));
    EXPECT_FALSE(load_key_value_text(EngineString((home.path() + "/missing.txt").c_str()), entries));
    EXPECT_EQ(entries.size(), 2u);
    const std::string path = home.write_file("d.txt", "k=new\n");
    EXPECT_TRUE(load_key_value_text(EngineString(path.c_str()), entries));
    EXPECT_EQ(value_of(entries, "old"), "1");
    EXPECT_EQ(value_of(entries, "k"), "new");
}

TEST_F(KeyValueTextTest, SavesInByteOrderAndReadsBackWhole)
{
    KeyValueMap entries;
    // The entries go in out of order, so the sorted file cannot be a result of insertion order. A
    // shorter key comes before a longer one it begins, as "a" before "ab". The byte 0xC3 must
    // compare as unsigned to land last; as a signed char it would be negative and sort before '!'.
    entries.emplace(EngineString("b"), EngineString("2"));
    entries.emplace(EngineString("ab"), EngineString("x y"));
    entries.emplace(EngineString("a"), EngineString("1"));
    entries.emplace(EngineString("\xC3\xA9"), EngineString("high byte last"));
    entries.emplace(EngineString("!first"), EngineString("v"));
    const std::string path = home.path() + "/out.txt";
    EXPECT_TRUE(save_key_value_text(EngineString(path.c_str()), entries));
    EXPECT_EQ(platform::read_file(path), "!first=v\r\na=1\r\nab=x y\r\nb=2\r\n\xC3\xA9=high byte last\r\n");

    KeyValueMap back;
    ASSERT_TRUE(load_key_value_text(EngineString(path.c_str()), back));
    EXPECT_EQ(back, entries);

    // An entry that would come back trimmed is not written at all.
    entries.emplace(EngineString(" spaced"), EngineString("v"));
    // One unsuitable entry refuses the whole save, and the file from the earlier save keeps its
    // content.
    EXPECT_FALSE(save_key_value_text(EngineString(path.c_str()), entries));
    EXPECT_EQ(platform::read_file(path), "!first=v\r\na=1\r\nab=x y\r\nb=2\r\n\xC3\xA9=high byte last\r\n");
}

TEST_F(KeyValueTextTest, SaveToAFolderThatCannotHoldTheFileWritesNothing)
{
    KeyValueMap entries;
    entries.emplace(EngineString("a"), EngineString("1"));
    // The failure is reported through the return value, and no file appears at the path.
    EXPECT_FALSE(save_key_value_text(EngineString((home.path() + "/no/such/folder/out.txt").c_str()), entries));
    EXPECT_FALSE(platform::file_exists(home.path() + "/no/such/folder/out.txt"));
}

}  // namespace

}  // namespace zyn::core
