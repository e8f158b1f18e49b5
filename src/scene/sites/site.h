#pragma once
// Site: one scene definition of the module (a record of scenes.txt): what to
// build for a mission (names, flags, mesh and body, playable rectangle, water
// level, terrain code) and, from its scene-object file, the objects placed
// in it, its navigation mesh and its ground paint. Multiplayer peers compare
// the CRC-32 of a site's text form and of its scene-object file before a
// map is played.
//
// scenes.txt record (module text tokens):
//   <id> <name> <flags> <mesh name> <body name>
//   <area min x> <area min y> <area max x> <area max y> <water level>
//   <terrain code> <passage count P> P ints (dropped; more than 16 is fatal)
//   <M> M ints (the first 16 kept) <outer terrain>
// Text form: "%s %s %d %s %s %f %f %f %f %f %s\n%d" (id .. terrain code, and
// passage count 0), then "\n", the kept value count and " %d" per value,
// then "\n" and the outer terrain name when it is not empty. Floats print in
// the "C" locale.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/text/engine_string.h"
#include "script/records/slot_array.h"
#include "scene/sites/scene_object_file.h"

namespace zyn::core {
class TextFileReader;
}

namespace zyn::scene {

constexpr int32_t kSiteGeneratedTerrain = 0x100;  // the terrain is generated from the terrain code
constexpr int32_t kMaxSitePassages = 16;
constexpr int32_t kMaxSiteExtraValues = 16;
constexpr int32_t kSiteEntrySlotCount = 128;
constexpr int32_t kEmptyEntrySlotValue = -53453;
// The site's corners and water level lie within this many metres of the
// origin; the reader clamps larger ones (and takes 0 for not a number),
// which would otherwise reach the scene grid and every mission position.
constexpr float kMaxSiteCoordinate = 100000.0f;

struct SiteEntrySlot {
    std::vector<int32_t> values;  // filled by script operations
    // In network games the team and the command group of each troop of
    // `values`, in the same order.
    std::vector<int32_t> teams;
    std::vector<int32_t> groups;
    int32_t value = kEmptyEntrySlotValue;
};

// True when the id can name the site's files ("<id>.sco", "<id>.txt"): not
// empty, no leading '.', no control character and none of / \ : * ? " < > |
// (separators, drives, wildcards). Site ids of downloaded maps come from a
// server.
[[nodiscard]] bool is_safe_site_id(const core::EngineString& id);

class Site {
public:
    // One record of scenes.txt (or of a downloaded map's text file). Empties
    // the entry slot lists first and clears record_crc last. A corner or
    // water level that is not a number within kMaxSiteCoordinate is warned
    // of, naming the file and the site, and kept within it.
    void read(core::TextFileReader& reader);
    // Whether `text` holds one whole record in the layout read() reads, with
    // at most kMaxSitePassages passages and counts that are numbers: read()
    // ends the program on a short or overlong record, which a module's own
    // scenes.txt never has but a file from elsewhere may.
    [[nodiscard]] static bool is_complete_record(std::string_view text);
    [[nodiscard]] core::EngineString get_text_form() const;
    // CRC-32 of the text form, computed on first use (low 32 bits).
    uint64_t get_record_crc();
    // Finds the scene-object file and keeps its path and CRC-32 (0 when it
    // cannot be opened): "<id>.sco" in the per-user SceneObj folder when
    // `prefer_user_folder` and the file exists there, else the module's
    // "SceneObj\<id>.sco" whether it exists or not. An id that cannot name a
    // file is refused with one message; the path stays empty.
    void compute_sco_crc(bool prefer_user_folder);
    // Reads the scene-object file into scene_objects (kinds resolved by name,
    // indices set, in-use cleared), the navigation block into `nav_mesh`
    // (emptied first; version 4 and later) and the ground paint into
    // `ground_paint` (emptied first; only when the file has the right magic).
    // A file that cannot be opened changes nothing; a damaged one changes
    // nothing and logs one error. True when the file was read.
    bool load_scene_objects(std::vector<uint8_t>& nav_mesh, std::vector<uint8_t>& ground_paint);
    void clear_entry_slots();  // every list emptied, every value -53453

    uint64_t record_crc = 0;  // 0: not computed yet
    uint64_t sco_crc = 0;     // 0 also when the file cannot be opened
    core::EngineString id;
    core::EngineString name;
    core::EngineString sco_path;
    int32_t flags = 0;  // kSiteGeneratedTerrain; the other bits belong to the mission
    core::EngineString mesh_name;
    core::EngineString body_name;
    float area_min_x = 0.0f;
    float area_min_y = 0.0f;
    float area_max_x = 0.0f;
    float area_max_y = 0.0f;
    float water_level = 0.0f;
    core::EngineString terrain_code;  // text form (terrain_code.h)
    bool sco_path_resolved = false;
    std::array<int32_t, kMaxSiteExtraValues> extra_values{};
    int32_t extra_value_count = 0;
    std::vector<SceneObjectRecord> scene_objects;
    std::array<SiteEntrySlot, kSiteEntrySlotCount> entry_slots;
    core::EngineString outer_terrain;
    script::SlotArray slots;  // script slots; saved with the campaign
};

}  // namespace zyn::scene
