#include "core/logger.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "core/log.h"
#include "core/os_helpers.h"
#include "platform/clock/clock.h"
#include "platform/fs/file_system.h"

namespace {

CrashTime system_local_time()
{
    const platform::LocalTime now = platform::get_local_time();
    return CrashTime{now.second, now.minute, now.hour, now.day, now.month, now.year};
}

std::atomic<LogClock> g_clock{&system_local_time};

// Closes the log when the program ends without closing it, so queued lines
// reach the file and the log thread does not outlive the process's statics.
// Built after the logger's first use at static initialisation, destroyed at
// exit after everything that was built later.
struct CloseAtExit {
    ~CloseAtExit() { logger().close(); }
} g_close_at_exit;

}  // namespace

void set_log_clock(LogClock clock)
{
    g_clock.store(clock != nullptr ? clock : &system_local_time, std::memory_order_release);
}

CrashTime log_clock_now() { return g_clock.load(std::memory_order_acquire)(); }

Logger& logger()
{
    // Never destroyed: other statics may still log while they are destroyed.
    static Logger* const instance = new Logger();
    return *instance;
}

Logger::Logger() = default;

EngineString Logger::path() const
{
    std::lock_guard<platform::CriticalSection> guard(m_lock);
    return m_path;
}

void Logger::set_settings(const LogSettings& settings)
{
    std::lock_guard<platform::CriticalSection> guard(m_lock);
    m_settings = settings;
    store_crash_paths();
}

LogSettings Logger::settings() const
{
    std::lock_guard<platform::CriticalSection> guard(m_lock);
    return m_settings;
}

// Under the lock.
void Logger::store_crash_paths()
{
    const std::string folder = m_settings.stored_log_directory.empty()
                                   ? std::string()
                                   : platform::resolve_path(m_settings.stored_log_directory.c_str());
    std::snprintf(m_crash_stored_folder, sizeof m_crash_stored_folder, "%s", folder.c_str());
    m_crash_advanced_format = m_settings.advanced_format;
}

void Logger::copy_crash_paths(char* log_path, char* stored_folder, size_t size, bool& advanced_format)
{
    const bool locked = m_lock.try_lock();
    std::snprintf(log_path, size, "%s", m_crash_log_path);
    std::snprintf(stored_folder, size, "%s", m_crash_stored_folder);
    advanced_format = m_crash_advanced_format;
    if (locked)
        m_lock.unlock();
}

bool Logger::open()
{
    close();

    std::lock_guard<platform::CriticalSection> guard(m_lock);
    m_stop_requested = false;
    m_auto_flush = m_settings.auto_flush;
    m_path = m_settings.log_path;
    m_queue.clear();
    m_wake_event.reset();
    // Resolved as the stored copy and every other file of the engine are, so
    // a path written with '\' names one file for all of them.
    const std::string resolved = m_path.empty() ? std::string() : platform::resolve_path(m_path.c_str());
    std::snprintf(m_crash_log_path, sizeof m_crash_log_path, "%s", resolved.c_str());
    store_crash_paths();
    const bool threaded = m_settings.threaded;
    // Binary mode: the line breaks are written as "\r\n" explicitly.
    m_file = resolved.empty() ? nullptr : std::fopen(resolved.c_str(), "wb");
    // Without a thread the lines are written directly rather than piling up unread.
    m_threaded = threaded && m_thread.start([this] { run_thread(); }, kThreadStackSize);
    m_started.store(true, std::memory_order_release);
    return m_file != nullptr;
}

void Logger::close()
{
    bool threaded = false;
    {
        std::lock_guard<platform::CriticalSection> guard(m_lock);
        if (!m_started.load(std::memory_order_relaxed))
            return;
        // No new lines from here on; those already queued are still written.
        m_started.store(false, std::memory_order_release);
        threaded = m_threaded;
        if (threaded) {
            m_stop_requested = true;
            m_wake_event.set();
        }
    }
    if (threaded)
        m_thread.join();

    std::lock_guard<platform::CriticalSection> guard(m_lock);
    m_threaded = false;
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

bool Logger::write(const EngineString& message)
{
    std::lock_guard<platform::CriticalSection> guard(m_lock);
    if (!m_started.load(std::memory_order_relaxed))
        return false;
    if (m_threaded) {
        m_queue.push_back(QueuedLine{message, m_settings.advanced_format});
        m_wake_event.set();
    } else {
        write_line(message, m_settings.advanced_format);
    }
    return true;
}

void Logger::write_line(const EngineString& message, bool advanced_format)
{
    if (!m_file)
        return;
    const CrashTime now = log_clock_now();
    char prefix[32];
    const char* format = advanced_format ? "[%02d:%02d:%02d] " : "%02d:%02d:%02d - ";
    const int prefix_length = std::snprintf(prefix, sizeof prefix, format, now.hour, now.minute, now.second);

    // Every line feed ends a line; the rest after the last one (possibly
    // empty) is a line too, so "a\n" gives a last line of only the prefix.
    const char* text = message.c_str();
    const char* end = text + message.get_length();
    for (;;) {
        const char* feed = static_cast<const char*>(std::memchr(text, '\n', static_cast<size_t>(end - text)));
        const char* line_end = feed ? feed : end;
        std::fwrite(prefix, 1, static_cast<size_t>(prefix_length), m_file);
        std::fwrite(text, 1, static_cast<size_t>(line_end - text), m_file);
        std::fwrite("\r\n", 1, 2, m_file);
        std::fflush(m_file);
        if (!feed)
            break;
        text = feed + 1;
    }
    if (m_auto_flush)
        std::fflush(m_file);
}

void Logger::run_thread()
{
    set_thread_name("Log Thread");
    for (;;) {
        m_wake_event.wait();
        EngineString line;
        bool advanced_format = false;
        {
            std::lock_guard<platform::CriticalSection> guard(m_lock);
            if (m_queue.empty()) {
                if (m_stop_requested) {
                    m_stop_requested = false;
                    return;
                }
                m_wake_event.reset();
                continue;
            }
            line = std::move(m_queue.front().text);
            advanced_format = m_queue.front().advanced_format;
            m_queue.pop_front();
            // A pending stop keeps the event set so the thread comes back to end.
            if (m_queue.empty() && !m_stop_requested)
                m_wake_event.reset();
        }
        write_line(line, advanced_format);
    }
}
