/*
 * Supplies a crash report with time, thread, memory figures and file output through plain system
 * calls and fixed buffers. prepare_crash_process_info has to run beforehand, because
 * crash_local_time only adds the stored offset to the clock and gives UTC without it. Memory
 * figures are picked out of /proc text that is read into a stack buffer and scanned line by line.
 * File output passes raw descriptors from the open functions to the write and close functions,
 * which ignore negative ones. The watchdog shares one atomic callback between the code that arms
 * it and the SIGALRM handler.
 */
#include "platform/crash/crash_process.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zyn::platform {
namespace {

std::atomic<long> g_utc_offset_seconds{0};
std::atomic<void (*)()> g_watchdog_callback{nullptr};

// Reads a whole small /proc file into the buffer, zero-terminated.
size_t read_small_file(const char* path, char* buffer, size_t size)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    size_t length = 0;
    // One byte is held back for the terminator, so a longer file is cut at size - 1 bytes, and
    // size must be at least 1. A read may deliver only part of the file, so reading goes on until
    // it returns nothing; an error ends the loop too and keeps what has arrived.
    while (length + 1 < size) {
        const ssize_t got = read(fd, buffer + length, size - 1 - length);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        length += static_cast<size_t>(got);
    }
    close(fd);
    buffer[length] = '\0';
    return length;
}

// The value of "Key:   1234 kB" in a /proc listing, in bytes; false when absent.
bool find_kilobytes(const char* text, const char* key, uint64_t& bytes)
{
    const size_t key_length = strlen(key);
    for (const char* line = text; *line;) {
        // The colon directly after the key makes the match exact, so a longer key with the same
        // beginning is passed over. "RssAnon:  1234 kB" yields 1234 * 1024 = 1263616; the unit
        // itself is not checked.
        if (strncmp(line, key, key_length) == 0 && line[key_length] == ':') {
            const char* p = line + key_length + 1;
            while (*p == ' ' || *p == '\t')
                ++p;
            uint64_t value = 0;
            while (*p >= '0' && *p <= '9')
                value = value * 10 + static_cast<uint64_t>(*p++ - '0');
            bytes = value * 1024;
            return true;
        }
        const char* end = strchr(line, '\n');
        if (!end)
            break;
        line = end + 1;
    }
    return false;
}

void on_watchdog_signal(int)
{
    // Taking the callback out in the same step lets it run at most once per arming, and a signal
    // that arrives after disarming finds null and does nothing.
    if (void (*callback)() = g_watchdog_callback.exchange(nullptr))
        callback();
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void civil_from_days(int64_t days, int& year, int& month, int& day)
{
    // Moves day 0 to 0000-03-01, so that a leap day falls at the end of the counted year. Day 0
    // becomes 719468: era 4, day_of_era 135080, year_of_era 369, day_of_year 306, mp 10, which
    // gives 1970-01-01.
    days += 719468;
    // Division truncates toward zero; the subtraction makes it round down for negative days, which
    // keeps day_of_era within 0..146096.
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t day_of_era = days - era * 146097;
    const int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const int64_t mp = (5 * day_of_year + 2) / 153;
    day = static_cast<int>(day_of_year - (153 * mp + 2) / 5 + 1);
    // mp counts months from March (0) to February (11), so 10 and 11 are January and February and
    // belong to the next calendar year.
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(year_of_era + era * 400 + (month <= 2 ? 1 : 0));
}

}  // namespace

void prepare_crash_process_info()
{
    const time_t now = time(nullptr);
    struct tm local {};
    // localtime_r may load time zone data and take a lock, so it runs here and not in a signal
    // handler. The offset is a snapshot: a later daylight saving change is not followed.
    if (localtime_r(&now, &local))
        g_utc_offset_seconds.store(local.tm_gmtoff);
}

uint64_t crash_thread_id() { return static_cast<uint64_t>(syscall(SYS_gettid)); }

bool crash_thread_has_name(const char* name)
{
    // Linux keeps at most 15 characters of a thread name, so only 15 are compared and a longer
    // name matches by its beginning.
    char current[17] = {};
    if (prctl(PR_GET_NAME, current, 0, 0, 0) != 0)
        return false;
    return strncmp(current, name, 15) == 0;
}

