/*
 * Turns a crash description into the code, parameters and text a report shows. exception_for_crash
 * picks the code and parameters, exception_code_name finds the name for that code, and
 * format_exception_line joins them in a caller's buffer. Separately, find_blamed_program matches a
 * module name against known programs, and its result feeds format_malfunction_message. Both
 * formatters write to a buffer of fixed size and return the length actually stored.
 */
#include "core/crash/crash_codes.h"

#include "core/crash/crash_reporter.h"
#include "core/text/engine_string.h"
#include "platform/crash/crash_handlers.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace zyn::core {

namespace {

struct CodeName {
    uint32_t code;
    const char* name;
};

// Searched from the top by exception_code_name. It also names codes that code_for_cause never
// returns, such as 0x80000001. kFatalErrorCode has no entry because its text is set at run time.
constexpr CodeName kCodeNames[] = {
    {0x80000001, "EXCEPTION_GUARD_PAGE"},
    {0x80000002, "EXCEPTION_DATATYPE_MISALIGNMENT"},
    {0x80000003, "EXCEPTION_BREAKPOINT"},
    {0x80000004, "EXCEPTION_SINGLE_STEP"},
    {0xC0000005, "EXCEPTION_ACCESS_VIOLATION"},
    {0xC0000006, "EXCEPTION_IN_PAGE_ERROR"},
    {0xC0000008, "EXCEPTION_INVALID_HANDLE"},
    {0xC000001D, "EXCEPTION_ILLEGAL_INSTRUCTION"},
    {0xC0000025, "EXCEPTION_NONCONTINUABLE_EXCEPTION"},
    {0xC0000026, "EXCEPTION_INVALID_DISPOSITION"},
    {0xC000008C, "EXCEPTION_ARRAY_BOUNDS_EXCEEDED"},
    {0xC000008D, "EXCEPTION_FLT_DENORMAL_OPERAND"},
    {0xC000008E, "EXCEPTION_FLT_DIVIDE_BY_ZERO"},
    {0xC000008F, "EXCEPTION_FLT_INEXACT_RESULT"},
    {0xC0000090, "EXCEPTION_FLT_INVALID_OPERATION"},
    {0xC0000091, "EXCEPTION_FLT_OVERFLOW"},
    {0xC0000092, "EXCEPTION_FLT_STACK_CHECK"},
    {0xC0000093, "EXCEPTION_FLT_UNDERFLOW"},
    {0xC0000094, "EXCEPTION_INT_DIVIDE_BY_ZERO"},
    {0xC0000095, "EXCEPTION_INT_OVERFLOW"},
    {0xC0000096, "EXCEPTION_PRIV_INSTRUCTION"},
    {0xC00000FD, "EXCEPTION_STACK_OVERFLOW"},
    {0xE0000002, "EXCEPTION_SIGABRT"},
    {0xE0000003, "EXCEPTION_UNEXPECTED"},
    {0xE0000004, "EXCEPTION_TERMINATE"},
    {0xE0000005, "EXCEPTION_PURE_CALL"},
    {0xE0000006, "EXCEPTION_OUT_OF_MEMORY"},
    {0xE06D7363, "EXCEPTION_CPP"},
};

// Tested in this order for each frame's module file name (case-sensitive substring).
struct BlamedProgram {
    const char* module_pattern;
    const char* program;
};

// The first matching entry wins, so a pattern contained in another one must come after it.
constexpr BlamedProgram kBlamedPrograms[] = {
    {"ts3overlay_hook", "TeamSpeak 3 Overlay"},
    {"DxtoryCore", "Dxtory"},
    {"BfLLR", "Bigfoot Networks/Killer Gaming Device Driver"},
    {"gameoverlayrenderer", "Steam Overlay"},
    {"RTSSHooks", "MSI Afterburner"},
    {"AppProfiles", "RadeonPro"},
};

// Causes that have a hardware or system fault behind them map to the Windows exception codes; the
// rest use the constants from the header. A cause without a case gives 0, which has no table entry
// and is therefore reported as EXCEPTION_UNKNOWN.
uint32_t code_for_cause(platform::CrashCause cause)
{
    using platform::CrashCause;
    switch (cause) {
    case CrashCause::kAccessViolation:
        return 0xC0000005;
    case CrashCause::kMisalignedAccess:
        return 0x80000002;
    case CrashCause::kPageError:
        return 0xC0000006;
    case CrashCause::kIntDivideByZero:
        return 0xC0000094;
    case CrashCause::kIntOverflow:
        return 0xC0000095;
    case CrashCause::kFloatDivideByZero:
        return 0xC000008E;
    case CrashCause::kFloatOverflow:
        return 0xC0000091;
    case CrashCause::kFloatUnderflow:
        return 0xC0000093;
    case CrashCause::kFloatInexact:
        return 0xC000008F;
    case CrashCause::kFloatInvalid:
        return 0xC0000090;
    case CrashCause::kFloatSubscript:
        return 0xC000008C;
    case CrashCause::kIllegalInstruction:
        return 0xC000001D;
    case CrashCause::kPrivilegedInstruction:
        return 0xC0000096;
    case CrashCause::kAbort:
        return kAbortCode;
    case CrashCause::kTerminate:
        return kTerminateCode;
    case CrashCause::kUncaughtException:
        return kUncaughtExceptionCode;
    case CrashCause::kOutOfMemory:
        return kOutOfMemoryCode;
    }
    return 0;
}

// The numbers follow the Windows convention for the first access violation parameter. A value
// outside the three cases gives 0, the same as a read.
uint64_t access_parameter(platform::MemoryAccess access)
{
    switch (access) {
    case platform::MemoryAccess::kRead:
        return 0;
    case platform::MemoryAccess::kWrite:
        return 1;
    case platform::MemoryAccess::kExecute:
        return 8;
    }
    return 0;
}

}  // namespace

