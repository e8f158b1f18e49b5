#pragma once
// The aiming reticle and the attack-direction arrows: while the player's
// agent holds a ranged weapon three parts float in front of the camera and
// open or close with the weapon's spread; with a melee weapon one of four
// arrows round the screen's centre shows the attack or block direction.
// The seven entities are the mission's; this step only fades, colours and
// places them.

#include <array>
#include <cstdint>

#include "core/math/camera.h"
#include "core/math/position.h"
#include "windows/battle/battle_view_state.h"

namespace zyn::mission {
class Mission;
}

namespace zyn::windows {

enum BattleIndicator : int32_t {
    kIndicatorCrosshairUp = 0,
    kIndicatorCrosshairLeft = 1,
    kIndicatorCrosshairRight = 2,
    kIndicatorArrowUp = 3,
    kIndicatorArrowRight = 4,
    kIndicatorArrowDown = 5,
    kIndicatorArrowLeft = 6,
    kIndicatorCount = 7,
};
constexpr int32_t kCrosshairPartCount = 3;

constexpr float kCrosshairShown = 0.9f;
constexpr float kArrowShown = 0.7f;

struct CrosshairFrame {
    float frame_seconds = 0.0f;  // the application clock's last step
    bool snowy = false;          // a snow scene draws the reticle darker
};

// One frame of an indicator's fade towards its target: crosshair parts at
// 0.5 a second (rising 1.2 times faster), arrows at 2.5.
[[nodiscard]] float fade_indicator(int32_t indicator, float opacity, float target, float seconds);
// The indicator's colour at that opacity.
[[nodiscard]] uint32_t indicator_colour(int32_t indicator, float opacity, bool alert, bool snowy);
// The arrow of attack direction 0..3 (thrust shows down, overswing up); -1 for others.
[[nodiscard]] int32_t arrow_of_direction(int32_t direction);
// The reticle's opening: the shot's cone over the view's field of view.
[[nodiscard]] float crosshair_spread(float spread_angle, float field_of_view_degrees);
// Where the indicator floats for the camera: 5 in front of it, offset on
// the screen's axes, its axes scaled with the projection's angle (radians).
[[nodiscard]] core::Position indicator_frame(int32_t indicator, const core::Position& camera_frame,
                                             float projection_angle, float spread);
void update_crosshair(mission::Mission& mission, BattleViewState& view, const core::Camera& camera,
                      const CrosshairFrame& frame);

}  // namespace zyn::windows
