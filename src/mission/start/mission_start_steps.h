#pragma once
// The steps of a mission start, in the order Mission::start runs them. A
// listener (the debug tools, the tests) is told of each as it begins; a
// step that does not apply to the site or the network mode is still told.

#include <cstdint>
#include <functional>

namespace zyn::mission {

enum class MissionStartStep : int32_t {
    clear,
    timers,
    unload_scenes,
    release_physics,
    look_up_records,
    make_streams,
    log_start,
    load_scene_objects,
    randomize_trigger_timers,
    empty_visitors,
    find_region,
    copy_site_objects,
    undecided_weather,
    first_start_event,
    note_campaign_overrides,
    terrain_name,
    update_weather,
    terrain_and_bounds,
    terrain_generator_name,
    occlusion_world_size,
    physics_world,
    grow_outer_bounds,
    create_scene,
    fog,
    sun_lights,
    sky,
    post_effect,
    terrain,
    navigation_mesh,
    entry_point_defaults,
    entry_points_from_scene,
    mission_object_entities,
    collision_adjacency_and_rivers,
    river_mesh,
    boundary_walls,
    sky_ambient,
    object_lights_and_sounds,
    precipitation,
    sun_flare,
    gadgets,
    agent_counts,
    drop_entry_points,
    reset_party_counters,
    spawn_groups,
    warm_up,
    place_carried_props,
    flora_and_shadows,
    last_start_event,
    count,
};
constexpr int32_t kMissionStartStepCount = static_cast<int32_t>(MissionStartStep::count);
static_assert(kMissionStartStepCount == 48, "a mission start has 48 steps");

using MissionStartListener = std::function<void(MissionStartStep)>;

}  // namespace zyn::mission
