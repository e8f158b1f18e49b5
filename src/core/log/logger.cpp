#include "core/log/logger.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "core/log/log.h"
#include "core/os_helpers.h"
#include "platform/clock/clock.h"
#include "platform/fs/file_system.h"

namespace zyn::core {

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

EngineString Logger::failure() const
{
    std::lock_guard<platform::CriticalSection> guard(m_lock);
    return m_failure;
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
    const int open_error = errno;
    m_bytes_in_file = 0;
    m_write_failed = false;
    m_failure.clear();
    if (m_file) {
        // Unbuffered: each line goes to the file in one write whose result
        // says how much of it the file took.
        std::setvbuf(m_file, nullptr, _IONBF, 0);
    }
    // Messages about the file name it in full: the user may look for it from anywhere.
    m_full_path = resolved.empty() || resolved[0] == '/'
                      ? resolved
                      : platform::join_path(platform::get_working_folder(), resolved);
    if (!m_file) {
        m_failure = EngineString::format("%s: %s", resolved.empty() ? "(no path)" : m_full_path.c_str(),
                                         resolved.empty() ? "no log path is set" : std::strerror(open_error));
    }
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
    if (!m_file || m_write_failed)
        return;
    const CrashTime now = log_clock_now();
    char prefix[32];
    const char* format = advanced_format ? "[%02d:%02d:%02d] " : "%02d:%02d:%02d - ";
    const int prefix_length = std::snprintf(prefix, sizeof prefix, format, now.hour, now.minute, now.second);

    // Every line feed ends a line; the rest after the last one (possibly
    // empty) is a line too, so "a\n" gives a last line of only the prefix.
    std::string text;
    const char* rest = message.c_str();
    const char* end = rest + message.get_length();
    for (;;) {
        const char* feed = static_cast<const char*>(std::memchr(rest, '\n', static_cast<size_t>(end - rest)));
        const char* line_end = feed ? feed : end;
        text.append(prefix, static_cast<size_t>(prefix_length));
        text.append(rest, static_cast<size_t>(line_end - rest));
        text.append("\r\n");
        if (!feed)
            break;
        rest = feed + 1;
    }
    // One write a message (the file is unbuffered), so a full disk or a
    // size limit shows in its count.
    errno = 0;
    const size_t written = std::fwrite(text.data(), 1, text.size(), m_file);
    m_bytes_in_file += written;
    if (written < text.size())
        give_up_writing(errno != 0 ? errno : EIO, prefix);
}

void Logger::give_up_writing(int error, const char* prefix)
{
    m_write_failed = true;
    {
        // The log thread gets here without the lock that failure() takes.
        std::lock_guard<platform::CriticalSection> guard(m_lock);
        m_failure = EngineString::format("%s: %s", m_full_path.c_str(), std::strerror(error));
    }
    std::fprintf(stderr, "Warning: the log %s could not take more lines (%s); the lines after that are lost\n",
                 m_full_path.c_str(), std::strerror(error));
    std::fflush(stderr);
    // The file cannot grow, so the note takes the place of the last bytes
    // it holds (cut to fit a file shorter than the note): whoever reads the
    // log learns that it ends early, and why.
    std::string note = std::string("\r\n") + prefix + "WARNING: The log could not take more lines (" +
                       std::strerror(error) + "); the lines after this one are lost\r\n";
    if (note.size() > m_bytes_in_file)
        note.resize(static_cast<size_t>(m_bytes_in_file));
    if (note.empty())
        return;
    std::clearerr(m_file);
    if (std::fseek(m_file, static_cast<long>(m_bytes_in_file - note.size()), SEEK_SET) == 0)
        (void)std::fwrite(note.data(), 1, note.size(), m_file);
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

}  // namespace zyn::core
