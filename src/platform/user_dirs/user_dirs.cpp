/*
 * Finds per-user folders from environment variables, with the password database as a second source
 * for the home folder. The config and data lookups share one path: the XDG variable first, then
 * the home folder with a fixed tail appended. An empty string means that no folder was found, so
 * callers have to test for it; the temporary folder has its own fallback and is never empty.
 */
#include "platform/user_dirs/user_dirs.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace zyn::platform {
namespace {

std::string without_trailing_separators(std::string path)
{
    // The size test keeps the root: "/" stays "/", while "/home/a//" becomes "/home/a".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// A folder variable counts only when it holds an absolute path, as the XDG
// rules say; a relative one would depend on the working folder.
std::string absolute_folder_from(const char* variable)
{
    const char* value = std::getenv(variable);
    if (!value || value[0] != '/')
        return std::string();
    return without_trailing_separators(value);
}

std::string home_folder()
{
    std::string home = absolute_folder_from("HOME");
    if (!home.empty())
        return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it knows no limit, hence the fixed size. The strings of entry live in
    // this buffer, so the path is copied out before returning.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return without_trailing_separators(found->pw_dir);
    return std::string();
}

std::string folder_or_below_home(const char* variable, const char* below_home)
{
    std::string folder = absolute_folder_from(variable);
    if (!folder.empty())
        return folder;
    const std::string home = home_folder();
    if (home.empty())
        return std::string();
    // A home of "/" adds nothing, which gives "/.config" and not "//.config".
    return (home == "/" ? std::string() : home) + below_home;
}

}  // namespace

std::string get_app_data_folder() { return folder_or_below_home("XDG_CONFIG_HOME", "/.config"); }

std::string get_documents_folder() { return folder_or_below_home("XDG_DATA_HOME", "/.local/share"); }

std::string get_temp_folder()
{
    std::string folder = absolute_folder_from("TMPDIR");
    return folder.empty() ? std::string("/tmp") : folder;
}

}  // namespace zyn::platform
