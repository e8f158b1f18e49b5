/*
 * Writes and reads named values kept per key in a text file, and checks the file's exact content
 * as well as the values read back. Each key has its own .ini file in the config folder, with one
 * name=value line per value. A write replaces the line of its name or adds one at the end, and
 * leaves the other lines in place. Names and keys that could break this format or leave the folder
 * are refused before any file is made.
 */
#include "platform/user_store/user_store.h"

#include "platform/fs/file_system.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

namespace zyn::platform {

namespace {

const char* const kKey = "TorvaneKaldrinKeys";

// Each test gets a fresh temporary home, so it starts without a store file.
class UserStoreTest : public testing::Test {
protected:
    std::string store_file() const { return home.path() + "/.config/TorvaneKaldrinKeys.ini"; }
    test_support::TempHome home;
};

TEST_F(UserStoreTest, ReadsWhatWasWrittenAndKeepsOtherValues)
{
    EXPECT_EQ(platform::read_user_value(kKey, "Language"), std::nullopt);  // no file yet
    ASSERT_TRUE(platform::write_user_value(kKey, "last_module_kaldrin", "Native"));
    ASSERT_TRUE(platform::write_user_value(kKey, "Language", "de"));
    ASSERT_TRUE(platform::write_user_value(kKey, "last_module_kaldrin", "Realm (Steam Workshop)"));
    ASSERT_TRUE(platform::write_user_value(kKey, "equation", "a=b=c"));

    EXPECT_EQ(platform::read_user_value(kKey, "last_module_kaldrin"), "Realm (Steam Workshop)");
    EXPECT_EQ(platform::read_user_value(kKey, "Language"), "de");
    // A line is split at its first '=', so values may contain more of them.
    EXPECT_EQ(platform::read_user_value(kKey, "equation"), "a=b=c");
    // Names are case-sensitive: "language" doesn't find "Language".
    EXPECT_EQ(platform::read_user_value(kKey, "language"), std::nullopt);
    EXPECT_EQ(platform::read_user_value(kKey, "Missing"), std::nullopt);
    // The module name was written twice but has one line, still in its first place.
    EXPECT_EQ(platform::read_file(store_file()),
              "last_module_kaldrin=Realm (Steam Workshop)\nLanguage=de\nequation=a=b=c\n");
}

TEST_F(UserStoreTest, ReadsAHandWrittenFileAndKeepsItsOtherLines)
{
    ASSERT_TRUE(platform::make_folders(home.path() + "/.config"));
    ASSERT_TRUE(platform::write_file(store_file(), "# written by hand\r\nLanguage=fr\r\nempty=\r\n"));
    EXPECT_EQ(platform::read_user_value(kKey, "Language"), "fr");
    EXPECT_EQ(platform::read_user_value(kKey, "empty"), "");
    ASSERT_TRUE(platform::write_user_value(kKey, "Language", "en"));
    // Reading drops the carriage returns, and a write stores the whole file with plain line feeds,
    // comment line included.
    EXPECT_EQ(platform::read_file(store_file()), "# written by hand\nLanguage=en\nempty=\n");
}

TEST_F(UserStoreTest, RefusesKeysNamesAndValuesThatWouldBreakOutOrCorruptTheFile)
{
    struct Case {
        std::string key;
        std::string name;
        std::string value;
    };
    // The explicit lengths 7 and 9 keep the zero byte inside the strings; built from the literal
    // alone, they would end at "nul" and be valid.
    const Case cases[] = {
        {"", "n", "v"},
        {".", "n", "v"},
        {"..", "n", "v"},
        {"../outside", "n", "v"},
        {"sub/key", "n", "v"},
        {"..\\outside", "n", "v"},
        {std::string("nul\0key", 7), "n", "v"},
        {std::string(201, 'k'), "n", "v"},
        {kKey, "a=b", "v"},
        {kKey, "line\nbreak", "v"},
        {kKey, "n", "two\nlines"},
        {kKey, "n", "carriage\rreturn"},
        {kKey, "n", std::string("nul\0value", 9)},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(platform::write_user_value(c.key, c.name, c.value)) << c.key << " / " << c.name;
    }
    EXPECT_EQ(platform::read_user_value("../outside", "n"), std::nullopt);
    EXPECT_FALSE(platform::file_exists(home.path() + "/outside.ini"));
    // No case may leave a file behind, even those with a valid key and a bad name or value.
    EXPECT_FALSE(platform::file_exists(store_file()));
}

}  // namespace

namespace {

// Opening an existing key reports created as false and must not empty its file, so the language
// written in between is still there. A key that would leave the folder can't be opened.
TEST(UserStoreKeyTest, OpeningMakesTheKeyFileOnce)
{
    test_support::TempHome home;
    bool created = false;
    ASSERT_TRUE(platform::open_user_key("TorvaneKaldrinKeys", &created));
    EXPECT_TRUE(created);
    EXPECT_EQ(platform::read_file(home.path() + "/.config/TorvaneKaldrinKeys.ini"), "");
    ASSERT_TRUE(platform::write_user_value("TorvaneKaldrinKeys", "Language", "de"));
    ASSERT_TRUE(platform::open_user_key("TorvaneKaldrinKeys", &created));
    EXPECT_FALSE(created);
    EXPECT_EQ(platform::read_user_value("TorvaneKaldrinKeys", "Language"), "de");
    EXPECT_FALSE(platform::open_user_key("../escape", &created));
}

}  // namespace

}  // namespace zyn::platform
