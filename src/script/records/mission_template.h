#pragma once
// MissionTemplate: one kind of mission of the module (mission_templates.txt):
// its flags, the groups of agents that spawn at its entry points with their
// equipment rules, and the triggers that run while the mission lasts. The
// templates live in one table indexed by template number; script operations
// change the groups' equipment at run time and Lua adds triggers.
//
// mission_templates.txt: <kind> <word> <version> <count>, then per template:
//   <id> <name> <flags> <ignored> <description>
//   <group count>, per group:
//     <entry point> <spawn flags> <equipment flags> <ai flags> <troop count>
//     <override count, at most 10> <item kind id> x override count
//   <trigger list> (trigger.h), its blocks named "Mission Template [<no>] <id> Trigger [<k>] ..."
// All numbers are decimal 32-bit integers; '_' in the description stands for
// a blank; an entry point outside 0..127 is read as the nearer bound.

#include <array>
#include <cstdint>
#include <vector>

#include "core/text/engine_string.h"
#include "script/triggers/trigger.h"

namespace zyn::core {
class TextFileReader;
}

namespace zyn::script {

constexpr int32_t kMaxGroupOverrides = 10;
constexpr int32_t kMaxTemplateEntryPoint = 127;
constexpr int32_t kNoOverride = -1;

struct MissionTemplateGroup {
    MissionTemplateGroup();

    int32_t entry_point = 0;       // 0..127
    uint32_t spawn_flags = 0;      // bits 12..14: the group's team plus one (0: team -1)
    uint32_t equipment_flags = 0;  // bit i: equipment slot i comes from the overrides
    int32_t troop_count = 0;
    int32_t pending_count = 0;                          // run time: agents still to spawn
    int32_t spawned_count = 0;                          // run time: agents spawned so far
    uint32_t ai_flags = 0;                              // handed to every agent spawned from the group
    int32_t override_count = 0;                         // 0..10
    std::array<int32_t, kMaxGroupOverrides> overrides;  // item kind ids, kNoOverride past the count
    // As read, for restore_overrides.
    uint32_t loaded_equipment_flags = 0;
    int32_t loaded_override_count = 0;
    std::array<int32_t, kMaxGroupOverrides> loaded_overrides;

    // One group; more than 10 overrides is the fatal
    // "Too many item overrides: %d (max: %d)".
    void read(core::TextFileReader& reader);
    // The equipment flags and overrides take their values as read again.
    void restore_overrides();
};

struct MissionTemplate {
    MissionTemplate();

    core::EngineString id;           // mt_...; underscores kept
    core::EngineString name;         // as read
    uint32_t flags = 0;              // the mission copies them when it is reset
    core::EngineString description;  // underscores read as blanks
    std::vector<MissionTemplateGroup> groups;
    TriggerList triggers;  // on the mission clock

    [[nodiscard]] int32_t group_count() const { return static_cast<int32_t>(groups.size()); }

    // One record; `template_no` names its trigger blocks.
    void read(core::TextFileReader& reader, int32_t template_no);
    // Every group's equipment flags and overrides as read.
    void restore_group_overrides();
    // Appends a copy of the trigger and names its blocks
    // "Mission Template [<no>] <id> Trigger [<index>] Conditions<suffix>" and
    // "... Consequences<suffix>"; returns the new trigger's index.
    int32_t add_trigger(const Trigger& trigger, int32_t template_no, const char* suffix);
};

[[nodiscard]] int32_t mission_template_count();
[[nodiscard]] MissionTemplate& get_mission_template(int32_t template_no);  // 0 <= template_no < count
// The first template whose id equals the text, else -1.
[[nodiscard]] int32_t find_mission_template_by_id(const char* id);
// Reads the count and the records (the header is the loader's), replacing the table.
void read_mission_templates(core::TextFileReader& reader);
void clear_mission_templates();

}  // namespace zyn::script
