#pragma once
// The names a module source gives its records and global variables, and the
// values they stand for in the module's files. Every record is named by its
// module id, which carries its kind's prefix ("trp_sample_captain",
// "str_welcome", "fac_outlaws", "p_main_party", "icon_town", and the module
// files' own "itm_", "snd_" and "psys_" ids); a script is named by "script_"
// and its name ("script_sample_flow"). In a statement a module
// string or quick string becomes its tagged operand, every other record its
// index; global variables are written "$name".

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zyn::module_writer {

enum class RecordKind {
    script,
    module_string,
    quick_string,
    troop,
    item,
    sound,
    particle_system,
    scene_prop,
    mission_template,
    presentation,
    faction,
    party_template,
    party,
    quest,
    skill,
    post_effect,
    tableau_material,
    map_icon,
    module_mesh,
    menu,
    scene,
    info_page,
};

class ModuleNames {
public:
    // Adds the next record of a kind; false when the name is taken already.
    [[nodiscard]] bool add(RecordKind kind, const std::string& id);
    // Adds the next global variable ("$name"); false when it is taken.
    [[nodiscard]] bool add_global(const std::string& name);

    // The index of a record named by its id (a script by "script_" and its
    // name), whatever its kind.
    [[nodiscard]] std::optional<int64_t> find_index(const std::string& name) const;
    // The same, for a record of one kind only.
    [[nodiscard]] std::optional<int64_t> find_index(RecordKind kind, const std::string& name) const;
    // The kind of the record a name names.
    [[nodiscard]] std::optional<RecordKind> find_kind(const std::string& name) const;
    [[nodiscard]] std::optional<int64_t> find_global(const std::string& name) const;
    [[nodiscard]] int32_t count(RecordKind kind) const;

private:
    struct Entry {
        RecordKind kind;
        std::string name;  // as sources write it
        int32_t index;
    };
    std::vector<Entry> m_records;
    std::vector<std::string> m_globals;
};

}  // namespace zyn::module_writer
