// Closing the log with a dated copy in the folder of stored logs, and keeping
// that folder bounded. Copies are named
// "<base>_<day>.<month>.<year>_<hour>.<minute>.<second>[_crash].txt".

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "core/log/log.h"
#include "core/log/logger.h"
#include "platform/fs/file_system.h"

namespace zyn::core {

namespace {

size_t last_separator(const std::string& path) { return path.find_last_of("/\\"); }

// The folder the copies go to, ending in '/' (or empty for the working folder).
// An empty setting means the log's own folder.
std::string stored_log_folder(const std::string& setting, const std::string& log_path)
{
    if (setting.empty()) {
        const size_t separator = last_separator(log_path);
        return separator == std::string::npos ? std::string() : log_path.substr(0, separator + 1);
    }
    std::string folder = platform::resolve_path(setting);
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

// The log's file name without folders and extension.
std::string log_base_name(const std::string& log_path)
{
    const size_t separator = last_separator(log_path);
    std::string name = separator == std::string::npos ? log_path : log_path.substr(separator + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

// The six numbers of a copy's date, in the order the name holds them.
using CopyDate = std::array<long, 6>;  // day, month, year, hour, minute, second

enum class CopyKind { none, normal, crash };

// Whether a file name is a dated copy of the log with this base name. Only
// the exact pattern counts, so other logs sharing a prefix of the base name,
// the live log itself and files that merely end in ".txt" are left alone.
CopyKind classify_copy(const std::string& name, const std::string& base, CopyDate& date)
{
    if (name.size() <= base.size() + 1 || name.compare(0, base.size(), base) != 0 || name[base.size()] != '_')
        return CopyKind::none;
    size_t pos = base.size() + 1;
    const char separators[6] = {'.', '.', '_', '.', '.', '\0'};
    for (int i = 0; i < 6; ++i) {
        const size_t start = pos;
        long value = 0;
        while (pos < name.size() && name[pos] >= '0' && name[pos] <= '9' && pos - start < 9)
            value = value * 10 + (name[pos++] - '0');
        if (pos == start)
            return CopyKind::none;
        date[static_cast<size_t>(i)] = value;
        if (separators[i] != '\0') {
            if (pos >= name.size() || name[pos] != separators[i])
                return CopyKind::none;
            ++pos;
        }
    }
    const std::string rest = name.substr(pos);
    if (rest == ".txt")
        return CopyKind::normal;
    if (rest == "_crash.txt")
        return CopyKind::crash;
    return CopyKind::none;
}

struct StoredCopy {
    int64_t modified_time;  // seconds since 1970
    CopyDate date;
    std::string name;
};

// Oldest first: by modification time (Linux keeps no reliable creation time),
// then by the date in the name for copies written within the same second.
bool older_than(const StoredCopy& a, const StoredCopy& b)
{
    if (a.modified_time != b.modified_time)
        return a.modified_time < b.modified_time;
    const CopyDate ka = {a.date[2], a.date[1], a.date[0], a.date[3], a.date[4], a.date[5]};
    const CopyDate kb = {b.date[2], b.date[1], b.date[0], b.date[3], b.date[4], b.date[5]};
    if (ka != kb)
        return ka < kb;
    return a.name < b.name;
}

// Deletes the oldest normal copies until at most `keep` remain. A new normal
// copy counts among them but is never deleted itself; crash copies are always kept.
void rotate_stored_copies(const std::string& folder, const std::string& base, const std::string& new_copy_name,
                          bool new_copy_is_normal, int32_t keep)
{
    std::vector<StoredCopy> older;
    for (const platform::FolderEntry& entry : platform::list_folder(folder.empty() ? "." : folder)) {
        CopyDate date{};
        if (entry.is_folder || entry.name == new_copy_name)
            continue;
        if (classify_copy(entry.name, base, date) == CopyKind::normal)
            older.push_back(StoredCopy{entry.modified_time, date, entry.name});
    }
    const size_t kept_older = new_copy_is_normal ? static_cast<size_t>(std::max(keep, 1) - 1)
                                                 : static_cast<size_t>(std::max(keep, 0));
    if (older.size() <= kept_older)
        return;
    std::sort(older.begin(), older.end(), older_than);
    const size_t excess = older.size() - kept_older;
    for (size_t i = 0; i < excess; ++i)
        platform::remove_file(folder + older[i].name);
}

}  // namespace

EngineString close_log_and_store(const CrashTime* crash_time)
{
    log_message("Closing log file...");
    close_log();

    const LogSettings settings = logger().settings();
    CrashTime time{};
    if (crash_time) {
        time = *crash_time;
    } else {
        if (!settings.backup_on_exit)
            return EngineString();
        time = log_clock_now();
    }

    const std::string log_path = logger().path().c_str();
    const std::string folder = stored_log_folder(settings.stored_log_directory.c_str(), log_path);
    const std::string base = log_base_name(log_path);
    char date[96];
    std::snprintf(date, sizeof date, "_%02d.%02d.%d_%02d.%02d.%02d%s.txt", time.day, time.month, time.year, time.hour,
                  time.minute, time.second, crash_time ? "_crash" : "");
    const std::string name = base + date;
    const std::string copy_path = folder + name;

    if (!folder.empty())
        platform::make_folders(folder);
    // A copy that could not be made is not reported as kept, and leaves the
    // older copies alone.
    if (log_path.empty() || !platform::copy_file(log_path, copy_path))
        return EngineString();
    rotate_stored_copies(folder, base, name, crash_time == nullptr, settings.max_stored_logs);
    return EngineString(copy_path.c_str());
}

}  // namespace zyn::core
