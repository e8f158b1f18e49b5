#pragma once
// Tableau materials: module-defined materials whose texture a script draws
// at run time (banners, shields, portraits, party figures). Each record of
// tableau_materials.txt gives a texture size, a quad size, a base material
// and a statement block. Users ask for an instance by an integer key (a
// troop, a banner, an item ...); the instance is a render-target material
// from the resource manager's pool, drawn by the tableau's script with the
// key as its parameter when the renderer first needs it
// (scene/rendering/tableau_rendering.h).
//
// tableau_materials.txt: <count>, then per record
//   <id> <flags> <base material name or "none"> <width> <height>
//   <quad min x> <quad min y> <quad max x> <quad max y>   thousandths of a metre
//   <statement block>
//
// Instances live while a mesh uses them (the material's user count above
// 0); every new request first frees the unused ones, so an instance whose
// users went is recycled at the next request.

#include <cstdint>
#include <vector>

#include "core/text/engine_string.h"
#include "script/interpreter/statement_block.h"

namespace zyn::core {
class TextFileReader;
}

namespace zyn::resources {

class Material;

// The largest texture edge of a tableau, in pixels: the largest texture the
// devices here take. The reader clamps the file's sizes into 1..this (an
// instance is a render target of that size, and a depth target of at least
// it is taken to draw it), warning with the file and the record.
constexpr int32_t kMaxTableauEdge = 8192;

struct TableauMaterial {
    core::EngineString id;  // tab_...
    int32_t flags = 0;
    int32_t width = 0;  // texture size in pixels
    int32_t height = 0;
    int32_t effective_width = 0;  // after the texture-quality divisor
    int32_t effective_height = 0;
    float quad_min_x = 0.0f;  // the quad mesh's rectangle in metres
    float quad_min_y = 0.0f;
    float quad_max_x = 0.0f;
    float quad_max_y = 0.0f;
    script::StatementBlock script;      // named "Tableau Material [<index>] <id>"
    std::vector<Material*> instances;   // live instances, render-target materials of the pool
    Material* base_material = nullptr;  // null for "none"

    // One record; the instances it had are freed first. A size outside
    // 1..kMaxTableauEdge is clamped and a quad corner that is not a number
    // becomes 0, each warned of with the file and the record.
    void read(core::TextFileReader& reader, int32_t index);
    // The size by the texture quality (0: 1/8, 1: 1/4, 2: 1/2, 3: full);
    // another quality keeps the effective size as it is.
    void update_effective_size(int32_t texture_quality);
    // The live instance of the key, else a new one at the effective size of
    // [Graphics] iTextureQuality. Null only when the pool gives no material.
    Material* get_material_instance(int32_t key);
    // Frees every instance no mesh uses (user count 0 or less).
    void release_unused_instances();
    // Frees every instance and forgets the base material.
    void clear_instances();
};

// The engine's own tableaus, looked up by id after the table is read.
enum class EngineTableau : int32_t {
    character_sheet,
    inventory_window,
    party_window,
    troop_label_banner,
    profile_window,
    count,
};
constexpr int32_t kEngineTableauCount = static_cast<int32_t>(EngineTableau::count);

// The count and the records, replacing the table (the old instances freed),
// then the engine lookups ("Unable to map tableau material %s" and -1 for
// each one missing). The number of records.
int32_t load_tableau_materials(core::TextFileReader& reader);
// Frees every instance of every tableau and empties the table (module
// unload, tests).
void clear_tableau_materials();
void release_unused_tableau_instances();
// The tableaus let go of what a resource manager that is going away owns:
// their instances among its render-target materials, and their base
// material when it is one of its materials (the record keeps no base).
void forget_tableau_resources(const std::vector<Material*>& materials,
                              const std::vector<Material*>& render_target_materials);

[[nodiscard]] std::vector<TableauMaterial>& tableau_materials();
[[nodiscard]] int32_t tableau_material_count();
// Null outside 0 .. count - 1.
[[nodiscard]] TableauMaterial* find_tableau_material(int32_t index);
// The index of an engine tableau, -1 when the module lacks it.
[[nodiscard]] int32_t engine_tableau_material(EngineTableau which);

// <module_path>tableau_materials.txt, read whole by load_tableau_materials:
// a missing file ends the program with "Unable to open file <path>". The
// number of records.
int32_t load_tableau_materials_file(const core::EngineString& module_path);

}  // namespace zyn::resources
