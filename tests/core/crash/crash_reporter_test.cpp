/*
 * Makes a forked child process fail in many ways and then inspects, from the parent, what its
 * crash report left behind: the dump, the copy of the log, the text on the error output and the
 * exit code. The fixture moves into a temporary folder before the fork, so the relative paths used
 * by the child lead to files the parent can find. Inside the child the order is fixed: install the
 * handler, set up the script stack and the log where a test needs them, then crash. The later
 * tests disturb the report itself, with a faulting log thread, a fault while printing and a print
 * that never returns.
 */
#include "core/crash/crash_reporter.h"

#include "core/log/log.h"
#include "core/tasks/main_thread.h"
#include "core/text/engine_string.h"
#include "platform/threads/threads.h"
#include "support/file_text.h"
#include "support/forked_child.h"
#include "support/log_capture.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace zyn::core {

namespace {

// The last ordinary line logged before the failure. Finding it in the copy shows that lines logged
// before the crash were not lost, and it marks the place where the report must begin.
constexpr const char* kLastLineBeforeCrash = "Loading the module...";

// Size past any address space, so the allocation fails whatever the overcommit setting.
volatile size_t g_huge_size = (size_t{1} << 62) + 100;
// Storing the result in a volatile keeps the compiler from removing an allocation that nobody
// uses.
void* volatile g_allocated = nullptr;
// Volatile, so the compiler can't work out the division in advance and the processor really
// executes it.
volatile int g_zero = 0;
volatile int g_numerator = 1000;

// The processor's own fault, not the undefined-behaviour sanitizer's report.
__attribute__((noinline, no_sanitize("undefined"))) void divide_by_zero() { g_zero = g_numerator / g_zero; }

// The address lies in the lowest page, which is normally unmapped, so the write faults at a known
// address that the report must show as 0x00000010. Reading the pointer from a volatile hides the
// constant from the compiler.
int* volatile g_address_0x10 = reinterpret_cast<int*>(uintptr_t{0x10});

void write_to_address_0x10() { *g_address_0x10 = 1; }

// gtest catches what a test body throws; an exception leaving a noexcept
// function goes straight to std::terminate.
#pragma GCC diagnostic ignored "-Wterminate"
void throw_through_noexcept() noexcept { throw 5; }

std::vector<std::filesystem::path> files_in(const std::filesystem::path& folder, const std::string& suffix)
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // With an error code passed in, a missing folder gives an empty iteration instead of an
    // exception, so the result is simply an empty list.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        // The length is compared first because the subtraction is unsigned and would wrap around
        // for a name shorter than the suffix.
        if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            files.push_back(entry.path());
    }
    return files;
}

// The log's lines without their time prefix.
std::vector<std::string> log_lines(const std::string& text)
{
    std::vector<std::string> lines = test_support::split_lines(text);
    for (std::string& line : lines)
        line = test_support::without_log_time(line);
    return lines;
}

// Returns the number of lines when nothing matches. In the tests, a result below the size
// therefore means the line is present, and one equal to the size means it is absent.
size_t index_of(const std::vector<std::string>& lines, const std::string& line, size_t from = 0)
{
    for (size_t i = from; i < lines.size(); ++i)
        if (lines[i] == line)
            return i;
    return lines.size();
}

// Runs inside the child, as the log settings belong to the whole process. The paths are relative
// to the temporary folder, and the flag chooses whether a log thread does the writing.
void open_test_log(bool threaded)
{
    LogSettings& settings = log_settings();
    settings.log_path = "test_log.txt";
    settings.stored_log_directory = "Logs";
    settings.threaded = threaded;
    if (!open_log())
        _exit(99);
    log_message("%s", kLastLineBeforeCrash);
}

class CrashReporterTest : public ::testing::Test {
protected:
    // The working directory is inherited by the forked child.
    void SetUp() override { std::filesystem::current_path(m_home.path()); }

    std::filesystem::path folder() const { return m_home.path(); }
    // The count is checked without stopping the test. If there is no copy, an empty text is
    // returned, so the line checks of the caller fail instead of this function reading a missing
    // element.
    std::string only_crash_copy() const
    {
        const auto copies = files_in(folder() / "Logs", "_crash.txt");
        EXPECT_EQ(copies.size(), 1u);
        return copies.empty() ? std::string() : test_support::read_file_text(copies.front().string());
    }
    std::string only_dump() const
    {
        const auto dumps = files_in(folder() / "Dumps", ".dmp");
        EXPECT_EQ(dumps.size(), 1u);
        if (dumps.empty())
            return {};
        // Searching backwards from position 0 can only match at the very start, so this tests for
        // a prefix.
        EXPECT_EQ(dumps.front().filename().string().rfind("crash_", 0), 0u);
        return test_support::read_file_text(dumps.front().string());
    }

