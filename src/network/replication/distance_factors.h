#pragma once
// How much an agent's replicated values matter to one client by where the
// agent is: 1000 within 5 m of the client's viewpoint, else 5000 / (d^2 +
// 100); a fifth of that behind the client's live agent; 10000 for the
// host's own agent; 10 for an agent that is gone. A packet build works
// them out for every agent of the frame, so they are worked out four (or
// eight) agents at a time from the agents' places laid out a column per
// coordinate; the float operations are the one-agent form's, in its order,
// so every factor has the same bits.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/math/vec3.h"
#include "network/session/agent_snapshot.h"

namespace zyn::network {

// The factor of an agent that is gone, and of objects past this frame's agents.
constexpr float kMissingAgentFactor = 10.0f;

// Where the agents of this frame are, taken from their snapshots once a
// frame, padded with gone agents to a whole number of fours.
struct AgentPlaces {
    std::vector<float> x;
    std::vector<float> y;
    std::vector<float> z;
    std::vector<int32_t> live;  // -1 live, 0 not: a lane mask

    void take(const std::vector<AgentSnapshot>& agents);
    [[nodiscard]] size_t padded_count() const { return x.size(); }
};

// The client the factors are for.
struct DistanceViewer {
    core::Vec3 viewpoint;     // its live agent's position, else its camera's
    core::Vec3 facing;        // its live agent's facing
    bool has_agent = false;   // a live agent: the agents behind it count less
    int32_t host_agent = -1;  // the host's agent when the client is not the host; -1 none
};

// One agent's factor.
[[nodiscard]] float distance_factor(const AgentPlaces& places, size_t agent, const DistanceViewer& viewer);
// Every agent's factor, places.padded_count() of them, eight at a time
// where the processor can (eight_lanes_supported() of vector_lanes.h).
void work_out_distance_factors(const AgentPlaces& places, const DistanceViewer& viewer, float* factors);
// The same with the width chosen; eight only where supported.
void work_out_distance_factors(const AgentPlaces& places, const DistanceViewer& viewer, float* factors,
                               bool eight_lanes);

}  // namespace zyn::network
