#include "core/log_events.h"

#include <atomic>
#include <deque>
#include <mutex>

#include "core/log.h"
#include "core/main_thread.h"

namespace {

std::atomic<LogEventHook> g_log_event_hook{nullptr};
std::mutex g_pending_mutex;
std::deque<EngineString> g_pending;  // lines from other threads, oldest first

}  // namespace

void set_log_event_hook(LogEventHook hook) { g_log_event_hook.store(hook, std::memory_order_release); }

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
    const LogEventHook hook = g_log_event_hook.load(std::memory_order_acquire);
    if (!hook)
        return;
    for (const EngineString& line : lines)
        hook(line);
}

void raise_log_event(const EngineString& message)
{
    const LogEventHook hook = g_log_event_hook.load(std::memory_order_acquire);
    if (!hook)
        return;
    if (!is_main_thread()) {
        std::lock_guard<std::mutex> guard(g_pending_mutex);
        g_pending.push_back(message);
        return;
    }
    pump_log_events();
    hook(message);
}
