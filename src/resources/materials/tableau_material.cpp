/*
 * Keeps the table of tableau records and, for each, the render-target materials it has on loan
 * from the resource manager's pool. Loading clears the old table, reads the records and then finds
 * the engine's own tableaus by id. A request by key returns the live instance of that key or takes
 * a material from the pool and dresses it like the base material. Instances are never deleted
 * here: freeing one resets its marks and drops it from the list, so the pool can hand it out
 * again. The table and the engine index map are statics that must change together.
 */
#include "resources/materials/tableau_material.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

#include "config/rendering_settings.h"
#include "core/files/text_file_reader.h"
#include "core/log/log.h"
#include "platform/gfx/gfx_types.h"
#include "resources/materials/material.h"
#include "resources/materials/texture.h"
#include "resources/resource_manager.h"
#include "script/interpreter/script_host.h"
#include "script/loading/module_file_frame.h"
#include "script/records/record_table.h"

namespace zyn::resources {

namespace {

// The file gives the quad's corners in thousandths of a metre.
constexpr float kQuadUnitsPerMetre = 1000.0f;

// In EngineTableau order.
constexpr const char* kEngineTableauIds[] = {
    "tab_game_character_sheet",    "tab_game_inventory_window", "tab_game_party_window",
    "tab_game_troop_label_banner", "tab_game_profile_window",
};
// Catches an enumerator added without its id, or the reverse, but not two ids in the wrong order.
static_assert(std::size(kEngineTableauIds) == kEngineTableauCount);

// Indices into the table, one per EngineTableau. They start at -1 because 0 would name the first
// record before anything has been loaded.
std::array<int32_t, kEngineTableauCount>& engine_ids()
{
    static std::array<int32_t, kEngineTableauCount> ids = [] {
        std::array<int32_t, kEngineTableauCount> none;
        none.fill(-1);
        return none;
    }();
    return ids;
}

// Runs after the table is read, since it searches the records' ids. With duplicate ids the first
// record wins, and a missing one is logged without stopping the load.
void map_engine_tableaus()
{
    const std::vector<TableauMaterial>& table = tableau_materials();
    for (int32_t e = 0; e < kEngineTableauCount; ++e) {
        const char* id = kEngineTableauIds[e];
        int32_t found = -1;
        for (size_t t = 0; t < table.size() && found < 0; ++t) {
            if (table[t].id == id)
                found = static_cast<int32_t>(t);
        }
        if (found < 0)
            core::log_message("Unable to map tableau material %s", id);
        // Stored even when nothing was found, so an index from an earlier table cannot survive.
        engine_ids()[static_cast<size_t>(e)] = found;
    }
}

// Back to the pool: no tableau, no key, not taken.
void free_instance(Material& instance)
{
    // user_count is left to the callers: release_unused_instances comes here only with 0 or less,
    // and clear_instances zeroes it first.
    instance.tableau_id = -1;
    instance.tableau_key = -1;
    instance.draw_callback = nullptr;
    instance.in_use = 0;
}

// The instance looks like its base material except for the diffuse slot,
// which stays the render target.
void take_base_material(Material& instance, const Material& base)
{
    instance.shader = base.shader;
    instance.shader_name = base.shader_name;
    instance.name = base.name;
    instance.flags = base.flags;
    instance.specular_colour = base.specular_colour;
    instance.power = base.power;
    // Starts at 1 because slot 0 holds the texture the tableau is drawn into; copying the base's
    // diffuse over it would lose the link to the render target.
    for (int32_t slot = 1; slot < kMaterialTextureSlots; ++slot) {
        instance.textures[static_cast<size_t>(slot)] = base.textures[static_cast<size_t>(slot)];
        instance.texture_names[static_cast<size_t>(slot)] = base.texture_names[static_cast<size_t>(slot)];
    }
}

// Keeps a texture edge (pixels) within 1..kMaxTableauEdge, saying so with
// the file and the record.
void keep_tableau_edge(const core::TextFileReader& reader, int32_t index, const core::EngineString& id,
                       const char* field, int32_t& pixels)
{
    // For example, 0 becomes 1 and 10000 becomes 8192, while 512 passes without a warning.
    const int32_t kept = std::clamp(pixels, 1, kMaxTableauEdge);
    if (kept == pixels)
        return;
    // Logged before the assignment below, so the message can show both the file's value and the
    // one used.
    core::log_warning("%s, tableau %d '%s': %s %d is outside 1..%d pixels; %d is used", reader.get_path().c_str(),
                      static_cast<int>(index), id.c_str(), field, static_cast<int>(pixels),
                      static_cast<int>(kMaxTableauEdge), static_cast<int>(kept));
    pixels = kept;
}

// A quad corner (metres) that is not a number becomes 0, with the file and the record named.
void keep_quad_corner(const core::TextFileReader& reader, int32_t index, const core::EngineString& id,
                      const char* field, float& metres)
{
    // Infinities are caught here as well as NaN.
    if (std::isfinite(metres))
        return;
    core::log_warning("%s, tableau %d '%s': %s %g is not a number; 0 is used", reader.get_path().c_str(),
                      static_cast<int>(index), id.c_str(), field, static_cast<double>(metres));
    metres = 0.0f;
}

}  // namespace

// Reads the fields in file order, so the sequence of reader calls is the record's format and
// cannot be rearranged.
void TableauMaterial::read(core::TextFileReader& reader, int32_t index)
{
    // Also resets base_material to null, which is what a record with "none" ends up with.
    clear_instances();
    reader.read_string(id);
    reader.read_int(flags);
    core::EngineString base_name;
    reader.read_string(base_name);
    reader.read_int(width);
    reader.read_int(height);
    // Both edges are clamped before they are copied to the effective size below, so that copy is
    // in range too.
    keep_tableau_edge(reader, index, id, "width", width);
    keep_tableau_edge(reader, index, id, "height", height);
    struct Corner {
        const char* field;
        float* metres;
    };
    // The order of this list is the order in which the four numbers stand in the file.
    for (const Corner& corner : {Corner{"quad min x", &quad_min_x}, Corner{"quad min y", &quad_min_y},
                                 Corner{"quad max x", &quad_max_x}, Corner{"quad max y", &quad_max_y}}) {
        // A value of 1500 in the file becomes 1.5 metres.
        reader.read_float(*corner.metres);
        *corner.metres /= kQuadUnitsPerMetre;
        keep_quad_corner(reader, index, id, corner.field, *corner.metres);
    }
    script.name = core::EngineString::format("Tableau Material [%d] %s", index, id.c_str());
    script::read_statement_block(script, reader);
    // Until a texture quality sizes it, the instance is drawn at full size.
    effective_width = width;
    effective_height = height;
    // An empty or one-character name counts as no base material, the same as "none".
    if (base_name.get_length() >= 2 && base_name != "none")
        base_material = resource_manager().get_material(base_name);
}

// Integer division of the full size: a width of 512 at quality 1 gives 512 / 4 = 128. A small edge
// can reach 0, as 4 / 8 does, and get_material_instance raises that to 1 for the render target.
void TableauMaterial::update_effective_size(int32_t texture_quality)
{
    static constexpr int32_t kDivisors[] = {8, 4, 2, 1};
    if (texture_quality < 0 || texture_quality >= static_cast<int32_t>(std::size(kDivisors)))
        return;
    const int32_t divisor = kDivisors[texture_quality];
    effective_width = width / divisor;
    effective_height = height / divisor;
}

// Asking twice for one key gives the same material, so its users share one picture. A new instance
// starts with user_count 0, so a user has to raise the count before the next
// release_unused_instances, or the instance is freed again.
Material* TableauMaterial::get_material_instance(int32_t key)
{
    for (Material* instance : instances) {
        if (instance->tableau_key == key)
            return instance;
    }
    // Worked out anew for each new instance, so a changed quality setting reaches later instances
    // while live ones keep their size.
    update_effective_size(config::settings::graphics.iTextureQuality);
    // A render target has at least one pixel a side, however small the quality makes it.
    const auto side = [](int32_t size) { return static_cast<uint32_t>(size > 0 ? size : 1); };
    Material* instance = resource_manager().acquire_render_target_material(side(effective_width),
                                                                           side(effective_height),
                                                                           platform::PixelFormat::a8r8g8b8, 0);
    // Nothing has been recorded yet, so the next request for this key simply tries again.
    if (!instance)
        return nullptr;
    instance->user_count = 0;
    instance->tableau_key = key;
    // A recycled target may still hold another key's picture; clearing the mark shows that it has
    // not been drawn for this one.
    if (Texture* target = instance->textures[0])
        target->rendered = 0;
    if (base_material)
        take_base_material(*instance, *base_material);
    instances.push_back(instance);
    return instance;
}

void TableauMaterial::release_unused_instances()
{
    // A freed entry is overwritten by the last one and i stays put, because the entry moved in
    // needs its own check. With A unused, B used and C unused, C replaces A, is freed in turn, B
    // takes its place and is kept. The order of the list is not preserved.
    for (size_t i = 0; i < instances.size();) {
        if (instances[i]->user_count > 0) {
            ++i;
            continue;
        }
        free_instance(*instances[i]);
        instances[i] = instances.back();
        instances.pop_back();
    }
}

// Frees instances whatever their user count, so a mesh still showing one is left with a material
// that the pool may give to someone else.
void TableauMaterial::clear_instances()
{
    for (Material* instance : instances) {
        instance->user_count = 0;
        free_instance(*instance);
    }
    instances.clear();
    base_material = nullptr;
}

std::vector<TableauMaterial>& tableau_materials()
{
    // Never destroyed: a resource manager that goes at the program's exit
    // still lets the tableaus go of its materials.
    static auto* table = new std::vector<TableauMaterial>();
    return *table;
}

int32_t tableau_material_count() { return static_cast<int32_t>(tableau_materials().size()); }

TableauMaterial* find_tableau_material(int32_t index)
{
    if (index < 0 || index >= tableau_material_count())
        return nullptr;
    // Points into the vector, so it goes stale once the table is loaded again or cleared.
    return &tableau_materials()[static_cast<size_t>(index)];
}

int32_t engine_tableau_material(EngineTableau which)
{
    const auto index = static_cast<int32_t>(which);
    // The enumerator count is refused as well, since it equals kEngineTableauCount.
    if (index < 0 || index >= kEngineTableauCount)
        return -1;
    return engine_ids()[static_cast<size_t>(index)];
}

int32_t load_tableau_materials(core::TextFileReader& reader)
{
    clear_tableau_materials();
    script::read_record_table(reader, tableau_materials(),
                              [&reader](TableauMaterial& tableau, int32_t index) { tableau.read(reader, index); });
    script::script_record_counts().tableau_materials = tableau_material_count();
    // Has to follow the read: the ids it looks for are in the new records.
    map_engine_tableaus();
    return tableau_material_count();
}

void clear_tableau_materials()
{
    // The records hold plain pointers, so emptying the vector alone would leave these materials
    // marked in use, and the pool could not hand them out again.
    for (TableauMaterial& tableau : tableau_materials())
        tableau.clear_instances();
    tableau_materials().clear();
    script::script_record_counts().tableau_materials = 0;
    // The old indices would otherwise name records that no longer exist.
    engine_ids().fill(-1);
}

// Compares pointers and never writes to an instance, unlike clear_instances. Only what appears in
// the two lists is forgotten; an instance or base material from elsewhere stays.
void forget_tableau_resources(const std::vector<Material*>& materials,
                              const std::vector<Material*>& render_target_materials)
{
    const auto owned = [](const std::vector<Material*>& list, const Material* material) {
        return std::find(list.begin(), list.end(), material) != list.end();
    };
    for (TableauMaterial& tableau : tableau_materials()) {
        std::erase_if(tableau.instances,
                      [&](const Material* instance) { return owned(render_target_materials, instance); });
        if (owned(materials, tableau.base_material))
            tableau.base_material = nullptr;
    }
}

void release_unused_tableau_instances()
{
    for (TableauMaterial& tableau : tableau_materials())
        tableau.release_unused_instances();
}

int32_t load_tableau_materials_file(const core::EngineString& module_path)
{
    core::TextFileReader reader;
    // The old table is still in place at this point; load_tableau_materials clears it once the
    // reader is open.
    script::open_module_file(reader, module_path, "tableau_materials.txt");
    return load_tableau_materials(reader);
}

}  // namespace zyn::resources
