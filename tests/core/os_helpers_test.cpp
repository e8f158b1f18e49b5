/*
 * Exercises the operating system helpers against the real system: files in a temporary home, child
 * processes, thread names, the clipboard and the program's own path. The process tests launch
 * standard Unix programs and use a process id of 0 as the sign that nothing was started. Tests
 * that read a result back first close the file or wait for the child that writes it.
 */
#include "core/os_helpers.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <pthread.h>
#include <thread>

#include "platform/window/clipboard.h"
#include "support/file_text.h"
#include "support/temp_home.h"

namespace zyn::core {

namespace {

TEST(OsHelpers, Md5Hex)
{
    struct Case {
        const char* data;
        const char* digest;
    };
    const Case cases[] = {
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
    };
    for (const Case& c : cases) {
        char out[kMd5HexSize];
        // The filler makes an unwritten digit or a missing terminator show up in the string
        // comparison.
        std::memset(out, 'x', sizeof out);
        ASSERT_TRUE(md5_hex(c.data, std::strlen(c.data), out)) << c.data;
        EXPECT_STREQ(out, c.digest) << c.data;
    }
}

TEST(OsHelpers, LastErrorText)
{
    // The text is taken from errno, so it is set right before each call; 0 must give an empty
    // text.
    errno = 0;
    EXPECT_EQ(get_last_error_text(), "");
    errno = ENOENT;
    EXPECT_EQ(get_last_error_text(), "No such file or directory");
    errno = 0;
}

TEST(OsHelpers, CFilesAndPathSearches)
{
    test_support::TempHome home;
    const std::string path = home.path() + "/notes.txt";
    EXPECT_EQ(open_c_file((home.path() + "/missing.txt").c_str(), "rb"), nullptr);
    // Closing null is allowed and reports failure.
    EXPECT_FALSE(close_c_file(nullptr));

    std::FILE* file = open_c_file(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("written", file);
    // The text may sit in the stream's buffer until the close, so the file is read back only
    // afterwards.
    EXPECT_TRUE(close_c_file(file));
    EXPECT_EQ(test_support::read_file_text(path), "written");

    struct Case {
        std::string pattern;
        bool exists;
    };
    // Wildcards match within the file name, and a directory counts as existing. The .dat pattern
    // fails although the directory itself is there.
    const Case cases[] = {
        {path, true},
        {home.path() + "/notes.*", true},
        {home.path() + "/n?tes.txt", true},
        {home.path() + "/*.dat", false},
        {home.path() + "/missing.txt", false},
        {home.path(), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(path_exists(c.pattern.c_str()), c.exists) << c.pattern;
}

TEST(OsHelpers, ArgumentsReachTheProgramWhole)
{
    // With sh -c, the word after the script becomes $0 and the next three $1 to $3. Had the
    // arguments been joined and parsed again, the semicolon, $HOME and the backquotes would have
    // taken effect.
    test_support::TempHome home;
    const std::string out = home.path() + "/out.txt";
    // Each argument arrives as one, blanks and shell characters included.
    const platform::ProcessId process =
        launch_process("/bin/sh", std::vector<EngineString>{"-c", "printf '%s|%s' \"$1\" \"$2\" > \"$3\"", "sh",
                                                            "a b; rm -rf x", "$HOME `id`", out.c_str()});
    ASSERT_NE(process, 0);
    // The shell creates the output file, so the read has to come after its end.
    EXPECT_TRUE(platform::wait_process(process, 0));
    EXPECT_EQ(test_support::read_file_text(out), "a b; rm -rf x|$HOME `id`");
}

TEST(OsHelpers, AMissingProgramDoesNotStart)
{
    // Both overloads, the argument list and the single string, must report the failed start as 0.
    EXPECT_EQ(launch_process("/nonexistent/program", std::vector<EngineString>()), 0);
    EXPECT_EQ(launch_process("/nonexistent/program", EngineString("one argument")), 0);
}

TEST(OsHelpers, WatchProcessEndsAProcessPastItsLimit)
{
    // Left alone, the sleeper would run for 600 seconds, so an early return from the watch means
    // it was ended.
    const platform::ProcessId sleeper = launch_process("/bin/sleep", EngineString("600"));
    ASSERT_NE(sleeper, 0);
    watch_process(ProcessWatch{sleeper, 10});  // returns once the sleeper has been ended

    const platform::ProcessId quick = launch_process("/bin/true", std::vector<EngineString>());
    ASSERT_NE(quick, 0);
    watch_process(ProcessWatch{quick, 0});
    // An id of 0 names no process, and the watch must simply return.
    watch_process(ProcessWatch{0, 0});
}

TEST(OsHelpers, ThreadNames)
{
    // A thread of its own keeps the test runner's thread name unchanged.
    std::thread named([] {
        set_thread_name("Log Thread");
        // Linux limits a thread name to 16 bytes with its terminator.
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        EXPECT_STREQ(name, "Log Thread");
    });
    named.join();
}

TEST(OsHelpers, ProgramPathClipboardAndResources)
{
    const std::string program = get_program_path().c_str();
    EXPECT_EQ(program.front(), '/');
    // Tied to the name of the test executable, so renaming that target breaks this check.
    EXPECT_NE(program.find("zyn_core_tests"), std::string::npos) << program;

    // Written through the platform layer and read back through the core helper, so both must use
    // the same clipboard.
    ASSERT_TRUE(platform::set_clipboard_text("copied"));
    EXPECT_STREQ(get_clipboard_text().c_str(), "copied");

    EXPECT_TRUE(load_resource_text(104).empty());
}

}  // namespace

}  // namespace zyn::core
