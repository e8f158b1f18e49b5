/*
 * Weighs agents by how near they are to a viewer and whether they lie ahead of it.
 * AgentPlaces::take first copies the snapshots into one column per coordinate; the factors are
 * then read from those columns, one agent at a time or four at a time. Both ways apply the same
 * rules and constants, so a change to one has to be made in the other.
 */
#include "network/distance_factors.h"

#include <cstring>
#include <initializer_list>

#include "network/vector_lanes.h"

namespace zyn::network {
namespace {

constexpr float kHostAgentFactor = 10000.0f;
constexpr float kNearFactor = 1000.0f;
// Distance 5, kept squared so that no square root is needed.
constexpr float kNearDistanceSquared = 25.0f;
// Beyond the near range the factor falls with the squared distance: 5000 / (25 + 100) = 40 at
// distance 5, and 5000 / (100 + 100) = 25 at distance 10.
constexpr float kDistanceScale = 5000.0f;
constexpr float kDistanceOffset = 100.0f;
constexpr float kBehindFactor = 0.2f;

}  // namespace

void AgentPlaces::take(const std::vector<AgentSnapshot>& agents)
{
    // Rounds up to whole groups of lanes, so the last group can be loaded in full: with four
    // lanes, 5 agents take 8 places. The spare places keep live 0 and so get the missing-agent
    // factor.
    const size_t padded = (agents.size() + kLanes - 1) / kLanes * kLanes;
    for (std::vector<float>* column : {&x, &y, &z}) column->assign(padded, 0.0f);
    live.assign(padded, 0);
    for (size_t agent = 0; agent < agents.size(); ++agent) {
        const AgentSnapshot& snapshot = agents[agent];
        x[agent] = snapshot.position.x;
        y[agent] = snapshot.position.y;
        z[agent] = snapshot.position.z;
        live[agent] = snapshot.live ? -1 : 0;
    }
}

float distance_factor(const AgentPlaces& places, size_t agent, const DistanceViewer& viewer)
{
    // The order sets the priority: a missing agent gets its factor even when it is the host, and
    // the host's factor ignores distance and facing.
    if (places.live[agent] == 0) return kMissingAgentFactor;
    if (static_cast<int64_t>(agent) == viewer.host_agent) return kHostAgentFactor;
    const core::Vec3 offset = core::Vec3(places.x[agent], places.y[agent], places.z[agent]) - viewer.viewpoint;
    const float squared = offset.length_squared();
    const float seen = squared < kNearDistanceSquared ? kNearFactor : kDistanceScale / (squared + kDistanceOffset);
    // Only the horizontal offset counts, and an agent exactly to the side (product 0) is not
    // behind. A viewer without an agent has nothing behind it.
    const bool behind = viewer.has_agent && offset.x * viewer.facing.x + offset.y * viewer.facing.y < 0.0f;
    return behind ? seen * kBehindFactor : seen;
}

// Writes padded_count() factors, not just one per agent, so the array must have room for the
// padding as well.
void work_out_distance_factors(const AgentPlaces& places, const DistanceViewer& viewer, float* factors)
{
    // Every factor is worked out and the one that applies selected, with no
    // branch on which: near and far, ahead and behind alternate from one
    // agent to the next. Multiplying by 1 leaves a factor as it is.
    const F32x4 view_x = splat(viewer.viewpoint.x);
    const F32x4 view_y = splat(viewer.viewpoint.y);
    const F32x4 view_z = splat(viewer.viewpoint.z);
    // A mask with all bits set keeps the behind test below as it is; 0 clears it in every lane.
    const I32x4 facing_lanes = splat(viewer.has_agent ? int32_t{-1} : int32_t{0});
    const I32x4 host_lanes = splat(viewer.host_agent);
    for (size_t agent = 0; agent < places.padded_count(); agent += kLanes) {
        F32x4 x;
        F32x4 y;
        F32x4 z;
        I32x4 live;
        std::memcpy(&x, places.x.data() + agent, sizeof(x));
        std::memcpy(&y, places.y.data() + agent, sizeof(y));
        std::memcpy(&z, places.z.data() + agent, sizeof(z));
        std::memcpy(&live, places.live.data() + agent, sizeof(live));
        x -= view_x;
        y -= view_y;
        z -= view_z;
        const F32x4 squared = x * x + y * y + z * z;
        // Worked out for near lanes too, where it is discarded; the offset keeps the divisor at
        // 100 or more.
        const F32x4 far = kDistanceScale / (squared + kDistanceOffset);
        const I32x4 behind = facing_lanes & (x * viewer.facing.x + y * viewer.facing.y < 0.0f);
        const F32x4 seen = (squared < kNearDistanceSquared ? splat(kNearFactor) : far) *
                           (behind != 0 ? splat(kBehindFactor) : splat(1.0f));
        const int32_t first = static_cast<int32_t>(agent);
        // The agent number of each lane, so the host can be found by comparison.
        const I32x4 index = I32x4{first, first + 1, first + 2, first + 3};
        const F32x4 factor = index == host_lanes ? splat(kHostAgentFactor) : seen;
        // Selected last so that a missing agent overrides the host, as in distance_factor.
        const F32x4 chosen = live != 0 ? factor : splat(kMissingAgentFactor);
        std::memcpy(factors + agent, &chosen, sizeof(chosen));
    }
}

}  // namespace zyn::network