    test_support::TempHome m_home;
};

// A running script call stack of two entries, printed by the given function.
class TwoEntryStack final : public ScriptCallStackView {
public:
    // The print step is passed in so that tests can make it succeed, fault or hang while the crash
    // report is running.
    explicit TwoEntryStack(void (*print)()) : m_print(print) {}
    int32_t entry_count() const override { return 2; }
    void print() const override { m_print(); }

private:
    void (*m_print)();
};

void print_two_entries()
{
    // The two entries go through different log functions, yet both must appear in the copy as
    // plain lines without an added prefix.
    log_script_error("- script_inner (line %d, opcode %d, modifier 0x%X)", 3, 2133, 0);
    log_message("- script_outer (line %d)", 7);
}

void print_and_fault() { write_to_address_0x10(); }

void print_and_hang()
{
    // pause returns whenever a signal handler has run, so a single call would not be a lasting
    // hang.
    for (;;)
        pause();
}

}  // namespace

TEST_F(CrashReporterTest, EveryFatalConditionIsReportedToTheDumpTheLogCopyAndTheUser)
{
    struct Case {
        const char* name;
        void (*fail)();
        const char* exception_line;
        const char* message;  // the exception's name, without the code part
        int exit_code;
    };
    // Failures raised as signals exit with 128 plus the signal number, so SIGSEGV, 11 on Linux,
    // gives 139. The failed allocation, the terminate call and the uncaught exception exit with 1,
    // and a fatal error has its own code. The allocation asks for 2^62 + 100 bytes, which is the
    // 0x4000000000000064 in its line.
    const Case cases[] = {
        {"fatal error", [] { fatal_error("Unable to open file %s", "Data\\missing.txt"); },
         "ERROR: Unable to open file Data\\missing.txt", "ERROR: Unable to open file Data\\missing.txt",
         kFatalErrorExitCode},
        {"write to 0x10", &write_to_address_0x10, "EXCEPTION_ACCESS_VIOLATION (0xC0000005, 0x00000001, 0x00000010)",
         "EXCEPTION_ACCESS_VIOLATION", 128 + SIGSEGV},
        {"allocation failure", [] { g_allocated = ::operator new(g_huge_size); },
         "EXCEPTION_OUT_OF_MEMORY (0xE0000006, 0x4000000000000064)", "EXCEPTION_OUT_OF_MEMORY", 1},
        {"abort", [] { std::abort(); }, "EXCEPTION_SIGABRT (0xE0000002)", "EXCEPTION_SIGABRT", 128 + SIGABRT},
        {"terminate", [] { std::terminate(); }, "EXCEPTION_TERMINATE (0xE0000004)", "EXCEPTION_TERMINATE", 1},
        {"uncaught exception", &throw_through_noexcept, "EXCEPTION_CPP (0xE06D7363)", "EXCEPTION_CPP", 1},
        {"division by zero", [] { divide_by_zero(); }, "EXCEPTION_INT_DIVIDE_BY_ZERO (0xC0000094)",
         "EXCEPTION_INT_DIVIDE_BY_ZERO", 128 + SIGFPE},
    };
    for (const Case& c : cases) {
        // The helpers expect exactly one copy and one dump, so the files of the previous case have
        // to go first.
        std::filesystem::remove_all(folder() / "Logs");
        std::filesystem::remove_all(folder() / "Dumps");
        const test_support::ChildResult result = test_support::run_in_child([&] {
            install_crash_handler();
            // The log thread is on here, so the marker line may still be waiting in its queue when
            // the failure happens.
            open_test_log(true);
            c.fail();
        });
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.exit_code, c.exit_code);

        const std::vector<std::string> lines = log_lines(only_crash_copy());
        const size_t before = index_of(lines, kLastLineBeforeCrash);
        // A missing marker line is caught here as well, because its index is then the number of
        // lines.
        ASSERT_LT(before + 1, lines.size());
        // The exception line must follow the marker directly, with nothing lost or mixed in
        // between.
        EXPECT_EQ(lines[before + 1], c.exception_line);
        EXPECT_EQ(lines[before + 2], "Dumping call stack...");
        // Only the start of the first stack entry is compared, since addresses differ from build
        // to build.
        EXPECT_EQ(lines[before + 3].rfind("- 0x", 0), 0u) << lines[before + 3];
        const size_t memory = index_of(lines, "Dumping memory status...", before);
        ASSERT_LT(memory + 3, lines.size());
        EXPECT_EQ(lines[memory + 1].rfind("Commit size: ", 0), 0u);
        EXPECT_EQ(lines[memory + 2].rfind("Working set size: ", 0), 0u);
        EXPECT_EQ(lines[memory + 3].rfind("Available size: ", 0), 0u);
        // This child registers no script call stack, so its section must be missing altogether.
        EXPECT_EQ(index_of(lines, "Dumping script call stack..."), lines.size());

        const std::string dump = only_dump();
        // The surrounding line breaks make sure that the text stands on a line of its own in the
        // dump.
        EXPECT_NE(dump.find(std::string("\n") + c.exception_line + "\n"), std::string::npos) << dump;
        // VmRSS is a field of the process status that Linux provides under /proc.
        EXPECT_NE(dump.find("VmRSS:"), std::string::npos);
        EXPECT_NE(dump.find("_crash.txt"), std::string::npos);

        // The path of the copy contains the crash time, so only the fixed text before and after it
        // is compared.
        const std::string expected_start = std::string("Critical Error\n") + c.message +
                                           "\n\nA crash log with detailed information was saved to:\n";
        EXPECT_EQ(result.error_output.rfind(expected_start, 0), 0u) << result.error_output;
        EXPECT_NE(result.error_output.find("_crash.txt\nExiting...\n"), std::string::npos) << result.error_output;
    }
}

