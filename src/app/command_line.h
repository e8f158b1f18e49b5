#pragma once
// The command line as a key-to-value map. A word of at least two characters
// that begins with '-' is a key; the words after it, joined by single
// blanks, are its value; words before the first key belong to the empty key.
// A key word may carry the start of its value after a '=' ("--module=Sample"):
// a '=' at its third character or later, before any blank.
// Each switch remembers which of the two forms it came in, and is written
// back in that form, so a restart hands on the command line as it was given.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/text/engine_string.h"

namespace zyn::app {

struct EngineStringLess {
    bool operator()(const core::EngineString& a, const core::EngineString& b) const;
};

// How a switch was written: "--module Sample" or "--module=Sample".
enum class SwitchForm : uint8_t {
    spaced,
    joined,
};

struct CommandLineEntry {
    core::EngineString value;
    SwitchForm form = SwitchForm::spaced;
};

class CommandLine {
public:
    void parse(const core::EngineString& text);
    // Parses the words of an argument vector as if they were joined by blanks.
    void parse_words(const std::vector<std::string>& words);

    [[nodiscard]] bool has(const char* key) const;
    // A copy of the key's value when the key is present (also when empty), else of the default.
    [[nodiscard]] core::EngineString get_switch(const char* key, const core::EngineString& default_value) const;
    // A switch already present keeps its form; a new one with a value is joined.
    void set(const char* key, const core::EngineString& value);
    void remove(const char* key);

    // The map written back, in the map's order, each switch in its form:
    // " key", " key value" or " key=value".
    [[nodiscard]] core::EngineString build() const;
    // The same as an argument vector, which parse_words reads back to the
    // same entries. A spaced switch is its key and its value as two
    // arguments, unless the value would not read back as itself (a word
    // that reads as a key, blanks that reading words folds): then, as for a
    // joined switch, "key=value" is one argument. So no value can turn into
    // a switch or break the quoting of another.
    [[nodiscard]] std::vector<std::string> build_arguments() const;

    // The text as received, with the password left out: the words after
    // "--password" up to the next key, and the value of "--password=value".
    [[nodiscard]] static core::EngineString text_for_log(const core::EngineString& text);

    [[nodiscard]] const std::map<core::EngineString, CommandLineEntry, EngineStringLess>& entries() const
    {
        return m_entries;
    }

private:
    void add_word(const core::EngineString& word, core::EngineString& current_key);
    // A key word starts its switch over (a repeated key replaces the earlier one).
    void start_switch(const core::EngineString& word, core::EngineString& current_key);

    std::map<core::EngineString, CommandLineEntry, EngineStringLess> m_entries;
};

}  // namespace zyn::app
