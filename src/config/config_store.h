#pragma once
// The configuration store: INI files held in memory as section -> key ->
// entry, every entry remembering the file that set it last. The store knows
// no keys of its own and keeps every value as text; config_values.h converts
// between the text and typed values.
//
// Names are ordered byte by byte as unsigned values (a prefix sorts first)
// and looked up exactly, case-sensitive. Paths are compared the same way, as
// the callers give them: two texts that name one file count as two files.

#include <cstdint>
#include <map>
#include <mutex>
#include <string_view>

#include "core/text/engine_string.h"

namespace zyn::config {

// Byte-wise unsigned order over EngineString, transparent so that lookups by
// std::string_view build no string.
struct ByteOrder {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return a < b; }
    bool operator()(const core::EngineString& a, const core::EngineString& b) const { return view(a) < view(b); }
    bool operator()(const core::EngineString& a, std::string_view b) const { return view(a) < b; }
    bool operator()(std::string_view a, const core::EngineString& b) const { return a < view(b); }
    static std::string_view view(const core::EngineString& s)
    {
        return {s.c_str(), static_cast<size_t>(s.get_length())};
    }
};

struct ConfigEntry {
    core::EngineString text;  // the value as text, any bytes
    int32_t file_index = 0;   // file that set it last; 0 also for entries no parse touched; -1: written to no file
};

class ConfigStore {
public:
    using Section = std::map<core::EngineString, ConfigEntry, ByteOrder>;
    using SectionMap = std::map<core::EngineString, Section, ByteOrder>;
    using FileMap = std::map<core::EngineString, int32_t, ByteOrder>;

    // Marks an entry that reaches no file (a setting changed at run time by a script).
    static constexpr int32_t kNoFile = -1;

    ConfigStore() = default;
    explicit ConfigStore(const core::EngineString& path);  // empty store, then parse_file(path)

    // Reads the file into the store; later values override. False when the
    // file could not be opened; the path receives its file index either way.
    bool parse_file(const core::EngineString& path);
    // Writes the entries of the path's file index, whole or not at all
    // (save_user_file: a failure is logged and the old file stays). Does
    // nothing for a path that was never parsed here. True when written.
    bool write_file(const core::EngineString& path) const;
    // Copies the text of every entry of the other store into this one
    // (creating entries as entry() does); file indices are not copied.
    void merge(const ConfigStore& other);
    // A new store with a copy of every entry of the path's file index, all
    // with index 0 and no files; empty when the path was never parsed here.
    [[nodiscard]] ConfigStore extract_file(const core::EngineString& path) const;
    // The entry, created with empty text and file index 0 when missing.
    ConfigEntry& entry(std::string_view section, std::string_view key);
    // The entry or null; never inserts.
    [[nodiscard]] const ConfigEntry* find(std::string_view section, std::string_view key) const;
    void clear();

    [[nodiscard]] const SectionMap& sections() const { return m_sections; }
    [[nodiscard]] const FileMap& files() const { return m_files; }
    [[nodiscard]] int32_t file_count() const { return m_file_count; }

private:
    SectionMap m_sections;
    FileMap m_files;           // every path ever parsed, with its index
    int32_t m_file_count = 0;  // next index to hand out
};

// The program's configuration. Built empty before the entry runs.
extern ConfigStore config_store;

// Serialises every use of config_store: the main thread reads and writes it,
// and a configuration save may also run as a render call on the render
// thread. Recursive, so a save can take it around the setters it calls.
std::recursive_mutex& config_store_mutex();
using ConfigStoreLock = std::lock_guard<std::recursive_mutex>;

}  // namespace zyn::config
