#include "platform/fs/file_system.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

namespace zyn::platform {
namespace {

char fold_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ignoring_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (fold_ascii(a[i]) != fold_ascii(b[i]))
            return false;
    }
    return true;
}

bool entry_exists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

bool is_dot_entry(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

std::string map_separators(const std::string& path)
{
    std::string mapped = path;
    for (char& c : mapped) {
        if (c == '\\')
            c = '/';
    }
    return mapped;
}

// The entry of the folder whose name equals the wanted one ignoring ASCII
// case. Listings come in no particular order, so among several matches the
// first in byte order is taken to make the choice repeatable.
std::optional<std::string> find_entry_ignoring_case(const std::string& folder, std::string_view wanted)
{
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return std::nullopt;
    std::optional<std::string> best;
    while (const dirent* entry = readdir(dir)) {
        if (is_dot_entry(entry->d_name) || !equals_ignoring_case(entry->d_name, wanted))
            continue;
        if (!best || *best > entry->d_name)
            best = entry->d_name;
    }
    closedir(dir);
    return best;
}

std::string append_component(const std::string& base, std::string_view component)
{
    if (base.empty())
        return std::string(component);
    std::string joined = base;
    if (joined.back() != '/')
        joined += '/';
    joined += component;
    return joined;
}

bool has_wildcard(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

// The system's file search knows only '*' and '?'; fnmatch also reads '['
// and '\', so those are quoted to match themselves.
std::string to_fnmatch_pattern(std::string_view pattern)
{
    std::string quoted;
    for (char c : pattern) {
        if (c == '[' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted;
}

}  // namespace

std::string resolve_path(const std::string& path)
{
    const std::string mapped = map_separators(path);
    if (mapped.empty() || entry_exists(mapped))
        return mapped;

    std::string resolved = mapped[0] == '/' ? "/" : "";
    bool still_matching = true;  // false once a component has no match: nothing below it exists
    size_t start = 0;
    while (start <= mapped.size()) {
        size_t end = mapped.find('/', start);
        if (end == std::string::npos)
            end = mapped.size();
        const std::string_view component(mapped.data() + start, end - start);
        start = end + 1;
        if (component.empty())
            continue;
        std::string candidate = append_component(resolved, component);
        if (still_matching && component != "." && component != ".." && !entry_exists(candidate)) {
            if (std::optional<std::string> match = find_entry_ignoring_case(resolved, component))
                candidate = append_component(resolved, *match);
            else
                still_matching = false;
        }
        resolved = std::move(candidate);
    }
    if (mapped.back() == '/' && !resolved.empty() && resolved.back() != '/')
        resolved += '/';
    return resolved;
}

bool path_exists(const std::string& pattern)
{
    const std::string mapped = map_separators(pattern);
    const size_t slash = mapped.rfind('/');
    const std::string last = slash == std::string::npos ? mapped : mapped.substr(slash + 1);
    if (!has_wildcard(last))
        return !mapped.empty() && entry_exists(resolve_path(mapped));

    std::string folder;
    if (slash != std::string::npos)
        folder = resolve_path(slash == 0 ? "/" : mapped.substr(0, slash));
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return false;
    const std::string quoted = to_fnmatch_pattern(last);
    bool found = false;
    while (const dirent* entry = readdir(dir)) {
        if (!is_dot_entry(entry->d_name) && fnmatch(quoted.c_str(), entry->d_name, FNM_CASEFOLD) == 0) {
            found = true;
            break;
        }
    }
    closedir(dir);
    return found;
}

// realpath() follows an existing path only. A path that does not exist yet
// is split: its nearest existing folder is followed, and the missing rest,
// which cannot hold links since none of it exists, is appended as written.
// A missing part followed by ".." would name a place that depends on what is
// created later, so such a path is not followed.
std::optional<std::string> real_path(const std::string& path)
{
    if (path.empty())
        return std::nullopt;
    std::string head = resolve_path(path);
    std::vector<std::string> missing;  // innermost first
    for (;;) {
        while (head.size() > 1 && head.back() == '/')
            head.pop_back();
        if (char* real = realpath(head.empty() ? "." : head.c_str(), nullptr)) {
            std::string result = real;
            std::free(real);
            for (auto part = missing.rbegin(); part != missing.rend(); ++part) {
                if (*part == "..")
                    return std::nullopt;
                if (part->empty() || *part == ".")
                    continue;
                if (result.back() != '/')
                    result += '/';
                result += *part;
            }
            return result;
        }
        if (errno != ENOENT)
            return std::nullopt;
        // There, yet leading nowhere: a dangling link, whose target a write would create.
        if (entry_exists(head.empty() ? "." : head))
            return std::nullopt;
        if (head.empty() || head == "/" || head == ".")
            return std::nullopt;
        const size_t slash = head.rfind('/');
        if (slash == std::string::npos) {
            missing.push_back(head);
            head = ".";
        } else {
            missing.push_back(head.substr(slash + 1));
            head = slash == 0 ? "/" : head.substr(0, slash);
        }
    }
}

std::optional<std::string> confined_path(const std::string& path, const std::string& root)
{
    const std::optional<std::string> real = real_path(path);
    const std::optional<std::string> base = real_path(root);
    if (!real || !base)
        return std::nullopt;
    if (*real == *base)
        return real;
    const std::string prefix = base->back() == '/' ? *base : *base + '/';
    if (real->compare(0, prefix.size(), prefix) == 0)
        return real;
    return std::nullopt;
}

std::optional<FileIdentity> file_identity(const std::string& path)
{
    struct stat info;
    if (path.empty() || stat(resolve_path(path).c_str(), &info) != 0)
        return std::nullopt;
    return FileIdentity{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

std::string join_path(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    if (name.empty())
        return folder;
    std::string joined = folder;
    if (joined.back() != '/')
        joined += '/';
    joined.append(name, name.front() == '/' ? 1 : 0, std::string::npos);
    return joined;
}

}  // namespace zyn::platform
