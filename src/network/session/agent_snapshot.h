#pragma once
// The agent state the session and its mission side pass between them: what
// the server reads of each agent once a frame, a client's control input,
// the server's echo of a client's own agent, and a replicated value as it
// arrived.

#include <cstdint>

#include "core/math/vec3.h"

namespace zyn::network {

// The control input of a player's agent (40 bytes on the wire's side: a look
// vector, the control flags and two further words). The flags are the held
// input word (Agent::action_controls), which every client packet carries;
// the first further word is the command word (Agent::movement_controls),
// which travels in the packet's control event so that no command is lost or
// applied twice; the second is the agent's extra control word.
struct ControlState {
    core::Vec3 look{0.0f, 1.0f, 0.0f};
    uint32_t flags = 0;
    uint32_t words[2] = {0, 0};
    float yaw = 0.0f;   // radians, from the look vector's horizontal part
    core::Vec3 camera;  // the spectator camera's position, sent while there is no live agent
};

// Agent fields the server takes from the agent itself at each refresh
// (3 and 8 to 28; the others come from the setters), by field number.
constexpr int32_t kAgentFieldCount = 29;

// The server's state of a client's own agent, echoed in its packets: the
// client's clock up to which the server applied its input, and where that
// left the agent (its horse when it rides).
struct OwnAgentState {
    uint64_t acknowledged = 0;
    core::Vec3 position;
    float side_speed = 0.0f;
    float forward_speed = 0.0f;
    float facing_yaw = 0.0f;
};

// What replication reads of one agent on the server, once a frame.
struct AgentSnapshot {
    bool live = false;   // the id names an agent of the mission
    bool alive = false;  // its status is alive
    bool is_horse = false;
    int32_t rider = -1;  // for a horse
    int32_t mount = -1;  // for a rider
    core::Vec3 position;
    core::Vec3 facing{0.0f, 1.0f, 0.0f};    // horizontal direction it looks at
    float motion[3] = {0.0f, 0.0f, 0.0f};   // three motion values echoed to its player
    int32_t fields[kAgentFieldCount] = {};  // integer fields 3, 8..28 (others unused)
};

// A replicated agent value as it arrived on a client.
struct ReplicatedAgentValue {
    int32_t integer = 0;
    float number = 0.0f;
    core::Vec3 vector;
};

}  // namespace zyn::network
