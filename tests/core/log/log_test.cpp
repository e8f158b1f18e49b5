/*
 * Checks the log from open to close: the exact text in the file, the failures it reports, how
 * settings reach it and what the front ends show on screen. The usual path is to change
 * log_settings(), call open_log(), log from one or more threads, call close_log() and read the
 * file back. Reading waits for the close because queued lines may not be in the file before it.
 * LogWriteTest runs its tests in both thread modes, LogFrontEndTest runs them once.
 */
#include "core/log/log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/log_fixture.h"
#include "support/failing_writes.h"

namespace zyn::core {

namespace {

// Every writing test runs with and without the log thread.
class LogWriteTest : public LogFixture, public ::testing::WithParamInterface<bool> {
protected:
    // The log stays closed here, so a test can change more settings, such as the path, before it
    // calls open_log() itself.
    void SetUp() override
    {
        LogFixture::SetUp();
        log_settings().threaded = GetParam();
    }
};

INSTANTIATE_TEST_SUITE_P(Modes, LogWriteTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Threaded" : "Direct"; });

TEST_P(LogWriteTest, EveryLineGetsTheTimePrefix)
{
    struct Case {
        bool advanced;
        const char* message;
        const char* expected;
    };
    // A line break separates lines rather than ending one, so a message with n breaks gives n + 1
    // prefixed lines: "a\n" gives two, the second empty, "\n\n" gives three, and an empty message
    // still gives one.
    const Case cases[] = {
        {false, "hello", "09:05:03 - hello\r\n"},
        {true, "hello", "[09:05:03] hello\r\n"},
        {false, "a\nb", "09:05:03 - a\r\n09:05:03 - b\r\n"},
        {true, "a\nb", "[09:05:03] a\r\n[09:05:03] b\r\n"},
        {false, "a\n", "09:05:03 - a\r\n09:05:03 - \r\n"},
        {false, "", "09:05:03 - \r\n"},
        {false, "\n\n", "09:05:03 - \r\n09:05:03 - \r\n09:05:03 - \r\n"},
    };
    for (const Case& c : cases) {
        log_settings().advanced_format = c.advanced;
        // All cases use the same path. Comparing the whole file works because opening discards
        // what the previous case wrote.
        ASSERT_TRUE(open_log());
        log_write(c.message);
        close_log();
        EXPECT_EQ(read_text(log_path()), c.expected) << "message '" << c.message << "'";
    }
}

TEST_P(LogWriteTest, MessagesOutsideAnOpenLogAreDropped)
{
    std::vector<std::string> events;
    static std::vector<std::string>* recorded = nullptr;
    // Assigned apart from the declaration because a static is initialised only once: the second
    // mode would otherwise still point at the first mode's list, which is gone by then.
    recorded = &events;
    set_log_event_hook([](const EngineString& message) { recorded->push_back(message.c_str()); });

    log_message("before open");
    EXPECT_FALSE(is_log_open());
    ASSERT_TRUE(open_log());
    EXPECT_TRUE(is_log_open());
    log_message("while open");
    close_log();
    log_message("after close");

    EXPECT_EQ(read_lines(log_path()), std::vector<std::string>{"09:05:03 - while open"});
    EXPECT_EQ(events, std::vector<std::string>{"while open"});
}

TEST_P(LogWriteTest, OpeningAgainStartsAFreshFile)
{
    ASSERT_TRUE(open_log());
    log_message("first run");
    // There is no close_log() before this, so opening has to end the first log by itself and still
    // leave none of its lines in the file.
    ASSERT_TRUE(open_log());
    log_message("second run");
    close_log();
    EXPECT_EQ(read_lines(log_path()), std::vector<std::string>{"09:05:03 - second run"});
}

TEST_P(LogWriteTest, AFileThatCannotBeOpenedLosesMessagesAndSaysWhy)
{
    const std::string path = m_home.path() + "/missing/folder/log.txt";
    log_settings().log_path = path.c_str();
    EXPECT_FALSE(open_log());
    EXPECT_STREQ(log_failure().c_str(), (path + ": No such file or directory").c_str());
    // Being open means being between open_log() and close_log(), not having a file. After a failed
    // open, messages are accepted and lost, and the log still has to be closed.
    EXPECT_TRUE(is_log_open());
    log_message("lost");
    close_log();
    EXPECT_FALSE(is_log_open());
    log_settings().log_path = log_path().c_str();
    ASSERT_TRUE(open_log());
    // A successful open clears the reason kept from the failed one, so an old failure is not taken
    // for a current one.
    EXPECT_TRUE(log_failure().empty());
}

TEST_P(LogWriteTest, AReadOnlyFolderKeepsNoLogAndSaysWhy)
{
    const std::string folder = m_home.path() + "/game";
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/qel_log.txt";
    log_settings().log_path = path.c_str();
    // The child answers 0 when the log did not open and says why.
    const test_support::ChildResult child =
        test_support::run_where_writes_fail(test_support::WriteObstacle::read_only_folder, folder, [&] {
            if (open_log())
                return 1;
            // The verdict travels in the exit code, since a failed expectation inside the child
            // would not count in this process. 2 tells a wrong reason apart from a log that
            // opened.
            return std::string(log_failure().c_str()) == path + ": Permission denied" ? 0 : 2;
        });
    ASSERT_TRUE(child.exited) << child.error_output;
    EXPECT_EQ(child.exit_code, 0) << "1: the log opened, 2: another reason: " << child.error_output;
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_P(LogWriteTest, AFileThatStopsTakingLinesSaysSoOnceOnStandardErrorAndAtItsEnd)
{
    // A file-size limit, which the log meets as it would a full disk: the
    // lines that fit stay, the log's end says why it ends there, standard
    // error says so once, and the program goes on.
    const test_support::ChildResult child =
        test_support::run_where_writes_fail(test_support::WriteObstacle::size_limit, m_home.path(), [] {
            if (!open_log())
                return 1;
            // The lines take 42 to 44 bytes each with prefix and line end, 13,090 bytes in all.
            // The size limit has to stay below that, or the log never meets it and the test fails.
            for (int i = 0; i < 300; ++i)
                log_message("line %d of a long run of lines", i);
            close_log();
            // Read after close_log(): the reason for a failure outlasts the close.
            return std::string(log_failure().c_str()).find("File too large") != std::string::npos ? 0 : 2;
        });
    ASSERT_TRUE(child.exited) << child.error_output;
    EXPECT_EQ(child.exit_code, 0) << "1: the log did not open, 2: no failure kept";

    const std::string said = "Warning: the log " + log_path() +
                             " could not take more lines (File too large); the lines after that are lost\n";
    // Comparing the whole output, not searching it, is what proves the message came once although
    // many lines were lost.
    EXPECT_EQ(child.error_output, said);
    const std::string text = read_text(log_path());
    // The closing note counts too, so its room has to be found within the limit.
    EXPECT_LE(text.size(), test_support::kFailingWriteSizeLimit);
    EXPECT_EQ(text.rfind("09:05:03 - line 0 of a long run of lines\r\n", 0), 0u) << text;
    // The note starts with a line end, so it stands on a line of its own and is not joined to the
    // last line that was kept.
    const std::string note = "\r\n09:05:03 - WARNING: The log could not take more lines (File too large); the lines "
                             "after this one are lost\r\n";
    // Without this, a text shorter than the note would make the subtraction below wrap around, and
    // substr() would throw.
    ASSERT_GE(text.size(), note.size());
    EXPECT_EQ(text.substr(text.size() - note.size()), note) << text;
}

TEST_P(LogWriteTest, ConcurrentWritersLoseAndMixNoLine)
{
    constexpr int kThreads = 4;
    constexpr int kMessages = 300;
    ASSERT_TRUE(open_log());
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int m = 0; m < kMessages; ++m)
                log_message("thread %d message %d", t, m);
        });
    for (std::thread& thread : threads)
        thread.join();
    close_log();

