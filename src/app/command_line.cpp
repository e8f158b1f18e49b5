#include "app/command_line.h"

#include <cstring>

namespace zyn::app {

namespace {

bool is_key_word(const core::EngineString& word) { return word.get_length() >= 2 && word[0] == '-'; }

// The one rule that reads a joined switch, in a word of the command line and
// in an argument of the vector alike: text that begins with '-' and holds a
// '=' at its third character or later, with no blank before it. The key is
// the text before that '=' and the value all that follows it. -1 when the
// text is no joined switch. Keys therefore never hold a '=' past their second
// character nor a blank, so every key can be written back joined.
int32_t joined_switch_equals(const core::EngineString& text)
{
    if (text.get_length() < 2 || text[0] != '-')
        return -1;
    const int32_t equals = text.find_char('=', 2);
    if (equals < 0)
        return -1;
    const int32_t blank = text.find_char(' ', 0);
    return blank >= 0 && blank < equals ? -1 : equals;
}

// Whether a value written as an argument of its own reads back as that very
// value: its words, none of them a key word, joined by single blanks.
bool reads_back_as_words(const core::EngineString& value)
{
    const std::vector<core::EngineString> words = value.split(' ', true);
    core::EngineString rejoined;
    for (const core::EngineString& word : words) {
        if (is_key_word(word))
            return false;
        if (!rejoined.empty())
            rejoined.append_char(' ');
        rejoined.append(word);
    }
    return rejoined.equals_cstr(value.c_str());
}

}  // namespace

bool EngineStringLess::operator()(const core::EngineString& a, const core::EngineString& b) const
{
    return std::strcmp(a.c_str(), b.c_str()) < 0;
}

void CommandLine::start_switch(const core::EngineString& word, core::EngineString& current_key)
{
    const int32_t equals = joined_switch_equals(word);
    if (equals >= 0) {
        current_key = word.substring(0, equals);
        m_entries[current_key] = {word.substring(equals + 1, word.get_length()), SwitchForm::joined};
    } else {
        current_key = word;
        m_entries[current_key] = {core::EngineString(), SwitchForm::spaced};
    }
}

void CommandLine::add_word(const core::EngineString& word, core::EngineString& current_key)
{
    if (is_key_word(word)) {
        start_switch(word, current_key);
        return;
    }
    core::EngineString& value = m_entries[current_key].value;
    if (!value.empty())
        value.append_char(' ');
    value.append(word);
}

void CommandLine::parse(const core::EngineString& text)
{
    core::EngineString current_key;
    for (const core::EngineString& word : text.split(' ', true))
        add_word(word, current_key);
}

void CommandLine::parse_words(const std::vector<std::string>& words)
{
    // Each argument is split at blanks too, so the words read the same as
    // they would from one joined command line; only a joined switch keeps
    // the rest of its argument whole as its value, so a value handed on
    // that way can never be read as a switch of its own.
    core::EngineString current_key;
    for (const std::string& argument : words) {
        core::EngineString joined;
        joined.assign_standard_string(argument);
        if (joined_switch_equals(joined) >= 0) {
            start_switch(joined, current_key);
            continue;
        }
        for (const core::EngineString& word : joined.split(' ', true))
            add_word(word, current_key);
    }
}

bool CommandLine::has(const char* key) const { return m_entries.find(core::EngineString(key)) != m_entries.end(); }

core::EngineString CommandLine::get_switch(const char* key, const core::EngineString& default_value) const
{
    auto it = m_entries.find(core::EngineString(key));
    return it != m_entries.end() ? core::EngineString(it->second.value.c_str())
                                 : core::EngineString(default_value.c_str());
}

void CommandLine::set(const char* key, const core::EngineString& value)
{
    const auto [it, added] = m_entries.try_emplace(core::EngineString(key));
    it->second.value = core::EngineString(value.c_str());
    if (added)
        it->second.form = value.empty() ? SwitchForm::spaced : SwitchForm::joined;
}

void CommandLine::remove(const char* key) { m_entries.erase(core::EngineString(key)); }

core::EngineString CommandLine::build() const
{
    core::EngineString out;
    for (const auto& [key, entry] : m_entries) {
        if (entry.form == SwitchForm::joined)
            out.append_format(" %s=%s", key.c_str(), entry.value.c_str());
        else if (entry.value.empty())
            out.append_format(" %s", key.c_str());
        else
            out.append_format(" %s %s", key.c_str(), entry.value.c_str());
    }
    return out;
}

std::vector<std::string> CommandLine::build_arguments() const
{
    std::vector<std::string> arguments;
    for (const auto& [key, entry] : m_entries) {
        const std::vector<core::EngineString> value_words = entry.value.split(' ', true);
        if (key.empty()) {
            // Words before the first key: plain words, as they came.
            for (const core::EngineString& word : value_words)
                arguments.emplace_back(word.c_str());
            continue;
        }
        // A value from outside (a server's password) may hold words that read
        // as switches, or blanks that reading words would fold: such a value
        // only travels joined, as one argument that is read back whole.
        const bool carried_spaced = entry.form == SwitchForm::spaced && reads_back_as_words(entry.value);
        if (carried_spaced) {
            arguments.emplace_back(key.c_str());
            if (!entry.value.empty())
                arguments.emplace_back(entry.value.c_str());
        } else {
            arguments.push_back(std::string(key.c_str()) + '=' + entry.value.c_str());
        }
    }
    return arguments;
}

core::EngineString CommandLine::text_for_log(const core::EngineString& text)
{
    // Both forms of the switch lose their value: "--password secret" and
    // "--password=secret" (the form the restart passes) are logged as "--password".
    static constexpr char kPasswordKey[] = "--password";
    core::EngineString password_with_value(kPasswordKey);
    password_with_value.append_char('=');
    core::EngineString out;
    bool in_password = false;
    for (core::EngineString word : text.split(' ', true)) {
        if (is_key_word(word)) {
            in_password = word.equals_cstr(kPasswordKey) || word.starts_with(password_with_value);
            if (in_password)
                word = kPasswordKey;
        } else if (in_password) {
            continue;
        }
        if (!out.empty())
            out.append_char(' ');
        out.append(word);
    }
    return out;
}

}  // namespace zyn::app
