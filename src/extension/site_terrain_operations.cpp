// The extension set's operations on the module's sites, so that the next
// visit builds different ground: flags, water level, bounds, outer terrain
// and the fields of the terrain code kept as the site's text. Each field
// change parses the text (an empty one is the all-zero code), sets the one
// field and writes the text back; the text's cached checksum is dropped.
// Site operands pass the scene check. Also the engine's edit-mode switch.

#include <algorithm>
#include <initializer_list>

#include "config/application_settings.h"
#include "extension/extension_families.h"
#include "operations/operand_values.h"
#include "scene/sites/site.h"
#include "scene/sites/site_table.h"
#include "scene/terrain/terrain_code.h"
#include "script/interpreter/script_errors.h"

namespace zyn::extension {

namespace {

// One field of the terrain code: its word, first bit, width and the largest
// value a script may set; `negative_keeps` leaves the field as it is for a
// negative value, else a negative value's low bits are taken.
struct TerrainField {
    int32_t word;
    int32_t shift;
    int32_t width;
    int32_t maximum;
    bool negative_keeps;
};

constexpr TerrainField kTerrainSeed{0, 0, 31, 0x7FFFFFFF, false};
constexpr TerrainField kRiverSeed{1, 0, 31, 0x7FFFFFFF, false};
constexpr TerrainField kFloraSeed{2, 0, 31, 0x7FFFFFFF, false};
constexpr TerrainField kDeepWater{1, 31, 1, 1, false};
constexpr TerrainField kPlaceRiver{3, 31, 1, 1, false};
constexpr TerrainField kDisableGrass{5, 2, 2, 2, false};
constexpr TerrainField kValley{4, 0, 7, 99, true};
constexpr TerrainField kHillHeight{4, 7, 7, 127, true};
constexpr TerrainField kRuggedness{4, 14, 7, 127, false};
constexpr TerrainField kVegetation{4, 21, 7, 99, true};
constexpr TerrainField kSizeX{3, 0, 10, 1023, false};
constexpr TerrainField kSizeY{3, 10, 10, 1023, false};
constexpr TerrainField kRegionType{4, 28, 4, 15, false};
constexpr TerrainField kPolygonSize{5, 0, 2, 3, false};

scene::Site* checked_site(int32_t id) { return script::check_scene_id(id) ? scene::find_site(id) : nullptr; }

// The site's derived data goes with its old text.
void terrain_changed(scene::Site& site) { site.record_crc = 0; }

void set_field(scene::TerrainCode& code, const TerrainField& field, int32_t value)
{
    if (value < 0 && field.negative_keeps)
        return;
    const uint32_t mask = field.width >= 32 ? 0xFFFFFFFFu : (1u << field.width) - 1u;
    const uint32_t bits = static_cast<uint32_t>(std::min(value, field.maximum)) & mask;
    uint32_t& word = code.words[static_cast<size_t>(field.word)];
    word = (word & ~(mask << field.shift)) | (bits << field.shift);
}

void set_fields(script::OperationCall& call, std::initializer_list<TerrainField> fields)
{
    scene::Site* site = checked_site(call.ints[0]);
    if (!site)
        return;
    scene::TerrainCode code;
    code.parse(site->terrain_code);
    int32_t operand = 1;
    for (const TerrainField& field : fields)
        set_field(code, field, call.ints[operand++]);
    site->terrain_code = code.to_text();
    terrain_changed(*site);
}

void set_flags(script::OperationCall& call)
{
    if (scene::Site* site = checked_site(call.ints[0])) {
        site->flags = call.ints[1];
        terrain_changed(*site);
    }
}

void set_water_level(script::OperationCall& call)
{
    if (scene::Site* site = checked_site(call.ints[0])) {
        site->water_level = operations::from_fixed_point(call.values[1]);
        terrain_changed(*site);
    }
}

void set_bounds(script::OperationCall& call)
{
    scene::Site* site = checked_site(call.ints[0]);
    if (!site)
        return;
    site->area_min_x = operations::from_fixed_point(call.values[1]);
    site->area_min_y = operations::from_fixed_point(call.values[2]);
    site->area_max_x = operations::from_fixed_point(call.values[3]);
    site->area_max_y = operations::from_fixed_point(call.values[4]);
    terrain_changed(*site);
}

void set_outer_terrain(script::OperationCall& call)
{
    scene::Site* site = checked_site(call.ints[0]);
    if (!site || !operations::check_string_operand(call, 1))
        return;
    site->outer_terrain = operations::get_expanded_string_operand(call, 1);
    terrain_changed(*site);
}

void set_terrain_seed(script::OperationCall& call) { set_fields(call, {kTerrainSeed}); }
void set_river_seed(script::OperationCall& call) { set_fields(call, {kRiverSeed}); }
void set_flora_seed(script::OperationCall& call) { set_fields(call, {kFloraSeed}); }
void set_deep_water(script::OperationCall& call) { set_fields(call, {kDeepWater}); }
void set_place_river(script::OperationCall& call) { set_fields(call, {kPlaceRiver}); }
void set_disable_grass(script::OperationCall& call) { set_fields(call, {kDisableGrass}); }
void set_valley(script::OperationCall& call) { set_fields(call, {kValley}); }
void set_hill_height(script::OperationCall& call) { set_fields(call, {kHillHeight}); }
void set_ruggedness(script::OperationCall& call) { set_fields(call, {kRuggedness}); }
void set_vegetation(script::OperationCall& call) { set_fields(call, {kVegetation}); }
void set_size(script::OperationCall& call) { set_fields(call, {kSizeX, kSizeY}); }
void set_region_type(script::OperationCall& call) { set_fields(call, {kRegionType}); }
void set_polygon_size(script::OperationCall& call) { set_fields(call, {kPolygonSize}); }

// Only the value in use: the configuration file keeps its own.
void set_edit_mode(script::OperationCall& call) { config::settings::general.bEditMode = call.ints[0] != 0; }

constexpr operations::OperationEntry kSiteTerrainOperationsTable[] = {
    {script::kOpSetSiteFlags, set_flags},
    {script::kOpSetSiteWaterLevel, set_water_level},
    {script::kOpSetSiteBounds, set_bounds},
    {script::kOpSetSiteOuterTerrain, set_outer_terrain},
    {script::kOpSetSiteTerrainSeed, set_terrain_seed},
    {script::kOpSetSiteRiverSeed, set_river_seed},
    {script::kOpSetSiteFloraSeed, set_flora_seed},
    {script::kOpSetSiteDeepWater, set_deep_water},
    {script::kOpSetSitePlaceRiver, set_place_river},
    {script::kOpSetSiteDisableGrass, set_disable_grass},
    {script::kOpSetSiteValley, set_valley},
    {script::kOpSetSiteHillHeight, set_hill_height},
    {script::kOpSetSiteRuggedness, set_ruggedness},
    {script::kOpSetSiteVegetation, set_vegetation},
    {script::kOpSetSiteSize, set_size},
    {script::kOpSetSiteRegionType, set_region_type},
    {script::kOpSetSitePolygonSize, set_polygon_size},
    {script::kOpSetEditMode, set_edit_mode},
};
static_assert(operations::entries_match(kSiteTerrainOperationsTable, kSiteTerrainOpcodes));

}  // namespace

std::span<const operations::OperationEntry> site_terrain_operations() { return kSiteTerrainOperationsTable; }

}  // namespace zyn::extension
