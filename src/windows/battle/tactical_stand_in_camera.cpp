// The stand-in battle camera: behind and above the player's agent, looking
// the way the agent faces and a little down, so that the field ahead and
// the armies on it are in view; over the field's centre while the player
// has no agent. The mission hears the frame (the sound listener, the
// agents' detail), and the scene view draws through it.

#include <algorithm>
#include <cmath>

#include "core/math/camera.h"
#include "core/math/math_constants.h"
#include "graphics/graphics_manager.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "resources/renderer/render_view.h"
#include "scene/scene.h"
#include "ui/widgets/scene_view_widget.h"
#include "windows/battle/tactical_parts.h"
#include "windows/battle/tactical_window.h"

namespace zyn::windows {

namespace {

constexpr float kStandInBehind = 7.0f;      // metres behind the agent
constexpr float kStandInAbove = 3.5f;       // metres above its eyes
constexpr float kStandInLookAhead = 25.0f;  // the point looked at, ahead of the agent
constexpr float kStandInFieldHeight = 40.0f;
constexpr float kStandInNear = 0.1f;
constexpr float kStandInFar = 800.0f;
constexpr float kStandInDefaultRatio = 0.75f;
constexpr float kStandInZoom = 1.0f;

}  // namespace

void StandInBattleCamera::update(TacticalWindow& window, float seconds)
{
    (void)seconds;
    mission::Mission* m = mission::mission();
    if (!m || !m->scene)
        return;
    core::Vec3 eye;
    core::Vec3 target;
    if (m->is_live_agent(m->player_agent)) {
        const mission::Agent& agent = m->get_agent(m->player_agent);
        const core::Vec3 at = agent.position.to_vec3();
        const core::Vec3 ahead{agent.facing.x, agent.facing.y, 0.0f};
        eye = at - ahead * kStandInBehind;
        eye.z = at.z + window.eye_height + kStandInAbove;
        target = at + ahead * kStandInLookAhead;
        target.z = at.z + window.eye_height * 0.5f;
    } else {
        target = core::Vec3{0.5f * (m->inner_bounds[0] + m->inner_bounds[2]),
                            0.5f * (m->inner_bounds[1] + m->inner_bounds[3]), 0.0f};
        eye = target + core::Vec3{0.0f, -kStandInFieldHeight, kStandInFieldHeight};
    }
    core::Vec3 look = target - eye;
    if (look.length() < 0.01f)
        look = core::Vec3{0.0f, 1.0f, 0.0f};
    look = look.normalized();
    const core::Vec3 side = look.cross(core::Vec3{0.0f, 0.0f, 1.0f}).normalized();
    const core::Vec3 up = side.cross(look);
    core::Camera& camera = window.camera;
    camera.frame.set_identity();
    camera.frame.s = core::Vec4{side.x, side.y, side.z, 0.0f};
    camera.frame.f = core::Vec4{up.x, up.y, up.z, 0.0f};
    camera.frame.u = core::Vec4{-look.x, -look.y, -look.z, 0.0f};
    camera.frame.origin = core::Vec4{eye.x, eye.y, eye.z, 1.0f};
    const platform::SurfaceDesc& screen = graphics::graphics_manager().back_buffer_desc;
    const float ratio = screen.width > 0 && screen.height > 0
                            ? static_cast<float>(screen.height) / static_cast<float>(screen.width)
                            : kStandInDefaultRatio;
    camera.set_perspective(std::clamp(window.field_of_view, 1.0f, 179.0f) * core::kDegreesToRadians, ratio,
                           kStandInNear, kStandInFar);
    window.camera_frame = camera.frame;
    if (window.scene_view)
        window.scene_view->view->camera = camera;
    m->set_camera_frame(camera.frame, kStandInZoom);
}

}  // namespace zyn::windows
