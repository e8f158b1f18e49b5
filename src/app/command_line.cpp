#include "app/command_line.h"

#include <cstring>

namespace {

bool is_key_word(const EngineString& word)
{
    return word.get_length() >= 2 && word[0] == '-';
}

}  // namespace

bool EngineStringLess::operator()(const EngineString& a, const EngineString& b) const
{
    return std::strcmp(a.c_str(), b.c_str()) < 0;
}

void CommandLine::add_word(const EngineString& word, EngineString& current_key)
{
    if (is_key_word(word)) {
        current_key = word;
        m_entries[current_key].clear();  // a repeated key starts over
        return;
    }
    EngineString& value = m_entries[current_key];
    if (!value.empty())
        value.append_char(' ');
    value.append(word);
}

void CommandLine::parse(const EngineString& text)
{
    EngineString current_key;
    for (const EngineString& word : text.split(' ', true))
        add_word(word, current_key);
}

void CommandLine::parse_words(const std::vector<std::string>& words)
{
    // Each argument is split at blanks too, so the words read the same as
    // they would from one joined command line. A key argument of the form
    // "key=value" carries its value whole: the restart passes values that
    // way, so a value can never be read as a switch of its own.
    EngineString current_key;
    for (const std::string& argument : words) {
        EngineString joined;
        joined.assign_standard_string(argument);
        const int32_t equals = joined.find_char('=', 0);
        if (is_key_word(joined) && equals > 1) {
            current_key = joined.substring(0, equals);
            m_entries[current_key] = joined.substring(equals + 1, joined.get_length());
            continue;
        }
        for (const EngineString& word : joined.split(' ', true))
            add_word(word, current_key);
    }
}

bool CommandLine::has(const char* key) const
{
    return m_entries.find(EngineString(key)) != m_entries.end();
}

EngineString CommandLine::get_switch(const char* key, const EngineString& default_value) const
{
    auto it = m_entries.find(EngineString(key));
    return it != m_entries.end() ? EngineString(it->second.c_str()) : EngineString(default_value.c_str());
}

void CommandLine::set(const char* key, const EngineString& value)
{
    m_entries[EngineString(key)] = EngineString(value.c_str());
}

EngineString CommandLine::build() const
{
    EngineString out;
    for (const auto& [key, value] : m_entries) {
        if (value.empty())
            out.append_format(" %s", key.c_str());
        else
            out.append_format(" %s %s", key.c_str(), value.c_str());
    }
    return out;
}

std::vector<std::string> CommandLine::build_arguments() const
{
    std::vector<std::string> arguments;
    for (const auto& [key, value] : m_entries) {
        if (key.empty()) {
            // Words before the first key: plain words, as they came.
            for (const EngineString& word : value.split(' ', true))
                arguments.emplace_back(word.c_str());
        } else if (value.empty()) {
            arguments.emplace_back(key.c_str());
        } else {
            // One argument per key and value: the value cannot start a switch
            // of its own, whatever it holds (it may come from a server).
            std::string argument = key.c_str();
            argument += '=';
            argument += value.c_str();
            arguments.push_back(std::move(argument));
        }
    }
    return arguments;
}

EngineString CommandLine::text_for_log(const EngineString& text)
{
    // Both forms of the switch lose their value: "--password secret" and
    // "--password=secret" (the form the restart passes) are logged as "--password".
    static constexpr char kPasswordKey[] = "--password";
    EngineString password_with_value(kPasswordKey);
    password_with_value.append_char('=');
    EngineString out;
    bool in_password = false;
    for (EngineString word : text.split(' ', true)) {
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
