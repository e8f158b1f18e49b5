#pragma once
// The live scene behind the main menu ([General] bMainMenuScene): the
// mission the module's "zyn_initial_window_start" script asks for (the
// scene and mission template that the scene-jumping operations leave in
// the Game), started through the game flow, shown through a scene view
// under the menu's widgets and watched through the mission's scripted
// camera. The mission keeps running while the menu opens other windows
// and comes back; only a start of a game ends it (the menu destroys the
// Game).

#include <cstdint>

#include "core/math/camera.h"

namespace zyn::ui {
class SceneViewWidget;
class WidgetContainer;
}  // namespace zyn::ui

namespace zyn::windows {

class MainMenuScene {
public:
    // Runs the module's hook; when the script left a scene and a mission
    // template in the Game, prepares and starts that mission and clears the
    // request. False when nothing was asked (the hook runs again at the
    // next opening).
    static bool start_requested_mission();

    // The scene view over the running mission's scene, at the top of the
    // screen 1 x 0.75, appended to the root; null without a mission scene.
    // The first opening's camera looks 100 degrees across; a later one
    // takes the mission camera's field of view at once.
    ui::SceneViewWidget* create_view(ui::WidgetContainer& root, bool first_opening);

    // One frame: the camera follows the mission's scripted camera, the
    // mission's screen tint is shown and the mission runs.
    void update(float seconds);

    ui::SceneViewWidget* view = nullptr;  // the UI manager's; gone at its reset
    core::Camera camera;

private:
    void follow_mission_camera();
};

}  // namespace zyn::windows
