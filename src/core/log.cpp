/*
 * Formats printf-style messages and routes each one to the logger, to the log event and, for some
 * kinds, to the screen hook. A front-end formats into a MessageBuffer on its own stack, adds its
 * prefix, passes its once-only set if it has one, and then calls log_write; the screen comes last
 * and depends on the shared log_settings(). The suppress_warnings and suppress_script_errors flags
 * affect only the screen, while suppress_performance_warnings drops the message altogether.
 */
#include "core/log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <unordered_set>

#include "core/log_events.h"
#include "core/logger.h"

namespace {

// The release store in set_screen_message_hook pairs with the acquire load in show_on_screen, so a
// thread that sees the hook also sees what was written before it was installed.
std::atomic<ScreenMessageHook> g_screen_message_hook{nullptr};

void show_on_screen(const EngineString& text, uint32_t argb)
{
    // Loaded once into a local, so the pointer tested is the pointer called even if another thread
    // changes the hook in between.
    if (const ScreenMessageHook hook = g_screen_message_hook.load(std::memory_order_acquire))
        hook(text, argb);
}

// One message: formatted into the fixed buffer, cut at kLogMessageSize - 1 bytes.
struct MessageBuffer {
    char text[kLogMessageSize];
};

void format_message(MessageBuffer& buffer, const char* fmt, va_list args)
{
    // A result of the buffer size or more only means the text was cut, and it is still terminated.
    // Only a negative result is a failure, and the message then becomes empty.
    const int written = std::vsnprintf(buffer.text, sizeof buffer.text, fmt, args);
    if (written < 0)
        buffer.text[0] = '\0';
}

EngineString prefix_message(const char* prefix, const MessageBuffer& buffer)
{
    char prefixed[kLogPrefixedMessageSize];
    std::snprintf(prefixed, sizeof prefixed, "%s%s", prefix, buffer.text);
    return EngineString(prefixed);
}

bool warnings_on_screen()
{
    const LogSettings& settings = log_settings();
    return settings.edit_mode && !settings.suppress_warnings;
}

// The once-only sets: each text passes the first time only. They are never
// emptied. A lock keeps them sound when threads other than the main thread warn.
class OnceSet {
public:
    bool first_time(const EngineString& text)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // insert reports true in second only when the text was not there yet. Lookup and insertion
        // are one step under the lock, so of two threads with the same text exactly one gets true.
        return m_seen.insert(std::string(text.c_str(), static_cast<size_t>(text.get_length()))).second;
    }

private:
    std::mutex m_mutex;
    std::unordered_set<std::string> m_seen;
};

}  // namespace

LogSettings& log_settings()
{
    // Never destroyed: the log is closed at exit, after other statics are gone.
    static LogSettings* const settings = new LogSettings();
    return *settings;
}

void set_screen_message_hook(ScreenMessageHook hook) { g_screen_message_hook.store(hook, std::memory_order_release); }

void show_screen_message(const EngineString& text, uint32_t argb) { show_on_screen(text, argb); }

void hand_log_settings_to_logger() { logger().set_settings(log_settings()); }

bool open_log()
{
    // The settings must reach the logger before it opens, so that it opens with what
    // log_settings() holds now.
    hand_log_settings_to_logger();
    return logger().open();
}
void close_log() { logger().close(); }
bool is_log_open() { return logger().is_open(); }

void log_write(const EngineString& message)
{
    // The event is raised only for a line the logger accepted; a refused line reaches no listener.
    if (!logger().write(message))
        return;
    raise_log_event(message);
}

void log_message(const char* fmt, ...)
{
    MessageBuffer buffer;
    va_list args;
    va_start(args, fmt);
    format_message(buffer, fmt, args);
    va_end(args);
    log_write(EngineString(buffer.text));
}

void log_warning(const char* fmt, ...)
{
    MessageBuffer buffer;
    va_list args;
    va_start(args, fmt);
    format_message(buffer, fmt, args);
    va_end(args);
    log_write(prefix_message("WARNING: ", buffer));
}

void log_warning_on_screen(const char* fmt, ...)
{
    MessageBuffer buffer;
    va_list args;
    va_start(args, fmt);
    format_message(buffer, fmt, args);
    va_end(args);
    const EngineString text = prefix_message("WARNING: ", buffer);
    log_write(text);
    if (warnings_on_screen())
        show_on_screen(text, kWarningColor);
}

void log_warning_once(const char* fmt, ...)
{
    // This set is separate from the one for performance warnings. It compares finished texts, not
    // formats: "x=%d" called with 1, 2 and 1 logs "x=1" and "x=2" and drops the third call.
    static OnceSet seen;
    MessageBuffer buffer;
    va_list args;
    va_start(args, fmt);
    format_message(buffer, fmt, args);
    va_end(args);
    const EngineString text = prefix_message("WARNING: ", buffer);
    // The text is marked as seen before it is written, so a line the logger refuses is not tried
    // again later.
    if (!seen.first_time(text))
        return;
    log_write(text);
    if (warnings_on_screen())
        show_on_screen(text, kWarningColor);
}

void log_performance_warning_once(const char* fmt, ...)
{
    static OnceSet seen;
    const LogSettings& settings = log_settings();
    // Checked before the set: a warning skipped outside edit mode is not marked as seen.
    if (!settings.edit_mode || settings.suppress_performance_warnings)
        return;
    MessageBuffer buffer;
    va_list args;
    va_start(args, fmt);
    format_message(buffer, fmt, args);
    va_end(args);
    const EngineString text = prefix_message("PERFORMANCE WARNING: ", buffer);
    if (seen.first_time(text))
        log_write(text);
}

void log_error_on_screen(const char* fmt, ...)
{
    MessageBuffer buffer;
    va_list args;
    va_start(args, fmt);
    format_message(buffer, fmt, args);
    va_end(args);
    const EngineString text(buffer.text);
    log_write(text);
    // Errors share the warnings' screen test: outside edit mode, or with suppress_warnings set,
    // they go to the log only.
    if (warnings_on_screen())
        show_on_screen(text, kErrorColor);
}

void log_script_error(const char* fmt, ...)
{
    MessageBuffer buffer;
    va_list args;
    va_start(args, fmt);
    format_message(buffer, fmt, args);
    va_end(args);
    const EngineString text(buffer.text);
    log_write(text);
    // Unlike the other on-screen messages, script errors do not need edit mode.
    if (!log_settings().suppress_script_errors)
        show_on_screen(text, kErrorColor);
}
