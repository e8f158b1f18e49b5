/*
 * Runs fatal_error() in child processes and checks, from the parent, the exit code, the text on
 * stderr and the log files left behind. The suite runs twice, with the log's threaded setting off
 * and on. The child shares the parent's temporary home, so files it wrote can be read after it has
 * ended. The fatal error hook is state of the process: a hook set before EXPECT_EXIT is already in
 * place when the child starts.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/log_fixture.h"

namespace zyn::core {

namespace fs = std::filesystem;

namespace {

// The fatal error runs in a forked child; the parent sees its exit and files.
class FatalErrorDeathTest : public LogFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        LogFixture::SetUp();
        log_settings().threaded = GetParam();
        set_fatal_error_hook(nullptr);
    }
    void TearDown() override
    {
        // A hook set by a test stays in the parent process after the test, so without this a later
        // fatal error would run it.
        set_fatal_error_hook(nullptr);
        LogFixture::TearDown();
    }

    [[nodiscard]] std::string crash_copy_path() const
    {
        // The name carries a fixed time, the same 09:05:03 that begins the expected log lines, so
        // these tests need a clock that stands still.
        return m_home.path() + "/Logs/qel_log_07.03.2024_09.05.03_crash.txt";
    }
};

INSTANTIATE_TEST_SUITE_P(Modes, FatalErrorDeathTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Threaded" : "Direct"; });

TEST_P(FatalErrorDeathTest, EndsTheProcessWithTheErrorAsTheLogsLastMessage)
{
    // Exit code 100 tells a log that did not open apart from the fatal error's own code.
    EXPECT_EXIT(
        {
            if (!open_log())
                std::_Exit(100);
            log_message("loading %s", "troops");
            fatal_error("Unable to open file %s", "troops.txt");
        },
        ::testing::ExitedWithCode(kFatalErrorExitCode),
        "^ERROR: Unable to open file troops\\.txt\n\nA crash log with detailed information was saved to:\n.*"
        "qel_log_07\\.03\\.2024_09\\.05\\.03_crash\\.txt\nExiting\\.\\.\\.");

    // Both files must hold the closing line too, so the crash copy is complete and not cut off at
    // the error.
    const std::vector<std::string> expected = {
        "09:05:03 - loading troops",
        "09:05:03 - ERROR: Unable to open file troops.txt",
        "09:05:03 - Closing log file...",
    };
    EXPECT_EQ(read_lines(crash_copy_path()), expected);
    EXPECT_EQ(read_lines(log_path()), expected);
}

TEST_P(FatalErrorDeathTest, BeforeTheLogOpensOnlyStderrTellsIt)
{
    // The pattern is anchored at both ends: without an open log there must be no sentence about a
    // saved crash log.
    EXPECT_EXIT(fatal_error("Invalid %s ID: %d", "Party", 7), ::testing::ExitedWithCode(kFatalErrorExitCode),
                "^ERROR: Invalid Party ID: 7\n\nExiting\\.\\.\\.\n$");
    EXPECT_FALSE(fs::exists(m_home.path() + "/Logs"));
}

TEST_P(FatalErrorDeathTest, TheHookReceivesTheFullText)
{
    set_fatal_error_hook([](const EngineString& text) {
        std::fprintf(stderr, "reporter got <%s>\n", text.c_str());
        std::fflush(stderr);
        std::_Exit(7);
    });
    EXPECT_EXIT(fatal_error("bad %d", 5), ::testing::ExitedWithCode(7), "reporter got <ERROR: bad 5>");
}

TEST_P(FatalErrorDeathTest, AHookThatReturnsStillEndsTheProcess)
{
    set_fatal_error_hook([](const EngineString&) {});
    EXPECT_EXIT(
        {
            if (!open_log())
                std::_Exit(100);
            fatal_error("still %s", "fatal");
        },
        ::testing::ExitedWithCode(kFatalErrorExitCode), "ERROR: still fatal");
    EXPECT_TRUE(fs::exists(crash_copy_path()));
}

TEST_P(FatalErrorDeathTest, AFatalErrorInsideTheHookEndsAtOnce)
{
    // The anchored pattern leaves no room for the text of "first", nor for an "Exiting..." line:
    // the inner call prints only its own message and exits.
    set_fatal_error_hook([](const EngineString&) { fatal_error("second"); });
    EXPECT_EXIT(fatal_error("first"), ::testing::ExitedWithCode(kFatalErrorExitCode), "^ERROR: second\n$");
}

// A death test in the threadsafe style runs its whole test again in a fresh
// process, fixture included, which ends without destructors: the child's
// temporary home must lie inside the parent's, which the parent removes.
TEST_P(FatalErrorDeathTest, AChildThatRunsTheTestAgainMakesItsHomeInsideTheParents)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::fprintf(stderr, "home %s\n", m_home.path().c_str());
            fatal_error("ends");
        },
        ::testing::ExitedWithCode(kFatalErrorExitCode), "home " + m_home.path() + "/zyn2_test_[A-Za-z0-9]+\n");
}

}  // namespace

}  // namespace zyn::core
