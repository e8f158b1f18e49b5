/*
 * Checks what closing the log leaves on disk: the name and place of the stored copy, and which
 * older copies in the same folder survive. A test adjusts the settings and plants older files
 * first, then opens the log, and last calls close_log_and_store, whose returned path is compared
 * with the expected one or with the folder's listing. An empty path means that no copy was kept.
 * The fixture's fixed clock makes the time stamp in the names predictable, while the age of
 * planted files comes from their modification time.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>

#include "core/log_fixture.h"

namespace zyn::core {

namespace fs = std::filesystem;

namespace {

class StoredLogTest : public LogFixture {
protected:
    // Only builds the path and creates nothing, so a test can also use it to show that the folder
    // was never made.
    [[nodiscard]] std::string logs_folder() const { return m_home.path() + "/Logs"; }

    // A file in the folder, last written `hours_ago` hours ago.
    void write_aged(const std::string& folder, const std::string& name, int hours_ago) const
    {
        // write_file is given a path relative to the home, so the absolute folder is cut down
        // first: home + "/Logs" becomes "Logs". The name doubles as the content.
        const std::string path = m_home.write_file(fs::path(folder).lexically_relative(m_home.path()) / name, name);
        // Has to follow the write, which stamps the file with the current time. The age counts
        // from the real clock, not from the fixed log clock.
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(hours_ago));
    }

    // Returns a set because directory iteration has no defined order. Comparing whole sets catches
    // a file wrongly deleted as well as one wrongly kept. The folder must exist, or the iterator
    // throws.
    static std::set<std::string> names_in(const std::string& folder)
    {
        std::set<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        return names;
    }
};

TEST_F(StoredLogTest, ClosingKeepsACopyNamedAfterTheClosingTime)
{
    ASSERT_TRUE(open_log());
    log_message("played a while");
    const EngineString copy = close_log_and_store(nullptr);

    EXPECT_FALSE(is_log_open());
    EXPECT_EQ(std::string(copy.c_str()), logs_folder() + "/qel_log_07.03.2024_09.05.03.txt");
    // The copy holds the closing line too, so that line has to be written before the copy is made.
    // The log itself stays in place with the same content.
    const std::vector<std::string> expected = {"09:05:03 - played a while", "09:05:03 - Closing log file..."};
    EXPECT_EQ(read_lines(copy.c_str()), expected);
    EXPECT_EQ(read_lines(log_path()), expected);
}

TEST_F(StoredLogTest, ACrashCopyCarriesTheCrashTimeAndSuffix)
{
    log_settings().backup_on_exit = false;  // applies to normal closing only
    ASSERT_TRUE(open_log());
    // The fields run from second to year: second 1, minute 2, hour 3, day 4, month 5 give
    // 04.05.2023_03.02.01. The name takes this time and not the fixed clock's.
    const CrashTime crash = {1, 2, 3, 4, 5, 2023};
    const EngineString copy = close_log_and_store(&crash);
    EXPECT_EQ(std::string(copy.c_str()), logs_folder() + "/qel_log_04.05.2023_03.02.01_crash.txt");
    EXPECT_TRUE(fs::exists(copy.c_str()));
}

TEST_F(StoredLogTest, NoBackupOnExitKeepsNoCopy)
{
    log_settings().backup_on_exit = false;
    ASSERT_TRUE(open_log());
    EXPECT_TRUE(close_log_and_store(nullptr).empty());
    EXPECT_FALSE(is_log_open());
    // Without a copy to store, not even the folder may appear.
    EXPECT_FALSE(fs::exists(logs_folder()));
}

TEST_F(StoredLogTest, DefaultSettingsStoreInLogsBelowTheWorkingFolder)
{
    // The default folder is relative, so the working folder moves into the temporary home before
    // anything is written.
    fs::current_path(m_home.path());
    log_settings() = LogSettings();
    set_log_clock([] { return kNow; });
    ASSERT_TRUE(open_log());
    const EngineString copy = close_log_and_store(nullptr);
    EXPECT_EQ(std::string(copy.c_str()), "Logs/qel_log_07.03.2024_09.05.03.txt");
    // The returned path is relative as well; the file is looked up by its absolute path to prove
    // where it landed.
    EXPECT_TRUE(fs::exists(m_home.path() + "/Logs/qel_log_07.03.2024_09.05.03.txt"));
}

TEST_F(StoredLogTest, FolderSettingsEndingInEitherSeparatorWork)
{
    fs::current_path(m_home.path());
    const char* settings[] = {"Stored\\", "Stored/", "Stored"};
    for (const char* setting : settings) {
        log_settings().log_path = "qel_log.txt";
        log_settings().stored_log_directory = setting;
        // The clock stands still, so the second and third rounds store under a name that already
        // exists and must still report it.
        ASSERT_TRUE(open_log());
        EXPECT_EQ(std::string(close_log_and_store(nullptr).c_str()), "Stored/qel_log_07.03.2024_09.05.03.txt")
            << setting;
    }
}

TEST_F(StoredLogTest, AnEmptyFolderSettingMeansTheLogsOwnFolder)
{
    const std::string server_folder = m_home.path() + "/server";
    fs::create_directories(server_folder);
    log_settings().log_path = (server_folder + "/server.log").c_str();
    log_settings().stored_log_directory = "";
    ASSERT_TRUE(open_log());
    const EngineString copy = close_log_and_store(nullptr);
    // The name is built from the log's stem, "server", plus the time, and ends in .txt although
    // the log ends in .log.
    EXPECT_EQ(std::string(copy.c_str()), server_folder + "/server_07.03.2024_09.05.03.txt");
    EXPECT_EQ(names_in(server_folder), (std::set<std::string>{"server.log", "server_07.03.2024_09.05.03.txt"}));
}

TEST_F(StoredLogTest, RotationKeepsTheNewestNormalCopiesAndEveryCrashCopy)
{
    // The limit counts the new copy: of the three older ones, aged 30, 20 and 10 hours, only the
    // last stays beside it. The crash copy is the oldest of the four but uses up no place.
    log_settings().max_stored_logs = 2;
    const std::string folder = logs_folder();
    write_aged(folder, "qel_log_01.03.2024_10.00.00.txt", 30);
    write_aged(folder, "qel_log_02.03.2024_10.00.00.txt", 20);
    write_aged(folder, "qel_log_03.03.2024_10.00.00.txt", 10);
    write_aged(folder, "qel_log_01.01.2024_10.00.00_crash.txt", 100);
    // Not copies of this log: left alone however old.
    write_aged(folder, "qel_log_server_01.01.2024_10.00.00.txt", 200);
    // These two begin with the log's stem and end in .txt but carry no time stamp, so matching on
    // the stem alone would delete them.
    write_aged(folder, "qel_log_notes.txt", 200);
    write_aged(folder, "qel_log.txt", 200);
    write_aged(folder, "readme.txt", 200);

    ASSERT_TRUE(open_log());
    const EngineString copy = close_log_and_store(nullptr);
    ASSERT_FALSE(copy.empty());
    EXPECT_EQ(names_in(folder), (std::set<std::string>{
                                    "qel_log_03.03.2024_10.00.00.txt",
                                    "qel_log_07.03.2024_09.05.03.txt",
                                    "qel_log_01.01.2024_10.00.00_crash.txt",
                                    "qel_log_server_01.01.2024_10.00.00.txt",
                                    "qel_log_notes.txt",
                                    "qel_log.txt",
                                    "readme.txt",
                                }));
}

TEST_F(StoredLogTest, CopiesOfTheSameSecondAreOrderedByTheDateInTheirName)
{
    log_settings().max_stored_logs = 2;
    const std::string folder = logs_folder();
    // One modification time for all: the name's date decides, not its byte order.
    write_aged(folder, "qel_log_31.12.2023_23.00.00.txt", 5);
    // Compared as text, "31.12.2023" would sort after "02.01.2024" and be kept as the newest.
    write_aged(folder, "qel_log_01.01.2024_01.00.00.txt", 5);
    write_aged(folder, "qel_log_02.01.2024_01.00.00.txt", 5);
    // write_aged reads the clock anew in each call, so the times differ slightly. Copying the
    // first file's time to the others makes a real tie.
    const auto same = fs::last_write_time(folder + "/qel_log_31.12.2023_23.00.00.txt");
    fs::last_write_time(folder + "/qel_log_01.01.2024_01.00.00.txt", same);
    fs::last_write_time(folder + "/qel_log_02.01.2024_01.00.00.txt", same);

    ASSERT_TRUE(open_log());
    ASSERT_FALSE(close_log_and_store(nullptr).empty());
    EXPECT_EQ(names_in(folder),
              (std::set<std::string>{"qel_log_02.01.2024_01.00.00.txt", "qel_log_07.03.2024_09.05.03.txt"}));
}

TEST_F(StoredLogTest, ACrashCloseAlsoRotatesNormalCopies)
{
    log_settings().max_stored_logs = 1;
    const std::string folder = logs_folder();
    write_aged(folder, "qel_log_01.03.2024_10.00.00.txt", 30);
    write_aged(folder, "qel_log_02.03.2024_10.00.00.txt", 20);
    ASSERT_TRUE(open_log());
    const CrashTime crash = {3, 5, 9, 7, 3, 2024};
    ASSERT_FALSE(close_log_and_store(&crash).empty());
    // With a limit of 1, the 30-hour-old copy goes and the 20-hour-old one stays, because the new
    // crash copy does not count as a normal one.
    EXPECT_EQ(names_in(folder),
              (std::set<std::string>{"qel_log_02.03.2024_10.00.00.txt", "qel_log_07.03.2024_09.05.03_crash.txt"}));
}

TEST_F(StoredLogTest, TheNewCopyIsKeptEvenWhenNoneShouldBe)
{
    log_settings().max_stored_logs = 0;
    write_aged(logs_folder(), "qel_log_01.03.2024_10.00.00.txt", 30);
    ASSERT_TRUE(open_log());
    const EngineString copy = close_log_and_store(nullptr);
    EXPECT_TRUE(fs::exists(copy.c_str()));
    EXPECT_EQ(names_in(logs_folder()), std::set<std::string>{"qel_log_07.03.2024_09.05.03.txt"});
}

TEST_F(StoredLogTest, ACopyThatCannotBeMadeIsNotReportedAndDeletesNothing)
{
    // The one existing copy already fills the limit, so making room for a new copy before copying
    // succeeded would delete it.
    log_settings().max_stored_logs = 1;
    write_aged(logs_folder(), "qel_log_01.03.2024_10.00.00.txt", 30);
    // The log file never opened, so there is nothing to copy.
    log_settings().log_path = (m_home.path() + "/missing/qel_log.txt").c_str();
    EXPECT_FALSE(open_log());
    EXPECT_TRUE(close_log_and_store(nullptr).empty());
    EXPECT_FALSE(is_log_open());
    EXPECT_EQ(names_in(logs_folder()), std::set<std::string>{"qel_log_01.03.2024_10.00.00.txt"});
}

TEST_F(StoredLogTest, AFolderThatCannotBeMadeGivesNoCopy)
{
    // A regular file stands where the folder should be, so the folder cannot be created.
    const std::string blocker = m_home.write_file("blocker", "not a folder");
    log_settings().stored_log_directory = blocker.c_str();
    ASSERT_TRUE(open_log());
    EXPECT_TRUE(close_log_and_store(nullptr).empty());
}

}  // namespace

}  // namespace zyn::core
