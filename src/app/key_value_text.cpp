/*
 * Reads and writes a string map as key=value text. Loading takes the whole file into memory and
 * turns it line by line into map entries, while saving joins the entries into one buffer and
 * writes it in a single call.
 */
#include "app/key_value_text.h"

#include <algorithm>
#include <optional>

#include "platform/fs/file_system.h"

namespace {

// The range from tab to carriage return also covers line feed, so the "\r" left over from a "\r\n"
// ending is trimmed away.
bool is_white_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string trimmed(const std::string& text)
{
    size_t first = 0;
    size_t end = text.size();
    while (first < end && is_white_space(text[first]))
        ++first;
    while (end > first && is_white_space(text[end - 1]))
        --end;
    return text.substr(first, end - first);
}

// A comment is cut only when the line holds all three markers "//", ";"
// and "#": then at the earliest of them. One or two of them stay part of the
// value ("a = b ; c" stores "b ; c").
void cut_comment(std::string& line)
{
    const size_t slashes = line.find("//");
    const size_t semicolon = line.find(';');
    const size_t hash = line.find('#');
    if (slashes == std::string::npos || semicolon == std::string::npos || hash == std::string::npos)
        return;
    // "a = b # c ; d // e" becomes "a = b ", and the blank left at the end goes when the value is
    // trimmed.
    line.erase(std::min({slashes, semicolon, hash}));
}

}  // namespace

bool load_key_value_text(const EngineString& path, KeyValueText& out)
{
    const std::optional<std::string> bytes = platform::read_file(platform::resolve_path(path.c_str()));
    if (!bytes)
        return false;
    size_t start = 0;
    bool first_line = true;
    while (start < bytes->size()) {
        size_t end = bytes->find('\n', start);
        if (end == std::string::npos)
            end = bytes->size();
        std::string line = trimmed(bytes->substr(start, end - start));
        // A last line without "\n" has end at the file size, so start passes it and the loop
        // stops.
        start = end + 1;
        if (first_line && line.compare(0, 3, "\xEF\xBB\xBF") == 0)
            line.erase(0, 3);
        first_line = false;
        cut_comment(line);
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        // The first '=' splits the line, so "a = b = c" stores "b = c" under "a".
        out[trimmed(line.substr(0, equals))] = trimmed(line.substr(equals + 1));
    }
    return true;
}

bool save_key_value_text(const EngineString& path, const KeyValueText& entries)
{
    std::string bytes;
    for (const auto& [key, value] : entries) {
        bytes.append(key).append("=").append(value).append("\r\n");
    }
    return platform::write_file(platform::resolve_path(path.c_str()), bytes);
}