    std::set<std::string> expected;
    for (int t = 0; t < kThreads; ++t)
        for (int m = 0; m < kMessages; ++m)
            expected.insert("09:05:03 - thread " + std::to_string(t) + " message " + std::to_string(m));
    // The 4 * 300 = 1200 expected lines are all different. The count finds a line written twice,
    // which the set would hide; the set finds lost or mixed ones. Order is left unchecked because
    // the threads may interleave in any way.
    const std::vector<std::string> lines = read_lines(log_path());
    EXPECT_EQ(lines.size(), expected.size());
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()), expected);
}

TEST_P(LogWriteTest, QueuedLinesAreWrittenBeforeTheLogCloses)
{
    ASSERT_TRUE(open_log());
    for (int i = 0; i < 1000; ++i)
        log_message("line %d", i);
    close_log();
    const std::vector<std::string> lines = read_lines(log_path());
    // Must hold before front() and back(), which are undefined on an empty vector.
    ASSERT_EQ(lines.size(), 1000u);
    EXPECT_EQ(lines.front(), "09:05:03 - line 0");
    EXPECT_EQ(lines.back(), "09:05:03 - line 999");
}

TEST_P(LogWriteTest, SettingsReachTheOpenLogOnlyWhenHandedOver)
{
    ASSERT_TRUE(open_log());
    log_message("a");
    // The configuration's copy changes (as reading module.ini does) while
    // the log thread may be writing: the logger keeps its own copy...
    log_settings().advanced_format = true;
    log_settings().log_path = (m_home.path() + "/elsewhere.txt").c_str();
    log_message("b");
    // ...until it is handed over under the logger's lock.
    hand_log_settings_to_logger();
    // After the hand-over the new prefix applies from the next line on, but the open file stays
    // the same: the changed path does not move a log that is already open.
    log_message("c");
    close_log();
    const std::vector<std::string> expected = {"09:05:03 - a", "09:05:03 - b", "[09:05:03] c"};
    EXPECT_EQ(read_lines(log_path()), expected);
    EXPECT_FALSE(std::filesystem::exists(m_home.path() + "/elsewhere.txt"));
}

