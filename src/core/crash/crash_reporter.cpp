#include "core/crash/crash_reporter.h"

#include "core/crash/crash_codes.h"
#include "core/crash/crash_log_copy.h"
#include "core/crash/crash_report_lines.h"
#include "core/log/log.h"
#include "core/log/logger.h"
#include "core/seam.h"
#include "core/tasks/main_thread.h"
#include "core/text/engine_string.h"
#include "platform/crash/crash_handlers.h"
#include "platform/crash/crash_process.h"
#include "platform/crash/crash_stack.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace zyn::core {

namespace {

constexpr int kMaxFrames = 64;
constexpr unsigned kDefaultReportTimeLimitSeconds = 10;  // a healthy report takes milliseconds
constexpr size_t kCrashReporterPathBytes = 1024;
constexpr size_t kMessageBytes = 2400;  // room for a full fatal-error text
const char* const kLogThreadName = "Log Thread";

// Everything one report needs, in static storage: nothing is allocated
// before the logger is reached, and the salvage path can pick up whatever
// the report had done when it was cut short.
struct ReportState {
    std::atomic<uint64_t> reporting_thread{0};
    std::atomic<bool> dump_written{false};
    std::atomic<bool> log_copy_done{false};
    std::atomic<bool> log_was_open{false};
    std::atomic<bool> salvaging{false};
    std::atomic<int> exit_code{1};
    platform::CrashTime time{};
    CrashReportLines lines;
    int32_t script_stack_position = 0;  // lines before the script call stack's place
    int32_t script_stack_entries = 0;
    char dump_path[kCrashReporterPathBytes] = {};
    char copy_path[kCrashReporterPathBytes] = {};
    char message[kMessageBytes] = {};
};

ReportState g_state;
std::atomic<unsigned> g_report_time_limit_seconds{kDefaultReportTimeLimitSeconds};
std::atomic<bool> g_quiet_exit{false};  // set late in the exit: a fault then ends the process without a report

EngineString& crash_text_storage()
{
    static EngineString text;
    return text;
}

struct CrashContext {
    CrashException exception;
    int signal_number = 0;
    uint64_t fault_address = 0;
    uint64_t instruction_address = 0;
};

const char* file_name_of(const char* path)
{
    const char* name = path;
    for (const char* c = path; *c; ++c)
        if (*c == '/' || *c == '\\')
            name = c + 1;
    return name;
}

// The exception line, the native call stack and the memory state; also the
// message (the exception's name, or the blamed program's malfunction text).
void compose_report(const CrashContext& context)
{
    CrashReportLines& lines = g_state.lines;
    lines.clear();
    const char* name = exception_code_name(context.exception.code);
    char exception_line[kMessageBytes];
    format_exception_line(exception_line, sizeof exception_line, context.exception, name);
    lines.add_text(exception_line);
    snprintf(g_state.message, sizeof g_state.message, "%s", name);

    lines.add_text("Dumping call stack...");
    uint64_t frames[kMaxFrames];
    const int frame_count = platform::capture_call_stack(frames, kMaxFrames, context.instruction_address);
    const char* blamed = nullptr;
    for (int i = 0; i < frame_count; ++i) {
        platform::AddressInfo info;
        const bool found = platform::describe_address(frames[i], info);
        const char* module = found ? file_name_of(info.module_path) : "??";
        const uint64_t base = found ? info.module_base : 0;
        const bool has_symbol = info.symbol[0] != '\0';
        if (const char* program = find_blamed_program(module))
            blamed = program;
        // Module offsets match the linker's map of the module (position-independent code links at 0).
        lines.add("- 0x%08" PRIX64 " %s+0x%" PRIX64 " (%s+0x%" PRIX64 ")", frames[i], module, frames[i] - base,
                  has_symbol ? info.symbol : "??", has_symbol ? frames[i] - info.symbol_address : 0);
    }
    if (blamed)
        format_malfunction_message(g_state.message, sizeof g_state.message, blamed);

    g_state.script_stack_position = lines.count();
    g_state.script_stack_entries = 0;
    if (is_main_thread())
        g_state.script_stack_entries = script_call_stack_view_seam().get().entry_count();

    lines.add_text("Dumping memory status...");
    platform::ProcessMemory memory;
    (void)platform::read_process_memory(memory);
    lines.add("Commit size: %d MB", static_cast<int>(memory.private_bytes >> 20));
    lines.add("Working set size: %d MB", static_cast<int>(memory.working_set_bytes >> 20));
    lines.add("Available size: %d MB", static_cast<int>(memory.available_bytes >> 20));
}

void write_dump_file(const CrashContext* context)
{
    const platform::CrashTime& t = g_state.time;
    platform::crash_make_folder("Dumps");
    snprintf(g_state.dump_path, sizeof g_state.dump_path, "Dumps/crash_%02d.%02d.%d_%02d.%02d.%02d.dmp", t.day, t.month,
             t.year, t.hour, t.minute, t.second);
    const int fd = platform::crash_create_file(g_state.dump_path);
    if (fd < 0)
        return;
    char text[512];
    snprintf(text, sizeof text, "Crash report %02d.%02d.%d %02d:%02d:%02d\n", t.day, t.month, t.year, t.hour, t.minute,
             t.second);
    platform::crash_write(fd, text);
    if (context && context->signal_number != 0) {
        snprintf(text, sizeof text, "Signal: %d (%s), address 0x%016" PRIX64 ", instruction 0x%016" PRIX64 "\n",
                 context->signal_number, platform::fatal_signal_name(context->signal_number), context->fault_address,
                 context->instruction_address);
        platform::crash_write(fd, text);
    }
    snprintf(text, sizeof text, "Thread: %" PRIu64 "%s\n", platform::crash_thread_id(),
             is_main_thread() ? " (main thread)" : "");
    platform::crash_write(fd, text);
    for (int32_t i = 0; i < g_state.lines.count(); ++i) {
        if (i == g_state.script_stack_position && g_state.script_stack_entries > 0) {
            snprintf(text, sizeof text, "Script call stack: %d entries, written to the log\n",
                     static_cast<int>(g_state.script_stack_entries));
            platform::crash_write(fd, text);
        }
        platform::crash_write(fd, g_state.lines.line(i));
        platform::crash_write(fd, "\n");
    }
    platform::crash_write(fd, "Process memory (/proc/self/status):\n");
    char memory_lines[2048];
    platform::crash_write_bytes(fd, memory_lines,
                                platform::read_process_memory_lines(memory_lines, sizeof memory_lines));
    platform::crash_close_file(fd);
    g_state.dump_written.store(true);
}

void write_log_directly()
{
    // The logger's own copy, from fixed buffers: the configuration's copy may
    // be rewritten by the main thread while this runs.
    static char log_path[kCrashReporterPathBytes];
    static char stored_folder[kCrashReporterPathBytes];
    bool advanced_format = false;
    logger().copy_crash_paths(log_path, stored_folder, kCrashReporterPathBytes, advanced_format);
    const CrashLogPaths paths{log_path, stored_folder, advanced_format};
    write_crash_log_copy(g_state.lines, paths, g_state.time, g_state.copy_path, sizeof g_state.copy_path);
    g_state.log_copy_done.store(true);
}

// The lines through the logger, then its crash copy. May block on the
// log's lock or the heap; the watchdog and the nested-fault path bound it.
void write_log_through_logger()
{
    CrashReportLines& lines = g_state.lines;
    for (int32_t i = 0; i < lines.count(); ++i) {
        if (i == g_state.script_stack_position && g_state.script_stack_entries > 0) {
            log_message("Dumping script call stack...");
            script_call_stack_view_seam().get().print();
        }
        log_write(EngineString(lines.line(i)));
    }
    const platform::CrashTime& t = g_state.time;
    const CrashTime crash_time{t.second, t.minute, t.hour, t.day, t.month, t.year};
    const EngineString copy = close_log_and_store(&crash_time);
    snprintf(g_state.copy_path, sizeof g_state.copy_path, "%s", copy.c_str());
    g_state.log_copy_done.store(true);
}

[[noreturn]] void show_message_and_end()
{
    char box[kMessageBytes + kCrashReporterPathBytes + 128];
    if (g_state.log_was_open.load())
        snprintf(box, sizeof box, "%s\n\nA crash log with detailed information was saved to:\n%s\nExiting...",
                 g_state.message, g_state.copy_path);
    else
        snprintf(box, sizeof box, "%s\n\nExiting...", g_state.message);
    // No window to own a message box: the user reads it on standard error.
    constexpr int kStandardError = 2;
    platform::crash_write(kStandardError, "Critical Error\n");
    platform::crash_write(kStandardError, box);
    platform::crash_write(kStandardError, "\n");
    platform::end_process_now(g_state.exit_code.load());
}

// Finishes a report that was cut short (a fault inside it, or the time
// limit): the dump and the log copy that are still missing are written with
// system calls only, then the process ends.
void salvage_report_and_end()
{
    if (g_state.salvaging.exchange(true))
        platform::end_process_now(g_state.exit_code.load());
    if (!g_state.dump_written.load())
        write_dump_file(nullptr);
    if (g_state.log_was_open.load() && !g_state.log_copy_done.load())
        write_log_directly();
    show_message_and_end();
}

// Claims the report for the calling thread. A nested failure on the
// reporting thread salvages the report; another thread waits for the report
// to end the process.
void claim_report()
{
    if (g_quiet_exit.load())
        platform::end_process_now(1);
    const uint64_t self = platform::crash_thread_id();
    uint64_t expected = 0;
    if (g_state.reporting_thread.compare_exchange_strong(expected, self))
        return;
    if (expected == self)
        salvage_report_and_end();
    platform::crash_wait_forever();
}

[[noreturn]] void report_crash(const CrashContext& context, int exit_code)
{
    g_state.exit_code.store(exit_code);
    platform::arm_crash_watchdog(g_report_time_limit_seconds.load(), &salvage_report_and_end);
    g_state.time = platform::crash_local_time();
    g_state.log_was_open.store(is_log_open());

    compose_report(context);
    write_dump_file(&context);

    if (g_state.log_was_open.load()) {
        if (platform::crash_thread_has_name(kLogThreadName))
            write_log_directly();  // the logger's own thread: its queue will never drain
        else
            write_log_through_logger();
    }
    if (g_state.copy_path[0] != '\0') {
        const int fd = platform::crash_append_file(g_state.dump_path);
        platform::crash_write(fd, "Log copy: ");
        platform::crash_write(fd, g_state.copy_path);
        platform::crash_write(fd, "\n");
        platform::crash_close_file(fd);
    }
    platform::disarm_crash_watchdog();
    show_message_and_end();
}

void on_platform_crash(const platform::CrashInfo& crash)
{
    claim_report();
    CrashContext context;
    context.exception = exception_for_crash(crash);
    context.signal_number = crash.signal_number;
    context.fault_address = crash.fault_address;
    context.instruction_address = crash.instruction_address;
    report_crash(context, crash.signal_number != 0 ? 128 + crash.signal_number : 1);
}

}  // namespace

void install_crash_handler()
{
    (void)crash_text_storage();
    (void)platform::install_crash_handlers(&on_platform_crash);
    set_fatal_error_hook(&raise_fatal_error);
}

void raise_fatal_error(const EngineString& text)
{
    claim_report();
    crash_text_storage().assign(text);
    CrashContext context;
    context.exception.code = kFatalErrorCode;
    report_crash(context, kFatalErrorExitCode);
}

void set_crash_report_time_limit(unsigned seconds) { g_report_time_limit_seconds.store(seconds < 1 ? 1 : seconds); }

void set_crash_in_progress() { g_quiet_exit.store(true); }

const EngineString& get_crash_text() { return crash_text_storage(); }

Seam<ScriptCallStackView>& script_call_stack_view_seam()
{
    static ScriptCallStackView no_script;
    static Seam<ScriptCallStackView> seam("core: script call stack", no_script);
    return seam;
}

void set_script_call_stack_view(ScriptCallStackView* view) { script_call_stack_view_seam().set(view); }

namespace {

// Made now, so all_seams() lists it before a crash could need it.
[[maybe_unused]] Seam<ScriptCallStackView>& g_script_stack_seam_made = script_call_stack_view_seam();

}  // namespace

}  // namespace zyn::core
