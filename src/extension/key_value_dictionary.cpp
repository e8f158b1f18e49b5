/*
 * Keeps the pairs in one map, m_entries, which the text functions fill and write out whole.
 * Numbers go in through set_string as text, and get_int parses them again on every read.
 */
#include "extension/key_value_dictionary.h"

#include <iterator>

KeyValueDictionary::KeyValueDictionary(const EngineString& path) { (void)load_text(path); }

bool KeyValueDictionary::contains(const EngineString& key) const { return m_entries.count(key) > 0; }

void KeyValueDictionary::remove(const EngineString& key) { m_entries.erase(key); }

// The reference is to the stored value or to the caller's own default, so it must not outlive
// either.
const EngineString& KeyValueDictionary::get_string(const EngineString& key, const EngineString& default_value) const
{
    const auto found = m_entries.find(key);
    return found == m_entries.end() ? default_value : found->second;
}

int32_t KeyValueDictionary::get_int(const EngineString& key, int32_t default_value) const
{
    const auto found = m_entries.find(key);
    return found == m_entries.end() ? default_value : found->second.to_int();
}

void KeyValueDictionary::set_string(const EngineString& key, const EngineString& value)
{
    m_entries.insert_or_assign(key, value);
}

void KeyValueDictionary::set_int(const EngineString& key, int32_t value) { set_string(key, EngineString(value)); }

const EngineString& KeyValueDictionary::key_at(int32_t index, const EngineString& default_value) const
{
    // The empty test is needed besides the range test: on an empty map index -1 is not >= 0, and
    // begin() would be dereferenced at the end.
    if (m_entries.empty() || index >= count())
        return default_value;
    auto it = m_entries.begin();
    if (index > 0)
        std::advance(it, index);
    return it->first;
}

bool KeyValueDictionary::load_text(const EngineString& path) { return load_key_value_text(path, m_entries); }

void KeyValueDictionary::save_text(const EngineString& path) const { (void)save_key_value_text(path, m_entries); }
