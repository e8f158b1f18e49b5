#pragma once
// The crash copy of the log, made without the logger: used when the logger
// cannot be trusted (the crash struck its own thread, or it hung or failed
// during the report). The report's lines are appended to the log file with
// the log's own line prefix, and the file is copied to the stored-log folder
// under the name the logger gives crash copies. System calls only.

#include <cstddef>

namespace zyn::platform {
struct CrashTime;
}

namespace zyn::core {

class CrashReportLines;

struct CrashLogPaths {
    const char* log_path;       // the open log file
    const char* stored_folder;  // [Log] sStoredLogDirectory; empty: the log's own folder
    bool advanced_format;       // [DedicatedServer] bAdvancedLogFormat: "[hh:mm:ss] " instead of "hh:mm:ss - "
};

// "<folder>/<base>_DD.MM.YYYY_hh.mm.ss_crash.txt", base being the log file's
// name without folders and extension: the name the logger gives crash copies. Returns the length (0 when it does not
// fit).
size_t format_crash_copy_path(char* buffer, size_t size, const CrashLogPaths& paths, const platform::CrashTime& time);

// Appends the lines to the log file and makes the crash copy; the copy's
// path goes to copy_path. False when the copy could not be made.
bool write_crash_log_copy(const CrashReportLines& lines, const CrashLogPaths& paths, const platform::CrashTime& time,
                          char* copy_path, size_t size);

}  // namespace zyn::core
