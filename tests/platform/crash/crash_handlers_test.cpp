/*
 * Provokes real crashes in child processes and checks what the installed callback is told about
 * them. The callback prints the crash description as one line on standard error and ends the child
 * with a known exit code; the parent compares that line with one built by expected_line. Signal
 * classification is tested directly, without crashing. The last two tests use the replaced
 * allocation functions inside the test process itself.
 */
#include "platform/crash/crash_handlers.h"

#include "support/forked_child.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

namespace zyn::platform {

namespace {

// Tells a child that was ended by the callback from one that returned normally or was killed by
// the signal.
constexpr int kReportedExitCode = 42;

// Writes what the handler was given to standard error and ends the child.
void report_to_error_output(const platform::CrashInfo& crash)
{
    char text[256];
    // The instruction address differs from run to run, so it is reduced to 1 or 0: known or not
    // known.
    const int length = snprintf(text, sizeof text, "cause=%d signal=%d address=0x%llx access=%d size=%llu pc=%d",
                                static_cast<int>(crash.cause), crash.signal_number,
                                static_cast<unsigned long long>(crash.fault_address), static_cast<int>(crash.access),
                                static_cast<unsigned long long>(crash.requested_size),
                                crash.instruction_address != 0 ? 1 : 0);
    if (length > 0)
        (void)!write(2, text, static_cast<size_t>(length));
    platform::end_process_now(kReportedExitCode);
}

// Uses the same format string as report_to_error_output. The two lines are compared character by
// character, so a change to one format has to be made in the other as well.
std::string expected_line(platform::CrashCause cause, int signal_number, unsigned long long address, int access,
                          unsigned long long size, bool has_pc)
{
    char text[256];
    snprintf(text, sizeof text, "cause=%d signal=%d address=0x%llx access=%d size=%llu pc=%d", static_cast<int>(cause),
             signal_number, address, access, size, has_pc ? 1 : 0);
    return text;
}

#pragma GCC diagnostic ignored "-Winfinite-recursion"
#pragma GCC diagnostic ignored "-Wterminate"
// Each call needs a stack frame of its own: noinline, the volatile buffer and the addition after
// the call keep the compiler from turning the recursion into a loop. With at least 512 bytes a
// frame, an 8 MiB stack is used up within 16384 calls.
__attribute__((noinline)) int recurse_without_end(int depth)
{
    volatile char padding[512];
    padding[0] = static_cast<char>(depth);
    return recurse_without_end(depth + 1) + padding[0];
}

// gtest catches what a test body throws; an exception leaving a noexcept
// function goes straight to std::terminate.
void throw_through_noexcept() noexcept { throw 5; }

// More than the address space holds, so no overcommit setting lets it through.
volatile size_t g_huge_size = (size_t{1} << 62) + 100;
// Storing the result in a volatile global keeps the compiler from dropping the allocation as
// unused.
void* volatile g_allocated = nullptr;
// Volatile, so the compiler cannot see the zero divisor and has to emit the division. It also
// takes the result of the invalid read.
volatile int g_zero = 0;
// The pointer itself is volatile, so the address is loaded at run time and the access cannot be
// judged or removed while compiling. The write and the read use different addresses, which shows
// that the reported one comes from the fault.
int* volatile g_address_0x10 = reinterpret_cast<int*>(uintptr_t{0x10});
int* volatile g_address_0x20 = reinterpret_cast<int*>(uintptr_t{0x20});
volatile int g_numerator = 1000;

// The processor's own fault, not the undefined-behaviour sanitizer's report.
__attribute__((noinline, no_sanitize("undefined"))) void divide_by_zero() { g_zero = g_numerator / g_zero; }

// fail is a plain function pointer, so the lambdas in the table cannot capture; that is why they
// work on the globals above.
struct CrashCase {
    const char* name;
    void (*fail)();
    std::string expected;
};

}  // namespace

TEST(CrashHandlers, EachFatalConditionReachesTheCallbackWithItsDescription)
{
    using platform::CrashCause;
    // An access of 1 stands for a write and 0 for a read. The conditions that arrive as signals
    // carry a signal number and an instruction address; terminate, an uncaught exception and a
    // failed allocation are reported with signal 0 and no address. Only the failed allocation has
    // a size, the full 2^62 + 100 bytes that were asked for.
    const CrashCase cases[] = {
        {"write to 0x10", [] { *g_address_0x10 = 1; },
         expected_line(CrashCause::kAccessViolation, SIGSEGV, 0x10, 1, 0, true)},
        {"read from 0x20", [] { g_zero = *g_address_0x20; },
         expected_line(CrashCause::kAccessViolation, SIGSEGV, 0x20, 0, 0, true)},
        {"integer division by zero", [] { divide_by_zero(); },
         expected_line(CrashCause::kIntDivideByZero, SIGFPE, 0, 0, 0, true)},
        {"abort", [] { std::abort(); }, expected_line(CrashCause::kAbort, SIGABRT, 0, 0, 0, true)},
        {"terminate", [] { std::terminate(); }, expected_line(CrashCause::kTerminate, 0, 0, 0, 0, false)},
        {"uncaught exception", [] { throw_through_noexcept(); },
         expected_line(CrashCause::kUncaughtException, 0, 0, 0, 0, false)},
        {"allocation failure", [] { g_allocated = ::operator new(g_huge_size); },
         expected_line(CrashCause::kOutOfMemory, 0, 0, 0, (1ull << 62) + 100, false)},
    };
    for (const CrashCase& c : cases) {
        // Each case needs its own child, since the callback ends the process. The handlers are
        // installed inside the child, which leaves the signal handling of the test process alone.
        const test_support::ChildResult result = test_support::run_in_child([&] {
            ASSERT_TRUE(platform::install_crash_handlers(&report_to_error_output));
            c.fail();
        });
        EXPECT_TRUE(result.exited) << c.name;
        EXPECT_EQ(result.exit_code, kReportedExitCode) << c.name;
        // Skips anything written to standard error before the report. The comparison then runs to
        // the end of the output, so text after the report makes the case fail.
        const size_t start = result.error_output.find("cause=");
        ASSERT_NE(start, std::string::npos) << c.name << ": " << result.error_output;
        EXPECT_EQ(result.error_output.substr(start), c.expected) << c.name;
    }
}

TEST(CrashHandlers, StackOverflowIsReportedOnTheAlternateStack)
{
    // The overflow leaves no room on the normal stack for a signal handler. The callback can only
    // report and end the child with its exit code if the handler runs on a stack of its own.
    const test_support::ChildResult result = test_support::run_in_child([] {
        ASSERT_TRUE(platform::install_crash_handlers(&report_to_error_output));
        recurse_without_end(0);
    });
    EXPECT_EQ(result.exit_code, kReportedExitCode);
    // Signal 11 is SIGSEGV on Linux. The rest of the line is not compared, because the fault
    // address depends on where the stack happens to end.
    EXPECT_NE(result.error_output.find("cause=0 signal=11"), std::string::npos) << result.error_output;
}

TEST(CrashHandlers, ClassifiesSignalsByTheirCodes)
{
    using platform::CrashCause;
    // Codes have a meaning only together with their signal: on Linux SEGV_MAPERR, BUS_ADRALN,
    // FPE_INTDIV and ILL_ILLOPC are the same number.
    struct SignalCase {
        int signal_number;
        int signal_code;
        CrashCause expected;
    };
    const SignalCase cases[] = {
        {SIGSEGV, SEGV_MAPERR, CrashCause::kAccessViolation},
        {SIGSEGV, SEGV_ACCERR, CrashCause::kAccessViolation},
        {SIGBUS, BUS_ADRALN, CrashCause::kMisalignedAccess},
        {SIGBUS, BUS_ADRERR, CrashCause::kPageError},
        {SIGBUS, BUS_OBJERR, CrashCause::kPageError},
        {SIGFPE, FPE_INTDIV, CrashCause::kIntDivideByZero},
        {SIGFPE, FPE_INTOVF, CrashCause::kIntOverflow},
        {SIGFPE, FPE_FLTDIV, CrashCause::kFloatDivideByZero},
        {SIGFPE, FPE_FLTOVF, CrashCause::kFloatOverflow},
        {SIGFPE, FPE_FLTUND, CrashCause::kFloatUnderflow},
        {SIGFPE, FPE_FLTRES, CrashCause::kFloatInexact},
        {SIGFPE, FPE_FLTINV, CrashCause::kFloatInvalid},
        {SIGFPE, FPE_FLTSUB, CrashCause::kFloatSubscript},
        {SIGILL, ILL_ILLOPC, CrashCause::kIllegalInstruction},
        {SIGILL, ILL_PRVOPC, CrashCause::kPrivilegedInstruction},
        {SIGILL, ILL_PRVREG, CrashCause::kPrivilegedInstruction},
        {SIGABRT, SI_USER, CrashCause::kAbort},
    };
    for (const SignalCase& c : cases)
        EXPECT_EQ(platform::classify_signal(c.signal_number, c.signal_code), c.expected)
            << c.signal_number << "/" << c.signal_code;
}

// The handlers replace the global allocation functions; every form must come
// back through its own delete. A form left to the library would hand its
// memory to a different allocator, which AddressSanitizer reports as an
// alloc-dealloc mismatch (std::stable_sort's buffer comes from the nothrow new).
TEST(CrashHandlers, EveryFormOfNewGoesBackThroughItsDelete)
{
    // An alignment of 64 is above what plain operator new promises on common platforms, so the
    // compiler calls the forms that take std::align_val_t.
    struct alignas(64) Wide {
        char bytes[64];
    };
    // Four pairs at the default alignment: single and array, each in the throwing and the nothrow
    // form.
    delete new int(1);
    delete[] new int[4];
    delete new (std::nothrow) int(2);
    delete[] new (std::nothrow) int[4];
    Wide* wide = new Wide;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(wide) % alignof(Wide), 0u);
    delete wide;
    // The aligned array form that returns null on failure, hence the null check before the
    // alignment is looked at.
    Wide* wides = new (std::nothrow) Wide[3];
    ASSERT_NE(wides, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(wides) % alignof(Wide), 0u);
    delete[] wides;

    std::vector<int> values = {5, 3, 9, 1, 7, 3};
    std::stable_sort(values.begin(), values.end());
    EXPECT_EQ(values, (std::vector<int>{1, 3, 3, 5, 7, 9}));
}

// Without a handler the nothrow forms answer an impossible size with null.
TEST(CrashHandlers, TheNothrowFormsReturnNullWithoutAHandler)
{
    // The new-handler belongs to the whole process. While one is set, a failing allocation calls
    // it before giving up, so it is removed for these three calls.
    const std::new_handler saved = std::set_new_handler(nullptr);
    void* single = ::operator new(g_huge_size, std::nothrow);
    void* array = ::operator new[](g_huge_size, std::nothrow);
    void* aligned = ::operator new (g_huge_size, std::align_val_t{64}, std::nothrow);
    // Put back before the checks, so that a failure message, which needs memory too, is built
    // under the usual handler.
    std::set_new_handler(saved);
    EXPECT_EQ(single, nullptr);
    EXPECT_EQ(array, nullptr);
    EXPECT_EQ(aligned, nullptr);
}

}  // namespace zyn::platform
