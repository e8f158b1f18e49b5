// The registry store over the per-user key file.

#include "core/user/registry_store.h"

#include "core/log_fixture.h"
#include "platform/fs/file_system.h"
#include "platform/user_store/user_store.h"

#include <gtest/gtest.h>

namespace zyn::core {

namespace {

// Exercises the registry store's read, write and read-into calls against an ini file under a
// temporary home. The base set-up comes first, then the log is opened, because one test counts the
// lines the store logs while it makes its key. Values go in through the store itself or straight
// through the platform layer, and come back as engine strings that are empty when there is nothing
// usable to return.
class RegistryStoreTest : public LogFixture {
protected:
    void SetUp() override
    {
        LogFixture::SetUp();
        ASSERT_TRUE(open_log());
    }
    std::string key_file() const { return m_home.path() + "/.config/TorvaneKaldrinKeys.ini"; }
    int count_in_log(const std::string& text)
    {
        const std::string log = m_log->file_text();
        int count = 0;
        // The search resumes one character past the last hit, so overlapping matches count too:
        // "aa" is found twice in "aaa".
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++count;
        return count;
    }
};

TEST_F(RegistryStoreTest, MissingValueReadsEmptyAndTheKeyIsCreatedOnce)
{
    EXPECT_TRUE(read_registry_string("Language").empty());
    EXPECT_TRUE(platform::file_exists(key_file()));
    EXPECT_TRUE(read_registry_string("last_module_kaldrin").empty());
    // Both reads need the key, but only the first finds it missing.
    EXPECT_EQ(count_in_log("Creating new registry key..."), 1);
}

TEST_F(RegistryStoreTest, WritesAndReadsValues)
{
    write_registry_string("last_module_kaldrin", EngineString("Realm (Steam Workshop)"));
    write_registry_string("Language", EngineString("de"));
    EXPECT_STREQ(read_registry_string("last_module_kaldrin").c_str(), "Realm (Steam Workshop)");
    EXPECT_STREQ(read_registry_string("Language").c_str(), "de");
}

TEST_F(RegistryStoreTest, ValuesTooLongForTheBufferReadEmpty)
{
    // Written through the platform layer, so only the reading side is tested. 255 characters still
    // fit; 256 read as empty rather than cut short.
    ASSERT_TRUE(platform::write_user_value("TorvaneKaldrinKeys", "fits", std::string(255, 'a')));
    ASSERT_TRUE(platform::write_user_value("TorvaneKaldrinKeys", "too_long", std::string(256, 'a')));
    EXPECT_EQ(read_registry_string("fits").get_length(), 255);
    EXPECT_TRUE(read_registry_string("too_long").empty());
}

TEST_F(RegistryStoreTest, UnopenedKeyLeavesTheOutputAlone)
{
    // The application-data folder is a file, so the key cannot be made there.
    m_home.write_file("blocked", "");
    setenv("XDG_CONFIG_HOME", (m_home.path() + "/blocked").c_str(), 1);
    // Preset so that an untouched output can be told from one set to empty.
    EngineString value("kept");
    read_registry_string_into("Language", value);
    EXPECT_STREQ(value.c_str(), "kept");
    write_registry_string("Language", EngineString("x"));  // nothing happens
}

}  // namespace

}  // namespace zyn::core