TEST_P(LogWriteTest, RewritingTheSettingsWhileLinesAreWrittenLosesNoLine)
{
    constexpr int kMessages = 400;
    ASSERT_TRUE(open_log());
    std::thread writer([] {
        for (int m = 0; m < kMessages; ++m)
            log_message("message %d", m);
    });
    // Long texts, so each rewrite replaces heap buffers a reader could still hold.
    const std::string long_folder = m_home.path() + "/" + std::string(80, 'x');
    for (int i = 0; i < kMessages; ++i) {
        log_settings().stored_log_directory = (long_folder + std::to_string(i)).c_str();
        log_settings().log_path = (long_folder + std::to_string(i) + "/log.txt").c_str();
        log_settings().advanced_format = i % 2 == 0;
        hand_log_settings_to_logger();
    }
    writer.join();
    close_log();
    // Only the number of lines is compared. Which of the two prefixes a message gets depends on
    // when the other thread's hand-over falls, so the texts differ from run to run.
    EXPECT_EQ(read_lines(log_path()).size(), static_cast<size_t>(kMessages));
}

TEST_P(LogWriteTest, APathWrittenWithBackslashesOpensTheFileThatTheFileLayerNames)
{
    std::filesystem::create_directories(m_home.path() + "/Sub");
    // The folder on disk is "Sub", while the path says "sub" with a backslash. The log has to find
    // it regardless of case and of the kind of separator.
    log_settings().log_path = (m_home.path() + "/sub\\x.txt").c_str();
    ASSERT_TRUE(open_log());
    log_message("through the file layer");
    const EngineString copy = close_log_and_store(nullptr);

    const std::string file = m_home.path() + "/Sub/x.txt";
    EXPECT_EQ(read_lines(file).front(), "09:05:03 - through the file layer");
    // A backslash is an ordinary character in a file name here, so an open that went round the
    // file layer would have made this file directly in the home folder.
    EXPECT_FALSE(std::filesystem::exists(m_home.path() + "/sub\\x.txt"));
    ASSERT_FALSE(copy.empty()) << "the stored copy was lost";
    EXPECT_EQ(read_lines(copy.c_str()), read_lines(file));
}

