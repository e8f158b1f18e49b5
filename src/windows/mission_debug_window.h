#pragma once
// MissionDebugWindow (WindowId::mission_debug, "mission_debug"): looks into a
// running battle. It shows the mission's scene through a free camera, opens
// with the mission paused (P pauses and resumes), picks what lies under the
// mouse on a right click and, for an agent, shows its identity, position
// and AI state as tooltip lines and its remaining path on the navigation
// mesh. Ctrl+R goes back to the battle window. While it is open it runs
// the module's presentation "prsnt_zyn_mission_debug_window" (when the
// module has one), through which a module adds its own controls.
//
// What it picked is kept as the scene entity's id and the agent's id and
// looked up again each frame: an agent removed or a corpse faded away in
// the meantime leaves nothing to touch.
//
// Files: mission_debug_window.cpp (open, close, the frame, picking),
// mission_debug_info.cpp (the info lines and the path), mission_debug_camera.cpp
// (mouse look and the free camera).

#include <cstdint>

#include "core/math/camera.h"
#include "core/math/vec4.h"
#include "core/tasks/timer.h"
#include "ui/window_stack/game_window.h"
#include "ui/window_stack/presentation.h"

namespace zyn::scene {
class Entity;
}
namespace zyn::ui {
class SceneViewWidget;
class ScreenRoot;
class Widget;
}  // namespace zyn::ui

namespace zyn::windows {

class MissionDebugWindow final : public ui::GameWindow {
public:
    MissionDebugWindow();

    void close() override;
    void create() override;
    void update(float seconds) override;
    [[nodiscard]] bool is_top_level() const override { return true; }
    [[nodiscard]] bool shows_cursor() const override { return true; }
    // Moves the free camera by the game keys and hands its frame to the mission and the view.
    void update_camera(float dt);

    ui::ScreenRoot* screen_root = nullptr;  // the UI manager's; gone at its reset
    ui::Presentation presentation;          // stopped before the UI is reset under it
    ui::SceneViewWidget* scene_view = nullptr;
    ui::Widget* paused_label = nullptr;
    core::Camera camera;
    float field_of_view = 0.0f;  // radians
    core::Vec4 camera_position;
    float side_speed = 0.0f;     // along the camera's first axis
    float forward_speed = 0.0f;  // against its third
    float vertical_speed = 0.0f;
    int32_t picked_entity = -1;  // scene entity id, shown in red; -1 none
    core::Timer refresh_timer;   // application clock: since the info lines were last rebuilt
    int32_t selected_agent = -1;
    float field_of_view_degrees = 0.0f;  // the battle window's; scales the mouse rotation
    float yaw = 0.0f;
    float pitch = 0.0f;
    float yaw_rate = 0.0f;
    float pitch_rate = 0.0f;
    bool paused = false;  // the mission is not updated while set

private:
    void toggle_pause();
    void pick();
    void mouse_look(float dt);
    // The picked entity, when it is still in the mission's scene.
    [[nodiscard]] scene::Entity* find_picked_entity() const;
    // The info lines and the path of the selected agent (mission_debug_info.cpp).
    void show_agent_info();
    void show_agent_path(int32_t agent_id);
    void hide_path();
    // The path mesh keeps no geometry once the window closes; the entity stays with the mission.
    void clear_path();

    bool m_lines_due = false;
};

}  // namespace zyn::windows
