#pragma once
// The battle window's view and control state that its camera, its player
// input, its order menu and its action target share from frame to frame.
// The tactical window keeps one and hands it to each step; the steps keep
// nothing else between frames.

#include <array>
#include <cstdint>

#include "core/math/position.h"
#include "core/math/vec2.h"
#include "core/math/vec3.h"
#include "core/tasks/timer.h"

namespace zyn::scene {
class Entity;
}

namespace zyn::windows {

// spectator_mode
constexpr int32_t kSpectatingOwnAgent = -1;
constexpr int32_t kSpectatorFreeCamera = 0;
constexpr int32_t kSpectatorFollowAgent = 1;

// order_menu_state
constexpr int32_t kOrderMenuClosed = -2;
constexpr int32_t kOrderMenuTopPage = -1;
constexpr int32_t kOrderMenuMovementPage = 0;
constexpr int32_t kOrderMenuFormationPage = 1;
constexpr int32_t kOrderMenuFirePage = 2;
constexpr int32_t kOrderMenuWeaponPage = 3;

// target_kind
constexpr int32_t kTargetNone = -1;
constexpr int32_t kTargetPerson = 1;
constexpr int32_t kTargetHorse = 2;
constexpr int32_t kTargetDismount = 3;
constexpr int32_t kTargetContainer = 5;
constexpr int32_t kTargetPassage = 6;
constexpr int32_t kTargetItem = 7;
constexpr int32_t kTargetLeaveArea = 8;
constexpr int32_t kTargetUsableProp = 9;
constexpr int32_t kTargetDestructibleProp = 10;

constexpr float kStartLookPitch = -0.2f;
constexpr float kStartEyeHeight = 1.6f;
constexpr float kStartFieldOfView = 75.0f;

struct BattleViewState {
    // The camera.
    core::Position camera_frame;                   // rows: right, up, back; the view looks along -back
    core::Vec3 camera_focus{0.0f, 0.0f, 10.0f};    // the smoothed point the third-person camera looks at
    core::Vec3 head_point{-1e6f, -1e6f, -1e6f};    // the smoothed first-person head, in entity coordinates
    float extra_camera_distance = 0.0f;            // added to the player's camera distance
    float eye_height = kStartEyeHeight;            // of the third-person focus above the followed agent
    float camera_distance = 1.3f;                  // the third-person distance after the wall test
    core::Vec3 ghost_camera_velocity;              // the free camera's speed in camera axes
    float field_of_view = kStartFieldOfView;       // degrees
    float last_projection_angle = 1.3089969f;      // radians, as the camera step last set it
    int32_t spectator_mode = kSpectatingOwnAgent;  // -1 own agent, 0 free camera, 1..3 following
    int32_t spectated_agent = -1;                  // the agent the camera follows
    int32_t spectator_cycle_start = -1;            // where the next spectator search starts
    int32_t spectator_choice = -1;                 // the agent chosen with the spectator keys

    // The look.
    float look_yaw = 0.0f;
    float look_pitch = kStartLookPitch;
    core::Vec2 look_velocity;  // yaw, then pitch
    float saved_look_yaw = 0.0f;
    float saved_look_pitch = kStartLookPitch;
    bool free_look_active = false;
    float zoom = 0.0f;         // 0..1
    float scene_zoom = 0.0f;   // the scene view's zoom parameter, 8 x zoom
    float scene_focus = 0.0f;  // the scene view's focus parameter, 0..1

    // The crosshair's three parts, then the attack arrows up, right, down, left.
    std::array<float, 7> indicator_opacity{};

    // The action target.
    core::Timer target_refresh_timer;
    int32_t target_kind = kTargetNone;
    int32_t target_id = -1;
    bool target_usable = false;

    // The order menu and the order flag.
    core::Timer order_flag_hold_timer;
    bool order_flag_holding = false;
    scene::Entity* order_flag_entity = nullptr;  // owned by the mission's scene
    // This frame's aim ray met a point near enough for the order flag to stand on.
    bool order_flag_aimed = false;
    int32_t order_menu_state = kOrderMenuClosed;
    int32_t order_menu_chosen_line = -1;
    bool order_menu_refresh = false;
    core::Timer order_menu_fade_timer;

    core::Timer forward_press_timer;
    core::Timer previous_forward_press_timer;
};

}  // namespace zyn::windows
