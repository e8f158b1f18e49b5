/*
 * Keeps named values in one small text file per key below the application-data folder. Reading and
 * writing both load the whole file and split it into lines; a write changes or appends one line
 * and puts the whole text back. The three public functions check their arguments first, then hold
 * one shared mutex over the file access, so that no thread here loses a change made between
 * another's read and write.
 */
#include "platform/user_store/user_store.h"

#include "platform/fs/file_system.h"
#include "platform/user_dirs/user_dirs.h"

#include <mutex>
#include <string_view>
#include <vector>

namespace zyn::platform {
namespace {

// Room for ".ini" and the temporary suffix of an atomic write within the
// system's 255-byte file names.
constexpr size_t kMaxKeyLength = 200;

bool is_safe_key(const std::string& key)
{
    // The explicit length brings the zero byte into the set; without it the view would end before
    // that byte.
    return !key.empty() && key.size() <= kMaxKeyLength && key != "." && key != ".." &&
           key.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos;
}

bool is_safe_name(const std::string& name)
{
    // With '=' allowed, name "a=b" and value "c" would be stored as "a=b=c" and read back as "b=c"
    // under the name "a".
    return name.find_first_of(std::string_view("=\r\n\0", 4)) == std::string::npos;
}

bool is_safe_value(const std::string& value)
{
    return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

std::string store_file_path(const std::string& key) { return join_path(get_app_data_folder(), key + ".ini"); }

std::vector<std::string> split_lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        // Steps over the '\n', or past the end when the last line has none. A final line break
        // adds no empty line: "a\nb\n" gives two lines.
        start = end + 1;
    }
    return lines;
}

bool line_has_name(const std::string& line, const std::string& name)
{
    // The length test comes first because it makes the index valid. The '=' test keeps the name
    // "vol" from matching "volume=3".
    return line.size() > name.size() && line[name.size()] == '=' && line.compare(0, name.size(), name) == 0;
}

// Read-modify-write of one file: writers in this process take turns.
std::mutex& store_mutex()
{
    static std::mutex mutex;
    return mutex;
}

}  // namespace

std::optional<std::string> read_user_value(const std::string& key, const std::string& name)
{
    if (!is_safe_key(key) || !is_safe_name(name) || get_app_data_folder().empty())
        return std::nullopt;
    std::lock_guard<std::mutex> lock(store_mutex());
    const std::optional<std::string> text = read_file(store_file_path(key));
    if (!text)
        return std::nullopt;
    // The first matching line wins, the same one that write_user_value replaces.
    for (const std::string& line : split_lines(*text)) {
        if (line_has_name(line, name))
            return line.substr(name.size() + 1);
    }
    return std::nullopt;
}

bool open_user_key(const std::string& key, bool* created)
{
    if (created)
        *created = false;
    const std::string folder = get_app_data_folder();
    if (!is_safe_key(key) || folder.empty())
        return false;
    std::lock_guard<std::mutex> lock(store_mutex());
    const std::string path = store_file_path(key);
    if (file_exists(path))
        return true;
    if (!make_folders(folder) || !write_file(path, std::string()))
        return false;
    if (created)
        *created = true;
    return true;
}

bool write_user_value(const std::string& key, const std::string& name, const std::string& value)
{
    const std::string folder = get_app_data_folder();
    if (!is_safe_key(key) || !is_safe_name(name) || !is_safe_value(value) || folder.empty())
        return false;
    std::lock_guard<std::mutex> lock(store_mutex());
    if (!make_folders(folder))
        return false;
    const std::string path = store_file_path(key);
    std::vector<std::string> lines;
    // With no file yet the list stays empty, and the write below creates the file with a single
    // line.
    if (std::optional<std::string> text = read_file(path))
        lines = split_lines(*text);
    bool replaced = false;
    for (std::string& line : lines) {
        // Later lines with the same name are left alone; readers stop at the first one and don't
        // see them.
        if (!replaced && line_has_name(line, name)) {
            line = name + "=" + value;
            replaced = true;
        }
    }
    if (!replaced)
        lines.push_back(name + "=" + value);
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return write_file(path, text);
}

}  // namespace zyn::platform
