#pragma once
// Files and folders. Paths from module data use '\' and were written for a
// case-insensitive file system: resolve_path maps '\' to '/' and, when the
// exact name is missing, matches each component case-insensitively.
// Relative paths are taken from the process's working folder.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zyn::platform {

// The path as it should be opened: separators mapped, and each component that
// does not exist as written replaced by a case-insensitive (ASCII) match when
// one exists; among several matches the first in byte order wins. From the
// first component without any match on, the rest is kept as written, so a file
// about to be created lands in the existing folder whose name matches.
std::string resolve_path(const std::string& path);

bool file_exists(const std::string& path);    // a regular file
bool folder_exists(const std::string& path);  // a directory
// Any entry; '*' and '?' in the last component match like the system's file
// search (case-insensitively; '*' also matches a leading dot; other characters,
// '[' included, match themselves).
bool path_exists(const std::string& pattern);
std::optional<uint64_t> file_size(const std::string& path);

bool make_folders(const std::string& path);  // like mkdir -p; true when the folder exists afterwards
bool remove_file(const std::string& path);
// One folder; false with errno set when it exists already, its parent is
// missing, or the system refuses.
bool make_folder(const std::string& path);
// An empty folder; false with errno set otherwise.
bool remove_folder(const std::string& path);
bool rename_file(const std::string& from, const std::string& to);  // replaces the target
bool copy_file(const std::string& from, const std::string& to);    // replaces the target the same way as write_file

struct FolderEntry {
    std::string name;  // the entry's own name, no folder
    bool is_folder = false;
    uint64_t size = 0;
    int64_t modified_time = 0;  // seconds since 1970
};
// The entries of a folder (no "." and ".."), sorted by name byte order so
// that callers get one order on every file system.
std::vector<FolderEntry> list_folder(const std::string& path);

// Whole-file helpers for small files.
std::optional<std::string> read_file(const std::string& path);
// Replaces the file through a temporary file beside it: written, flushed to
// the disk, read back and compared, then renamed over the old one. A reader
// never sees half a file and a failed write leaves the old one intact; on
// failure errno tells why.
bool write_file(const std::string& path, const std::string& bytes);
// A file written in pieces and put in place whole, for output too large to
// hold in memory first: the pieces go to a temporary file beside the target,
// and commit flushes it to the disk and renames it over the target, as
// write_file does. After the first failed write nothing more is written and
// commit fails; a failed commit, abandon and the destructor remove the
// temporary file and leave the target as it was.
class ReplacingFile {
public:
    ReplacingFile() = default;
    ~ReplacingFile();  // abandons a file not committed
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Starts the temporary file for the (resolved) path, abandoning any
    // earlier one; false when it cannot be made.
    [[nodiscard]] bool begin(const std::string& path);
    // False from the first failed write on.
    bool write(const void* data, size_t size);
    // True when the target now holds every byte written.
    [[nodiscard]] bool commit();
    void abandon();

    [[nodiscard]] bool is_open() const { return m_fd >= 0; }
    // The errno of the first failure (0 while there is none).
    [[nodiscard]] int error() const { return m_error; }

private:
    int m_fd = -1;
    int m_error = 0;
    std::string m_target;  // resolved
    std::string m_temp;
};
// An existing file that this process may not write (the user made it read-only).
bool is_read_only_file(const std::string& path);

// Where a path really leads: absolute, every symbolic link followed, no "."
// or "..". For an entry that does not exist yet (a file about to be written),
// the real path of its nearest existing folder followed by the rest as
// written. Nothing when the path cannot be followed: a dangling link or a
// loop of links, a missing part followed by "..", a folder the system refuses.
std::optional<std::string> real_path(const std::string& path);
// The real path of `path` when it lies within `root` (or is `root`) after
// both have been followed through their links; nothing otherwise. Paths are
// resolved (resolve_path) first.
std::optional<std::string> confined_path(const std::string& path, const std::string& root);

// What tells two paths to the same file or folder apart from two copies: the
// device and the inode, links followed.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    bool operator<(const FileIdentity& other) const
    {
        return device != other.device ? device < other.device : inode < other.inode;
    }
};
std::optional<FileIdentity> file_identity(const std::string& path);

std::string get_working_folder();
bool set_working_folder(const std::string& path);

// Joins two path pieces with one '/' (an empty piece adds nothing).
std::string join_path(const std::string& folder, const std::string& name);

}  // namespace zyn::platform
