#pragma once
// The log file writer behind log_write: writes each message with a time
// prefix on every line, either on the calling thread or through a queue and
// a "Log Thread" of its own. One global instance, reached through logger().

#include <atomic>
#include <cstdio>
#include <deque>

#include "core/engine_string.h"
#include "platform/threads/threads.h"

class Logger {
public:
    static constexpr size_t kThreadStackSize = 479232;

    Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    // Takes the settings, truncates the file and starts the log thread when
    // configured. The log counts as open even when the file did not open
    // (messages are then lost); the result says whether the file is open.
    bool open();
    // Writes what is queued, stops the log thread and closes the file. Not on the log thread.
    void close();
    // False when the log is not open and the message was dropped.
    bool write(const EngineString& message);

    [[nodiscard]] bool is_open() const { return m_started.load(std::memory_order_acquire); }
    // The path the log was last opened with.
    [[nodiscard]] EngineString path() const;

private:
    void write_line(const EngineString& message);
    void run_thread();

    // Guards the queue, the stop flag, the open state and, without the log
    // thread, the file: so one writer at a time in either mode.
    mutable platform::CriticalSection m_lock;
    platform::Event m_wake_event{true, false};  // set while the queue holds lines or a stop waits
    std::deque<EngineString> m_queue;
    platform::Thread m_thread;
    std::atomic<bool> m_started{false};
    bool m_threaded = false;        // the log thread runs
    bool m_stop_requested = false;  // the thread drains the queue, clears this and ends
    bool m_auto_flush = false;
    std::FILE* m_file = nullptr;    // written by the log thread alone while it runs
    EngineString m_path;
};

Logger& logger();
