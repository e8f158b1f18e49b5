#pragma once
// The exception codes of fatal conditions, their names and the programs that
// are blamed when one of their modules is on a crashing call stack. The
// codes are those crash reports have always carried, so that reports from
// every platform read alike.

#include <cstddef>
#include <cstdint>

namespace zyn::platform {
struct CrashInfo;
}

namespace zyn::core {

constexpr uint32_t kFatalErrorCode = 0xE0000001;  // fatal_error; the text is in the crash text
constexpr uint32_t kAbortCode = 0xE0000002;       // SIGABRT
constexpr uint32_t kUnexpectedCode = 0xE0000003;
constexpr uint32_t kTerminateCode = 0xE0000004;  // std::terminate
constexpr uint32_t kPureCallCode = 0xE0000005;
constexpr uint32_t kOutOfMemoryCode = 0xE0000006;  // one parameter: the bytes asked for
constexpr uint32_t kUncaughtExceptionCode = 0xE06D7363;
constexpr uint32_t kAccessViolationCode = 0xC0000005;  // parameters: access (0 read, 1 write, 8 execute), address

// An exception as the report shows it: the code and up to two parameters.
struct CrashException {
    uint32_t code = 0;
    int32_t parameter_count = 0;
    uint64_t parameters[2] = {};
};

CrashException exception_for_crash(const platform::CrashInfo& crash);

// The name of an exception code; for kFatalErrorCode, the current crash text.
const char* exception_code_name(uint32_t code);

// The exception line of the report: the name, then, except for a fatal
// error, " (0x%08X" of the code, ", 0x%08X" for each parameter and ")".
// Parameters wider than 32 bits (addresses) are printed in full. Returns the
// length; the text is cut to the buffer.
size_t format_exception_line(char* buffer, size_t size, const CrashException& exception, const char* name);

// The program blamed for a crash in a module with this file name; null when none.
const char* find_blamed_program(const char* module_name);

// The message shown when a program was blamed.
size_t format_malfunction_message(char* buffer, size_t size, const char* program);

}  // namespace zyn::core
