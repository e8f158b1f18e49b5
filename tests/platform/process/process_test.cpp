/*
 * Starts real child processes and checks how they are launched, waited for, terminated and
 * detached, then covers the program folder, the single instance lock and the refusal of URLs. A
 * launch yields a process id, or 0 on failure, and that id is what the wait, terminate and detach
 * calls work on. Whether a child was really reaped is read from /proc rather than from the calls
 * under test. Environment variables, the working folder and files belong to the whole process, so
 * the tests work in temporary homes and scoped variables.
 */
#include "platform/process/process.h"

#include "platform/fs/file_system.h"
#include "support/scoped_env.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace zyn::platform {

namespace {

using test_support::ScopedEnv;

// A zombie keeps its /proc entry until its parent reaps it, so a missing entry proves that the
// child has both ended and been reaped.
bool process_is_gone(platform::ProcessId id) { return access(("/proc/" + std::to_string(id)).c_str(), F_OK) != 0; }

// A time of 0 has to wait for the end of the child, not just poll: the program may still be
// running when the first wait is made.
TEST(LaunchProcess, StartsAProgramAndWaitsForIt)
{
    const platform::ProcessId id = platform::launch_process("/bin/true", {});
    ASSERT_NE(id, 0);
    EXPECT_TRUE(platform::wait_process(id, 0));
    EXPECT_TRUE(process_is_gone(id));
    EXPECT_TRUE(platform::wait_process(id, 0));  // already reaped: ends at once
}

// A failure to execute must come back to the caller as id 0, even where it only shows once the
// program is looked up or run, as with a plain file or a folder.
TEST(LaunchProcess, ReturnsZeroWhenTheProgramCannotStart)
{
    test_support::TempHome home;
    // The file is written without execute permission, which is what makes this case fail.
    const std::string not_executable = home.write_file("plain.txt", "not a program");
    struct Case {
        std::string program;
        const char* why;
    };
    const Case cases[] = {
        {"/nonexistent/zyn2_no_program", "missing path"},
        {home.path() + "\\missing.exe", "missing path with backslash"},
        {"zyn2_no_such_program_on_path", "missing on PATH"},
        {not_executable, "not executable"},
        {home.path(), "a folder"},
        {"", "empty"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::launch_process(c.program, {"arg"}), 0) << c.why;
    }
}

// The program is found on PATH and the file names are relative, so the child must also inherit the
// working folder. Had a shell seen the first argument, it would have split it at the blanks and
// expanded the quotes, the $() and the star; instead one file with exactly that name must appear.
TEST(LaunchProcess, PassesArgumentsAsTheyAreWithoutAShell)
{
    test_support::TempHome home;
    ASSERT_TRUE(platform::set_working_folder(home.path()));
    const std::string tricky = "name with spaces; $(rm -rf x) 'quoted' \"double\" *";
    const platform::ProcessId id = platform::launch_process("touch", {tricky, "second"});
    ASSERT_NE(id, 0);
    ASSERT_TRUE(platform::wait_process(id, 0));
    EXPECT_TRUE(platform::file_exists(home.path() + "/" + tricky));
    EXPECT_TRUE(platform::file_exists(home.path() + "/second"));
}

// Extra entries reach the child alone: the parent's environment stays as it
// was, and an entry replaces an inherited variable of its name.
TEST(LaunchProcess, ExtraEnvironmentReachesTheChildOnly)
{
    // One variable is only inherited, one is replaced and one is new, so the script's single
    // output line shows all three outcomes at once.
    test_support::TempHome home;
    ScopedEnv inherited("ZYN2_TEST_INHERITED", "parent");
    ScopedEnv replaced("ZYN2_TEST_REPLACED", "parent");
    ScopedEnv added("ZYN2_TEST_ADDED", nullptr);
    const std::string script = home.write_file("env.sh", "#!/bin/sh\nprintf '%s|%s|%s' \"$ZYN2_TEST_INHERITED\" "
                                                         "\"$ZYN2_TEST_REPLACED\" \"$ZYN2_TEST_ADDED\" > \"$1\"\n");
    // Without the execute bit the launch would return 0, as it does for the plain file in the
    // failure cases.
    ASSERT_EQ(chmod(script.c_str(), 0755), 0);
    const std::string out = home.path() + "/env.txt";
    // Only the first '=' of an entry separates name and value: "ZYN2_TEST_ADDED=a b=c" must arrive
    // as "a b=c".
    const platform::ProcessId id = platform::launch_process(script, {out},
                                                            {"ZYN2_TEST_REPLACED=child", "ZYN2_TEST_ADDED=a b=c"});
    ASSERT_NE(id, 0);
    ASSERT_TRUE(platform::wait_process(id, 0));
    std::ifstream in(out);
    std::string seen;
    std::getline(in, seen);
    EXPECT_EQ(seen, "parent|child|a b=c");
    EXPECT_STREQ(std::getenv("ZYN2_TEST_REPLACED"), "parent");
    EXPECT_EQ(std::getenv("ZYN2_TEST_ADDED"), nullptr);
}

// A successful take removes the variable, so a second take finds nothing; it then returns false
// and must leave the caller's string as it was, which the "kept" value proves.
TEST(TakeEnvironmentVariable, ReadsTheValueOnceAndRemovesIt)
{
    ScopedEnv handed("ZYN2_TEST_TAKEN", "value with = and blanks");
    std::string value;
    ASSERT_TRUE(platform::take_environment_variable("ZYN2_TEST_TAKEN", value));
    EXPECT_EQ(value, "value with = and blanks");
    EXPECT_EQ(std::getenv("ZYN2_TEST_TAKEN"), nullptr);
    value = "kept";
    EXPECT_FALSE(platform::take_environment_variable("ZYN2_TEST_TAKEN", value));
    EXPECT_EQ(value, "kept");
}

// The path differs from the file on disk in its separators and its letter case, "\tools\run.sh"
// against "Tools/Run.sh", and the launch must still find it. The marker file shows that the script
// ran and got its argument.
TEST(LaunchProcess, ProgramPathsUseResolvedBackslashes)
{
    test_support::TempHome home;
    const std::string script = home.write_file("Tools/Run.sh", "#!/bin/sh\ntouch \"$1\"\n");
    ASSERT_EQ(chmod(script.c_str(), 0755), 0);
    const std::string marker = home.path() + "/ran";
    const platform::ProcessId id = platform::launch_process(home.path() + "\\tools\\run.sh", {marker});
    ASSERT_NE(id, 0);
    ASSERT_TRUE(platform::wait_process(id, 0));
    EXPECT_TRUE(platform::file_exists(marker));
}

// The child sleeps far longer than the first wait, so that wait can only time out. A timeout
// leaves the child unreaped and its id usable, which the terminate and second wait depend on. The
// id 0 of a failed launch is no process to wait for, so waiting on it gives false.
TEST(WaitProcess, TimesOutThenEndsAfterTermination)
{
    const platform::ProcessId id = platform::launch_process("sleep", {"600"});
    ASSERT_NE(id, 0);
    EXPECT_FALSE(platform::wait_process(id, 1));
    platform::terminate_process(id);
    EXPECT_TRUE(platform::wait_process(id, 0));
    EXPECT_TRUE(process_is_gone(id));
    platform::terminate_process(id);  // reaped: nothing is signalled
    EXPECT_FALSE(platform::wait_process(0, 0));
}

// Covers a child that ends by itself and one that is terminated just before it is detached. No
// wait is made here, so only the detach can get the two reaped.
TEST(DetachProcess, LeavesNoZombieBehind)
{
    const platform::ProcessId running = platform::launch_process("sleep", {"600"});
    const platform::ProcessId ending = platform::launch_process("/bin/true", {});
    ASSERT_NE(running, 0);
    ASSERT_NE(ending, 0);
    platform::detach_process(ending);
    platform::terminate_process(running);
    platform::detach_process(running);
    // The background reaper takes them in its own time; poll until it has.
    for (int i = 0; i < 6000 && !(process_is_gone(running) && process_is_gone(ending)); ++i)
        usleep(10000);
    // The poll above gives up after 6000 sleeps of 10 ms, about 60 seconds, so a child that is
    // never reaped fails here instead of hanging the test.
    EXPECT_TRUE(process_is_gone(running));
    EXPECT_TRUE(process_is_gone(ending));
}

// An empty ZYN2_HOME counts as unset and falls back to the folder of the executable; a trailing
// slash is dropped from a set one.
TEST(ProgramFolder, ComesFromZyn2HomeOrTheExecutable)
{
    const std::string executable = platform::get_program_path();
    ASSERT_FALSE(executable.empty());
    EXPECT_EQ(access(executable.c_str(), X_OK), 0);
    const std::string executable_folder = executable.substr(0, executable.rfind('/'));

    struct Case {
        const char* zyn2_home;  // nullptr: unset
        std::string expected;
    };
    const Case cases[] = {
        {"/opt/zyn2", "/opt/zyn2"},
        {"/opt/zyn2/", "/opt/zyn2"},
        {"", executable_folder},
        {nullptr, executable_folder},
    };
    for (const Case& c : cases) {
        ScopedEnv env("ZYN2_HOME", c.zyn2_home);
        EXPECT_EQ(platform::get_program_folder(), c.expected) << (c.zyn2_home ? c.zyn2_home : "unset");
    }
}

// Each test gets its own runtime folder, so parallel runs never share a lock.
class SingleInstanceLockTest : public testing::Test {
protected:
    // Must stay declared before the scoped variable, whose initializer takes its path; members are
    // built in this order and destroyed in reverse.
    test_support::TempHome home;
    ScopedEnv runtime{"XDG_RUNTIME_DIR", home.path().c_str()};
};

// A lock that finds another holder reports already_running and does not hold anything itself.
// Locks with other names are independent, and release frees the name while the first object still
// exists.
TEST_F(SingleInstanceLockTest, SecondLockInTheSameProcessSeesTheFirst)
{
    platform::SingleInstanceLock first("ZYN2 Mutex");
    ASSERT_TRUE(first.is_held());
    EXPECT_FALSE(first.already_running());
    {
        platform::SingleInstanceLock second("ZYN2 Mutex");
        EXPECT_TRUE(second.already_running());
        EXPECT_FALSE(second.is_held());
        platform::SingleInstanceLock other("Another Mutex");
        EXPECT_FALSE(other.already_running());
    }
    first.release();
    platform::SingleInstanceLock third("ZYN2 Mutex");
    EXPECT_FALSE(third.already_running());
    EXPECT_TRUE(third.is_held());
}

// The two pipes fix the order between the processes: the child reports once it has tried the lock,
// then blocks until the parent has checked that it is refused.
TEST_F(SingleInstanceLockTest, LockHeldByAnotherProcessUntilItEnds)
{
    int to_parent[2];
    int to_child[2];
    ASSERT_EQ(pipe(to_parent), 0);
    ASSERT_EQ(pipe(to_child), 0);
    // The parent has made no lock yet at this point, so the child's lock is entirely its own.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::SingleInstanceLock lock("ZYN2 Mutex");
        const char held = lock.is_held() ? 'y' : 'n';
        (void)!write(to_parent[1], &held, 1);
        char go;
        (void)!read(to_child[0], &go, 1);  // hold the lock until the parent has looked
        // Ends the child without running destructors or the rest of the test program, so it is the
        // end of the process that gives up the lock.
        _exit(0);
    }
    char held = 0;
    // Blocks until the child has tried to take the lock; looking earlier could find it free.
    ASSERT_EQ(read(to_parent[0], &held, 1), 1);
    EXPECT_EQ(held, 'y');
    {
        platform::SingleInstanceLock second("ZYN2 Mutex");
        EXPECT_TRUE(second.already_running());
    }
    const char go = 'g';
    ASSERT_EQ(write(to_child[1], &go, 1), 1);
    int status = 0;
    // The child must be gone before the next attempt, or its lock could still be in force.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    platform::SingleInstanceLock after("ZYN2 Mutex");
    EXPECT_FALSE(after.already_running());
    EXPECT_TRUE(after.is_held());
    for (int fd : {to_parent[0], to_parent[1], to_child[0], to_child[1]})
        close(fd);
}

