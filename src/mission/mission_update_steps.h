#pragma once
// The steps of one mission frame, in the order Mission::update runs them.
// A listener (the debug tools, the tests) is told of each as it begins; a
// step that does nothing in this network mode or this frame is still told.

#include <cstdint>
#include <functional>

namespace zyn::mission {

enum class MissionUpdateStep : int32_t {
    shadows,
    physics,
    clock,
    spawn_cursors,
    joining_players,
    reinforcements,
    periodic_triggers,
    missiles,
    mission_objects,
    movement_keys,
    humans,
    horses,
    animation,
    fades_and_corpses,
    river,
    divisions,
    scene,
    agent_counts,
    player,
    frame_counter,
    count,
};
constexpr int32_t kMissionUpdateStepCount = static_cast<int32_t>(MissionUpdateStep::count);

using MissionUpdateListener = std::function<void(MissionUpdateStep)>;

}  // namespace zyn::mission