TEST_F(CrashReporterTest, ACrashBeforeTheLogOpensKeepsNoCopyButWritesTheDump)
{
    const test_support::ChildResult result = test_support::run_in_child([] {
        install_crash_handler();
        write_to_address_0x10();
    });
    EXPECT_EQ(result.exit_code, 128 + SIGSEGV);
    // Compared as a whole, as no path appears in it: without a log, the paragraph about the saved
    // copy is left out.
    EXPECT_EQ(result.error_output, "Critical Error\nEXCEPTION_ACCESS_VIOLATION\n\nExiting...\n");
    EXPECT_FALSE(std::filesystem::exists(folder() / "Logs"));
    EXPECT_NE(only_dump().find("EXCEPTION_ACCESS_VIOLATION (0xC0000005, 0x00000001, 0x00000010)"), std::string::npos);
}

TEST_F(CrashReporterTest, TheMainThreadsScriptCallStackIsPrintedBeforeTheMemory)
{
    const test_support::ChildResult result = test_support::run_in_child([] {
        // The report prints the script call stack only for a crash on the main thread, so the
        // child has to declare which thread that is.
        set_main_thread_id();
        install_crash_handler();
        static TwoEntryStack stack(&print_two_entries);
        set_script_call_stack_view(&stack);
        open_test_log(false);
        write_to_address_0x10();
    });
    EXPECT_EQ(result.exit_code, 128 + SIGSEGV);
    const std::vector<std::string> lines = log_lines(only_crash_copy());
    const size_t header = index_of(lines, "Dumping script call stack...");
    ASSERT_LT(header + 3, lines.size());
    EXPECT_GT(header, index_of(lines, "Dumping call stack..."));
    EXPECT_EQ(lines[header + 1], "- script_inner (line 3, opcode 2133, modifier 0x0)");
    EXPECT_EQ(lines[header + 2], "- script_outer (line 7)");
    // The memory section follows immediately, so exactly the two entries were printed.
    EXPECT_EQ(lines[header + 3], "Dumping memory status...");
    // The dump records the number of entries, not just the log.
    EXPECT_NE(only_dump().find("Script call stack: 2 entries"), std::string::npos);
}

TEST_F(CrashReporterTest, ACrashOnAnotherThreadLeavesTheScriptCallStackOut)
{
    const test_support::ChildResult result = test_support::run_in_child([] {
        set_main_thread_id();
        install_crash_handler();
        static TwoEntryStack stack(&print_two_entries);
        set_script_call_stack_view(&stack);
        open_test_log(true);
        platform::Thread worker;
        (void)worker.start([] { write_to_address_0x10(); });
        // The main thread is waiting here when the worker faults. The crash report then ends the
        // whole process, so the join is not expected to return.
        worker.join();
    });
    EXPECT_EQ(result.exit_code, 128 + SIGSEGV);
    const std::vector<std::string> lines = log_lines(only_crash_copy());
    const std::string exception_line = "EXCEPTION_ACCESS_VIOLATION (0xC0000005, 0x00000001, 0x00000010)";
    const size_t line = index_of(lines, exception_line);
    EXPECT_LT(line, lines.size());
    // Once: a report cut short by a fault inside it writes its lines a second time.
    EXPECT_EQ(index_of(lines, exception_line, line + 1), lines.size());
    // The stack was registered and has two entries, so it is missing only because the crash
    // happened on a thread other than the main one.
    EXPECT_EQ(index_of(lines, "Dumping script call stack..."), lines.size());
}

