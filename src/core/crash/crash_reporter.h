#pragma once
// The crash reporter: every fatal condition ends here. fatal_error, the
// fatal signals (segmentation fault, bus error, arithmetic fault, illegal
// instruction, abort), std::terminate and allocation failure each become an
// exception code (core/crash/crash_codes.h). The reporter then
//   1. writes a text report to "Dumps/crash_DD.MM.YYYY_hh.mm.ss.dmp": the
//      exception, the signal and address, the native call stack with module
//      offsets and symbols, and the memory state;
//   2. writes the same lines to the log (with the script call stack when the
//      main thread crashed inside a script) and closes it, keeping a copy
//      whose name ends in "_crash.txt";
//   3. prints "Critical Error" and the message to standard error and ends
//      the process with a non-zero exit code: kFatalErrorExitCode for a
//      fatal error, 128 + the signal number for a signal, 1 otherwise.
// The report file is written with async-signal-safe calls only. The log lines go through the logger
// only when that cannot deadlock on the crashed thread (not on the log
// thread) and runs under a time limit; when the logger cannot be used, or
// fails or hangs, the reporter appends the lines to the log file and makes
// the crash copy itself. A crash on another thread while a report runs waits
// for that report, which ends the process; no second report is written.

#include <cstdint>

namespace zyn::core {

class EngineString;

// Installs the handlers for the whole process and makes the reporter the
// fatal-error hook of the log. The program entry calls it first. Only a
// crash on the main thread (core/tasks/main_thread.h) prints the script call stack.
void install_crash_handler();

// Keeps the text as the crash text and reports it as a fatal error; the
// report's first log line is the text, unchanged.
[[noreturn]] void raise_fatal_error(const EngineString& text);

// Marks the crash reporter busy for the rest of the process: the exit
// sequence sets it once the log is closed, so a fault during the remaining
// teardown ends the process at once without a report.
void set_crash_in_progress();

// The time a report may take before what it has not done is salvaged with
// system calls only; 10 s unless set (tests shorten it). At least 1 s.
void set_crash_report_time_limit(unsigned seconds);

// The text of the last fatal error.
const EngineString& get_crash_text();

// The script machine's call stack as the reporter sees it from below. The
// script library implements it and the program's wiring installs it; the
// default has no entries, so no script call stack is printed.
class ScriptCallStackView {
public:
    virtual ~ScriptCallStackView() = default;
    // Entries of the running call stack; 0 while no script runs.
    [[nodiscard]] virtual int32_t entry_count() const { return 0; }
    // Writes the call stack to the log, innermost entry first.
    virtual void print() const {}
};

template <class Interface>
class Seam;

Seam<ScriptCallStackView>& script_call_stack_view_seam();
void set_script_call_stack_view(ScriptCallStackView* view);  // null restores the default

}  // namespace zyn::core
