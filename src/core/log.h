#pragma once
// The message front-ends and the log writer. Every subsystem reports through
// these printf-style functions; they format the message, hand it to
// log_write, and some also show it on screen through the hook that the UI
// installs. Messages logged before open_log are dropped.

#include <cstdint>
#include "core/engine_string.h"

#define ZYN_PRINTF(fmt_index, first_arg) __attribute__((format(printf, fmt_index, first_arg)))

void log_message(const char* fmt, ...) ZYN_PRINTF(1, 2);
void log_warning(const char* fmt, ...) ZYN_PRINTF(1, 2);
void log_warning_on_screen(const char* fmt, ...) ZYN_PRINTF(1, 2);
void log_warning_once(const char* fmt, ...) ZYN_PRINTF(1, 2);
void log_performance_warning_once(const char* fmt, ...) ZYN_PRINTF(1, 2);
void log_error_on_screen(const char* fmt, ...) ZYN_PRINTF(1, 2);
void log_script_error(const char* fmt, ...) ZYN_PRINTF(1, 2);
// Ends the program through the crash reporter with "ERROR: <message>"; never returns.
[[noreturn]] void fatal_error(const char* fmt, ...) ZYN_PRINTF(1, 2);

// The writer every front-end ends in; any thread.
void log_write(const EngineString& message);

// The settings the log and the front-ends read. The configuration layer
// fills them when it reads its keys; the defaults are the keys' defaults.
struct LogSettings {
    bool edit_mode = false;                        // [General] bEditMode
    bool suppress_warnings = false;                // [General] bSuppressWarnings
    bool suppress_performance_warnings = false;    // [General] bSuppressPerformanceWarnings
    bool suppress_script_errors = false;           // [General] bSuppressScriptErrors
    EngineString log_path = "qel_log.txt";         // [Log] sLogPath
    bool auto_flush = false;                       // [Log] bAutoFlushLog
    bool threaded = true;                          // [Threads] bThreadedLogger
    bool advanced_format = false;                  // [DedicatedServer] bAdvancedLogFormat
    bool backup_on_exit = true;                    // [Log] bBackupOnExit
    EngineString stored_log_directory = "Logs";    // [Log] sStoredLogDirectory
    int32_t max_stored_logs = 10;                  // [Log] iMaxNumStoredLogs
};
LogSettings& log_settings();

// Hooks that later subsystems install; null hooks do nothing.
// Shows a text on screen in a packed ARGB colour (the UI manager).
using ScreenMessageHook = void (*)(const EngineString& text, uint32_t argb);
void set_screen_message_hook(ScreenMessageHook hook);
// The Lua layer's log event; always called on the main thread (lines logged
// on other threads are handed over and delivered by pump_log_events).
using LogEventHook = void (*)(const EngineString& message);
void set_log_event_hook(LogEventHook hook);
void pump_log_events();  // main thread, once a frame
// The crash reporter; receives the full "ERROR: ..." text. Must not return.
using FatalErrorHook = void (*)(const EngineString& message);
void set_fatal_error_hook(FatalErrorHook hook);

struct CrashTime {
    int32_t second, minute, hour, day, month, year;
};

bool open_log();
void close_log();
// Closes the log and keeps a dated copy; returns the copy's path, or empty when none is made.
EngineString close_log_and_store(const CrashTime* crash_time);
bool is_log_open();