using LogFrontEndTest = LogFixture;

TEST_F(LogFrontEndTest, FrontEndsWriteTheirTextAndShowItWhenAsked)
{
    struct Case {
        const char* name;
        void (*log)();
        bool edit_mode;
        bool suppress_warnings;
        bool suppress_script_errors;
        const char* line;
        std::vector<test_support::ScreenMessage> screen;
    };
    // The line goes to the file in every case; the flags decide only about the screen. Warnings
    // and errors on screen need edit mode and unsuppressed warnings. Script errors ignore both and
    // follow suppress_script_errors alone, which is why their two cases set the other flags the
    // opposite way. Only the warning calls add a prefix; the error texts appear as given.
    const Case cases[] = {
        {"message", [] { log_message("plain %d", 1); }, true, false, false, "plain 1", {}},
        {"warning", [] { log_warning("careful %s", "now"); }, true, false, false, "WARNING: careful now", {}},
        {"warning on screen",
         [] { log_warning_on_screen("seen %d", 2); },
         true,
         false,
         false,
         "WARNING: seen 2",
         {{"WARNING: seen 2", 0xFFFF0000}}},
        {"warning on screen, not edit mode",
         [] { log_warning_on_screen("seen %d", 3); },
         false,
         false,
         false,
         "WARNING: seen 3",
         {}},
        {"warning on screen, suppressed",
         [] { log_warning_on_screen("seen %d", 4); },
         true,
         true,
         false,
         "WARNING: seen 4",
         {}},
        {"error on screen",
         [] { log_error_on_screen("Lua error: %s", "x"); },
         true,
         false,
         false,
         "Lua error: x",
         {{"Lua error: x", 0xFFFF5555}}},
        {"error on screen, not edit mode",
         [] { log_error_on_screen("Lua error: %s", "y"); },
         false,
         false,
         false,
         "Lua error: y",
         {}},
        {"error on screen, suppressed",
         [] { log_error_on_screen("Lua error: %s", "z"); },
         true,
         true,
         false,
         "Lua error: z",
         {}},
        {"script error",
         [] { log_script_error("SCRIPT ERROR: %d", 5); },
         false,
         true,
         false,
         "SCRIPT ERROR: 5",
         {{"SCRIPT ERROR: 5", 0xFFFF5555}}},
        {"script error, suppressed",
         [] { log_script_error("SCRIPT ERROR: %d", 6); },
         true,
         false,
         true,
         "SCRIPT ERROR: 6",
         {}},
    };
    for (const Case& c : cases) {
        // The settings are shared, so each case sets all three flags instead of relying on what
        // the previous one left.
        log_settings().edit_mode = c.edit_mode;
        log_settings().suppress_warnings = c.suppress_warnings;
        log_settings().suppress_script_errors = c.suppress_script_errors;
        m_log->clear();
        ASSERT_TRUE(open_log());
        c.log();
        close_log();
        EXPECT_EQ(read_lines(log_path()), std::vector<std::string>{std::string("09:05:03 - ") + c.line}) << c.name;
        EXPECT_EQ(screen_messages(), c.screen) << c.name;
    }
}

TEST_F(LogFrontEndTest, LongMessagesAreCutButKeepTheirPrefix)
{
    log_settings().threaded = false;
    // One less than the buffer size leaves room for the terminating null, so this text just fits
    // and "cut" is dropped whole.
    const std::string longest(kLogMessageSize - 1, 'x');
    ASSERT_TRUE(open_log());
    log_message("%s%s", longest.c_str(), "cut");
    log_warning("%s%s", longest.c_str(), "cut");
    close_log();
    const std::vector<std::string> lines = read_lines(log_path());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "09:05:03 - " + longest);
    // The prefix takes nothing from the message's room: this line keeps all of the text and is 9
    // characters longer than the one above.
    EXPECT_EQ(lines[1], "09:05:03 - WARNING: " + longest);
}

