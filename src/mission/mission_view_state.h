#pragma once
// The mission's scripted presentation states: the scripted camera move, the
// full-screen tint and the blend of the mission's time speed. Script
// operations set them; the battle window and the mission frame follow them.

#include <cstdint>

#include "core/math/position.h"
#include "core/tasks/timer.h"

namespace zyn::mission {

constexpr float kDefaultFieldOfView = 75.0f;  // degrees

struct ScriptedCamera {
    int32_t mode = 0;  // 0 none
    core::Position from_frame;
    core::Position to_frame;
    int32_t followed_object = -1;                    // -1 none
    int32_t second_object = -1;                      // the agent the camera looks at, -1 none
    int32_t look_value = 0;                          // what a script gave with the agent it looks at
    float from_field_of_view = kDefaultFieldOfView;  // degrees
    float to_field_of_view = kDefaultFieldOfView;
    float duration = 0.0f;  // seconds
    core::Timer timer;      // mission clock
    int32_t easing = 0;
    // A second value scripts blend the same way (single player only).
    float value2 = 0.0f;
    float target_value2 = 0.0f;
    float value2_duration = 0.0f;  // seconds; 0: none runs
    core::Timer value2_timer;      // mission clock
    bool second_flag = false;      // set by a networked game's scripts
};

struct ScreenTint {
    uint32_t colour = 0;         // ARGB now
    uint32_t target_colour = 0;  // ARGB
    float duration = 0.0f;       // seconds
    core::Timer timer;           // mission clock
};

struct TimeSpeed {
    float factor = 1.0f;  // mission time per real time
    float target_factor = 1.0f;
    core::Timer timer;      // mission clock
    float duration = 0.0f;  // seconds of the transition
};

}  // namespace zyn::mission