// Names with separators, dots or nothing in them must each become one distinct file directly in
// the runtime folder. Each lock is destroyed at the end of its turn, yet four files are counted
// afterwards, so releasing a lock leaves its file in place.
TEST_F(SingleInstanceLockTest, LockFileStaysInTheRuntimeFolder)
{
    const std::string runtime = home.path() + "/run";
    ASSERT_TRUE(platform::make_folders(runtime));
    ScopedEnv inner("XDG_RUNTIME_DIR", runtime.c_str());
    const char* const names[] = {"ZYN2 Mutex", "../escape", "a/b\\c", ""};
    for (const char* name : names) {
        platform::SingleInstanceLock lock(name);
        EXPECT_TRUE(lock.is_held()) << name;
    }
    EXPECT_EQ(platform::list_folder(runtime).size(), 4u);
    EXPECT_EQ(platform::list_folder(home.path()).size(), 1u);  // only "run"
}

TEST(OpenUrl, RefusesOtherSchemes)
{
    const char* const refused[] = {"file:///etc/passwd", "javascript:alert(1)", "--help",
                                   "HTTP://upper.case",  "www.example.com",     ""};
    for (const char* url : refused) {
        EXPECT_FALSE(platform::open_url(url)) << url;
    }
}

}  // namespace

}  // namespace zyn::platform
