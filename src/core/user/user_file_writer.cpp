/*
 * Saves bytes under a path and turns a refusal or a failure into one logged warning. An empty path
 * and a read-only file are turned away before any write is tried.
 */
#include "core/user/user_file_writer.h"

#include <cerrno>
#include <cstring>

#include "core/log/log.h"
#include "platform/fs/file_system.h"

namespace zyn::core {

namespace {

void warn_unsaved(const EngineString& path, const char* reason, bool existed)
{
    log_warning("Could not save %s: %s; %s", path.c_str(), reason,
                existed ? "the old file was kept" : "no file was made");
}

}  // namespace

bool save_user_file(const EngineString& path, const std::string& bytes)
{
    if (path.empty()) {
        log_warning("Could not save a file without a name");
        return false;
    }
    if (platform::is_read_only_file(path.c_str())) {
        log_warning("Could not save %s: the file is read-only; it was left as it was", path.c_str());
        return false;
    }
    // Asked before the write, so the warning can tell whether an old file was there, and no other
    // file call comes between a failed write and the reading of errno.
    const bool existed = platform::file_exists(path.c_str());
    if (!platform::write_file(path.c_str(), bytes)) {
        warn_unsaved(path, std::strerror(errno), existed);
        return false;
    }
    return true;
}

void report_unsaved_file(const EngineString& path, const char* reason)
{
    warn_unsaved(path, reason, platform::file_exists(path.c_str()));
}

}  // namespace zyn::core
