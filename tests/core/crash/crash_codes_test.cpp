/*
 * Checks the steps that turn a crash into text, without raising one. A platform crash cause
 * becomes an exception code with its parameters, the code gets a name, and both are printed as one
 * line. Separate tests match module names against a list of known programs and build the file name
 * of the log copy from the log's path and the crash time. The tests share no state, and the
 * formatting functions write into a buffer whose size the caller passes along.
 */
#include "core/crash/crash_codes.h"
#include "core/crash/crash_log_copy.h"

#include "platform/crash/crash_handlers.h"
#include "platform/crash/crash_process.h"

#include <gtest/gtest.h>

#include <string>

namespace zyn::core {

namespace {

// Covers the second half of the path, from exception to line. The caller does the first half with
// exception_for_crash, so one comparison checks the code, its parameters and its name together.
std::string crash_exception_line(const CrashException& exception)
{
    char line[256];
    format_exception_line(line, sizeof line, exception, exception_code_name(exception.code));
    return line;
}

}  // namespace

TEST(CrashCodes, EachCrashCauseBecomesItsExceptionLine)
{
    using platform::CrashCause;
    using platform::MemoryAccess;
    // Each row fills in all the inputs, but a cause uses only those that concern it. The access
    // kind and address count for access violations and page errors, and the size counts for a
    // failed allocation.
    struct Case {
        CrashCause cause;
        MemoryAccess access;
        uint64_t address;
        uint64_t size;
        const char* expected;
    };
    // Parameters are printed with at least eight hexadecimal digits and grow when the value needs
    // more: 0x10 becomes 0x00000010, while 0x7FFD12345678 keeps its twelve. The first parameter of
    // an access violation is 0 for a read, 1 for a write and 8 for execution. The misaligned
    // access is given an address that its line must leave out, and a requested size of 100 appears
    // as 0x00000064.
    const Case cases[] = {
        {CrashCause::kAccessViolation, MemoryAccess::kWrite, 0x10, 0,
         "EXCEPTION_ACCESS_VIOLATION (0xC0000005, 0x00000001, 0x00000010)"},
        {CrashCause::kAccessViolation, MemoryAccess::kRead, 0x7FFD12345678, 0,
         "EXCEPTION_ACCESS_VIOLATION (0xC0000005, 0x00000000, 0x7FFD12345678)"},
        {CrashCause::kAccessViolation, MemoryAccess::kExecute, 0x400000, 0,
         "EXCEPTION_ACCESS_VIOLATION (0xC0000005, 0x00000008, 0x00400000)"},
        {CrashCause::kPageError, MemoryAccess::kRead, 0x1000, 0,
         "EXCEPTION_IN_PAGE_ERROR (0xC0000006, 0x00000000, 0x00001000)"},
        {CrashCause::kMisalignedAccess, MemoryAccess::kRead, 0x1001, 0, "EXCEPTION_DATATYPE_MISALIGNMENT (0x80000002)"},
        {CrashCause::kIntDivideByZero, MemoryAccess::kRead, 0, 0, "EXCEPTION_INT_DIVIDE_BY_ZERO (0xC0000094)"},
        {CrashCause::kIntOverflow, MemoryAccess::kRead, 0, 0, "EXCEPTION_INT_OVERFLOW (0xC0000095)"},
        {CrashCause::kFloatDivideByZero, MemoryAccess::kRead, 0, 0, "EXCEPTION_FLT_DIVIDE_BY_ZERO (0xC000008E)"},
        {CrashCause::kFloatOverflow, MemoryAccess::kRead, 0, 0, "EXCEPTION_FLT_OVERFLOW (0xC0000091)"},
        {CrashCause::kFloatUnderflow, MemoryAccess::kRead, 0, 0, "EXCEPTION_FLT_UNDERFLOW (0xC0000093)"},
        {CrashCause::kFloatInexact, MemoryAccess::kRead, 0, 0, "EXCEPTION_FLT_INEXACT_RESULT (0xC000008F)"},
        {CrashCause::kFloatInvalid, MemoryAccess::kRead, 0, 0, "EXCEPTION_FLT_INVALID_OPERATION (0xC0000090)"},
        {CrashCause::kFloatSubscript, MemoryAccess::kRead, 0, 0, "EXCEPTION_ARRAY_BOUNDS_EXCEEDED (0xC000008C)"},
        {CrashCause::kIllegalInstruction, MemoryAccess::kRead, 0, 0, "EXCEPTION_ILLEGAL_INSTRUCTION (0xC000001D)"},
        {CrashCause::kPrivilegedInstruction, MemoryAccess::kRead, 0, 0, "EXCEPTION_PRIV_INSTRUCTION (0xC0000096)"},
        {CrashCause::kAbort, MemoryAccess::kRead, 0, 0, "EXCEPTION_SIGABRT (0xE0000002)"},
        {CrashCause::kTerminate, MemoryAccess::kRead, 0, 0, "EXCEPTION_TERMINATE (0xE0000004)"},
        {CrashCause::kUncaughtException, MemoryAccess::kRead, 0, 0, "EXCEPTION_CPP (0xE06D7363)"},
        {CrashCause::kOutOfMemory, MemoryAccess::kRead, 0, 100, "EXCEPTION_OUT_OF_MEMORY (0xE0000006, 0x00000064)"},
    };
    for (const Case& c : cases) {
        // Created anew for each row, so no field carries over from the row before.
        platform::CrashInfo crash;
        crash.cause = c.cause;
        crash.access = c.access;
        crash.fault_address = c.address;
        crash.requested_size = c.size;
        EXPECT_EQ(crash_exception_line(exception_for_crash(crash)), c.expected);
    }
}

TEST(CrashCodes, NamesTheCodesOfItsTable)
{
    struct Case {
        uint32_t code;
        const char* name;
    };
    // These codes are not among the results of the crash causes above, so their names are checked
    // directly. A code outside the table, zero included, gives a printable fallback name rather
    // than null.
    const Case cases[] = {
        {0x80000001, "EXCEPTION_GUARD_PAGE"},
        {0x80000003, "EXCEPTION_BREAKPOINT"},
        {0x80000004, "EXCEPTION_SINGLE_STEP"},
        {0xC0000008, "EXCEPTION_INVALID_HANDLE"},
        {0xC0000025, "EXCEPTION_NONCONTINUABLE_EXCEPTION"},
        {0xC0000026, "EXCEPTION_INVALID_DISPOSITION"},
        {0xC000008D, "EXCEPTION_FLT_DENORMAL_OPERAND"},
        {0xC0000092, "EXCEPTION_FLT_STACK_CHECK"},
        {0xC00000FD, "EXCEPTION_STACK_OVERFLOW"},
        {0xE0000003, "EXCEPTION_UNEXPECTED"},
        {0xE0000005, "EXCEPTION_PURE_CALL"},
        {0x12345678, "EXCEPTION_UNKNOWN"},
        {0, "EXCEPTION_UNKNOWN"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(exception_code_name(c.code), c.name) << std::hex << c.code;
}

TEST(CrashCodes, AFatalErrorLineIsTheTextAlone)
{
    CrashException fatal;
    // With this code the last argument of the formatter is the whole line. For the other
    // exceptions it is the name, followed by the code in parentheses.
    fatal.code = kFatalErrorCode;
    char line[64];
    format_exception_line(line, sizeof line, fatal, "ERROR: Unable to open file x.txt");
    EXPECT_STREQ(line, "ERROR: Unable to open file x.txt");
}

TEST(CrashCodes, BlamesTheFirstMatchingProgramByModuleName)
{
    struct Case {
        const char* module;
        const char* program;  // null: nobody
    };
    // File endings play no part in the match, as .dll and .so modules both find their program. The
    // last row contains the texts of two entries, so its result depends on the order of the table.
    const Case cases[] = {
        {"ts3overlay_hook_win32.dll", "TeamSpeak 3 Overlay"},
        {"DxtoryCore.dll", "Dxtory"},
        {"BfLLR_x86.dll", "Bigfoot Networks/Killer Gaming Device Driver"},
        {"gameoverlayrenderer.so", "Steam Overlay"},
        {"RTSSHooks.dll", "MSI Afterburner"},
        {"AppProfiles.dll", "RadeonPro"},
        {"GameOverlayRenderer.so", nullptr},  // the match is case-sensitive
        {"libc.so.6", nullptr},
        {"ts3overlay_hook_gameoverlayrenderer", "TeamSpeak 3 Overlay"},  // first row first
    };
    for (const Case& c : cases) {
        const char* program = find_blamed_program(c.module);
        // A null program is the normal answer for a module that nobody is blamed for, so callers
        // have to test for it.
        if (c.program)
            EXPECT_STREQ(program, c.program) << c.module;
        else
            EXPECT_EQ(program, nullptr) << c.module;
    }
    char message[512];
    // The program's name is inserted twice, so a long name takes up double its length in the
    // buffer.
    format_malfunction_message(message, sizeof message, "Steam Overlay");
    EXPECT_STREQ(message,
                 "A malfunction in Steam Overlay has caused the game to stop working. Consider updating or disabling "
                 "Steam Overlay if this problem persists.");
}

TEST(CrashLogCopy, NamesTheCopyAfterTheLogAndTheCrashTime)
{
    struct Case {
        const char* log_path;
        const char* folder;
        const char* expected;
    };
    // Only the last extension is removed, so run.server.txt keeps run.server, and a log without
    // one still yields a .txt copy. Backslashes count as separators and come out as slashes, and a
    // folder that already ends in a separator gets no second one. The log's own folder is used
    // only when no other is given.
    const Case cases[] = {
        {"qel_log.txt", "Logs", "Logs/qel_log_05.03.2024_09.08.07_crash.txt"},
        {"qel_log.txt", "Logs\\", "Logs/qel_log_05.03.2024_09.08.07_crash.txt"},
        {"logs/run.server.txt", "Stored/Old/", "Stored/Old/run.server_05.03.2024_09.08.07_crash.txt"},
        {"Data\\plain", "Logs", "Logs/plain_05.03.2024_09.08.07_crash.txt"},
        {"qel_log.txt", "", "qel_log_05.03.2024_09.08.07_crash.txt"},  // empty: the log's own folder
        {"logs\\server.txt", "", "logs/server_05.03.2024_09.08.07_crash.txt"},
    };
    // Given from year down to second, but printed with the day first and padded to two digits, so
    // 5 March 2024, 9:08:07 becomes 05.03.2024_09.08.07.
    const platform::CrashTime time{2024, 3, 5, 9, 8, 7};
    for (const Case& c : cases) {
        char path[256];
        const CrashLogPaths paths{c.log_path, c.folder, false};
        EXPECT_GT(format_crash_copy_path(path, sizeof path, paths, time), 0u);
        EXPECT_STREQ(path, c.expected) << c.log_path << " in " << c.folder;
    }
}

}  // namespace zyn::core
