#pragma once
// Values the battle window keeps from one mission to the next. A new game
// brings back the view scale (reset_battle_window_state). Main thread only.

#include <cstdint>
#include <vector>

#include "core/math/vec4.h"
#include "core/tasks/timer.h"

namespace zyn::ui {

class Presentation;

// The tactical window's order menu as a script asks it to be redrawn: the
// window's update redraws the menu from these when the refresh mark is set.
struct OrderMenuRefresh {
    static constexpr int32_t kMenuClosed = -2;
    static constexpr int32_t kNoPage = -1;

    bool refresh = false;
    int32_t menu_state = kMenuClosed;
    int32_t menu_page = kNoPage;
    bool child_panel_visible = false;
    core::Timer timer;  // application clock; restarted with each refresh
};

struct BattleWindowState {
    static constexpr float kDefaultViewScale = 1.3f;

    BattleWindowState() { mission_end_timer.init(0); }

    bool player_inventory_changed = false;  // re-equip the player's agent when the battle window opens
    core::Timer mission_end_timer;          // multiplayer mission-end countdown; application clock
    bool mission_end_pending = false;
    bool slow_motion = false;  // battle frame time x 0.2 while set
    bool battle_key_toggle = false;
    float battle_view_scale = kDefaultViewScale;

    // The battle's free camera, which the mission debug window takes over
    // when it opens.
    static constexpr float kDefaultFieldOfViewDegrees = 75.0f;
    core::Vec4 camera_position;
    float camera_yaw = 0.0f;  // radians
    float camera_pitch = 0.0f;
    float camera_yaw_rate = 0.0f;
    float camera_pitch_rate = 0.0f;
    float field_of_view_degrees = kDefaultFieldOfViewDegrees;

    OrderMenuRefresh order_menu;
    int32_t script_value = 0;  // the in-battle window's value scripts read
    // The presentations scripts started over the battle; not owned (the in-battle window keeps them).
    std::vector<Presentation*> presentations;
};

BattleWindowState& battle_window_state();
// The view scale back to its default; the rest carries over.
void reset_battle_window_state();

}  // namespace zyn::ui
