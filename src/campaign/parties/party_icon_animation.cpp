// The animated parts of a party's map icons, once a campaign step: the
// first icon's walk cycle while the party moves, the second icon's idle
// cycle near the camera, and the third icon's bob, spin and fade. A mesh
// that animates this step is rewritten into the per-frame dynamic buffer;
// the others keep their static buffers.

#include <cmath>

#include "campaign/parties/party.h"
#include "campaign/world_map/world_map.h"
#include "core/math/math_constants.h"
#include "core/math/position.h"
#include "core/tasks/game_clock.h"
#include "resources/meshes/mesh.h"
#include "scene/scene.h"

namespace zyn::campaign {

namespace {

constexpr int32_t kVertexBufferSlot = 0;
constexpr int32_t kStaticBuffer = 0;
constexpr int32_t kDynamicBuffer = 1;

// Vertex-animation key times: a cycle runs over keys 100 to 140.
constexpr float kCycleStart = 100.0f;
constexpr float kCycleLength = 40.0f;
constexpr float kRestTime = 1.0f;  // the first icon's pose while the party stands
constexpr float kWalkCyclesPerSecond = 2.3f;
constexpr float kIdlePhasePerParty = 0.05f;  // seconds of idle cycle between neighbouring ids
// The second icon idles only within this squared distance of the camera.
constexpr float kIdleDistanceSquared = 2000.0f;
constexpr float kFullAlpha = 255.0f;

float cycle_time(float phase) { return std::fmod(phase, 1.0f) * kCycleLength + kCycleStart; }

}  // namespace

// The step's length would time a walking icon's sound; map icons carry
// none, so only the application clock drives what is shown.
void Party::animate_map_icons(float, bool moving)
{
    for (resources::Mesh* mesh : icon_meshes) {
        if (mesh != nullptr)
            mesh->set_static_buffer_flag(kVertexBufferSlot, kStaticBuffer);
    }
    const float t = core::get_app_clock_seconds();
    const float party = static_cast<float>(id);

    resources::Mesh* third = icon_meshes[2];
    const bool bobs = third_icon_bob_amplitude > 0.0f && third_icon_bob_frequency > 0.0f;
    if (third != nullptr && (bobs || third_icon_spin_frequency > 0.0f || third_icon_fade_frequency > 0.0f)) {
        core::Position frame;
        frame.origin.z = std::sin(t * core::kTwoPi * third_icon_bob_frequency) * third_icon_bob_amplitude;
        frame.rotate_z(t * core::kTwoPi * third_icon_spin_frequency);
        third->local_frame = frame;
        if (third_icon_fade_frequency > 0.0f) {
            const float cycles = t * third_icon_fade_frequency;
            float f = cycles - std::floor(cycles);
            if (f >= 0.5f)
                f = 1.0f - f;
            third->set_alpha(static_cast<uint32_t>(f * 2.0f * kFullAlpha));
        }
        third->set_static_buffer_flag(kVertexBufferSlot, kDynamicBuffer);
    }

    resources::Mesh* first = icon_meshes[0];
    if (first != nullptr && first->has_vertex_animation()) {
        first->set_vertex_anim_time(moving ? cycle_time((t + party) * kWalkCyclesPerSecond) : kRestTime);
        first->set_static_buffer_flag(kVertexBufferSlot, kDynamicBuffer);
    }

    resources::Mesh* second = icon_meshes[1];
    const scene::Scene* scene = map_scene();
    if (second != nullptr && second->has_vertex_animation() && scene != nullptr &&
        (position - scene->camera_position.to_vec3()).length_squared() < kIdleDistanceSquared) {
        second->set_vertex_anim_time(cycle_time(t + party * kIdlePhasePerParty));
        second->set_static_buffer_flag(kVertexBufferSlot, kDynamicBuffer);
    }
}

}  // namespace zyn::campaign
