/*
 * Saves bytes under a path, refusing an empty name or a read-only file before writing, and logs
 * one warning whenever it returns false.
 */
#include "core/user_file_writer.h"

#include <cerrno>
#include <cstring>

#include "core/log.h"
#include "platform/fs/file_system.h"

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
    if (!platform::write_file(path.c_str(), bytes)) {
        // Copied first, so that nothing called while the warning is made can change it.
        const int error = errno;
        log_warning("Could not save %s: %s; the old file was kept", path.c_str(), std::strerror(error));
        return false;
    }
    return true;
}
