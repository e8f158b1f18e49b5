#include "network/replication/distance_factors.h"

#include <cstring>
#include <initializer_list>

#include "network/memory/vector_lanes.h"

namespace zyn::network {
namespace {

constexpr float kHostAgentFactor = 10000.0f;
constexpr float kNearFactor = 1000.0f;
constexpr float kNearDistanceSquared = 25.0f;
constexpr float kDistanceScale = 5000.0f;
constexpr float kDistanceOffset = 100.0f;
constexpr float kBehindFactor = 0.2f;

}  // namespace

void AgentPlaces::take(const std::vector<AgentSnapshot>& agents)
{
    const size_t padded = (agents.size() + kLanes - 1) / kLanes * kLanes;
    for (std::vector<float>* column : {&x, &y, &z})
        column->assign(padded, 0.0f);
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
    if (places.live[agent] == 0)
        return kMissingAgentFactor;
    if (static_cast<int64_t>(agent) == viewer.host_agent)
        return kHostAgentFactor;
    const core::Vec3 offset = core::Vec3(places.x[agent], places.y[agent], places.z[agent]) - viewer.viewpoint;
    const float squared = offset.length_squared();
    const float seen = squared < kNearDistanceSquared ? kNearFactor : kDistanceScale / (squared + kDistanceOffset);
    const bool behind = viewer.has_agent && offset.x * viewer.facing.x + offset.y * viewer.facing.y < 0.0f;
    return behind ? seen * kBehindFactor : seen;
}

namespace {

// The agents from..to (whole groups of lanes) worked out a group at a time.
// Every factor is worked out and the one that applies selected, with no
// branch on which: near and far, ahead and behind alternate from one agent
// to the next. Multiplying by 1 leaves a factor as it is. Inlined into each
// width's own function, so that each compiles for its own instruction set.
template <typename L>
[[gnu::always_inline]] inline void work_out_lanes(const AgentPlaces& places, const DistanceViewer& viewer,
                                                  float* factors, size_t from, size_t to)
{
    using I = typename L::I;
    using F = typename L::F;
    constexpr size_t kWidth = L::kCount;
    const F view_x = F{} + viewer.viewpoint.x;
    const F view_y = F{} + viewer.viewpoint.y;
    const F view_z = F{} + viewer.viewpoint.z;
    // Copied once: the factors written could otherwise be the viewer's own
    // floats or the places' columns, which each group would then read again.
    const float facing_x = viewer.facing.x;
    const float facing_y = viewer.facing.y;
    const float* const place_x = places.x.data();
    const float* const place_y = places.y.data();
    const float* const place_z = places.z.data();
    const int32_t* const place_live = places.live.data();
    const I facing_lanes = I{} + (viewer.has_agent ? int32_t{-1} : int32_t{0});
    const I host_lanes = I{} + viewer.host_agent;
    I index{};  // the group's agents
    for (size_t at = 0; at < kWidth; ++at)
        index[at] = static_cast<int32_t>(from + at);
    for (size_t agent = from; agent < to; agent += kWidth, index += static_cast<int32_t>(kWidth)) {
        F x;
        F y;
        F z;
        I live;
        std::memcpy(&x, place_x + agent, sizeof(x));
        std::memcpy(&y, place_y + agent, sizeof(y));
        std::memcpy(&z, place_z + agent, sizeof(z));
        std::memcpy(&live, place_live + agent, sizeof(live));
        x -= view_x;
        y -= view_y;
        z -= view_z;
        const F squared = x * x + y * y + z * z;
        const F far = kDistanceScale / (squared + kDistanceOffset);
        const I behind = facing_lanes & (x * facing_x + y * facing_y < 0.0f);
        const F seen = (squared < kNearDistanceSquared ? F{} + kNearFactor : far) *
                       (behind != 0 ? F{} + kBehindFactor : F{} + 1.0f);
        const F factor = index == host_lanes ? F{} + kHostAgentFactor : seen;
        const F chosen = live != 0 ? factor : F{} + kMissingAgentFactor;
        std::memcpy(factors + agent, &chosen, sizeof(chosen));
    }
}

void work_out_four_lanes(const AgentPlaces& places, const DistanceViewer& viewer, float* factors)
{
    work_out_lanes<FourLanes>(places, viewer, factors, 0, places.padded_count());
}

#if defined(__x86_64__)
// Eight lanes where the processor has them, then a last four: AVX2 without
// fused multiply-add, so every sum and product is rounded as in four lanes.
[[gnu::target("avx2")]] void work_out_eight_lanes(const AgentPlaces& places, const DistanceViewer& viewer,
                                                  float* factors)
{
    const size_t eights = places.padded_count() / EightLanes::kCount * EightLanes::kCount;
    work_out_lanes<EightLanes>(places, viewer, factors, 0, eights);
    work_out_lanes<FourLanes>(places, viewer, factors, eights, places.padded_count());
}
#else
void work_out_eight_lanes(const AgentPlaces& places, const DistanceViewer& viewer, float* factors)
{
    work_out_four_lanes(places, viewer, factors);
}
#endif

}  // namespace

void work_out_distance_factors(const AgentPlaces& places, const DistanceViewer& viewer, float* factors)
{
    work_out_distance_factors(places, viewer, factors, eight_lanes_supported());
}

void work_out_distance_factors(const AgentPlaces& places, const DistanceViewer& viewer, float* factors,
                               bool eight_lanes)
{
    if (eight_lanes)
        work_out_eight_lanes(places, viewer, factors);
    else
        work_out_four_lanes(places, viewer, factors);
}

}  // namespace zyn::network
