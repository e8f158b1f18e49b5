#include "core/log/log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>

#include "core/log/log_events.h"
#include "core/log/log_once_key.h"
#include "core/log/log_seams.h"
#include "core/log/logger.h"
#include "core/seam.h"

namespace zyn::core {

namespace {

// Until the UI's hook is installed nothing is shown; the log has the text.
void show_nothing(const EngineString&, uint32_t) {}

}  // namespace

Seam<ScreenMessageFunction>& screen_message_seam()
{
    static Seam<ScreenMessageFunction> seam("core: screen messages", show_nothing);
    return seam;
}

namespace {

[[maybe_unused]] Seam<ScreenMessageFunction>& g_screen_message_seam_made = screen_message_seam();

void show_on_screen(const EngineString& text, uint32_t argb) { screen_message_seam().get()(text, argb); }

bool warnings_on_screen()
{
    const LogSettings& settings = log_settings();
    return settings.edit_mode && !settings.suppress_warnings;
}

// The once-only sets: each text passes the first time only. Beside the
// texts, the keys of the calls that made them (core/log/log_once_key.h): a
// repeated call is found by its key and dropped without being formatted,
// which is what a warning repeated every frame mostly does. They are never
// emptied. A lock keeps them sound when threads other than the main thread warn.
class OnceSet {
public:
    bool has_call(std::string_view key)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_calls.find(key) != m_calls.end();
    }
    // Whether the text is new; the call's key (when it has one) is kept either way.
    bool first_time(const EngineString& text, const LogOnceKey* key)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (key)
            m_calls.emplace(key->view());
        return m_seen.insert(std::string(text.c_str(), static_cast<size_t>(text.get_length()))).second;
    }

private:
    // Finds a key by its view, without making a string of it.
    struct ViewHash {
        using is_transparent = void;
        size_t operator()(std::string_view view) const { return std::hash<std::string_view>{}(view); }
    };

    std::mutex m_mutex;
    std::unordered_set<std::string> m_seen;
    std::unordered_set<std::string, ViewHash, std::equal_to<>> m_calls;
};

}  // namespace

LogSettings& log_settings()
{
    // Never destroyed: the log is closed at exit, after other statics are gone.
    static LogSettings* const settings = new LogSettings();
    return *settings;
}

void set_screen_message_hook(ScreenMessageHook hook) { screen_message_seam().set(hook); }

void show_screen_message(const EngineString& text, uint32_t argb) { show_on_screen(text, argb); }

void hand_log_settings_to_logger() { logger().set_settings(log_settings()); }

bool open_log()
{
    hand_log_settings_to_logger();
    return logger().open();
}
EngineString log_failure() { return logger().failure(); }
void close_log() { logger().close(); }
bool is_log_open() { return logger().is_open(); }

void log_write(const EngineString& message)
{
    if (!logger().write(message))
        return;
    raise_log_event(message);
}

EngineString format_log_message(const char* prefix, const char* fmt, va_list args)
{
    char message[kLogMessageSize];
    if (std::vsnprintf(message, sizeof message, fmt, args) < 0)
        message[0] = '\0';
    char prefixed[kLogPrefixedMessageSize];
    std::snprintf(prefixed, sizeof prefixed, "%s%s", prefix, message);
    return EngineString(prefixed);
}

namespace {

// Where a front-end's message is shown besides the log.
enum class Screen { never, warnings, script_errors };

void emit(const char* prefix, OnceSet* once, Screen screen, uint32_t argb, const char* fmt, va_list args)
{
    LogOnceKey key;
    bool keyed = false;
    if (once != nullptr) {
        keyed = key.build(prefix, fmt, args);
        if (keyed && once->has_call(key.view()))
            return;
    }
    const EngineString text = format_log_message(prefix, fmt, args);
    if (once != nullptr && !once->first_time(text, keyed ? &key : nullptr))
        return;
    log_write(text);
    const bool shown = screen == Screen::warnings        ? warnings_on_screen()
                       : screen == Screen::script_errors ? !log_settings().suppress_script_errors
                                                         : false;
    if (shown)
        show_on_screen(text, argb);
}

}  // namespace

}  // namespace zyn::core

// The body of every front-end: its arguments go to emit() the front-end's way.
#define ZYN_EMIT(prefix, once, screen, argb)         \
    do {                                             \
        va_list args;                                \
        va_start(args, fmt);                         \
        emit(prefix, once, screen, argb, fmt, args); \
        va_end(args);                                \
    } while (false)

namespace zyn::core {

void log_message(const char* fmt, ...) { ZYN_EMIT("", nullptr, Screen::never, 0); }

void log_warning(const char* fmt, ...) { ZYN_EMIT("WARNING: ", nullptr, Screen::never, 0); }

void log_warning_on_screen(const char* fmt, ...) { ZYN_EMIT("WARNING: ", nullptr, Screen::warnings, kWarningColor); }

void log_warning_once(const char* fmt, ...)
{
    static OnceSet seen;
    ZYN_EMIT("WARNING: ", &seen, Screen::warnings, kWarningColor);
}

void log_performance_warning_once(const char* fmt, ...)
{
    static OnceSet seen;
    const LogSettings& settings = log_settings();
    // Checked before the set: a warning skipped outside edit mode is not marked as seen.
    if (!settings.edit_mode || settings.suppress_performance_warnings)
        return;
    ZYN_EMIT("PERFORMANCE WARNING: ", &seen, Screen::never, 0);
}

void log_error_on_screen(const char* fmt, ...) { ZYN_EMIT("", nullptr, Screen::warnings, kErrorColor); }

void log_script_error(const char* fmt, ...) { ZYN_EMIT("", nullptr, Screen::script_errors, kErrorColor); }

}  // namespace zyn::core
