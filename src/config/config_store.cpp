#include "config/config_store.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "core/user/user_file_writer.h"
#include "platform/fs/file_system.h"

namespace zyn::config {

ConfigStore config_store;

std::recursive_mutex& config_store_mutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

namespace {

// White space is exactly 0x09-0x0D and 0x20; bytes of 0x80 and above never are.
bool is_white(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return b == 0x20 || (b >= 0x09 && b <= 0x0D);
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && is_white(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && is_white(s.back()))
        s.remove_suffix(1);
    return s;
}

core::EngineString make_string(std::string_view bytes)
{
    core::EngineString s;
    s.append_bytes(bytes.data(), static_cast<int32_t>(bytes.size()));
    return s;
}

// A setting line keeps its comment unless it holds all three markers: values
// such as URLs carry "//", and a lone ';' or '#' may be part of a value, so
// only a line with ';', '#' and "//" together is cut before the earliest.
std::string_view cut_comment(std::string_view line)
{
    const size_t semicolon = line.find(';');
    const size_t hash = line.find('#');
    const size_t slashes = line.find("//");
    if (semicolon == std::string_view::npos || hash == std::string_view::npos || slashes == std::string_view::npos)
        return line;
    return line.substr(0, std::min({semicolon, hash, slashes}));
}

void append_line(std::string& out, std::string_view a, std::string_view b = {}, std::string_view c = {})
{
    out.append(a).append(b).append(c).append("\r\n");
}

// Names and texts go to the file up to their first zero byte.
std::string_view c_view(const core::EngineString& s) { return std::string_view(s.c_str()); }

}  // namespace

ConfigStore::ConfigStore(const core::EngineString& path) { parse_file(path); }

bool ConfigStore::parse_file(const core::EngineString& path)
{
    // The index is handed out before the file is opened, so a missing file
    // still owns it and a later save can create it.
    int32_t file_index;
    if (auto found = m_files.find(path); found != m_files.end()) {
        file_index = found->second;
    } else {
        file_index = m_file_count++;
        m_files.emplace(path, file_index);
    }

    const std::optional<std::string> contents = platform::read_file(path.c_str());
    if (!contents)
        return false;

    std::string_view rest = *contents;
    core::EngineString section;
    bool first_line = true;
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);

        line = trim(line);
        if (first_line) {
            first_line = false;
            if (line.starts_with("\xEF\xBB\xBF"))
                line.remove_prefix(3);
        }
        if (!line.empty() && line.front() == '[') {
            // A section line with anything behind its ']' is not a section line.
            if (line.back() == ']' && line.size() >= 2)
                section = make_string(trim(line.substr(1, line.size() - 2)));
            continue;
        }
        line = cut_comment(line);
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        ConfigEntry& e = entry(ByteOrder::view(section), trim(line.substr(0, equals)));
        e.text = make_string(trim(line.substr(equals + 1)));
        e.file_index = file_index;
    }
    return true;
}

bool ConfigStore::write_file(const core::EngineString& path) const
{
    const auto found = m_files.find(path);
    if (found == m_files.end())
        return false;
    const int32_t file_index = found->second;

    std::string out;
    for (const auto& [section_name, section] : m_sections) {
        bool header_written = false;
        for (const auto& [key, e] : section) {
            if (e.file_index != file_index)
                continue;
            if (!header_written) {
                append_line(out, "[", c_view(section_name), "]");
                header_written = true;
            }
            append_line(out, c_view(key), "=", c_view(e.text));
        }
    }

    // Whole or not at all: a failed save leaves the old file and is logged;
    // a read-only file stays as it is. The name is resolved as the reader
    // resolves it, so both reach one file.
    return core::save_user_file(path, out);
}

void ConfigStore::merge(const ConfigStore& other)
{
    for (const auto& [section_name, section] : other.m_sections)
        for (const auto& [key, e] : section)
            entry(ByteOrder::view(section_name), ByteOrder::view(key)).text = e.text;
}

ConfigStore ConfigStore::extract_file(const core::EngineString& path) const
{
    ConfigStore result;
    const auto found = m_files.find(path);
    if (found == m_files.end())
        return result;
    for (const auto& [section_name, section] : m_sections)
        for (const auto& [key, e] : section)
            if (e.file_index == found->second)
                result.entry(ByteOrder::view(section_name), ByteOrder::view(key)).text = e.text;
    return result;
}

ConfigEntry& ConfigStore::entry(std::string_view section, std::string_view key)
{
    auto section_it = m_sections.find(section);
    if (section_it == m_sections.end())
        section_it = m_sections.emplace(make_string(section), Section()).first;
    Section& keys = section_it->second;
    auto key_it = keys.find(key);
    if (key_it == keys.end())
        key_it = keys.emplace(make_string(key), ConfigEntry()).first;
    return key_it->second;
}

const ConfigEntry* ConfigStore::find(std::string_view section, std::string_view key) const
{
    const auto section_it = m_sections.find(section);
    if (section_it == m_sections.end())
        return nullptr;
    const auto key_it = section_it->second.find(key);
    return key_it == section_it->second.end() ? nullptr : &key_it->second;
}

void ConfigStore::clear()
{
    m_sections.clear();
    m_files.clear();
    m_file_count = 0;
}

}  // namespace zyn::config
