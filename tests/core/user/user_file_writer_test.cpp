// Files of the user's are replaced whole or not at all: the shared writer,
// and the key=value files and the registry store that go through it or the
// same file layer.

#include "core/user/user_file_writer.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <functional>
#include <filesystem>
#include <string>

#include "core/files/key_value_text.h"
#include "core/log_fixture.h"
#include "core/user/registry_store.h"
#include "support/forked_child.h"

namespace zyn::core {

namespace {

class UserFileWriterTest : public LogFixture {
protected:
    void SetUp() override
    {
        LogFixture::SetUp();
        log_settings().threaded = false;
    }

    // Bytes no file of the child may grow past: room for its log lines, not
    // for the big texts saved (a full disk answers the same way).
    static constexpr rlim_t kFileSizeLimit = 1024;
    static std::string big_text() { return std::string(4 * kFileSizeLimit, 'x'); }

    // Runs the save in a child under the file-size limit, and returns the log the child wrote.
    std::string save_without_room(const std::function<void()>& save)
    {
        const test_support::ChildResult child = test_support::run_in_child([&] {
            (void)open_log();
            signal(SIGXFSZ, SIG_IGN);  // as the crash handlers set it up in the program
            const rlimit limit{kFileSizeLimit, kFileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
            save();
            _exit(0);
        });
        EXPECT_TRUE(child.exited) << child.error_output;
        return read_text(log_path());
    }

    static bool temporary_files_in(const std::string& folder)
    {
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().filename().string().find(".tmp") != std::string::npos)
                return true;
        return false;
    }
};

TEST_F(UserFileWriterTest, ASaveReplacesTheWholeFile)
{
    const std::string path = m_home.write_file("settings.ini", "old contents that are longer");
    ASSERT_TRUE(open_log());
    EXPECT_TRUE(save_user_file(path.c_str(), "new"));
    EXPECT_EQ(read_text(path), "new");
    EXPECT_FALSE(temporary_files_in(m_home.path()));
}

TEST_F(UserFileWriterTest, AFailedSaveKeepsTheOldFileAndIsLogged)
{
    struct Case {
        const char* name;
        std::function<bool(const std::string& path)> save;
    };
    const Case cases[] = {
        {"the shared writer", [](const std::string& path) { return save_user_file(path.c_str(), big_text()); }},
        {"key=value files (key bindings)",
         [](const std::string& path) {
             KeyValueMap entries;
             entries[EngineString("key")] = EngineString(big_text().c_str());
             return save_key_value_text(path.c_str(), entries);
         }},
    };
    for (const Case& c : cases) {
        const std::string path = m_home.write_file("controls.ini", "old=1\r\n");
        const std::string log = save_without_room([&] { (void)c.save(path); });
        EXPECT_EQ(read_text(path), "old=1\r\n") << c.name;
        EXPECT_NE(log.find("WARNING: Could not save " + path + ": File too large; the old file was kept"),
                  std::string::npos)
            << c.name << ": " << log;
        EXPECT_FALSE(temporary_files_in(m_home.path())) << c.name;
    }
}

TEST_F(UserFileWriterTest, AFailedRegistryWriteKeepsTheOldValuesAndIsLogged)
{
    ASSERT_TRUE(open_log());
    write_registry_string("Language", EngineString("de"));
    close_log();
    const std::string log = save_without_room(
        [] { write_registry_string("Language", EngineString(big_text().c_str())); });
    EXPECT_STREQ(read_registry_string("Language").c_str(), "de");
    EXPECT_NE(log.find("WARNING: Could not save the registry value Language"), std::string::npos) << log;
}

}  // namespace

}  // namespace zyn::core
