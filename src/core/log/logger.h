#pragma once
// The log file writer behind log_write: writes each message with a time
// prefix on every line, either on the calling thread or through a queue and
// a "Log Thread" of its own. One global instance, reached through logger().

#include <atomic>
#include <cstdio>
#include <deque>
#include <string>

#include "core/log/log.h"
#include "core/text/engine_string.h"
#include "platform/threads/threads.h"

namespace zyn::core {

class Logger {
public:
    static constexpr size_t kThreadStackSize = 479232;

    Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    // The logger's own copy of the settings, handed over under its lock: the
    // log thread and a crash report read this copy, never the one that the
    // main thread rewrites while it reads configuration files.
    void set_settings(const LogSettings& settings);
    [[nodiscard]] LogSettings settings() const;

    // Takes its settings, truncates the file and starts the log thread when
    // configured. The path goes through the file layer's resolution ('\' and
    // case), as every other reader and writer of the file does. The log
    // counts as open even when the file did not open (messages are then
    // lost); the result says whether the file is open, and failure() why not.
    bool open();
    // Writes what is queued, stops the log thread and closes the file. Not on the log thread.
    void close();
    // False when the log is not open and the message was dropped.
    bool write(const EngineString& message);

    [[nodiscard]] bool is_open() const { return m_started.load(std::memory_order_acquire); }
    // The path the log was last opened with.
    [[nodiscard]] EngineString path() const;
    // Why the file could not be opened, or could not take a line since it
    // was opened ("<path>: <reason>"); empty while it takes every line.
    [[nodiscard]] EngineString failure() const;

    // For a crash report that cannot take locks or allocate: the resolved
    // path of the open file, the resolved stored-log folder and the line
    // format, copied from fixed buffers. Waits for the lock only when it is
    // free; a holder that never lets go (the crashed thread) is not waited for.
    void copy_crash_paths(char* log_path, char* stored_folder, size_t size, bool& advanced_format);

private:
    static constexpr size_t kCrashPathBytes = 1024;

    void write_line(const EngineString& message, bool advanced_format);
    // The first line the file would not take: said once on standard error
    // and at the end of what the file holds; later lines are dropped.
    void give_up_writing(int error, const char* prefix);
    void store_crash_paths();
    void run_thread();

    // Guards the queue, the stop flag, the open state and, without the log
    // thread, the file: so one writer at a time in either mode.
    mutable platform::CriticalSection m_lock;
    platform::Event m_wake_event{true, false};  // set while the queue holds lines or a stop waits
    // A line keeps the format in force when it was logged.
    struct QueuedLine {
        EngineString text;
        bool advanced_format = false;
    };
    std::deque<QueuedLine> m_queue;
    platform::Thread m_thread;
    std::atomic<bool> m_started{false};
    bool m_threaded = false;        // the log thread runs
    bool m_stop_requested = false;  // the thread drains the queue, clears this and ends
    bool m_auto_flush = false;      // [Log] bAutoFlushLog; lines reach the file at once anyway (unbuffered)
    std::FILE* m_file = nullptr;    // written by the log thread alone while it runs
    // Written by whoever writes the file (see m_file).
    uint64_t m_bytes_in_file = 0;  // what the file holds of the lines written
    bool m_write_failed = false;   // a line did not fit; nothing more is written
    EngineString m_failure;        // see failure()
    std::string m_full_path;       // the open file's path from the root, for messages
    EngineString m_path;
    LogSettings m_settings;
    char m_crash_log_path[kCrashPathBytes] = {};
    char m_crash_stored_folder[kCrashPathBytes] = {};
    bool m_crash_advanced_format = false;
};

Logger& logger();

}  // namespace zyn::core
