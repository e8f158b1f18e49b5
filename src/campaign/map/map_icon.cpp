/*
 * Keeps the global table of map icons and fills it from the module's file. The loader passes the
 * header, then read_map_icons has each icon read its plain fields and its triggers in file order.
 * Both reading and clearing end by passing the table's size to the script record counts, so that
 * id checks agree with it. They also destroy the old icons, so a pointer from find_map_icon must
 * not be held across them.
 */
#include "campaign/map/map_icon.h"

#include <cmath>
#include <memory>
#include <vector>

#include "campaign/loading/record_list_reading.h"
#include "campaign/map/map_icon_fields.h"
#include "core/files/text_file_reader.h"
#include "core/tasks/game_clock.h"
#include "script/interpreter/script_host.h"
#include "script/loading/module_file_frame.h"
#include "script/records/record_warning.h"

namespace zyn::campaign {

namespace {

constexpr const char* kMapIconsFile = "map_icons.txt";

// Held by pointer because a MapIcon cannot be copied; its address also stays the same while the
// table grows.
std::vector<std::unique_ptr<MapIcon>> g_map_icons;

void set_checked_count(int32_t count) { script::script_record_counts().map_icons = count; }

// The record's fields as the text reader gives them.
struct TextFields {
    // Gives transfer_map_icon_fields the word, integer and real calls it needs, so the field order
    // stays in one place.
    core::TextFileReader& reader;
    void word(core::EngineString& value) { reader.read_string(value); }
    void integer(int32_t& value) { reader.read_int(value); }
    void real(float& value) { reader.read_float(value); }
};

}  // namespace

MapIcon::MapIcon() : triggers(core::kMissionClock) {}

bool MapIcon::read(core::TextFileReader& reader, int32_t index)
{
    TextFields fields{reader};
    transfer_map_icon_fields(fields, *this);
    triggers.read(reader, "");
    // Built after the fields are read, since it needs the name: index 3 and name "town" give "Map
    // Icon [3] town".
    const core::EngineString block_name = core::EngineString::format("Map Icon [%d] %s", index, name.c_str());
    for (int32_t i = 0; i < triggers.count(); ++i)
        triggers.get(i).block.name = block_name;
    triggers.use_mission_clock();

    // Read whole before the checks, so that the reader stays in step.
    if (!std::isfinite(scale)) {
        script::warn_about_record(reader, "map icon", index, name, "scale %g is not a number; the file is refused",
                                  static_cast<double>(scale));
        return false;
    }
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y) || !std::isfinite(offset.z)) {
        script::warn_about_record(reader, "map icon", index, name,
                                  "offset (%g, %g, %g) is not a number; the file is refused",
                                  static_cast<double>(offset.x), static_cast<double>(offset.y),
                                  static_cast<double>(offset.z));
        return false;
    }
    return true;
}

int32_t map_icon_count() { return static_cast<int32_t>(g_map_icons.size()); }

MapIcon* find_map_icon(int32_t id)
{
    return id >= 0 && id < map_icon_count() ? g_map_icons[static_cast<size_t>(id)].get() : nullptr;
}

int32_t read_map_icons(core::TextFileReader& reader)
{
    bool refused = false;
    int32_t count = read_record_list(reader, g_map_icons, "map icon",
                                     [&refused](core::TextFileReader& file, std::unique_ptr<MapIcon>& icon, int32_t,
                                                int32_t index) {
                                         icon = std::make_unique<MapIcon>();
                                         // The read stands left of the || so that it runs even
                                         // after a refusal. The other way round, later records
                                         // would stay unread and their own warnings would be lost.
                                         refused = !icon->read(file, index) || refused;
                                     });
    if (refused) {
        g_map_icons.clear();
        count = -1;
    }
    // Takes the table's size, not count, which is -1 after a refusal while the table holds 0
    // icons.
    set_checked_count(map_icon_count());
    return count;
}

int32_t load_map_icons_file(const core::EngineString& module_path)
{
    core::TextFileReader reader;
    script::open_module_file(reader, module_path, kMapIconsFile);
    script::read_file_header(reader);
    return read_map_icons(reader);
}

void clear_map_icons()
{
    g_map_icons.clear();
    set_checked_count(0);
}

}  // namespace zyn::campaign
