#pragma once
// The battle camera, once per frame after the player input: whom it
// follows (the player's agent, a watched agent, or nobody), then first
// person in the agent's head, third person behind it and pulled in before
// walls, the free camera, or the mission's scripted camera with its blend
// back; last the projection, which the mission also takes for sound and
// level of detail.

#include <cstdint>

#include "core/math/camera.h"
#include "windows/battle/battle_view_state.h"
#include "windows/battle/camera/spectator_rules.h"

namespace zyn::mission {
class Agent;
class Mission;
}  // namespace zyn::mission

namespace zyn::windows {

// Seconds a dead agent may still be watched in a multiplayer battle.
constexpr float kDeathCameraDelay = 4.0f;
constexpr float kCameraNearPlane = 0.03f;

struct BattleCameraFrame {
    bool edit_mode = false;      // scene edit mode
    bool text_entry = false;     // a text box has the focus
    bool shows_cursor = false;   // the window shows the mouse cursor
    float aspect = 4.0f / 3.0f;  // the screen's width over its height
    SpectatorRules spectator;
};

void update_camera(mission::Mission& mission, BattleViewState& view, core::Camera& camera,
                   const BattleCameraFrame& frame, float dt);
// The battle's perspective for the frame: near 0.03, far [Battle]
// fFarPlaneDistance, the field of view (degrees) across the height.
void apply_battle_projection(core::Camera& camera, const core::Position& frame, float fov, float aspect);
// Places the camera 10 above the ground over the scene.
void reset_free_camera(const mission::Mission& mission, BattleViewState& view);
// [Battle] fFirstPersonFieldOfView while the player's agent can be followed, else fThirdPersonFieldOfView.
[[nodiscard]] float first_person_field_of_view(const mission::Mission& mission);

// A human with an entity that is alive, or in single player any, or dead for less than 4 s.
[[nodiscard]] bool can_be_followed(const mission::Agent& agent);
[[nodiscard]] bool is_spectator_candidate(const mission::Mission& mission, const mission::Agent& agent,
                                          const SpectatorRules& rules);
// The candidate nearest the camera, -1 for none.
[[nodiscard]] int32_t first_spectator_target(const mission::Mission& mission, const BattleViewState& view,
                                             const SpectatorRules& rules);
// The next candidate after the cycle's start, forward (+1) or backward
// (below 1), wrapping round once; -1 for none.
[[nodiscard]] int32_t next_spectator_target(const mission::Mission& mission, const BattleViewState& view,
                                            const SpectatorRules& rules, int32_t direction);
// index - 1, then down past the slots that are not live, stopping below the first live index.
int32_t previous_live_index(const mission::Mission& mission, int32_t& index);

}  // namespace zyn::windows
