/*
 * Puts a finished crash report into the log file and then duplicates that file under a
 * time-stamped name. write_crash_log_copy drives the work: it appends the lines through
 * write_prefixed, closes the log, builds the name, creates the folder and copies. The append has
 * to come before the copy, or the copy would lack the report. Both the name and the folder
 * creation go through copy_folder, so they agree on the destination.
 */
#include "core/crash/crash_log_copy.h"

#include "core/crash/crash_report_lines.h"
#include "platform/crash/crash_process.h"

#include <cstdio>
#include <cstring>

namespace zyn::core {

namespace {

constexpr size_t kPathBytes = 1024;

// The folder of the copies with '/' separators, ending in '/', the way the
// logger names it: an empty setting means the log's own folder (empty when
// the log lies in the working folder).
size_t copy_folder(char* buffer, size_t size, const CrashLogPaths& paths)
{
    size_t length = 0;
    if (paths.stored_folder[0] != '\0') {
        // Two bytes stay free for the added '/' and the terminating null: with 1024 bytes at most
        // 1022 characters are copied.
        for (const char* c = paths.stored_folder; *c && length + 2 < size; ++c)
            buffer[length++] = *c == '\\' ? '/' : *c;
        // The setting is not empty here, so there is a last character to test; "logs" and "logs/"
        // both give "logs/".
        if (buffer[length - 1] != '/')
            buffer[length++] = '/';
    } else {
        const char* last_separator = nullptr;
        for (const char* c = paths.log_path; *c; ++c)
            if (*c == '/' || *c == '\\')
                last_separator = c;
        // The separator itself is copied too, so "logs\a.log" gives "logs/"; without a separator
        // the loop never runs and the folder stays empty.
        for (const char* c = paths.log_path; last_separator && c <= last_separator && length + 1 < size; ++c)
            buffer[length++] = *c == '\\' ? '/' : *c;
    }
    buffer[length] = '\0';
    return length;
}

void write_prefixed(int fd, const char* prefix, const char* text)
{
    // Every line feed of the message starts a new prefixed line, as the logger writes them.
    const char* start = text;
    for (;;) {
        // A text ending in a line feed yields a last line holding only the prefix, and "a\n\nb"
        // yields three lines.
        const char* end = strchr(start, '\n');
        platform::crash_write(fd, prefix);
        platform::crash_write_bytes(fd, start, end ? static_cast<size_t>(end - start) : strlen(start));
        platform::crash_write(fd, "\r\n");
        if (!end)
            break;
        start = end + 1;
    }
}

}  // namespace

size_t format_crash_copy_path(char* buffer, size_t size, const CrashLogPaths& paths, const platform::CrashTime& time)
{
    char folder[kPathBytes];
    copy_folder(folder, sizeof folder, paths);

    const char* base = paths.log_path;
    for (const char* c = paths.log_path; *c; ++c)
        if (*c == '/' || *c == '\\')
            base = c + 1;
    // The search starts at the file name, so a dot in a folder name is not taken for the
    // extension; "server.old.log" keeps "server.old".
    const char* dot = strrchr(base, '.');
    const int base_length = static_cast<int>(dot ? static_cast<size_t>(dot - base) : strlen(base));

    const int length = snprintf(buffer, size, "%s%.*s_%02d.%02d.%d_%02d.%02d.%02d_crash.txt", folder, base_length, base,
                                time.day, time.month, time.year, time.hour, time.minute, time.second);
    // snprintf returns the length it needed, so a result equal to size already means the path was
    // cut; no partial path is left behind.
    if (length < 0 || static_cast<size_t>(length) >= size) {
        if (size > 0)
            buffer[0] = '\0';
        return 0;
    }
    return static_cast<size_t>(length);
}

bool write_crash_log_copy(const CrashReportLines& lines, const CrashLogPaths& paths, const platform::CrashTime& time,
                          char* copy_path, size_t size)
{
    char prefix[32];
    if (paths.advanced_format)
        snprintf(prefix, sizeof prefix, "[%02d:%02d:%02d] ", time.hour, time.minute, time.second);
    else
        snprintf(prefix, sizeof prefix, "%02d:%02d:%02d - ", time.hour, time.minute, time.second);
    const int log = platform::crash_append_file(paths.log_path);
    for (int32_t i = 0; i < lines.count(); ++i)
        write_prefixed(log, prefix, lines.line(i));
    platform::crash_close_file(log);

    // The report is already in the log at this point, so a path that does not fit costs only the
    // copy.
    if (format_crash_copy_path(copy_path, size, paths, time) == 0)
        return false;
    char folder[kPathBytes];
    const size_t folder_length = copy_folder(folder, sizeof folder, paths);
    // The length counts the final '/', so an empty folder and the root "/" are skipped; otherwise
    // "logs/" is cut to "logs" first.
    if (folder_length > 1) {
        folder[folder_length - 1] = '\0';
        platform::crash_make_folder(folder);
    }
    return platform::crash_copy_file(paths.log_path, copy_path);
}

}  // namespace zyn::core