CrashException exception_for_crash(const platform::CrashInfo& crash)
{
    CrashException exception;
    exception.code = code_for_cause(crash.cause);
    // Only these two causes carry an access kind and an address. A write to address 0x10 gives the
    // parameters 1 and 0x10, in that order, which the report line keeps.
    if (crash.cause == platform::CrashCause::kAccessViolation || crash.cause == platform::CrashCause::kPageError) {
        exception.parameter_count = 2;
        exception.parameters[0] = access_parameter(crash.access);
        exception.parameters[1] = crash.fault_address;
    } else if (crash.cause == platform::CrashCause::kOutOfMemory) {
        // The single parameter is the size of the failed request; other causes leave the count at
        // 0, so no parameter is printed.
        exception.parameter_count = 1;
        exception.parameters[0] = crash.requested_size;
    }
    return exception;
}

const char* exception_code_name(uint32_t code)
{
    if (code == kFatalErrorCode)
        return get_crash_text().c_str();
    for (const CodeName& entry : kCodeNames)
        if (entry.code == code)
            return entry.name;
    return "EXCEPTION_UNKNOWN";
}

// Writing to address 0x10 gives "EXCEPTION_ACCESS_VIOLATION (0xC0000005, 0x00000001, 0x00000010)".
// The 8 in the format is a minimum width, so a longer address keeps all its digits.
size_t format_exception_line(char* buffer, size_t size, const CrashException& exception, const char* name)
{
    if (size == 0)
        return 0;
    // The name goes through "%s" because a fatal error's text may itself contain percent signs.
    // snprintf returns the length the full text needs, so length can pass size when the text is
    // cut.
    int length = snprintf(buffer, size, "%s", name);
    if (exception.code != kFatalErrorCode) {
        auto append = [&](const char* fmt, auto value) {
            // Once the text has been cut, nothing more is appended; without this test the
            // remaining size would wrap around to a huge unsigned value and the write would start
            // past the buffer.
            if (length >= 0 && static_cast<size_t>(length) < size)
                length += snprintf(buffer + length, size - static_cast<size_t>(length), fmt, value);
        };
        append(" (0x%08" PRIX32, exception.code);
        // The bound of 2 is the size of the parameters array, so a larger count cannot read beyond
        // it.
        for (int32_t i = 0; i < exception.parameter_count && i < 2; ++i)
            append(", 0x%08" PRIX64, exception.parameters[i]);
        append("%s", ")");
    }
    if (length < 0)
        length = 0;
    // After a cut, the stored length is size - 1. For example, a 26-character name in an 8-byte
    // buffer leaves 7 characters and the terminator, and 7 is returned.
    return static_cast<size_t>(length) < size ? static_cast<size_t>(length) : size - 1;
}

const char* find_blamed_program(const char* module_name)
{
    // strstr matches anywhere in the name, so "gameoverlayrenderer64.dll" yields "Steam Overlay".
    // module_name must not be null.
    for (const BlamedProgram& entry : kBlamedPrograms)
        if (strstr(module_name, entry.module_pattern))
            return entry.program;
    return nullptr;
}

// program fills both places in the sentence and must not be null, so a caller has to test the
// result of find_blamed_program first.
size_t format_malfunction_message(char* buffer, size_t size, const char* program)
{
    if (size == 0)
        return 0;
    const int length = snprintf(buffer, size,
                                "A malfunction in %s has caused the game to stop working. Consider updating or "
                                "disabling %s if this problem persists.",
                                program, program);
    // On an encoding error nothing is counted as written; a cut message reports size - 1, as in
    // format_exception_line.
    if (length < 0)
        return 0;
    return static_cast<size_t>(length) < size ? static_cast<size_t>(length) : size - 1;
}

}  // namespace zyn::core
