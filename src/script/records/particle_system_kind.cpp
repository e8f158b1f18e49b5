/*
 * Keeps the particle system kinds in one table and maps the engine's own effects to indices in it.
 * Loading fills the table, publishes its size to the script record counts, then looks up each
 * engine id. Adding and removing kinds also publish the new size, so the count scripts see follows
 * the table.
 */
#include "script/records/particle_system_kind.h"

#include "core/files/text_file_reader.h"
#include "core/log/log.h"
#include "core/math/math_constants.h"
#include "script/interpreter/script_host.h"
#include "script/records/record_table.h"

namespace zyn::script {

namespace {

// In EngineParticleSystem order.
constexpr const char* kEngineParticleSystemIds[] = {
    "psys_game_rain",           "psys_game_snow",           "psys_game_blood",         "psys_game_blood_2",
    "psys_game_hoof_dust",      "psys_game_hoof_dust_snow", "psys_game_hoof_dust_mud", "psys_game_water_splash_1",
    "psys_game_water_splash_2", "psys_game_water_splash_3",
};
// The ids are matched to the enum by position, so a name added to one list without the other stops
// the build here. A changed order is not caught.
static_assert(std::size(kEngineParticleSystemIds) == kEngineParticleSystemCount);

std::array<int32_t, kEngineParticleSystemCount>& engine_ids()
{
    // Filled with -1 on first use, so asking for an engine effect before loading answers "missing"
    // rather than kind 0.
    static std::array<int32_t, kEngineParticleSystemCount> ids = [] {
        std::array<int32_t, kEngineParticleSystemCount> none;
        none.fill(-1);
        return none;
    }();
    return ids;
}

void read_keys(core::TextFileReader& reader, ParticleKeys& keys)
{
    for (float& value : keys)
        reader.read_float(value);
}

void map_engine_particle_systems()
{
    const std::vector<ParticleSystemKind>& kinds = particle_system_kinds();
    for (int32_t e = 0; e < kEngineParticleSystemCount; ++e) {
        const char* id = kEngineParticleSystemIds[e];
        int32_t found = -1;
        // Stops at the first match, so among kinds with the same id the lowest index wins.
        for (size_t k = 0; k < kinds.size() && found < 0; ++k) {
            if (kinds[k].id == id)
                found = static_cast<int32_t>(k);
        }
        if (found < 0)
            core::log_message("Unable to map particle system %s", id);
        // Stored even when nothing was found: the -1 overwrites an index left from an earlier
        // load.
        engine_ids()[static_cast<size_t>(e)] = found;
    }
}

void count_kinds() { script_record_counts().particle_system_kinds = particle_system_kind_count(); }

}  // namespace

void ParticleSystemKind::read(core::TextFileReader& reader)
{
    reader.read_string(id);
    reader.read_uint(flags);
    reader.read_string(mesh_name);
    reader.read_float(emit_rate);
    reader.read_float(life);
    reader.read_float(damping);
    reader.read_float(gravity_strength);
    reader.read_float(turbulence_size);
    reader.read_float(turbulence_strength);
    read_keys(reader, alpha_keys);
    read_keys(reader, red_keys);
    read_keys(reader, green_keys);
    read_keys(reader, blue_keys);
    read_keys(reader, scale_keys);
    // The array has four floats but the file gives three; the fourth keeps its value.
    for (int32_t i = 0; i < 3; ++i)
        reader.read_float(emit_box[static_cast<size_t>(i)]);
    for (int32_t i = 0; i < 3; ++i)
        reader.read_float(emit_velocity[static_cast<size_t>(i)]);
    reader.read_float(emit_velocity_randomness);
    reader.read_float(rotation_speed);
    // Converted in place right after reading, so 180 in the file is kept as about 3.14.
    rotation_speed *= core::kDegreesToRadians;
    reader.read_float(rotation_damping);
}

std::vector<ParticleSystemKind>& particle_system_kinds()
{
    static std::vector<ParticleSystemKind> table;
    return table;
}

int32_t particle_system_kind_count() { return static_cast<int32_t>(particle_system_kinds().size()); }

const ParticleSystemKind* find_particle_system_kind(int32_t index)
{
    if (index < 0 || index >= particle_system_kind_count())
        return nullptr;
    // The pointer goes into the vector's storage; adding or removing a kind can leave it dangling,
    // so hold the index across such calls.
    return &particle_system_kinds()[static_cast<size_t>(index)];
}

int32_t engine_particle_system(EngineParticleSystem which)
{
    const auto index = static_cast<int32_t>(which);
    if (index < 0 || index >= kEngineParticleSystemCount)
        return -1;
    return engine_ids()[static_cast<size_t>(index)];
}

void load_particle_system_kinds(core::TextFileReader& reader)
{
    read_record_table(reader, particle_system_kinds(),
                      [&reader](ParticleSystemKind& kind, int32_t) { kind.read(reader); });
    count_kinds();
    // Must follow the table read, since it searches the ids just loaded.
    map_engine_particle_systems();
}

int32_t add_particle_system_kind(const ParticleSystemKind& kind)
{
    particle_system_kinds().push_back(kind);
    count_kinds();
    return particle_system_kind_count() - 1;
}

bool remove_particle_system_kind(int32_t index)
{
    std::vector<ParticleSystemKind>& kinds = particle_system_kinds();
    const int32_t count = particle_system_kind_count();
    // With 5 kinds, -1 becomes 4 and -5 becomes 0, while -6 becomes -1 and is refused by the check
    // below.
    if (index < 0)
        index += count;
    if (index < 0 || index >= count)
        return false;
    kinds.erase(kinds.begin() + index);
    count_kinds();
    return true;
}

}  // namespace zyn::script
