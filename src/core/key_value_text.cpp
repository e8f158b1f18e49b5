/*
 * Loads "key=value" text files into a KeyValueMap and writes such a map back out. Loading reads
 * the whole file into memory, cuts it at each '\n' and passes the pieces in order to store_line,
 * which works on views into that buffer and makes strings only for the final key and value. Saving
 * builds the full text first and hands it to save_user_file in one call.
 */
#include "core/key_value_text.h"

#include <cstdio>
#include <optional>
#include <string>

#include "core/user_file_writer.h"
#include "platform/fs/file_system.h"

namespace {

bool is_white(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && is_white(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_white(text.back()))
        text.remove_suffix(1);
    return text;
}

EngineString to_engine_string(std::string_view text)
{
    EngineString s;
    s.append_bytes(text.data(), static_cast<int32_t>(text.size()));
    return s;
}

void store_line(std::string_view line, bool first_line, KeyValueMap& entries)
{
    line = trimmed(line);
    // A UTF-8 byte order mark can stand only at the start of a file; left in place, it would
    // become part of the first key.
    if (first_line && line.size() >= 3 && static_cast<unsigned char>(line[0]) == 0xEF &&
        static_cast<unsigned char>(line[1]) == 0xBB && static_cast<unsigned char>(line[2]) == 0xBF)
        line.remove_prefix(3);
    const size_t slashes = line.find("//");
    const size_t semicolon = line.find(';');
    const size_t hash = line.find('#');
    if (slashes != std::string_view::npos && semicolon != std::string_view::npos && hash != std::string_view::npos) {
        size_t cut = slashes < semicolon ? slashes : semicolon;
        cut = hash < cut ? hash : cut;
        line = line.substr(0, cut);
    }
    // The first '=' splits the line, so "a = b=c" gives key "a" and value "b=c". A line without
    // '=' stores nothing.
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return;
    // For a repeated key the later line wins, also over an entry the map held before loading.
    entries.insert_or_assign(to_engine_string(trimmed(line.substr(0, equals))),
                             to_engine_string(trimmed(line.substr(equals + 1))));
}

}  // namespace

bool load_key_value_text(const EngineString& path, KeyValueMap& entries)
{
    const std::optional<std::string> bytes = platform::read_file(platform::resolve_path(path.c_str()));
    if (!bytes)
        return false;
    const std::string_view text(*bytes);
    size_t at = 0;
    bool first_line = true;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        // The last line may lack its '\n'; end + 1 then lies past the text and ends the loop.
        if (end == std::string_view::npos)
            end = text.size();
        store_line(text.substr(at, end - at), first_line, entries);
        first_line = false;
        at = end + 1;
    }
    return true;
}

bool save_key_value_text(const EngineString& path, const KeyValueMap& entries)
{
    std::string out;
    for (const auto& [key, value] : entries) {
        out.append(key.c_str());
        out.push_back('=');
        out.append(value.c_str());
        out.append("\r\n");
    }
    // Whole or not at all: a failure is logged and the old file stays.
    return save_user_file(path, out);
}
