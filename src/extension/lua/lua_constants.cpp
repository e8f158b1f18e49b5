/*
 * Parses the text files that give module Lua its names and stores the results in lua_runtime():
 * operations with their values and flags, constants grouped in named tables, and the numbers of
 * global variables. The readers go line by line and, for operations and constants, strip blanks
 * and then try patterns in turn; a line that fails is skipped and the rest is still read. A name
 * can refer only to one read before it, so the order of lines and files matters. push_const_table
 * copies the stored constants into Lua, so it has to run after the constant readers.
 */
#include "extension/lua/lua_constants.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include <lua.hpp>

#include "config/application_settings.h"
#include "core/log/log.h"
#include "core/text/bounded_regex.h"
#include "extension/lua/lua_runtime.h"
#include "platform/fs/file_system.h"

namespace zyn::extension {

namespace {

// The lines of a file, without their line ends; nothing when it cannot be read.
std::optional<std::vector<std::string>> read_text_lines(const std::string& path)
{
    const std::optional<std::string> bytes = platform::read_file(platform::resolve_path(path));
    if (!bytes)
        return std::nullopt;
    std::vector<std::string> lines;
    size_t start = 0;
    // Empty lines are kept, so a line's index plus one is its number in the file. A final line end
    // adds no extra line: "a\r\n\r\nb\n" gives "a", "" and "b".
    while (start < bytes->size()) {
        size_t end = bytes->find('\n', start);
        if (end == std::string::npos)
            end = bytes->size();
        std::string line = bytes->substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// Blanks inside the line go too, so the patterns need not allow for them: "A = B | C" becomes
// "A=B|C".
std::string without_blanks(const std::string& line)
{
    std::string out;
    for (const char c : line) {
        if (c != ' ' && c != '\t')
            out += c;
    }
    return out;
}

// A whole-line match with its groups, on the bounded engine.
class LinePattern {
public:
    // The group keeps ^ and $ around the whole pattern; without it an alternation at the top level
    // would tie each anchor to one branch only.
    explicit LinePattern(const char* pattern)
    {
        std::string error;
        [[maybe_unused]] const bool compiled = m_regex.compile(std::string("^(?:") + pattern + ")$", error);
    }
    bool match(const std::string& line, core::RegexMatch& match) const
    {
        std::string error;
        return m_regex.search(line, 0, match, error) == core::RegexOutcome::match && match.end() == line.size();
    }

private:
    core::BoundedRegex m_regex;
};

std::string group_text(const std::string& line, const core::RegexMatch& match, int32_t group)
{
    return std::string(match.group(line, group));
}

// strtoul's 32-bit reading of a number of the operation file; nothing past 32 bits.
std::optional<uint32_t> parse_opcode_value(const std::string& text, int base)
{
    // strtoull sets errno only on failure, so an old ERANGE has to be cleared first. ERANGE covers
    // what 64 bits cannot hold, the comparison the rest: 4294967295 passes, 4294967296 does not.
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, base);
    if (errno == ERANGE || value > 0xFFFFFFFFull)
        return std::nullopt;
    return static_cast<uint32_t>(value);
}

using OperationList = std::map<std::string, std::vector<std::string>>;

std::vector<std::string> split_commas(const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        std::string part = text.substr(start, end - start);
        // Empty parts are dropped, so a trailing or doubled comma does no harm: "a,,b," gives "a"
        // and "b".
        if (!part.empty())
            parts.push_back(std::move(part));
        start = end + 1;
    }
    return parts;
}

// A list the file does not define is skipped silently; an unknown name in a list is reported and
// the others still get the flag. The flag is or-ed in, so flags set by another list stay.
void apply_flag_list(const std::string& path, const OperationList& lists, const char* list_name, uint16_t flag)
{
    const auto list = lists.find(list_name);
    if (list == lists.end())
        return;
    auto& operations = lua_runtime().operations;
    for (const std::string& name : list->second) {
        const auto found = operations.find(name);
        if (found == operations.end())
            core::log_error_on_screen("Lua: Warning reading %s, trying to set flag %s for non-existing operation [%s]",
                                      path.c_str(), list_name, name.c_str());
        else
            found->second->flags |= flag;
    }
}

}  // namespace

// Definitions take effect at once, while the lists are only collected and applied after the last
// line. A list may therefore stand above the operations it names. Operations from earlier calls
// stay and can be referred to; lists last for one call.
void read_operation_table(const std::string& path)
{
    const std::optional<std::vector<std::string>> lines = read_text_lines(path);
    if (!lines)
        return;
    // The order of the tests below matters, since the patterns overlap: kAlias would also match
    // "A=12" as a reference to "12", and "A=B|C" as plain "A=B". The first three end in .* and so
    // ignore what follows the value, such as a comment.
    static const LinePattern kNumber(R"((\w+)=(((0x)[\da-fA-F]+)|(\d+)).*)");
    static const LinePattern kAlias(R"((\w+)=(\w+).*)");
    static const LinePattern kOr(R"((\w+)=(\w+)\|(\w+).*)");
    static const LinePattern kList(R"((\w+)(\+)?=\[.*)");
    auto& operations = lua_runtime().operations;
    OperationList lists;
    core::RegexMatch m;

    for (size_t index = 0; index < lines->size(); ++index) {
        const int32_t line_number = static_cast<int32_t>(index) + 1;
        const std::string line = without_blanks((*lines)[index]);
        if (line.empty() || line[0] == '#')
            continue;
        if (kNumber.match(line, m)) {
            // Group 4 is the "0x" prefix, group 2 the whole number: "A=0x1F#note" is read in base
            // 16 as 31, "A=010" in base 10 as 10.
            const bool hex = m.matched(4);
            const std::optional<uint32_t> value = parse_opcode_value(group_text(line, m, 2), hex ? 16 : 10);
            if (!value) {
                core::log_error_on_screen("Lua: Warning reading %s, exception while processing line %i: %s",
                                          path.c_str(), line_number, "value out of range");
                continue;
            }
            operations[group_text(line, m, 1)] = std::make_shared<OperationInfo>(OperationInfo{*value, 0});
        } else if (kOr.match(line, m)) {
            const auto first = operations.find(group_text(line, m, 2));
            const auto second = operations.find(group_text(line, m, 3));
            if (first == operations.end() || second == operations.end()) {
                core::log_error_on_screen("Lua: Error reading %s, line %i: undefined value", path.c_str(), line_number);
                continue;
            }
            // The result is a separate operation with no flags, whatever its operands have: 0x10 |
            // 0x03 gives 0x13.
            const uint32_t value = first->second->value | second->second->value;
            operations[group_text(line, m, 1)] = std::make_shared<OperationInfo>(OperationInfo{value, 0});
        } else if (kAlias.match(line, m)) {
            const auto target = operations.find(group_text(line, m, 2));
            if (target == operations.end()) {
                core::log_error_on_screen("Lua: Error reading %s, line %i: invalid reference", path.c_str(),
                                          line_number);
                continue;
            }
            // An alias shares the target's OperationInfo, so a flag set later through either name
            // shows under both. Defining the target again makes a new object and leaves the alias
            // on the old one.
            std::shared_ptr<OperationInfo> shared = target->second;
            operations[group_text(line, m, 1)] = std::move(shared);
        } else if (kList.match(line, m)) {
            const std::string name = group_text(line, m, 1);
            std::vector<std::string>* list = nullptr;
            if (m.matched(2)) {
                const auto found = lists.find(name);
                if (found == lists.end()) {
                    core::log_error_on_screen("Lua: Error reading %s, line %i: trying to extend a non-existing list",
                                              path.c_str(), line_number);
                    continue;
                }
                list = &found->second;
            } else {
                // A plain "=" starts the list afresh, dropping what an earlier definition in this
                // file collected; "+=" keeps it.
                list = &lists[name];
                list->clear();
            }
            std::string text = line.substr(line.find('[') + 1);
            const size_t close = text.find(']');
            if (close != std::string::npos) {
                text.resize(close);
            } else {
                // Advancing the outer index consumes the continuation lines, so they are not
                // parsed as definitions. They are joined with nothing between them, so a name that
                // ends a line needs its comma: "a," and "b]" give two names, "a" and "b]" the
                // single name "ab". Without a "]" the list runs to the end of the file.
                while (index + 1 < lines->size()) {
                    std::string next = without_blanks((*lines)[++index]);
                    next = next.substr(0, next.find('#'));
                    const size_t end = next.find(']');
                    text += next.substr(0, end);
                    if (end != std::string::npos)
                        break;
                }
            }
            for (std::string& part : split_commas(text))
                list->push_back(std::move(part));
        } else {
            core::log_error_on_screen("Lua: Warning reading %s, could not process line %i", path.c_str(), line_number);
        }
    }
    // Both left-hand lists set the same flag.
    apply_flag_list(path, lists, "lhs_operations", kOperationLhs);
    apply_flag_list(path, lists, "global_lhs_operations", kOperationLhs);
    apply_flag_list(path, lists, "can_fail_operations", kOperationCanFail);
}

namespace {

// Each folder is read once, known by its identity: a link to a folder above
// (or to "." itself) would otherwise make the walk endless. An entry that
// leads out of the walk's own folder through a link is skipped.
void walk_constant_folder(const std::string& folder, const std::string& root, std::set<platform::FileIdentity>& visited)
{
    const std::string host_folder = platform::resolve_path(folder);
    const std::optional<platform::FileIdentity> identity = platform::file_identity(host_folder);
    // A folder without an identity is skipped as well, since a repeat visit could not be
    // recognised.
    if (!identity || !visited.insert(*identity).second)
        return;
    static const LinePattern kPartFile(R"((header|ID|module)_(\w+)\.[^\.]+)");
    core::RegexMatch m;
    for (const platform::FolderEntry& entry : platform::list_folder(host_folder)) {
        const std::string path = folder + entry.name;
        // The check is against the folder the walk began in, not the current one, so a link
        // between two of its subfolders is accepted.
        if (!platform::confined_path(path, root)) {
            core::log_error_on_screen("Lua: Warning reading %s: a link leads outside %s", path.c_str(), root.c_str());
            continue;
        }
        if (entry.is_folder) {
            walk_constant_folder(path + "\\", root, visited);
            continue;
        }
        // "header_units.txt", "ID_units.txt" and "module_units.txt" all feed the table "units".
        // Other names are cut at the first dot: "misc.txt" gives "misc", and
        // "header_units.v2.txt", with its two dots, gives "header_units".
        const std::string table = kPartFile.match(entry.name, m) ? group_text(entry.name, m, 2)
                                                                 : entry.name.substr(0, entry.name.find('.'));
        read_constant_file(path, table);
    }
}

}  // namespace

// The folder must end in a separator, because entry names are appended to it directly.
void read_constant_folder(const std::string& folder)
{
    if (!platform::folder_exists(platform::resolve_path(folder)))
        return;
    std::set<platform::FileIdentity> visited;
    walk_constant_folder(folder, folder, visited);
}

void read_constant_file(const std::string& path, const std::string& table_name)
{
    auto& tables = lua_runtime().constant_tables;
    // A table that exists is extended, so several files can build one and refer to each other's
    // earlier entries. The pointer stays valid because no table is added while the lines are read.
    ConstantTable* table = nullptr;
    for (ConstantTable& candidate : tables) {
        if (candidate.name == table_name)
            table = &candidate;
    }
    if (table == nullptr) {
        tables.push_back(ConstantTable{table_name, {}});
        table = &tables.back();
    }
    const std::optional<std::vector<std::string>> lines = read_text_lines(path);
    if (!lines)
        return;
    static const LinePattern kValue(R"((\w+)=(((-)?0x[\da-fA-F]+)|((-)?\d+(\.\d+)?)))");
    static const LinePattern kReference(R"((\w+)=(\w+))");
    // The setting silences unknown references and unreadable lines only; a value out of range is
    // always reported.
    const bool warn = !config::settings::general.bLuaDisableGameConstWarnings;
    core::RegexMatch m;

    for (size_t index = 0; index < lines->size(); ++index) {
        const int32_t line_number = static_cast<int32_t>(index) + 1;
        std::string line = without_blanks((*lines)[index]);
        line = line.substr(0, line.find('#'));
        if (line.empty())
            continue;
        if (kValue.match(line, m)) {
            // Held in double: every 32-bit integer and every float stays exact.
            const std::string text = group_text(line, m, 2);
            errno = 0;
            // A negative hex number does not start with "0x" and goes to strtod, which reads the
            // sign and the hex digits: "-0x10" gives -16.
            const double value = text.starts_with("0x") ? static_cast<double>(std::strtoull(text.c_str(), nullptr, 16))
                                                        : std::strtod(text.c_str(), nullptr);
            if (errno == ERANGE || !std::isfinite(value)) {
                core::log_error_on_screen("Lua: Error reading %s, line %i: value out of range", path.c_str(),
                                          line_number);
                continue;
            }
            table->entries.push_back({group_text(line, m, 1), value});
        } else if (kReference.match(line, m)) {
            const std::string target = group_text(line, m, 2);
            const ConstantEntry* found = nullptr;
            // The first entry of that name supplies the value, though a repeated name is stored
            // again each time.
            for (const ConstantEntry& entry : table->entries) {
                if (entry.name == target) {
                    found = &entry;
                    break;
                }
            }
            if (found == nullptr) {
                if (warn)
                    core::log_error_on_screen("Lua: Error reading %s, line %i: could not find %s", path.c_str(),
                                              line_number, target.c_str());
                continue;
            }
            // The value is copied, so a later entry for the target does not change this one.
            table->entries.push_back({group_text(line, m, 1), found->value});
        } else if (warn) {
            core::log_error_on_screen("Lua: Warning reading %s, line %i: could not process line", path.c_str(),
                                      line_number);
        }
    }
}

void read_global_variable_names(const std::string& path)
{
    const std::optional<std::vector<std::string>> lines = read_text_lines(path);
    if (!lines)
        return;
    auto& names = lua_runtime().global_variable_names;
    for (size_t index = 0; index < lines->size(); ++index) {
        // Empty lines define nothing but still count: "a", "" and "b" give a = 0 and b = 2. A
        // repeated name keeps its last position.
        if (!(*lines)[index].empty())
            names[(*lines)[index]] = static_cast<int32_t>(index);
    }
}

// Leaves one new table on the stack, read as result[table][name]. Each lua_setfield pops the value
// it stores, so index -2 is the enclosing table both times. For a repeated name the last entry
// wins.
void push_const_table(lua_State* L)
{
    lua_newtable(L);
    for (const ConstantTable& table : lua_runtime().constant_tables) {
        lua_newtable(L);
        for (const ConstantEntry& entry : table.entries) {
            lua_pushnumber(L, entry.value);
            lua_setfield(L, -2, entry.name.c_str());
        }
        lua_setfield(L, -2, table.name.c_str());
    }
}

}  // namespace zyn::extension
