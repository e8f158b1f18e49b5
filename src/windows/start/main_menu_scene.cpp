/*
 * Starts the mission that a module script asks for and shows it behind the main menu. The hook
 * leaves its request in the Game, and the game flow turns that into a running mission. A view is
 * then laid over the mission's scene, and each frame copies the scripted camera into it before the
 * mission advances. The mission is looked up afresh on each call, so a missing one makes these
 * steps do nothing.
 */
#include "windows/start/main_menu_scene.h"

#include <cmath>
#include <memory>

#include "campaign/flow/game_flow.h"
#include "campaign/game.h"
#include "mission/mission.h"
#include "resources/renderer/render_view.h"
#include "scene/scene.h"
#include "script/hooks/engine_hooks.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget_container.h"
#include "ui/widgets/scene_view_widget.h"
#include "windows/battle/camera/camera_frames.h"

namespace zyn::windows {

namespace {

constexpr float kMenuSceneWidth = 1.0f;
constexpr float kMenuSceneHeight = 0.75f;
// The first opening's camera: 100 degrees across the width, the height's
// extents three quarters of the width's.
constexpr float kFirstFieldOfView = 1.7453292f;
constexpr float kFirstHeightRatio = 0.75f;
constexpr float kFirstNear = 0.1f;
constexpr float kFirstFar = 800.0f;
// The camera that follows the mission's.
constexpr float kFollowNear = 0.05f;
constexpr float kFollowFar = 2000.0f;
constexpr float kDegreesToRadians = 3.14159265f / 180.0f;
constexpr uint32_t kMenuSceneClearColour = 0xFF000000;
constexpr int32_t kNoRequest = -1;

// The screen's width over its height as the UI lays it out.
float menu_scene_aspect()
{
    const core::Vec2 scale = ui::ui_manager().get_aspect_scale();
    // A scale of (1, 1) gives 1 / 0.75 = 1.333. A height scale of zero or less falls back to that
    // same ratio, which avoids dividing by zero.
    return scale.y > 0.0f ? scale.x / (scale.y * kMenuSceneHeight) : 1.0f / kMenuSceneHeight;
}

}  // namespace

bool MainMenuScene::start_requested_mission()
{
    (void)script::run_engine_script(script::kHookZynInitialWindowStart, 0, 0);
    // Fetched after the hook has run, because the script is what leaves the request in it.
    campaign::Game* game = campaign::game();
    // A negative site or template means no request; both must be set, and a mission object must
    // already exist.
    if (!game || game->request_site < 0 || game->request_template < 0 || !mission::mission())
        return false;
    campaign::GameFlow& flow = campaign::game_flow();
    // The flow has to know the template, site and value before start_mission runs.
    flow.set_mission(game->request_template, game->request_site, game->request_value);
    flow.start_mission();
    // Cleared once used, or the next opening would start the mission over again.
    game->request_site = kNoRequest;
    game->request_template = kNoRequest;
    return true;
}

ui::SceneViewWidget* MainMenuScene::create_view(ui::WidgetContainer& root, bool first_opening)
{
    // Reset first, so that after an early return the update finds no view and not one from an
    // earlier opening.
    view = nullptr;
    mission::Mission* m = mission::mission();
    if (!m || !m->scene)
        return nullptr;
    auto widget = std::make_unique<ui::SceneViewWidget>();
    // A bare pointer: the mission's scene must outlive this widget.
    widget->scene = m->scene.get();
    widget->set_position(core::Vec2(0.0f, 0.0f));
    widget->set_extent(core::Vec2(kMenuSceneWidth, kMenuSceneHeight));
    widget->view->flags |= resources::kViewClearColor | resources::kViewClearDepth;
    widget->view->clear_color = kMenuSceneClearColour;
    // The root takes ownership; the member only points at the widget.
    view = static_cast<ui::SceneViewWidget*>(&root.add_child(std::move(widget)));
    if (first_opening) {
        camera.set_perspective(kFirstFieldOfView, kFirstHeightRatio, kFirstNear, kFirstFar);
        camera.frame = camera_frame_from_mission(m->get_scripted_camera_frame());
        camera.update_frustum();
        view->view->camera = camera;
    } else {
        follow_mission_camera();
    }
    return view;
}

void MainMenuScene::follow_mission_camera()
{
    mission::Mission* m = mission::mission();
    if (!m || !view)
        return;
    // Squared up as a view frame: a mission camera's side axis points the
    // other way, which squaring the mission frame itself would turn round.
    camera.frame = camera_frame_from_mission(m->get_scripted_camera_frame());
    camera.frame.orthonormalize();
    camera.perspective = true;
    camera.near = kFollowNear;
    camera.far = kFollowFar;
    // Half the vertical angle gives the height at the near plane: 90 degrees gives tan(45) * 0.05
    // = 0.05, and an aspect of 1.333 makes the half width about 0.067.
    const float half_height = std::tan(m->get_scripted_camera_fov() * kDegreesToRadians * 0.5f) * kFollowNear;
    const float half_width = half_height * menu_scene_aspect();
    camera.top = half_height;
    camera.bottom = -half_height;
    camera.right = half_width;
    camera.left = -half_width;
    // Must follow the changes to the frame and extents, since the frustum is worked out from them.
    camera.update_frustum();
    view->view->camera = camera;
}

void MainMenuScene::update(float seconds)
{
    mission::Mission* m = mission::mission();
    if (!view || !m || !m->scene)
        return;
    // The camera is read before the mission runs, so the view shows the state the previous update
    // left.
    follow_mission_camera();
    view->view->show_tint(m->get_screen_tint_colour());
    m->update(seconds, true);
}

}  // namespace zyn::windows
