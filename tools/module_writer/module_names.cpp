/*
 * Keeps records and global variables in two lists, in the order they are added, and answers
 * look-ups by scanning from the front. A record's index counts only the records of its own kind,
 * so the order of the add calls decides the numbers that statements later get.
 */
#include "module_names.h"

#include <algorithm>

namespace zyn::module_writer {

namespace {

// Only add puts the prefix on; the look-ups compare the name as given, so they need "script_"
// already in it.
std::string source_name(RecordKind kind, const std::string& id)
{
    return kind == RecordKind::script ? "script_" + id : id;
}

}  // namespace

bool ModuleNames::add(RecordKind kind, const std::string& id)
{
    const std::string name = source_name(kind, id);
    // Looks through all kinds, so two records of different kinds can't share a name either.
    if (find_kind(name))
        return false;
    // The count is taken before the record goes in, so the first of a kind gets 0 and the third
    // gets 2.
    m_records.push_back({kind, name, count(kind)});
    return true;
}

bool ModuleNames::add_global(const std::string& name)
{
    if (find_global(name))
        return false;
    m_globals.push_back(name);
    return true;
}

std::optional<int64_t> ModuleNames::find_index(const std::string& name) const
{
    for (const Entry& entry : m_records) {
        if (entry.name == name)
            return entry.index;
    }
    return std::nullopt;
}

std::optional<int64_t> ModuleNames::find_index(RecordKind kind, const std::string& name) const
{
    for (const Entry& entry : m_records) {
        if (entry.kind == kind && entry.name == name)
            return entry.index;
    }
    return std::nullopt;
}

std::optional<RecordKind> ModuleNames::find_kind(const std::string& name) const
{
    for (const Entry& entry : m_records) {
        if (entry.name == name)
            return entry.kind;
    }
    return std::nullopt;
}

std::optional<int64_t> ModuleNames::find_global(const std::string& name) const
{
    const auto found = std::find(m_globals.begin(), m_globals.end(), name);
    if (found == m_globals.end())
        return std::nullopt;
    return found - m_globals.begin();
}

int32_t ModuleNames::count(RecordKind kind) const
{
    return static_cast<int32_t>(
        std::count_if(m_records.begin(), m_records.end(), [kind](const Entry& entry) { return entry.kind == kind; }));
}

}  // namespace zyn::module_writer