TEST_F(LogFrontEndTest, WarningOnceWritesEachFormattedTextOnce)
{
    // The sets live as long as the process: a fresh text for every run of the test.
    static int run = 0;
    const std::string tag = std::to_string(++run);
    log_settings().edit_mode = true;
    ASSERT_TRUE(open_log());
    log_warning_once("only once %s %d", tag.c_str(), 1);
    log_warning_once("only once %s %d", tag.c_str(), 1);
    log_warning_once("only once %s %d", tag.c_str(), 2);
    close_log();
    const std::string first = "WARNING: only once " + tag + " 1";
    const std::string second = "WARNING: only once " + tag + " 2";
    EXPECT_EQ(read_lines(log_path()), (std::vector<std::string>{"09:05:03 - " + first, "09:05:03 - " + second}));
    // The screen follows the same rule as the file: three calls with two different texts show two
    // messages.
    EXPECT_EQ(screen_messages(), (std::vector<test_support::ScreenMessage>{{first, 0xFFFF0000}, {second, 0xFFFF0000}}));
}

// A repeated call is dropped by its key before formatting; these calls
// repeat a key or a text in the ways that must still give one line per text.
TEST_F(LogFrontEndTest, WarningOnceGoesByTheTextWhateverTheCallLooksLike)
{
    static int run = 0;
    const std::string tag = "key" + std::to_string(++run);
    ASSERT_TRUE(open_log());
    // The same buffer, first with one text, then with another: two lines.
    char name[32];
    std::snprintf(name, sizeof name, "%s_a", tag.c_str());
    log_warning_once("unable to find %s", name);
    log_warning_once("unable to find %s", name);
    // The pointer and the format are those of the calls above and only the characters differ, so a
    // key made from the address would wrongly drop this warning.
    std::snprintf(name, sizeof name, "%s_b", tag.c_str());
    log_warning_once("unable to find %s", name);
    // A format in a buffer that changes, with the same argument: two lines.
    char format[32] = "first %s";
    log_warning_once(format, tag.c_str());
    std::snprintf(format, sizeof format, "second %%s");
    log_warning_once(format, tag.c_str());
    // Different calls giving one text, and a format that has no key (a wide
    // string is refused by the key, not by the formatting): one line each.
    log_warning_once("twice %s", (tag + " over").c_str());
    // This format gives another key than the call above, so the repeat is noticed only once the
    // text is formatted.
    log_warning_once("twice %s %s", tag.c_str(), "over");
    log_warning_once("wide %s %ls", tag.c_str(), L"text");
    log_warning_once("wide %s %ls", tag.c_str(), L"text");
    close_log();
    const std::string p = "09:05:03 - WARNING: ";
    // Nine calls leave six lines, in the order in which their texts first appeared.
    EXPECT_EQ(read_lines(log_path()),
              (std::vector<std::string>{p + "unable to find " + tag + "_a", p + "unable to find " + tag + "_b",
                                        p + "first " + tag, p + "second " + tag, p + "twice " + tag + " over",
                                        p + "wide " + tag + " text"}));
}

TEST_F(LogFrontEndTest, PerformanceWarningsOnlyInEditModeAndOnce)
{
    static int run = 0;
    const std::string tag = std::to_string(++run);
    ASSERT_TRUE(open_log());
    log_settings().edit_mode = false;
    log_performance_warning_once("slow %s", tag.c_str());  // skipped, and not marked as seen
    // Takes effect although the log is open and nothing is handed over: the front ends read this
    // flag from log_settings() at the call, unlike the prefix format, which the logger keeps a
    // copy of.
    log_settings().edit_mode = true;
    log_performance_warning_once("slow %s", tag.c_str());
    log_performance_warning_once("slow %s", tag.c_str());
    log_settings().suppress_performance_warnings = true;
    // A text not seen before, so it is the suppression that drops it and not the memory of earlier
    // warnings.
    log_performance_warning_once("slow %s again", tag.c_str());
    close_log();
    EXPECT_EQ(read_lines(log_path()), std::vector<std::string>{"09:05:03 - PERFORMANCE WARNING: slow " + tag});
    EXPECT_TRUE(screen_messages().empty());
}

}  // namespace

}  // namespace zyn::core