CrashTime crash_local_time()
{
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    const int64_t seconds = static_cast<int64_t>(now.tv_sec) + g_utc_offset_seconds.load();
    int64_t days = seconds / 86400;
    int64_t second_of_day = seconds % 86400;
    // The remainder of a negative number is negative, so a day is borrowed: -3600 seconds becomes
    // day -1, second 82800, which is 23:00 on 1969-12-31.
    if (second_of_day < 0) {
        second_of_day += 86400;
        --days;
    }
    CrashTime time{};
    civil_from_days(days, time.year, time.month, time.day);
    time.hour = static_cast<int>(second_of_day / 3600);
    time.minute = static_cast<int>(second_of_day / 60 % 60);
    time.second = static_cast<int>(second_of_day % 60);
    return time;
}

bool read_process_memory(ProcessMemory& memory)
{
    char text[8192];
    if (read_small_file("/proc/self/status", text, sizeof text) == 0)
        return false;
    uint64_t anonymous = 0;
    uint64_t swapped = 0;
    // Both resident figures are required for success. VmSwap is optional and counts as 0 when
    // absent.
    const bool found = find_kilobytes(text, "RssAnon", anonymous) &&
                       find_kilobytes(text, "VmRSS", memory.working_set_bytes);
    (void)find_kilobytes(text, "VmSwap", swapped);
    memory.private_bytes = anonymous + swapped;
    // Reuses the same buffer, so every lookup in the status text has to come before this read.
    if (read_small_file("/proc/meminfo", text, sizeof text) > 0)
        (void)find_kilobytes(text, "MemAvailable", memory.available_bytes);
    return found;
}

size_t read_process_memory_lines(char* buffer, size_t size)
{
    if (size == 0)
        return 0;
    char text[8192];
    read_small_file("/proc/self/status", text, sizeof text);
    size_t length = 0;
    for (const char* line = text; *line;) {
        const char* end = strchr(line, '\n');
        const size_t line_length = end ? static_cast<size_t>(end - line) + 1 : strlen(line);
        // A line is copied whole or not at all, and the strict comparison leaves room for the
        // terminator. A shorter line further down may still fit after one was left out.
        if ((strncmp(line, "Vm", 2) == 0 || strncmp(line, "Rss", 3) == 0) && length + line_length < size) {
            memcpy(buffer + length, line, line_length);
            length += line_length;
        }
        if (!end)
            break;
        line = end + 1;
    }
    buffer[length] = '\0';
    return length;
}

int crash_create_file(const char* path) { return open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644); }

int crash_append_file(const char* path) { return open(path, O_WRONLY | O_APPEND | O_CLOEXEC); }

void crash_write_bytes(int fd, const char* bytes, size_t count)
{
    if (fd < 0)
        return;
    // A write may accept only part of the bytes, so the rest is offered again. Any error other
    // than an interruption drops the remainder without telling the caller.
    while (count > 0) {
        const ssize_t written = write(fd, bytes, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        bytes += written;
        count -= static_cast<size_t>(written);
    }
}

void crash_write(int fd, const char* text) { crash_write_bytes(fd, text, strlen(text)); }

void crash_close_file(int fd)
{
    if (fd >= 0)
        close(fd);
}

bool crash_make_folder(const char* path)
{
    if (mkdir(path, 0755) == 0)
        return true;
    struct stat info {};
    // EEXIST is also reported for a plain file of that name, hence the stat. errno is tested first
    // because stat may overwrite it.
    return errno == EEXIST && stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

bool crash_copy_file(const char* from, const char* to)
{
    const int in = open(from, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    // The source is already open here, so a missing source leaves an existing target untouched
    // instead of truncating it.
    const int out = crash_create_file(to);
    if (out < 0) {
        close(in);
        return false;
    }
    char block[4096];
    bool ok = true;
    for (;;) {
        const ssize_t got = read(in, block, sizeof block);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            ok = false;
        if (got <= 0)
            break;
        crash_write_bytes(out, block, static_cast<size_t>(got));
    }
    close(in);
    close(out);
    return ok;
}

void arm_crash_watchdog(unsigned seconds, void (*on_timeout)())
{
    // The callback and the handler must both be in place before alarm starts the countdown:
    // SIGALRM without a handler ends the process.
    g_watchdog_callback.store(on_timeout);
    struct sigaction action {};
    action.sa_handler = on_watchdog_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);
    alarm(seconds);
}

void disarm_crash_watchdog()
{
    alarm(0);
    g_watchdog_callback.store(nullptr);
}

void crash_wait_forever()
{
    // pause returns after each handled signal, such as the watchdog's, so it has to be called
    // again.
    for (;;)
        pause();
}

}  // namespace zyn::platform
