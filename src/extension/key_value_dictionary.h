#pragma once
// KeyValueDictionary: the extension's store of named text values, ordered by
// key bytes. Scripts reach dictionaries by handle; other subsystems use it
// for their own small key=value files. Every value is held as text.
// Files: the key=value text form (core/key_value_text.h).

#include <cstdint>

#include "core/engine_string.h"
#include "core/key_value_text.h"

class KeyValueDictionary {
public:
    KeyValueDictionary() = default;
    // An empty dictionary, then load_text of the path (its result ignored).
    explicit KeyValueDictionary(const EngineString& path);

    void clear() { m_entries.clear(); }
    [[nodiscard]] bool contains(const EngineString& key) const;
    void remove(const EngineString& key);
    // The stored value, else the default itself.
    [[nodiscard]] const EngineString& get_string(const EngineString& key, const EngineString& default_value) const;
    // The stored value read as a base-10 integer (strtol, saturated to 32
    // bits, no digits give 0), else the default.
    [[nodiscard]] int32_t get_int(const EngineString& key, int32_t default_value) const;
    void set_string(const EngineString& key, const EngineString& value);
    void set_int(const EngineString& key, int32_t value);
    // The key at this position in key order; 0 or below gives the first,
    // past the end gives the default.
    [[nodiscard]] const EngineString& key_at(int32_t index, const EngineString& default_value) const;
    [[nodiscard]] int32_t count() const { return static_cast<int32_t>(m_entries.size()); }

    // Adds the file's entries (a key read replaces the stored value); false,
    // and nothing changed, when the file cannot be opened.
    [[nodiscard]] bool load_text(const EngineString& path);
    // Replaces the file; nothing is written when it cannot be opened.
    void save_text(const EngineString& path) const;

    [[nodiscard]] const KeyValueMap& entries() const { return m_entries; }

private:
    KeyValueMap m_entries;
};
