#pragma once
// The steps that agent movement, turning and the pose hand over to, whose
// own code is not written yet: each is one plain function with the
// behaviour of a game that lacks it (nothing happens, nothing is sent),
// which that code replaces in place. Callers already call them where and
// when the finished step must run.

#include <cstdint>

#include "core/math/vec3.h"
#include "core/math/vec4.h"

namespace zyn::core {
struct Position;
}
namespace zyn::resources {
class FaceBody;
}
namespace zyn::scene {
class Entity;
}

namespace zyn::mission {

class Agent;

// Event `event` (0..3) of the sequence playing on a channel was passed:
// footsteps, splashes, effects and the sounds of the actions (agent_step_sounds.cpp).
void fire_sequence_event(Agent& agent, int32_t channel, int32_t action, int32_t event, uint32_t sequence_flags);
// The agent frame's steps of the AI, hits, orders and the network.
void remove_agent_from_mission(Agent& agent);
// The mission's fade of the agent's entity; the agent forgets the entity.
void fade_out_agent_entity(Agent& agent);

}  // namespace zyn::mission
