// The fatal error: the one way the engine gives up. The crash reporter takes
// it over through its hook; until one is installed (and should the hook come
// back), the error ends the process here with a crash copy of the log.

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "core/log/log.h"

namespace zyn::core {

namespace {

// Until the crash reporter's hook is installed the error is handled here.
void no_fatal_error_hook(const EngineString&) {}

std::atomic<FatalErrorHook> g_fatal_error_hook{&no_fatal_error_hook};
std::atomic<bool> g_fatal_error_in_progress{false};

[[noreturn]] void exit_after_fatal_error()
{
    std::fflush(stderr);
    std::_Exit(kFatalErrorExitCode);
}

// Writes the error as the last line of the log, keeps a crash copy and tells
// the user on stderr where it went; there is no message box to show.
[[noreturn]] void end_with_fatal_error(const EngineString& text)
{
    log_message("%s", text.c_str());
    if (is_log_open()) {
        const CrashTime now = log_clock_now();
        const EngineString copy_path = close_log_and_store(&now);
        if (!copy_path.empty()) {
            std::fprintf(stderr, "%s\n\nA crash log with detailed information was saved to:\n%s\nExiting...\n",
                         text.c_str(), copy_path.c_str());
            exit_after_fatal_error();
        }
    }
    std::fprintf(stderr, "%s\n\nExiting...\n", text.c_str());
    exit_after_fatal_error();
}

}  // namespace

void set_fatal_error_hook(FatalErrorHook hook)
{
    g_fatal_error_hook.store(hook != nullptr ? hook : &no_fatal_error_hook, std::memory_order_release);
}

void fatal_error(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    const EngineString text = format_log_message("ERROR: ", fmt, args);
    va_end(args);

    // A fatal error while one is being handled (on any thread) ends the
    // process at once rather than reporting twice.
    if (g_fatal_error_in_progress.exchange(true)) {
        std::fprintf(stderr, "%s\n", text.c_str());
        exit_after_fatal_error();
    }
    g_fatal_error_hook.load(std::memory_order_acquire)(text);
    end_with_fatal_error(text);
}

}  // namespace zyn::core
