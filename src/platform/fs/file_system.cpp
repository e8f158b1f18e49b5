/*
 * Wraps the system's file calls for paths that first go through resolve_path. Replacing a file
 * follows one sequence: create a temporary file beside the target, fill it, optionally check it,
 * then flush, close and rename it. write_file and copy_file run that sequence in one call, while
 * ReplacingFile spreads it over begin, write and commit and keeps the descriptor and first error
 * in between. The cleanup after a failed replacement preserves the errno of the original failure.
 */
#include "platform/fs/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>

namespace zyn::platform {
namespace {

bool stat_path(const std::string& path, struct stat& info)
{
    // stat follows symbolic links, so a link to a file counts as a file and a dangling link as
    // missing.
    return !path.empty() && stat(resolve_path(path).c_str(), &info) == 0;
}

bool write_all(int fd, const char* data, size_t length)
{
    while (length > 0) {
        const ssize_t written = write(fd, data, length);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

// A file is replaced through a temporary one beside it and a rename, so the
// target is either the old file or the complete new one, never half of one.
// The temporary name is unique per process and call; O_EXCL refuses anything
// that already has it. A replaced file keeps its permission bits. Returns the
// open temporary file, or -1 with errno set.
int create_temporary_beside(const std::string& target, std::string& temp)
{
    static std::atomic<uint64_t> counter{0};
    // Staying in the target's folder keeps both names on one file system, which rename requires. A
    // target "a.dat" in process 4711 first gets "a.dat.tmp4711_0", then "a.dat.tmp4711_1".
    temp = target + ".tmp" + std::to_string(getpid()) + "_" + std::to_string(counter++);
    // Opened for reading as well, because file_holds reads the content back through the same
    // descriptor.
    const int fd = open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    struct stat old_info;
    // The mode given to open is narrowed by the umask, while fchmod is not, so the old bits have
    // to be applied afterwards. A new file keeps the umask's default.
    if (stat(target.c_str(), &old_info) == 0 && S_ISREG(old_info.st_mode))
        fchmod(fd, old_info.st_mode & 07777);
    return fd;
}

// Ends a temporary file: when everything written so far succeeded (`written`),
// flushes it to the disk, closes it and renames it over the target; otherwise,
// or when any of those fails, removes it. On failure errno tells why (`error`,
// the failure of the writing, when that came first).
bool put_temporary_in_place(int fd, bool written, int error, const std::string& temp, const std::string& target)
{
    bool ok = written;
    // The flush precedes the rename; otherwise a power loss could leave the target's name on a
    // file whose data never reached the disk.
    if (ok && fsync(fd) != 0) {
        ok = false;
        error = errno;
    }
    // Closes on every path so that the descriptor is not leaked, but its error counts only if
    // nothing failed earlier.
    if (close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && rename(temp.c_str(), target.c_str()) == 0)
        return true;
    if (ok)
        error = errno;
    unlink(temp.c_str());
    // unlink may change errno, so the saved reason is put back after it.
    errno = error;
    return false;
}

// Every write and the temporary file's content, when a check is given, are
// checked as well as the flush, the close and the rename; on failure errno
// tells why.
bool replace_file_with(const std::string& target, const std::function<bool(int fd)>& fill,
                       const std::function<bool(int fd)>& check = nullptr)
{
    std::string temp;
    const int fd = create_temporary_beside(target, temp);
    if (fd < 0)
        return false;
    // The check runs only after a successful fill. errno is picked up on the next line, before any
    // other call can overwrite it.
    const bool written = fill(fd) && (!check || check(fd));
    return put_temporary_in_place(fd, written, written ? 0 : errno, temp, target);
}

// The file from its start holds exactly these bytes.
bool file_holds(int fd, const std::string& bytes)
{
    char buffer[65536];
    size_t compared = 0;
    for (;;) {
        // Filling left the file position at the end, where a plain read would report end of file
        // at once; pread takes its own offset from the start.
        const ssize_t got = pread(fd, buffer, sizeof buffer, static_cast<off_t>(compared));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            break;
        const size_t count = static_cast<size_t>(got);
        // The size test comes first and catches a file longer than expected. A mismatch is not a
        // failed system call and sets no errno, so EIO is supplied.
        if (compared + count > bytes.size() || bytes.compare(compared, count, buffer, count) != 0) {
            errno = EIO;
            return false;
        }
        compared += count;
    }
    // The file ended early: what was there matched, but bytes are missing at the end.
    if (compared != bytes.size()) {
        errno = EIO;
        return false;
    }
    return true;
}

}  // namespace

bool file_exists(const std::string& path)
{
    struct stat info;
    return stat_path(path, info) && S_ISREG(info.st_mode);
}

bool folder_exists(const std::string& path)
{
    struct stat info;
    return stat_path(path, info) && S_ISDIR(info.st_mode);
}

std::optional<uint64_t> file_size(const std::string& path)
{
    struct stat info;
    if (!stat_path(path, info) || !S_ISREG(info.st_mode))
        return std::nullopt;
    return static_cast<uint64_t>(info.st_size);
}

bool make_folders(const std::string& path)
{
    if (path.empty())
        return false;
    const std::string resolved = resolve_path(path);
    std::error_code error;
    std::filesystem::create_directories(resolved, error);
    // The answer comes from the state afterwards, not from the creation's error, so a folder that
    // another process made meanwhile also counts as success.
    return std::filesystem::is_directory(resolved, error);
}

bool make_folder(const std::string& path) { return !path.empty() && mkdir(resolve_path(path).c_str(), 0777) == 0; }

bool remove_folder(const std::string& path) { return !path.empty() && rmdir(resolve_path(path).c_str()) == 0; }

bool remove_file(const std::string& path) { return !path.empty() && unlink(resolve_path(path).c_str()) == 0; }

bool rename_file(const std::string& from, const std::string& to)
{
    if (from.empty() || to.empty())
        return false;
    return rename(resolve_path(from).c_str(), resolve_path(to).c_str()) == 0;
}

bool copy_file(const std::string& from, const std::string& to)
{
    if (from.empty() || to.empty())
        return false;
    const int source = open(resolve_path(from).c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0)
        return false;
    struct stat info;
    // Opening a folder read-only succeeds, so anything but a regular file is turned away here,
    // before a temporary file is made.
    if (fstat(source, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(source);
        return false;
    }
    // The source is read completely before the rename, so copying a file onto itself keeps its
    // content. The descriptor must stay open until this call returns.
    const bool ok = replace_file_with(resolve_path(to), [source](int target) {
        char buffer[65536];
        for (;;) {
            const ssize_t got = read(source, buffer, sizeof buffer);
            if (got == 0)
                return true;
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            if (!write_all(target, buffer, static_cast<size_t>(got)))
                return false;
        }
    });
    close(source);
    return ok;
}

std::vector<FolderEntry> list_folder(const std::string& path)
{
    std::vector<FolderEntry> entries;
    if (path.empty())
        return entries;
    const std::string folder = resolve_path(path);
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return entries;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        FolderEntry item;
        item.name = name;
        struct stat info;
        // Looks the name up relative to the open folder and follows links. An entry that cannot be
        // examined, such as a dangling link, is still listed, with size and time 0 and not as a
        // folder.
        if (fstatat(dirfd(dir), entry->d_name, &info, 0) == 0) {
            item.is_folder = S_ISDIR(info.st_mode);
            item.size = item.is_folder ? 0 : static_cast<uint64_t>(info.st_size);
            item.modified_time = static_cast<int64_t>(info.st_mtime);
        }
        entries.push_back(std::move(item));
    }
    closedir(dir);
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return entries;
}

std::optional<std::string> read_file(const std::string& path)
{
    if (path.empty())
        return std::nullopt;
    const int fd = open(resolve_path(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    // Straight into a buffer of the file's size; a file that grows meanwhile
    // is read on to its end.
    struct stat info {};
    std::string bytes;
    size_t filled = 0;
    // Some files, those in /proc among them, report size 0 although they have content, so reading
    // then starts with a 64 KiB buffer.
    bytes.resize(fstat(fd, &info) == 0 && info.st_size > 0 ? static_cast<size_t>(info.st_size) : 65536);
    for (;;) {
        // A read into no space returns 0 and would look like the end of the file, so a full buffer
        // grows first. A 1000-byte file fills its buffer, grows it to 2000, reads 0 and is cut
        // back to 1000.
        if (filled == bytes.size())
            bytes.resize(bytes.size() * 2);
        const ssize_t got = read(fd, bytes.data() + filled, bytes.size() - filled);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            close(fd);
            return std::nullopt;
        }
        filled += static_cast<size_t>(got);
    }
    close(fd);
    bytes.resize(filled);
    return bytes;
}

bool write_file(const std::string& path, const std::string& bytes)
{
    // No system call has run yet, so errno is set by hand to keep the promise that it tells why.
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    return replace_file_with(
        resolve_path(path), [&bytes](int fd) { return write_all(fd, bytes.data(), bytes.size()); },
        [&bytes](int fd) { return file_holds(fd, bytes); });
}

bool is_read_only_file(const std::string& path)
{
    // access also fails for a missing file, so existence is tested first.
    return file_exists(path) && access(resolve_path(path).c_str(), W_OK) != 0;
}

ReplacingFile::~ReplacingFile() { abandon(); }

bool ReplacingFile::begin(const std::string& path)
{
    // Must come before m_temp is overwritten, or the earlier temporary file could no longer be
    // removed.
    abandon();
    m_error = 0;
    if (path.empty()) {
        m_error = ENOENT;
        return false;
    }
    m_target = resolve_path(path);
    m_fd = create_temporary_beside(m_target, m_temp);
    if (m_fd < 0)
        m_error = errno;
    return m_fd >= 0;
}

bool ReplacingFile::write(const void* data, size_t size)
{
    // After one failed write the pieces would no longer join up, so later ones are refused and the
    // first error is kept.
    if (m_fd < 0 || m_error != 0)
        return false;
    if (write_all(m_fd, static_cast<const char*>(data), size))
        return true;
    m_error = errno;
    return false;
}

bool ReplacingFile::commit()
{
    if (m_fd < 0) {
        // Keeps the error from a failed begin; EBADF stands for a commit with no file open and no
        // earlier error.
        m_error = m_error != 0 ? m_error : EBADF;
        return false;
    }
    const int fd = m_fd;
    // put_temporary_in_place closes the descriptor whatever happens. Forgetting it first keeps the
    // destructor from closing a number that may since belong to another file.
    m_fd = -1;
    if (put_temporary_in_place(fd, m_error == 0, m_error, m_temp, m_target))
        return true;
    m_error = errno;
    return false;
}

void ReplacingFile::abandon()
{
    // Does nothing once commit has run, so the destructor leaves the committed target alone.
    // m_error is left as it was.
    if (m_fd < 0)
        return;
    close(m_fd);
    unlink(m_temp.c_str());
    m_fd = -1;
}

std::string get_working_folder()
{
    std::string buffer(256, '\0');
    for (;;) {
        if (getcwd(buffer.data(), buffer.size())) {
            buffer.resize(buffer.find('\0'));
            return buffer;
        }
        // ERANGE means the buffer is too small, so it doubles from 256 to 512 and so on; any other
        // error gives an empty string.
        if (errno != ERANGE)
            return std::string();
        buffer.resize(buffer.size() * 2);
    }
}

// The working folder belongs to the whole process, so this changes what relative paths mean on
// every thread.
bool set_working_folder(const std::string& path) { return !path.empty() && chdir(resolve_path(path).c_str()) == 0; }

}  // namespace zyn::platform
