#pragma once
// Fake character shadows: a small mesh laid onto the static collision faces
// under an entity, textured with the shared blob material or a silhouette
// of the entity seen from the light. Each entity has a near shadow (sharp,
// optionally the silhouette) and a far one (a blob), blended by its
// level-of-detail weights.
//
// This holds the geometry of a shadow from explicit inputs: the frame the
// shadow is cast in, the receiver faces' test, the layer count and the mesh
// built over the receivers, so that the entity's render step only gathers
// the light, the receivers and its weights and hands them over.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/math/position.h"
#include "core/math/vec3.h"

namespace zyn::resources {
class Mesh;
}

namespace zyn::scene {

constexpr int32_t kMaxShadowReceivers = 64;
constexpr int32_t kMaxShadowReceiverPoints = 4;

// Layers of a shadow mesh: 1 at detail 0.5 or below, 2 above 0.5, 3 above 0.7.
[[nodiscard]] int32_t fake_shadow_layer_count(float detail_factor);

// The frame a shadow is cast in: u points against the light (at least a
// little downward light), s and f span the shadow square, and the origin
// is the bounds centre moved by shadow_radius along u.
[[nodiscard]] core::Position compute_shadow_frame(const core::Vec3& bounds_centre, const core::Vec3& light_direction,
                                                  float shadow_radius);

// A face's points (its first three, four when it has exactly four) in the
// shadow frame scaled by 0.5 / radius; true when they all lie on the same
// far side of one of the five planes around the shadow's pyramid, so the
// face cannot receive the shadow. Faces of more than four points are refused.
[[nodiscard]] bool shadow_receiver_is_outside(const core::Position& frame, float shadow_radius,
                                              const core::Vec3* points, int32_t count);

// One point of a receiver face: where it is, its vertex normal and its
// pre-lit light value (0 when none).
struct ShadowReceiverPoint {
    core::Vec3 position;
    core::Vec3 normal;
    float light = 0.0f;
};

struct ShadowReceiver {
    std::array<ShadowReceiverPoint, kMaxShadowReceiverPoints> points;
    int32_t count = 0;          // 3 or 4; faces of more points are refused when listed
    bool flagged_body = false;  // a face body with any of the flags 0x860000: lifted 0.03, not 0.05
};

struct ShadowLighting {
    core::Vec3 light_color;    // the summed light colour at the entity
    core::Vec3 ambient_color;  // the scene's ambient colour
    bool has_fill_light = false;
    core::Vec3 fill_light_color;
};

struct ShadowMeshInputs {
    core::Position frame;      // compute_shadow_frame
    core::Vec3 entity_origin;  // the entity's world origin, for the distance fade
    float shadow_radius = 1.0f;
    float detail_factor = 1.0f;
    float shadow_strength = 1.0f;
    float weight = 1.0f;                 // the near shadow's weight, or 0.9 x the far shadow's
    bool near = true;                    // the far shadow's texture spreads 1.5 times as wide
    uint32_t shadow_color = 0xFFFFFFFF;  // [FakeCharacterShadows] uFakeCharacterShadowColor
};

// What an entity keeps of its shadow between frames.
struct FakeShadowState {
    FakeShadowState();
    ~FakeShadowState();
    std::vector<ShadowReceiver> receivers;               // at most kMaxShadowReceivers
    core::Vec3 last_receiver_origin{-1e8f, 0.0f, 0.0f};  // far away: the first frame searches
    std::unique_ptr<resources::Mesh> near_mesh;
    std::unique_ptr<resources::Mesh> far_mesh;
};

// A new shadow mesh: the material "shadow_default", rewritten into the
// per-frame dynamic buffers.
[[nodiscard]] std::unique_ptr<resources::Mesh> create_shadow_mesh();

// The receivers' faces as the shadow's triangles, one copy per layer with
// its texture offset (the layers blur the edge); the mesh's geometry is
// replaced. Receivers with more than four points are skipped.
void build_shadow_mesh(resources::Mesh& mesh, const std::vector<ShadowReceiver>& receivers,
                       const ShadowLighting& lighting, const ShadowMeshInputs& inputs);

}  // namespace zyn::scene
