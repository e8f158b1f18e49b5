/*
 * Exercises the helpers a crash report is put together from: local time, memory figures, plain
 * file output, stack capture, address lookup and thread identity. Where possible the answer is
 * compared with what the system gives for the same question, such as localtime_r or dlsym. The
 * stack tests go through small noinline functions, so that known frames are on the stack during
 * the capture. File helpers pass raw descriptors around, with a negative one standing for a file
 * that could not be opened.
 */
#include "platform/crash/crash_process.h"
#include "platform/crash/crash_stack.h"

#include "support/file_text.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <ctime>
#include <dlfcn.h>
#include <string>

namespace zyn::platform {

namespace {

// Kept out of line so that it has a frame of its own; the test can then count on at least two
// frames, this one and its caller's. The 0 means that no starting address is asked for.
__attribute__((noinline)) int capture_here(uint64_t* frames, int max)
{
    return platform::capture_call_stack(frames, max, 0);
}

// Both captures share the frames of this function's callers; the second
// starts at the third-deepest of them. (The frames above this function
// depend on the unwinder: a sanitizer's adds one of its own.)
__attribute__((noinline)) int capture_twice(uint64_t* all, uint64_t* from_caller, int max, int* from_count)
{
    // With a count of 10 the second capture starts at all[7] and should return frames 7, 8 and 9.
    // Four frames are the minimum, because with three the start would be all[0], which lies in
    // this function and not in a caller.
    const int count = platform::capture_call_stack(all, max, 0);
    *from_count = count >= 4 ? platform::capture_call_stack(from_caller, max, all[count - 3]) : 0;
    return count;
}

}  // namespace

TEST(CrashProcess, LocalTimeAgreesWithTheSystemsLocalTime)
{
    platform::prepare_crash_process_info();
    // Guarded by the clock the code reads: time() may come from a coarser
    // clock that turns to the next second a little later.
    timespec before{};
    // If the second is the same before and after the call, the time read in between must lie in
    // that second too, so comparing with the first reading is exact.
    timespec after{};
    clock_gettime(CLOCK_REALTIME, &before);
    const platform::CrashTime ours = platform::crash_local_time();
    clock_gettime(CLOCK_REALTIME, &after);
    if (before.tv_sec != after.tv_sec)
        GTEST_SKIP() << "the second changed while reading";
    tm expected{};
    localtime_r(&before.tv_sec, &expected);
    // tm counts years from 1900 and months from 0, while CrashTime holds calendar numbers: 124 and
    // 0 stand for January 2024.
    EXPECT_EQ(ours.year, expected.tm_year + 1900);
    EXPECT_EQ(ours.month, expected.tm_mon + 1);
    EXPECT_EQ(ours.day, expected.tm_mday);
    EXPECT_EQ(ours.hour, expected.tm_hour);
    EXPECT_EQ(ours.minute, expected.tm_min);
    EXPECT_EQ(ours.second, expected.tm_sec);
}

TEST(CrashProcess, ReadsTheMemoryOfTheProcessAndTheMachine)
{
    platform::ProcessMemory memory;
    ASSERT_TRUE(platform::read_process_memory(memory));
    EXPECT_GT(memory.working_set_bytes, 0u);
    EXPECT_GT(memory.private_bytes, 0u);
    EXPECT_GT(memory.available_bytes, 0u);
    char lines[2048];
    // The text must hold the memory lines of the process status and leave out unrelated ones such
    // as the name. Building a string from the buffer relies on it being terminated with a zero.
    const size_t length = platform::read_process_memory_lines(lines, sizeof lines);
    EXPECT_GT(length, 0u);
    EXPECT_NE(std::string(lines).find("VmRSS:"), std::string::npos);
    EXPECT_EQ(std::string(lines).find("Name:"), std::string::npos);
}

TEST(CrashProcess, WritesAppendsAndCopiesFiles)
{
    test_support::TempHome home;
    const std::string folder = home.path() + "/Logs";
    EXPECT_TRUE(platform::crash_make_folder(folder.c_str()));
    EXPECT_TRUE(platform::crash_make_folder(folder.c_str()));  // an existing folder is fine
    const std::string file = folder + "/a.txt";
    const int fd = platform::crash_create_file(file.c_str());
    platform::crash_write(fd, "first\n");
    platform::crash_close_file(fd);
    // Opened again after the first descriptor was closed; the text read back shows that appending
    // keeps what was there.
    const int appended = platform::crash_append_file(file.c_str());
    platform::crash_write(appended, "second\n");
    platform::crash_close_file(appended);
    EXPECT_EQ(test_support::read_file_text(file), "first\nsecond\n");

    // Appending does not create a missing file: the result is negative.
    EXPECT_LT(platform::crash_append_file((folder + "/missing.txt").c_str()), 0);
    platform::crash_write(-1, "ignored");  // a file that could not be opened is skipped

    const std::string copy = folder + "/b.txt";
    ASSERT_TRUE(platform::crash_copy_file(file.c_str(), copy.c_str()));
    EXPECT_EQ(test_support::read_file_text(copy), "first\nsecond\n");
    EXPECT_FALSE(platform::crash_copy_file((folder + "/missing.txt").c_str(), copy.c_str()));
}

TEST(CrashStack, CapturesTheCallersFramesAndNamesTheirModules)
{
    uint64_t frames[32];
    const int count = capture_here(frames, 32);
    ASSERT_GE(count, 2);
    platform::AddressInfo info;
    ASSERT_TRUE(platform::describe_address(frames[0], info));
    EXPECT_NE(info.module_path[0], '\0');
    // A module's base is where it is loaded, so it cannot lie above an address inside it.
    EXPECT_LE(info.module_base, frames[0]);

    // An exported function of the C library: module and symbol are both known.
    void* c_function = dlsym(RTLD_DEFAULT, "getpid");
    ASSERT_NE(c_function, nullptr);
    // One byte past the start, as a return address would also point into a function and not at its
    // first byte. The lookup has to find the enclosing symbol and report where it begins.
    ASSERT_TRUE(platform::describe_address(reinterpret_cast<uint64_t>(c_function) + 1, info));
    EXPECT_NE(std::string(info.module_path).find("libc"), std::string::npos) << info.module_path;
    EXPECT_NE(std::string(info.symbol).find("getpid"), std::string::npos) << info.symbol;
    EXPECT_EQ(info.symbol_address, reinterpret_cast<uint64_t>(c_function));

    // No module is mapped at 0x10, so there is nothing to describe.
    EXPECT_FALSE(platform::describe_address(0x10, info));
}

TEST(CrashStack, StartsAtTheGivenAddressWhenItIsOnTheStack)
{
    uint64_t all[32];
    uint64_t from_caller[32];
    int from_count = 0;
    const int count = capture_twice(all, from_caller, 32, &from_count);
    ASSERT_GE(count, 4);
    // A full buffer could mean that the capture was cut off, and then all[count - 3] would not be
    // the third-deepest frame.
    ASSERT_LT(count, 32) << "the capture must reach the stack's end";
    ASSERT_EQ(from_count, 3);
    for (int i = 0; i < from_count; ++i)
        EXPECT_EQ(from_caller[i], all[count - 3 + i]) << i;
}

TEST(CrashProcess, KnowsTheCallingThreadsName)
{
    EXPECT_GT(platform::crash_thread_id(), 0u);
    // Linux thread names have at most 15 characters and a terminating zero, so 17 bytes are
    // enough.
    char name[17] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    EXPECT_TRUE(platform::crash_thread_has_name(name));
    EXPECT_FALSE(platform::crash_thread_has_name("Log Thread"));
}

}  // namespace zyn::platform
