/*
 * Reads mission templates into a table of separately allocated records and finds them by index or
 * by id. Each group holds its equipment rules twice: as loaded and as currently in force. Reading
 * fills the loaded copy, and restoring copies it over the current one, so run-time changes can be
 * undone without the file.
 */
#include "script/records/mission_template.h"

#include <algorithm>
#include <memory>

#include "core/files/text_file_reader.h"
#include "core/log/log.h"
#include "core/tasks/game_clock.h"
#include "script/records/record_table.h"

namespace zyn::script {

namespace {

std::vector<std::unique_ptr<MissionTemplate>> g_mission_templates;

}  // namespace

MissionTemplateGroup::MissionTemplateGroup()
{
    overrides.fill(kNoOverride);
    loaded_overrides.fill(kNoOverride);
}

void MissionTemplateGroup::read(core::TextFileReader& reader)
{
    // A group read again with fewer overrides must not keep old ids past the new count.
    loaded_overrides.fill(kNoOverride);
    reader.read_int(entry_point);
    entry_point = std::clamp(entry_point, 0, kMaxTemplateEntryPoint);
    reader.read_uint(spawn_flags);
    reader.read_uint(loaded_equipment_flags);
    reader.read_uint(ai_flags);
    reader.read_int(troop_count);
    reader.read_int(loaded_override_count);
    // Checked before the loop below, which indexes a fixed array of kMaxGroupOverrides entries
    // with this count.
    if (loaded_override_count > kMaxGroupOverrides)
        core::fatal_error("Too many item overrides: %d (max: %d)", loaded_override_count, kMaxGroupOverrides);
    // A negative count becomes 0 so that the stored count is never below zero.
    loaded_override_count = std::max(loaded_override_count, 0);
    for (int32_t i = 0; i < loaded_override_count; ++i)
        reader.read_int(loaded_overrides[static_cast<size_t>(i)]);
    // Reading went into the loaded fields only; this gives the working fields their first values.
    restore_overrides();
}

void MissionTemplateGroup::restore_overrides()
{
    equipment_flags = loaded_equipment_flags;
    override_count = loaded_override_count;
    overrides = loaded_overrides;
}

MissionTemplate::MissionTemplate() : triggers(core::kMissionClock) {}

void MissionTemplate::read(core::TextFileReader& reader, int32_t template_no)
{
    int32_t ignored = 0;
    reader.read_string(id);
    reader.read_string(name);
    reader.read_uint(flags);
    // The value is not kept, but its token has to be consumed to reach the description.
    reader.read_int(ignored);
    reader.read_string(description);

    int32_t count = 0;
    reader.read_int(count);
    groups.clear();
    // Appended as read: a corrupt count ends in the reader's end-of-file error.
    groups.reserve(static_cast<size_t>(std::clamp(count, 0, kRecordReserveLimit)));
    for (int32_t i = 0; i < count; ++i)
        groups.emplace_back().read(reader);

    // The id must already be read here, as it becomes part of the trigger blocks' names.
    triggers.read(reader, core::EngineString::format("Mission Template [%d] %s", template_no, id.c_str()).c_str());
    triggers.use_mission_clock();
    description.underscores_to_spaces();
}

void MissionTemplate::restore_group_overrides()
{
    for (MissionTemplateGroup& group : groups)
        group.restore_overrides();
}

int32_t MissionTemplate::add_trigger(const Trigger& trigger, int32_t template_no, const char* suffix)
{
    // Added first because the index it returns is part of both block names.
    const int32_t index = triggers.add(trigger);
    Trigger& added = triggers.get(index);
    added.conditions.name = core::EngineString::format("Mission Template [%d] %s Trigger [%d] Conditions%s",
                                                       template_no, id.c_str(), index, suffix);
    added.consequences.name = core::EngineString::format("Mission Template [%d] %s Trigger [%d] Consequences%s",
                                                         template_no, id.c_str(), index, suffix);
    return index;
}

int32_t mission_template_count() { return static_cast<int32_t>(g_mission_templates.size()); }

MissionTemplate& get_mission_template(int32_t template_no)
{
    // There is no range check: the caller must pass an index from 0 to count - 1.
    return *g_mission_templates[static_cast<size_t>(template_no)];
}

int32_t find_mission_template_by_id(const char* id)
{
    for (int32_t i = 0; i < mission_template_count(); ++i) {
        if (get_mission_template(i).id.equals_cstr(id))
            return i;
    }
    return -1;
}

void read_mission_templates(core::TextFileReader& reader)
{
    read_record_table(reader, g_mission_templates, [&reader](std::unique_ptr<MissionTemplate>& record, int32_t no) {
        // Each record has its own allocation, so a reference to a template stays valid when the
        // table's storage moves.
        record = std::make_unique<MissionTemplate>();
        record->read(reader, no);
    });
}

void clear_mission_templates() { g_mission_templates.clear(); }

}  // namespace zyn::script
