#pragma once
// Fatal conditions of the process, caught in one place: the fatal signals
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT), the C++ terminate handler and
// allocation failure. Each is described as a CrashInfo and handed to one
// callback that writes the report and ends the process.
//
// The signal handlers run on an alternate signal stack (so a stack overflow
// can still be reported) with the signal left unblocked (so a fault inside
// the report re-enters the callback, which must then cut the report short).

#include <cstdint>

namespace zyn::platform {

// What went wrong, independent of the signal numbering.
enum class CrashCause : uint8_t {
    kAccessViolation,   // SIGSEGV
    kMisalignedAccess,  // SIGBUS, misaligned address
    kPageError,         // SIGBUS, a mapped page that cannot be read (e.g. a truncated file)
    kIntDivideByZero,
    kIntOverflow,
    kFloatDivideByZero,
    kFloatOverflow,
    kFloatUnderflow,
    kFloatInexact,
    kFloatInvalid,
    kFloatSubscript,
    kIllegalInstruction,
    kPrivilegedInstruction,
    kAbort,              // SIGABRT (abort(), failed assert)
    kTerminate,          // std::terminate without an active exception
    kUncaughtException,  // std::terminate for an exception nobody caught
    kOutOfMemory,        // operator new failed
};

enum class MemoryAccess : uint8_t { kRead, kWrite, kExecute };

struct CrashInfo {
    CrashCause cause = CrashCause::kTerminate;
    int signal_number = 0;       // 0 when not raised by a signal
    uint64_t fault_address = 0;  // the address touched, for access and page faults
    MemoryAccess access = MemoryAccess::kRead;
    uint64_t instruction_address = 0;  // where the signal struck; 0 for the other causes
    uint64_t requested_size = 0;       // bytes asked of operator new; 0 when not known
};

// Never returns: it ends the process. Called on the failing thread, from a
// signal handler for signals, so it must keep to async-signal-safe calls as
// far as it can.
using CrashCallback = void (*)(const CrashInfo& info);

// Installs the handlers for the whole process and the alternate signal stack
// for the calling thread. Also prepares what the report needs later without
// allocating (the unwinder, the local time offset). False when a signal
// handler could not be installed.
[[nodiscard]] bool install_crash_handlers(CrashCallback callback);

// Gives the calling thread an alternate signal stack of its own, so that a
// stack overflow on it is reported too; freed when the thread ends.
void enable_crash_signal_stack_for_thread();

// The classification of a fatal signal by its number and si_code.
CrashCause classify_signal(int signal_number, int signal_code);
// "SIGSEGV" and the like for the fatal signals; "signal" for any other.
const char* fatal_signal_name(int signal_number);

// Ends the process at once with the exit code, without running destructors.
[[noreturn]] void end_process_now(int exit_code);

}  // namespace zyn::platform
