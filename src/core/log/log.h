#pragma once
// The message front-ends and the log writer. Every subsystem reports through
// these printf-style functions; they format the message, hand it to
// log_write, and some also show it on screen through the hook that the UI
// installs. Messages logged before open_log are dropped.

#include <cstdarg>
#include <cstdint>

#include "core/text/engine_string.h"

#define ZYN_PRINTF(fmt_index, first_arg) __attribute__((format(printf, fmt_index, first_arg)))

namespace zyn::core {

// A formatted message holds at most kLogMessageSize - 1 bytes; longer ones
// are cut. The prefixed text has room for the longest prefix and a full message.
constexpr int32_t kLogMessageSize = 2048;
constexpr int32_t kLogPrefixedMessageSize = 2100;

// On-screen colours, packed ARGB.
constexpr uint32_t kWarningColor = 0xFFFF0000;
constexpr uint32_t kErrorColor = 0xFFFF5555;

void log_message(const char* fmt, ...) ZYN_PRINTF(1, 2);
void log_warning(const char* fmt, ...) ZYN_PRINTF(1, 2);
void log_warning_on_screen(const char* fmt, ...) ZYN_PRINTF(1, 2);
void log_warning_once(const char* fmt, ...) ZYN_PRINTF(1, 2);
void log_performance_warning_once(const char* fmt, ...) ZYN_PRINTF(1, 2);
void log_error_on_screen(const char* fmt, ...) ZYN_PRINTF(1, 2);
void log_script_error(const char* fmt, ...) ZYN_PRINTF(1, 2);
// Ends the program with "ERROR: <message>"; never returns. The crash
// reporter's hook receives the text; without a hook the text is logged, the
// log is closed with a crash copy, the text goes to stderr and the process
// exits with kFatalErrorExitCode.
[[noreturn]] void fatal_error(const char* fmt, ...) ZYN_PRINTF(1, 2);
constexpr int kFatalErrorExitCode = 3;

// The writer every front-end ends in; any thread.
void log_write(const EngineString& message);

// The text every front-end writes: the prefix, then the message formatted
// and cut at kLogMessageSize - 1 bytes.
[[nodiscard]] EngineString format_log_message(const char* prefix, const char* fmt, va_list args);

// The settings the log and the front-ends read. The configuration layer
// fills them when it reads its keys; the defaults are the keys' defaults.
struct LogSettings {
    bool edit_mode = false;                      // [General] bEditMode
    bool suppress_warnings = false;              // [General] bSuppressWarnings
    bool suppress_performance_warnings = false;  // [General] bSuppressPerformanceWarnings
    bool suppress_script_errors = false;         // [General] bSuppressScriptErrors
    EngineString log_path = "qel_log.txt";       // [Log] sLogPath
    bool auto_flush = true;                      // [Log] bAutoFlushLog
    bool threaded = true;                        // [Threads] bThreadedLogger
    bool advanced_format = false;                // [DedicatedServer] bAdvancedLogFormat
    bool backup_on_exit = true;                  // [Log] bBackupOnExit
    EngineString stored_log_directory = "Logs";  // [Log] sStoredLogDirectory; empty: the log's own folder
    int32_t max_stored_logs = 50;                // [Log] iMaxNumStoredLogs; normal copies kept, the newest always
};
// The front-ends' copy: read and written on the main thread.
LogSettings& log_settings();
// Gives the logger its own copy of log_settings(), under the logger's lock
// (open_log does too). The log thread and the crash reporter read that copy
// only, so the main thread may rewrite log_settings() while they run.
void hand_log_settings_to_logger();

// Hooks that later subsystems install; setting null restores the default,
// which does nothing. The screen message and log event hooks are seams of
// the program (core/seam.h), which its wiring sets.
// Shows a text on screen in a packed ARGB colour (the UI manager).
using ScreenMessageFunction = void(const EngineString& text, uint32_t argb);
using ScreenMessageHook = ScreenMessageFunction*;
void set_screen_message_hook(ScreenMessageHook hook);
// Shows a text through the hook (nothing without one); logs nothing.
void show_screen_message(const EngineString& text, uint32_t argb);
// The Lua layer's log event; always called on the main thread (lines logged
// on other threads are handed over and delivered by pump_log_events, in the
// order they were logged).
using LogEventFunction = void(const EngineString& message);
using LogEventHook = LogEventFunction*;
void set_log_event_hook(LogEventHook hook);
void pump_log_events();  // main thread, once a frame; does nothing on other threads
// The crash reporter; receives the full "ERROR: ..." text. Must not return
// (when it does, or while none is set, the default handling above ends the process).
using FatalErrorHook = void (*)(const EngineString& message);
void set_fatal_error_hook(FatalErrorHook hook);

struct CrashTime {
    int32_t second, minute, hour, day, month, year;  // month 1..12
};

// The local time as the log uses it (line prefixes, names of stored copies).
// Tests install a fixed clock; null restores the system's local time.
using LogClock = CrashTime (*)();
void set_log_clock(LogClock clock);
CrashTime log_clock_now();

bool open_log();
// Why the log file could not be opened, or stopped taking lines ("<path>:
// <reason>"); empty while every line reaches it. A file that stops taking
// lines says so itself, once, on standard error and at its end.
EngineString log_failure();
void close_log();
// Closes the log and keeps a dated copy; returns the copy's path, or empty when none is made.
EngineString close_log_and_store(const CrashTime* crash_time);
bool is_log_open();

}  // namespace zyn::core
