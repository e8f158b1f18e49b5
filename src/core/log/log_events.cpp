#include "core/log/log_events.h"

#include <atomic>
#include <deque>
#include <mutex>

#include "core/log/log.h"
#include "core/log/log_seams.h"
#include "core/seam.h"
#include "core/tasks/main_thread.h"

namespace zyn::core {

namespace {

// Until the Lua layer's hook is installed no one listens to the log.
void deliver_nowhere(const EngineString&) {}

}  // namespace

Seam<LogEventFunction>& log_event_seam()
{
    static Seam<LogEventFunction> seam("core: log events", deliver_nowhere);
    return seam;
}

namespace {

[[maybe_unused]] Seam<LogEventFunction>& g_log_event_seam_made = log_event_seam();
std::mutex g_pending_mutex;
std::deque<EngineString> g_pending;  // lines from other threads, oldest first

}  // namespace

void set_log_event_hook(LogEventHook hook) { log_event_seam().set(hook); }

void pump_log_events()
{
    if (!is_main_thread())
        return;
    // Taken out whole, so a hook that logs (and so pumps again) sees an empty queue.
    std::deque<EngineString> lines;
    {
        std::lock_guard<std::mutex> guard(g_pending_mutex);
        lines.swap(g_pending);
    }
    LogEventFunction& hook = log_event_seam().get();
    for (const EngineString& line : lines)
        hook(line);
}

void raise_log_event(const EngineString& message)
{
    // Lines are handed over only while someone listens.
    Seam<LogEventFunction>& seam = log_event_seam();
    if (seam.holds_default())
        return;
    LogEventFunction& hook = seam.get();
    if (!is_main_thread()) {
        std::lock_guard<std::mutex> guard(g_pending_mutex);
        g_pending.push_back(message);
        return;
    }
    pump_log_events();
    hook(message);
}

}  // namespace zyn::core
