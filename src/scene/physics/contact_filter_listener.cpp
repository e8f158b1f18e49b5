/*
 * Decides for each contact point whether the solver gets it, by comparing the point's normal with
 * that of the face it touches. One of the two bodies supplies layer, shape part and face, and the
 * contact normal is turned to point out of that body, so the same tests serve either order of the
 * pair. No state is kept between calls.
 */
#include "scene/physics/contact_filter_listener.h"

namespace zyn::scene {

namespace {

using platform::PhysicsShapeKind;
using platform::PhysicsVector;

constexpr uint32_t kAgentLayers = (1u << 2) | (1u << 3) | (1u << 11) | (1u << 12);
constexpr uint32_t kPropLayer = 4;
constexpr uint32_t kGroundLayer = 5;
constexpr uint32_t kMovingPropLayer = 13;
// The least a point's normal may agree with a prop's face.
constexpr float kPropFaceMinAlignment = 0.2f;
// The ground: the least upward normal, and the least agreement with its face.
constexpr float kGroundMinNormalZ = 0.1f;
constexpr float kGroundFaceMinAlignment = 0.8f;

// The range check guards the shift, which is undefined for 32 and above.
bool is_agent_layer(uint32_t layer) { return layer < 32 && ((kAgentLayers >> layer) & 1u) != 0; }

float dot(const PhysicsVector& a, const PhysicsVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

bool ContactFilterListener::contact_point_added_callback(const platform::PhysicsBody& body,
                                                         const platform::PhysicsBody& other,
                                                         const platform::PhysicsContactAdded& point) const
{
    // With agents on both sides the chosen layer is an agent's too, so neither branch below
    // applies and the point is kept.
    const bool other_decides = !is_agent_layer(other.collision_layer());
    const uint32_t layer = other_decides ? other.collision_layer() : body.collision_layer();
    const PhysicsShapeKind part = other_decides ? point.other_part : point.body_part;
    const PhysicsVector& face = other_decides ? point.other_surface_normal : point.body_surface_normal;
    // The contact normal turned to point out of the deciding body.
    const PhysicsVector n = other_decides ? point.normal
                                          : PhysicsVector{-point.normal.x, -point.normal.y, -point.normal.z};

    if (layer == kPropLayer || layer == kMovingPropLayer) {
        if (part == PhysicsShapeKind::list)
            return false;
        // Parts other than triangles skip the face test. For unit normals 0.2 allows about 78
        // degrees of lean; opposite normals give -1 and fail.
        return part != PhysicsShapeKind::triangle || dot(n, face) >= kPropFaceMinAlignment;
    }
    if (layer == kGroundLayer) {
        if (part == PhysicsShapeKind::list || n.z < kGroundMinNormalZ)
            return false;
        return dot(n, face) >= kGroundFaceMinAlignment;
    }
    return true;
}

}  // namespace zyn::scene
