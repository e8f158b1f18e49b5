/*
 * Turns key=value text into a sorted map and back. Loading splits the file at line feeds and gives
 * each line to store_line, which trims it, cuts comments and splits it at the first '='. Saving
 * first has key_value_text_problem check each entry against those parsing rules, and only then
 * builds the full text for save_user_file. A change to how store_line parses therefore needs a
 * matching change in the check.
 */
#include "core/files/key_value_text.h"

#include <cstdio>
#include <optional>
#include <string>

#include "core/user/user_file_writer.h"
#include "platform/fs/file_system.h"

namespace zyn::core {

namespace {

// A fixed set, independent of the locale. Loading and the save check share it, so they agree on
// what trimming removes.
bool is_white(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The result points into the caller's bytes and lives no longer than they do; all-white text gives
// an empty view.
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
    // This also removes the CR left before the line feed, since the loader splits at the line feed
    // alone.
    line = trimmed(line);
    if (first_line && line.size() >= 3 && static_cast<unsigned char>(line[0]) == 0xEF &&
        static_cast<unsigned char>(line[1]) == 0xBB && static_cast<unsigned char>(line[2]) == 0xBF)
        line.remove_prefix(3);
    const size_t slashes = line.find("//");
    const size_t semicolon = line.find(';');
    const size_t hash = line.find('#');
    // "a=1;2#3//4" has all three markers and is cut at index 3 to "a=1"; "a=1;2#3" lacks "//" and
    // keeps "1;2#3" as its value.
    if (slashes != std::string_view::npos && semicolon != std::string_view::npos && hash != std::string_view::npos) {
        size_t cut = slashes < semicolon ? slashes : semicolon;
        cut = hash < cut ? hash : cut;
        line = line.substr(0, cut);
    }
    // Searched after the cut, so a line whose '=' stood behind the earliest marker is ignored.
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return;
    // "a = b=c" stores key "a" and value "b=c". Trimming each side again also removes blanks that
    // followed a byte-order mark.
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
        // A last line without a line feed still counts; the position then passes the end and stops
        // the loop.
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
    // All entries are checked before any text is built, so one bad entry stops the save with
    // nothing handed over.
    const std::string problem = key_value_text_problem(entries);
    if (!problem.empty()) {
        report_unsaved_file(path, problem.c_str());
        return false;
    }
    std::string out;
    for (const auto& [key, value] : entries) {
        out.append(KeyByteOrder::view(key));
        out.push_back('=');
        out.append(KeyByteOrder::view(value));
        out.append("\r\n");
    }
    // Whole or not at all: a failure is logged and the old file stays.
    return save_user_file(path, out);
}

std::string quote_for_message(std::string_view text)
{
    // Counts bytes of the input, not of the output: an escaped byte takes four characters, so the
    // quoted text can be much longer than 40.
    constexpr size_t kShownBytes = 40;
    std::string quoted = "'";
    for (size_t i = 0; i < text.size() && i < kShownBytes; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The backslash is escaped too, as \x5C, so a backslash in the result always begins an
        // escape. A tab between a and b shows as 'a\x09b'.
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            quoted.push_back(static_cast<char>(c));
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            quoted.append(escaped);
        }
    }
    if (text.size() > kShownBytes)
        quoted.append("...");
    quoted.push_back('\'');
    return quoted;
}

// Stops at the first entry in key order that fails, and names only the first reason found for it.
std::string key_value_text_problem(const KeyValueMap& entries)
{
    const auto has_white_end = [](std::string_view text) {
        // The empty test comes first because front and back need at least one byte; an empty key
        // or value passes.
        return !text.empty() && (is_white(text.front()) || is_white(text.back()));
    };
    const auto has_any = [](std::string_view text, std::string_view bytes) {
        return text.find_first_of(bytes) != std::string_view::npos;
    };
    // The length is given because a view made from the literal alone would stop at the zero and be
    // empty, and a search for it would find nothing.
    constexpr std::string_view kZero("\0", 1);
    // Only the first key in map order opens the file, where store_line would drop a mark; a later
    // key with those bytes reads back whole.
    bool first = true;
    for (const auto& [key_text, value_text] : entries) {
        const std::string_view key = KeyByteOrder::view(key_text);
        const std::string_view value = KeyByteOrder::view(value_text);
        const std::string entry = "key " + quote_for_message(key);
        std::string reason;
        if (has_any(key, kZero))
            reason = "the " + entry + " holds a zero byte";
        else if (has_any(value, kZero))
            reason = "the value of " + entry + " holds a zero byte";
        else if (has_any(key, "\r\n"))
            reason = "the " + entry + " holds a line break";
        else if (has_any(value, "\r\n"))
            reason = "the value of " + entry + " holds a line break";
        else if (has_any(key, "="))
            reason = "the " + entry + " holds '='";
        else if (has_white_end(key))
            reason = "the " + entry + " begins or ends with white space";
        else if (has_white_end(value))
            reason = "the value of " + entry + " begins or ends with white space";
        else if (first && key.substr(0, 3) == "\xEF\xBB\xBF")
            reason = "the " + entry + " begins with a byte-order mark";
        else {
            // The markers are sought in the joined line, as the loader sees it: key "a;b" with
            // value "c#//d" is refused though neither part holds all three.
            const std::string line = std::string(key) + "=" + std::string(value);
            if (line.find("//") != std::string::npos && has_any(line, ";") && has_any(line, "#"))
                reason = "the line of " + entry + " holds all three comment markers (//, ; and #)";
        }
        if (!reason.empty())
            return reason + ", which a key=value text file cannot hold";
        first = false;
    }
    return std::string();
}

}  // namespace zyn::core
