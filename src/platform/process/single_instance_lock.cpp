#include "platform/process/process.h"

#include "platform/user_dirs/user_dirs.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace zyn::platform {
namespace {

// $XDG_RUNTIME_DIR belongs to the user alone; the temp folder is shared,
// which is why the file name also carries the user id.
std::string runtime_folder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/')
        return runtime;
    return get_temp_folder();
}

// The lock's name as one file-name piece: anything but letters, digits,
// '-', '_' and '.' becomes '_', so no name reaches outside the folder.
std::string lock_file_name(const std::string& name)
{
    std::string file;
    for (char c : name) {
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '_' || c == '.';
        file += safe ? c : '_';
    }
    return file + "-" + std::to_string(getuid()) + ".lock";
}

}  // namespace

SingleInstanceLock::SingleInstanceLock(const std::string& name)
{
    const std::string path = runtime_folder() + "/" + lock_file_name(name);
    // No symbolic link is followed: in a shared folder one could point elsewhere.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return;
    // The lock belongs to this open file, not to the process, so a second
    // object in the same process is refused as well. The file is never
    // removed: removing it would let two processes lock two different files.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        m_already_running = errno == EWOULDBLOCK;
        close(fd);
        return;
    }
    m_fd = fd;
}

SingleInstanceLock::~SingleInstanceLock() { release(); }

void SingleInstanceLock::release()
{
    if (m_fd < 0)
        return;
    close(m_fd);
    m_fd = -1;
}

}  // namespace zyn::platform
