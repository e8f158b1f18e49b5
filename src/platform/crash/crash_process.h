#pragma once
// What a crash report may ask of the process while it is failing. Everything
// here keeps to async-signal-safe system calls: no allocation, no locks, no
// stdio, so it works from a signal handler even when the heap or another
// lock is broken.

#include <cstddef>
#include <cstdint>

namespace zyn::platform {

// Takes what crash_local_time needs (the local time offset) while the
// process is still healthy. install_crash_handlers calls it.
void prepare_crash_process_info();

// The kernel's id of the calling thread.
uint64_t crash_thread_id();
// True when the calling thread carries this name (as set_current_thread_name set it).
bool crash_thread_has_name(const char* name);

struct CrashTime {
    int year, month, day;  // month 1..12
    int hour, minute, second;
};
// The local time now, using the offset from UTC taken by prepare_crash_process_info.
CrashTime crash_local_time();

// Memory figures of the process and the machine, in bytes.
struct ProcessMemory {
    uint64_t private_bytes = 0;      // anonymous memory, resident or swapped (RssAnon + VmSwap)
    uint64_t working_set_bytes = 0;  // resident memory (VmRSS)
    uint64_t available_bytes = 0;    // the machine's available physical memory (MemAvailable)
};
[[nodiscard]] bool read_process_memory(ProcessMemory& memory);
// Copies the memory lines ("Vm...", "Rss...") of /proc/self/status into the
// buffer, zero-terminated; returns the length.
size_t read_process_memory_lines(char* buffer, size_t size);

// Files written during the report. Negative descriptors mean failure, and
// every function accepts one, so a report goes on past a file it cannot write.
int crash_create_file(const char* path);  // created or truncated
int crash_append_file(const char* path);  // appended; not created
void crash_write(int fd, const char* text);
void crash_write_bytes(int fd, const char* bytes, size_t count);
void crash_close_file(int fd);
bool crash_make_folder(const char* path);                // one level; an existing folder is fine
bool crash_copy_file(const char* from, const char* to);  // replaces the target

// Raises SIGALRM after the given seconds and calls on_timeout from its
// handler (on whichever thread receives it). Bounds a report step that may
// wait on a lock held by a thread that will never release it.
void arm_crash_watchdog(unsigned seconds, void (*on_timeout)());
void disarm_crash_watchdog();

// Blocks the calling thread until the process ends.
[[noreturn]] void crash_wait_forever();

}  // namespace zyn::platform
