#pragma once
// The pieces of the agent's pose that stand on their own: the vertical-aim
// blend of aimed actions and the sequence events a progress step passes.
// Agent::choose_animation and Agent::update_animation_events
// (agent_animation.cpp) apply them to the skeleton and the agent.

#include <array>
#include <cstdint>

#include "mission/agent/animation/action.h"

namespace zyn::mission {

// How far an aimed action blends towards its up or down variant.
struct AimBlend {
    float weight = 0.0f;       // of the second sample, [0, 1]
    int32_t frame_offset = 0;  // frames from the main sample to the variant: + up, - down
};

// The blend for a look pitch of z (sine of the pitch, the third turn offset included).
[[nodiscard]] AimBlend compute_aim_blend(float look_z, int32_t aim_frame_offset);

class Agent;

// The twist of a rider's spine for an aim pitch (radians): a rider readying
// or releasing an attack, or couching a lance, twists within limits set by
// the attack's direction and how its horse turns; others twist by the aim.
[[nodiscard]] float twisted_aim(const Agent& agent, float aim);

// The events of the sequence whose times lie in [from, to), in order, into
// `events`; their number. A progress that did not move forward passes none.
int32_t crossed_event_times(const ActionSequence& sequence, float from, float to,
                            std::array<int32_t, kActionEventCount>& events);

}  // namespace zyn::mission