TEST_F(CrashReporterTest, ACrashOnTheLogThreadWritesTheCopyWithoutTheLogger)
{
    // The logger's own thread can no longer drain its queue; the report must
    // neither wait for it nor lose the crash lines. The fault comes from the
    // real log thread (its clock is read for every line it writes): a stand-in
    // thread of the same name would leave the real one writing its queue over
    // the report.
    const test_support::ChildResult result = test_support::run_in_child([] {
        install_crash_handler();
        // Set before the log is opened, so the first line the log thread writes already runs into
        // the fault.
        set_log_clock([]() -> CrashTime {
            write_to_address_0x10();
            return {};
        });
        open_test_log(true);
        // Keeps the main thread alive. If it returned, the child could end before the log thread
        // reached its fault.
        for (;;)
            pause();
    });
    EXPECT_EQ(result.exit_code, 128 + SIGSEGV);
    const std::vector<std::string> lines = log_lines(only_crash_copy());
    const size_t line = index_of(lines, "EXCEPTION_ACCESS_VIOLATION (0xC0000005, 0x00000001, 0x00000010)");
    ASSERT_LT(line + 1, lines.size());
    EXPECT_EQ(lines[line + 1], "Dumping call stack...");
    EXPECT_LT(index_of(lines, "Dumping memory status...", line), lines.size());
    // The crash lines must be in the log itself too, not just in its copy, although the log thread
    // can't write them any more.
    const std::vector<std::string> log = log_lines(test_support::read_file_text((folder() / "test_log.txt").string()));
    EXPECT_LT(index_of(log, "EXCEPTION_ACCESS_VIOLATION (0xC0000005, 0x00000001, 0x00000010)"), log.size());
    EXPECT_NE(result.error_output.find("_crash.txt\nExiting..."), std::string::npos) << result.error_output;
}

TEST_F(CrashReporterTest, AFaultInsideTheReportStillLeavesTheLogCopy)
{
    const test_support::ChildResult result = test_support::run_in_child([] {
        set_main_thread_id();
        install_crash_handler();
        // The fatal error starts the report, and printing the script stack then causes a second,
        // real fault in the middle of it.
        static TwoEntryStack stack(&print_and_fault);
        set_script_call_stack_view(&stack);
        open_test_log(false);
        fatal_error("Unable to open file %s", "broken.txt");
    });
    // The exit code stays that of the first failure, not the 128 + SIGSEGV of the fault inside the
    // report.
    EXPECT_EQ(result.exit_code, kFatalErrorExitCode);
    const std::vector<std::string> lines = log_lines(only_crash_copy());
    EXPECT_LT(index_of(lines, "ERROR: Unable to open file broken.txt"), lines.size());
    // The memory section comes after the script stack, so finding it shows that the report went on
    // past the step that faulted.
    EXPECT_LT(index_of(lines, "Dumping memory status..."), lines.size());
    EXPECT_NE(only_dump().find("ERROR: Unable to open file broken.txt"), std::string::npos);
    EXPECT_EQ(result.error_output.rfind("Critical Error\nERROR: Unable to open file broken.txt\n\n", 0), 0u)
        << result.error_output;
}

TEST_F(CrashReporterTest, AHungLogStepIsCutShortByTheTimeLimit)
{
    const test_support::ChildResult result = test_support::run_in_child([] {
        set_main_thread_id();
        install_crash_handler();
        // Without the shorter limit the test would wait the full ten seconds for the hanging
        // print.
        set_crash_report_time_limit(1);  // the program's 10 s, shortened
        static TwoEntryStack stack(&print_and_hang);
        set_script_call_stack_view(&stack);
        open_test_log(true);
        write_to_address_0x10();
    });
    // The crash decides the exit code, not the expired time limit.
    EXPECT_EQ(result.exit_code, 128 + SIGSEGV);
    const std::vector<std::string> lines = log_lines(only_crash_copy());
    EXPECT_LT(index_of(lines, "EXCEPTION_ACCESS_VIOLATION (0xC0000005, 0x00000001, 0x00000010)"), lines.size());
    // As with the faulting print, the section after the interrupted step must still reach the
    // copy.
    EXPECT_LT(index_of(lines, "Dumping memory status..."), lines.size());
    EXPECT_NE(result.error_output.find("_crash.txt\nExiting..."), std::string::npos) << result.error_output;
}

}  // namespace zyn::core
