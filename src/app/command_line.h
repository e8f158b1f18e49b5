#pragma once
// The command line as a key-to-value map. A word of at least two characters
// that begins with '-' is a key; the words after it, joined by single
// blanks, are its value; words before the first key belong to the empty key.

#include <map>
#include <string>
#include <vector>

#include "core/engine_string.h"

struct EngineStringLess {
    bool operator()(const EngineString& a, const EngineString& b) const;
};

class CommandLine {
public:
    void parse(const EngineString& text);
    // Parses the words of an argument vector as if they were joined by blanks.
    void parse_words(const std::vector<std::string>& words);

    [[nodiscard]] bool has(const char* key) const;
    // A copy of the key's value when the key is present (also when empty), else of the default.
    [[nodiscard]] EngineString get_switch(const char* key, const EngineString& default_value) const;
    void set(const char* key, const EngineString& value);

    // The map written back as " key" or " key value" pieces, in the map's order.
    [[nodiscard]] EngineString build() const;
    // The same as an argument vector: each key one word, each value word its own
    // word, so no value can turn into a switch or break the quoting of another.
    [[nodiscard]] std::vector<std::string> build_arguments() const;

    // The text as received, with the password left out: the words after
    // "--password" up to the next key, and the value of "--password=value".
    [[nodiscard]] static EngineString text_for_log(const EngineString& text);

    [[nodiscard]] const std::map<EngineString, EngineString, EngineStringLess>& entries() const { return m_entries; }

private:
    void add_word(const EngineString& word, EngineString& current_key);

    std::map<EngineString, EngineString, EngineStringLess> m_entries;
};
