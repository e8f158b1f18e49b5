#include "mission/agent/motion/agent_point_collector.h"

#include <cmath>
#include <initializer_list>

#include "mission/agent/agent.h"
#include "scene/physics/physics_bridge.h"

namespace zyn::mission {

namespace {

using platform::PhysicsCollectedPoint;
using platform::PhysicsShapeKind;
using platform::PhysicsVector;

// cos 60 degrees: how near a one-sided body's forward axis a normal must lie.
constexpr float kOneSidedMinAlignment = 0.5f;
// Slanted faces of a flagged body: normal z in [low, high).
constexpr float kFlaggedSlopeLow = 0.2f;
constexpr float kFlaggedSlopeHigh = 0.8f;
// Faces low on the proxy, left to the ground step.
constexpr float kKickingFrom = -0.1f;  // kick cooldown timer reading, seconds
constexpr float kAtTheFeet = 0.05f;    // horizontal distance, metres
constexpr float kLowFaceNormalZ = 0.45f;
constexpr float kLowFaceHeight = 0.75f;  // above the feet, metres
constexpr float kPlayerLedgeNormalZ = 0.22f;
constexpr float kPlayerLedgeLow = 0.5f;  // above the feet, metres
// Once a flagged body was met, a face that turns almost straight at the
// point no longer counts.
constexpr float kAfterFlaggedMaxAlignment = 0.9f;

bool in_layers(uint32_t layer, std::initializer_list<uint32_t> layers)
{
    for (uint32_t l : layers) {
        if (l == layer)
            return true;
    }
    return false;
}

float dot(const PhysicsVector& a, const PhysicsVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

bool AgentPointCollector::add_cd_point(const PhysicsCollectedPoint& point)
{
    const uint32_t layer = point.other_layer;
    if (in_layers(layer, {6, 7, 16}))
        return dot(point.normal, point.other_forward) >= kOneSidedMinAlignment;
    if (!in_layers(layer, {4, 13, 15, 17}))
        return false;

    const float nz = point.normal.z;
    if (!horse && scene::physics_bridge().owner_has_property_flag(point.other_body)) {
        touched_flagged_body = true;
        if (nz >= kFlaggedSlopeLow && nz < kFlaggedSlopeHigh)
            return false;
    }
    if (point.part_kind == PhysicsShapeKind::triangle) {
        if (agent) {
            const core::Vec4& feet = agent->position;
            const float dx = point.position.x - feet.x;
            const float dy = point.position.y - feet.y;
            const bool kicking = agent->state_timers[kTimerKickCooldown].get_elapsed_seconds() >= kKickingFrom;
            const bool at_feet = std::sqrt(dx * dx + dy * dy) < kAtTheFeet;
            if (!kicking && !at_feet) {
                const float height = point.position.z - feet.z;
                if (nz > kLowFaceNormalZ && height < kLowFaceHeight)
                    return false;
                if (!ai_controlled && nz > kPlayerLedgeNormalZ && height >= kPlayerLedgeLow && height < kLowFaceHeight)
                    return false;
            }
        }
        const float alignment = dot(point.normal, point.triangle_normal);
        return alignment > 0.0f && (!touched_flagged_body || alignment < kAfterFlaggedMaxAlignment);
    }
    return point.other_kind != PhysicsShapeKind::list;
}

}  // namespace zyn::mission
