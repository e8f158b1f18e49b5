#pragma once
// MapIcon: what a party shows on the world map (map_icons.txt): a resource
// mesh, its scale, an offset and the triggers that decorate a copy of the
// mesh whenever a party's map entity is built. A party's flag bits 0-7 name
// its icon; its second and third icons are further ids. The table is one
// global array, replaced as a whole when the file is read again.
//
// map_icons.txt: <word> <word> <version> <count N>, then N records:
//   <name> <flags> <mesh name> <scale> <value> <offset x> <offset y> <offset z>
//   (that order written once, in map_icon_fields.h)
//   <simple triggers: count, then per trigger its interval and block>
// A trigger whose interval rounds to -70 (kMapIconMeshTrigger) runs on the
// icon's new mesh copy; every trigger's timer runs on the mission clock.

#include <cstdint>

#include "core/math/vec3.h"
#include "core/text/engine_string.h"
#include "script/triggers/simple_trigger.h"

namespace zyn::core {
class TextFileReader;
}

namespace zyn::campaign {

// The trigger code of an icon's mesh triggers, run as a party's map entity is built.
constexpr int32_t kMapIconMeshTrigger = -70;
// Icon flag bit 0: the icon casts no shadow on the map.
constexpr int32_t kMapIconWithoutShadow = 0x1;

struct MapIcon {
    MapIcon();
    MapIcon(const MapIcon&) = delete;  // the triggers hold their blocks by pointer
    MapIcon& operator=(const MapIcon&) = delete;

    core::EngineString name;
    int32_t flags = 0;  // kMapIcon* bits; the map entity reads the low byte
    core::EngineString mesh_name;
    float scale = 1.0f;  // of the mesh copy, uniform
    int32_t value = 0;   // kept with the icon; the engine reads it nowhere
    core::Vec3 offset;
    script::SimpleTriggerList triggers;  // on the mission clock once read

    // One record (file form above); its triggers' blocks are named
    // "Map Icon [<index>] <name>". False, with one warning naming the
    // record, when its scale or offset is not a finite number.
    [[nodiscard]] bool read(core::TextFileReader& reader, int32_t index);
};

[[nodiscard]] int32_t map_icon_count();
// The icon of that id; null outside the table.
[[nodiscard]] MapIcon* find_map_icon(int32_t id);
// Reads the count and the records (the header is the caller's), replacing
// the table, and tells the id checks the count. The count read; -1 when a
// record is refused (the file with it: the table is left empty).
int32_t read_map_icons(core::TextFileReader& reader);
// <module_path>map_icons.txt: the header, then the table. A missing file
// ends the program with "Unable to open file <path>", a short one with the
// text reader's error.
int32_t load_map_icons_file(const core::EngineString& module_path);
void clear_map_icons();

}  // namespace zyn::campaign
