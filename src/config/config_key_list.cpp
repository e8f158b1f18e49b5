/*
 * Joins the per-section key tables into one list and supplies the range functions that read_key
 * passes numbers through before storing them. The list's order is also the order in which
 * after_read hooks run, so a hook sees sections above its own already updated and those below
 * still at their previous values. The range functions keep no state and depend only on their
 * arguments.
 */
#include "config/config_key.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace zyn::config {

// The returned span views a static array and stays valid after the call. The names are typed by
// hand and must match the section headers in the files exactly.
std::span<const ConfigSection> config_sections()
{
    // Built on first use, so the order of static initialisers cannot matter.
    // Sections in reading order: the byte order of their names.
    static const ConfigSection kSections[] = {
        {"Battle", battle_keys()},
        {"BattleAi", battle_ai_keys()},
        {"Campaign", campaign_keys()},
        {"CampaignAi", campaign_ai_keys()},
        {"DedicatedServer", dedicated_server_keys()},
        {"FaceGenerator", face_generator_keys()},
        {"FakeCharacterShadows", fake_character_shadows_keys()},
        {"Flora", flora_keys()},
        {"Font", font_keys()},
        {"General", general_keys()},
        {"Graphics", graphics_keys()},
        {"Http", http_keys()},
        {"Input", input_keys()},
        {"ItemRequirement", item_requirement_keys()},
        {"Log", log_keys()},
        {"Messages", messages_keys()},
        {"Network", network_keys()},
        {"ParticleSystems", particle_systems_keys()},
        {"Physics", physics_keys()},
        {"PostFx", post_fx_keys()},
        {"Profiling", profiling_keys()},
        {"Reflections", reflections_keys()},
        {"Scene", scene_keys()},
        {"ServerList", server_list_keys()},
        {"ShadowMap", shadow_map_keys()},
        {"Sound", sound_keys()},
        {"TerrainGenerator", terrain_generator_keys()},
        {"Threads", threads_keys()},
    };
    // Stops the build when a section is added or dropped without updating the count; it checks
    // neither names nor order.
    static_assert(std::size(kSections) == 28);
    return kSections;
}

int32_t apply_int_range(const KeyRange& range, int32_t value)
{
    switch (range.rule) {
    case RangeRule::clamp_int:
        // std::clamp requires low <= high. With [0, 2], 7 gives 2.
        return std::clamp(value, range.int_low, range.int_high);
    case RangeRule::snap: {
        // Nearest allowed value; on a tie the earlier (smaller) one stays.
        int32_t best = range.snap_values.front();
        // Subtracting in 64 bits keeps the distance exact for values near the ends of int32_t. The
        // list must not be empty, since front() is taken first.
        int64_t best_distance = std::llabs(int64_t{value} - best);
        for (int32_t allowed : range.snap_values) {
            const int64_t distance = std::llabs(int64_t{value} - allowed);
            // With 1, 2, 4 and 8 allowed, a 3 is equally far from 2 and 4; the strict comparison
            // keeps 2.
            if (distance < best_distance) {
                best = allowed;
                best_distance = distance;
            }
        }
        return best;
    }
    default:
        return value;
    }
}

// Infinities go to the nearer end; a NaN fails both comparisons and is returned unchanged.
float apply_float_range(const KeyRange& range, float value)
{
    if (range.rule != RangeRule::clamp_float)
        return value;
    if (value < range.float_low)
        return range.float_low;
    if (value > range.float_high)
        return range.float_high;
    return value;
}

}  // namespace zyn::config
