#pragma once
// KeyValueDictionary: the extension's store of named text values, ordered by
// key bytes (unsigned, a prefix first, case-sensitive). Scripts reach
// dictionaries by handle; other subsystems use it for their own small files.
// Every value is held as text; typed access converts on each get and set.
//
// Four external forms, each written in key order, every key and value whole:
// - text: "key=value" lines (core/files/key_value_text.h), which cannot hold zero
//   bytes, line breaks, '=' in a key, white space at either end and a few
//   more (key_value_text_problem);
// - binary (".zyndict", layout in dictionary_binary_file.cpp), which holds
//   any bytes;
// - JSON: one object whose members are all strings, tab-indented, which
//   holds UTF-8 text only, and no zero byte in a key;
// - URL-encoded compact JSON, for HTTP forms and query strings, as JSON.
// A form that cannot hold some entry is not written at all: the save is
// refused with a warning naming the entry, rather than the entry changed.
// Loading never clears: each entry read replaces the stored value of its key
// and other keys stay. A file that cannot be read, or is not whole, changes
// nothing. Main thread only.

#include <cstdint>

#include "core/files/key_value_text.h"
#include "core/math/position.h"
#include "core/text/engine_string.h"

namespace zyn::extension {

class KeyValueDictionary {
public:
    KeyValueDictionary() = default;
    // An empty dictionary, then load_text of the path (its result ignored).
    explicit KeyValueDictionary(const core::EngineString& path);

    void clear() { m_entries.clear(); }
    [[nodiscard]] bool contains(const core::EngineString& key) const;
    void remove(const core::EngineString& key);
    // The stored value, else the default itself.
    [[nodiscard]] const core::EngineString& get_string(const core::EngineString& key,
                                                       const core::EngineString& default_value) const;
    // The stored value read as a base-10 integer (strtol, saturated to 32
    // bits, no digits give 0), else the default.
    [[nodiscard]] int32_t get_int(const core::EngineString& key, int32_t default_value) const;
    // The stored nine numbers (origin, forward row, up row) with the
    // rotation orthonormalised around forward; the default when the key is
    // missing or the value does not split into exactly nine pieces.
    [[nodiscard]] core::Position get_position(const core::EngineString& key, const core::Position& default_value) const;
    void set_string(const core::EngineString& key, const core::EngineString& value);
    void set_int(const core::EngineString& key, int32_t value);
    // Nine "%f" numbers joined by ",": origin x, y, z, forward x, y, z, up x, y, z.
    void set_position(const core::EngineString& key, const core::Position& value);
    // The key at this position in key order; 0 or below gives the first,
    // past the end gives the default.
    [[nodiscard]] const core::EngineString& key_at(int32_t index, const core::EngineString& default_value) const;
    [[nodiscard]] int32_t count() const { return static_cast<int32_t>(m_entries.size()); }

    // Each loader answers false, and changes nothing, when the file cannot be
    // read or is not a whole file of its form. Each saver replaces the file
    // whole (save_user_file) and answers true, or answers false with one
    // warning naming the file and why, the old file kept: the file could not
    // be written, or the form cannot hold an entry.
    [[nodiscard]] bool load_text(const core::EngineString& path);
    [[nodiscard]] bool save_text(const core::EngineString& path) const;
    [[nodiscard]] bool load_binary(const core::EngineString& path);
    [[nodiscard]] bool save_binary(const core::EngineString& path) const;
    [[nodiscard]] bool load_json(const core::EngineString& path);
    [[nodiscard]] bool save_json(const core::EngineString& path) const;
    // '+' read as a blank, then URL-unescaped, then JSON as load_json reads it.
    [[nodiscard]] bool import_url_json(const core::EngineString& text);
    // False, with a warning naming the entry, when JSON cannot hold an entry.
    [[nodiscard]] bool export_url_json(core::EngineString& text) const;

    [[nodiscard]] const core::KeyValueMap& entries() const { return m_entries; }
    bool operator==(const KeyValueDictionary& other) const { return m_entries == other.m_entries; }

private:
    core::KeyValueMap m_entries;
};

// Binary and JSON forms as bytes, shared by the files and the URL form.
// Each decoder reads into an empty map that its caller keeps only on true;
// on false it has logged what is wrong, naming `source`.
[[nodiscard]] std::string encode_dictionary_binary(const core::KeyValueMap& entries);
[[nodiscard]] bool decode_dictionary_binary(std::string_view bytes, const char* source, core::KeyValueMap& entries);
// Why some entry cannot be written as JSON and read back the same (text that
// is not UTF-8, a zero byte in a key), naming it; empty when every entry can.
[[nodiscard]] std::string dictionary_json_problem(const core::KeyValueMap& entries);
// The entries must pass dictionary_json_problem.
[[nodiscard]] std::string encode_dictionary_json(const core::KeyValueMap& entries, bool compact);
[[nodiscard]] bool decode_dictionary_json(std::string_view text, const char* source, core::KeyValueMap& entries);

}  // namespace zyn::extension
