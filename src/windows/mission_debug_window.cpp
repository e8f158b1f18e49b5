/*
 * Runs the debug window from opening to closing: create builds a new UI root and takes the camera
 * over from the battle window's state, update runs each frame, and close removes the tint and the
 * path. In a frame the mission moves first unless paused, then one input action is handled, then
 * the agent's lines, the camera and the presentation follow. pick leaves its result in
 * picked_entity and selected_agent, which update reads; m_lines_due asks for new lines ahead of
 * the timer. The presentation must stop before each UI reset, because its root lives in that UI.
 */
#include "windows/mission_debug_window.h"

#include <cmath>
#include <memory>
#include <vector>

#include "core/context/script_registers.h"
#include "core/tasks/game_clock.h"
#include "input/input_state.h"
#include "mission/mission.h"
#include "resources/bodies/body.h"
#include "resources/bodies/body_contacts.h"
#include "resources/meshes/mesh.h"
#include "resources/renderer/render_view.h"
#include "scene/entities/entity.h"
#include "scene/scene.h"
#include "script/records/presentation_kind.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget_container.h"
#include "ui/widget_layout.h"
#include "ui/widgets/scene_view_widget.h"
#include "ui/widgets/widget_factories.h"
#include "ui/window_stack/battle_window_state.h"
#include "ui/window_stack/window_stack.h"

namespace zyn::windows {

namespace {

constexpr const char* kRootName = "mission_debug";
constexpr const char* kPausedText = "PAUSED";
constexpr float kPausedLabelX = 0.01f;
constexpr float kPausedLabelY = 0.01f;
constexpr float kPausedTextSize = 0.03f;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kOwnColour = 0xFFFFFFFF;  // Entity::set_color's "no tint"
constexpr float kViewWidth = 1.0f;
constexpr float kViewHeight = 0.75f;
constexpr float kOpeningFieldOfView = 1.7453293f;  // 100 degrees
constexpr float kOpeningHalfAngle = 0.8726646f;
constexpr float kOpeningNear = 0.1f;
constexpr float kOpeningFar = 800.0f;
constexpr float kPickRadius = 0.001f;

// Key codes of the input state.
constexpr int32_t kKeyP = 0x19;
constexpr int32_t kKeyR = 0x13;
constexpr int32_t kKeyLeftCtrl = 0x1D;
constexpr int32_t kKeyRightCtrl = 0x9D;
constexpr int32_t kRightMouseButton = input::InputState::kFirstMouseButtonCode + 1;

}  // namespace

MissionDebugWindow::MissionDebugWindow()
{
    mode = 0;
    refresh_timer.init(core::kApplicationClock);
}

void MissionDebugWindow::create()
{
    ui::UiManager& ui = ui::ui_manager();
    // Its root lives in the UI about to be reset.
    presentation.stop();
    ui.reset();
    paused = true;
    picked_entity = -1;
    m_lines_due = false;

    screen_root = &ui::create_screen_root(core::EngineString(kRootName), false);
    paused_label = &ui::create_text_widget(*screen_root, core::EngineString("paused"), core::EngineString(kPausedText),
                                           kPausedLabelX, kPausedLabelY, kPausedTextSize);
    paused_label->set_text_color(kRed);
    paused_label->show();

    auto view = std::make_unique<ui::SceneViewWidget>();
    mission::Mission* m = mission::mission();
    // Without a mission the view gets no scene, and pick returns early.
    view->scene = m ? m->scene.get() : nullptr;
    view->set_extent(core::Vec2(kViewWidth, kViewHeight));
    camera.perspective = true;
    field_of_view = kOpeningFieldOfView;
    camera.near = kOpeningNear;
    camera.far = kOpeningFar;
    // Half the width at the near plane: tan(50 degrees) * 0.1 is about 0.119, so the 100 degrees
    // are horizontal here. Top and bottom are 0.75 of that, about 0.089, to match the 1 by 0.75
    // view.
    const float x = std::tan(kOpeningHalfAngle) * kOpeningNear;
    camera.left = -x;
    camera.right = x;
    camera.bottom = -kViewHeight * x;
    camera.top = kViewHeight * x;
    camera.update_frustum();
    view->view->camera = camera;
    // Taken before the move, which hands ownership to the root and leaves the local pointer null.
    // It holds until the UI is reset.
    scene_view = view.get();
    screen_root->add_child(std::move(view));

    // Angles, turning rates and field of view carry on from the battle, so the view does not jump
    // on opening.
    const ui::BattleWindowState& battle = ui::battle_window_state();
    camera_position = battle.camera_position;
    yaw = battle.camera_yaw;
    pitch = battle.camera_pitch;
    yaw_rate = battle.camera_yaw_rate;
    pitch_rate = battle.camera_pitch_rate;
    field_of_view_degrees = battle.field_of_view_degrees;
    selected_agent = -1;

    // Started last, when the root already has its label and scene view.
    presentation.start(*screen_root, script::builtin_presentation_id(script::kPrsntMissionDebugWindow));
}

void MissionDebugWindow::close()
{
    presentation.stop();
    ui::ui_manager().reset();
    // The reset destroyed the root and its widgets. toggle_pause and pick test these pointers, so
    // they must not keep old addresses.
    screen_root = nullptr;
    scene_view = nullptr;
    paused_label = nullptr;
    clear_path();
    // The entity outlives this window in the mission's scene and would otherwise stay red.
    if (scene::Entity* entity = find_picked_entity())
        entity->set_color(kOwnColour);
    picked_entity = -1;
}

scene::Entity* MissionDebugWindow::find_picked_entity() const
{
    const mission::Mission* m = mission::mission();
    if (picked_entity < 0 || !m || !m->scene)
        return nullptr;
    return m->scene->find_entity(picked_entity);
}

void MissionDebugWindow::update(float seconds)
{
    mission::Mission* m = mission::mission();
    // Pausing holds back the mission alone; picking, the camera and the presentation go on.
    if (!paused && m)
        m->update(seconds, true);

    const input::InputState& keys = input::input_state();
    // One action per frame at most, with P ahead of the right click and that ahead of Ctrl+R.
    if (keys.is_key_pressed(kKeyP)) {
        toggle_pause();
    } else if (keys.is_key_pressed(kRightMouseButton)) {
        pick();
    } else if ((keys.is_key_down(kKeyLeftCtrl) || keys.is_key_down(kKeyRightCtrl)) && keys.is_key_pressed(kKeyR)) {
        ui::window_stack().switch_to(ui::WindowId::battle);
        // The battle window takes over, so the lines, camera and presentation are left out of this
        // frame.
        return;
    }

    constexpr float kRefreshSeconds = 1.0f;
    // The agent is checked each frame because only its id is kept. A request set while no live
    // agent is selected stays set until one is shown.
    if (m && m->is_live_agent(selected_agent) && (m_lines_due || refresh_timer.get_elapsed_seconds() > kRefreshSeconds))
        show_agent_info();

    mouse_look(seconds);
    update_camera(seconds);
    // The module's own controls for this window read the selected agent here.
    constexpr int32_t kSelectedAgentParam = 1;  // trigger parameter 2
    // Written before the presentation's update, so its scripts see this frame's choice; -1 means
    // no agent.
    core::script_registers().set_trigger_param(kSelectedAgentParam, selected_agent);
    presentation.update();
}

void MissionDebugWindow::toggle_pause()
{
    paused = !paused;
    if (paused_label) {
        if (paused)
            paused_label->show();
        else
            paused_label->hide();
    }
    // Asks for fresh lines in this same frame, without waiting for the timer.
    m_lines_due = true;
}

// Selects the nearest body under the mouse in two steps: a rough box query gathers candidates,
// then a thin capsule along the mouse ray is tested against each one.
void MissionDebugWindow::pick()
{
    mission::Mission* m = mission::mission();
    if (!m || !m->scene || !scene_view)
        return;
    scene::Scene& scene = *m->scene;
    core::Vec3 start;
    core::Vec3 end;
    scene_view->get_mouse_ray(start, end);
    const resources::CapsuleBody ray(kPickRadius, core::Vec4{start.x, start.y, start.z, 0.0f},
                                     core::Vec4{end.x, end.y, end.z, 0.0f});

    std::vector<scene::Entity*> along;
    // The ray may run in either direction on an axis, so the corners are sorted: a start x of 5
    // and an end x of 2 give low 2 and high 5.
    const core::Vec4 low{std::min(start.x, end.x), std::min(start.y, end.y), std::min(start.z, end.z), 0.0f};
    const core::Vec4 high{std::max(start.x, end.x), std::max(start.y, end.y), std::max(start.z, end.z), 0.0f};
    scene.gather_objects_between(low, high, along);
    scene::Entity* hit = nullptr;
    float nearest = 0.0f;
    for (scene::Entity* entity : along) {
        // The entity's own collision body comes first and the physics body stands in for it; an
        // entity with neither cannot be picked.
        const resources::Body* body = entity->collision_body ? entity->collision_body.get() : entity->physics_body;
        if (!body)
            continue;
        resources::Contact contact;
        if (resources::collide_bodies(ray, *body, 1, &contact, false) == 0)
            continue;
        // Squared distances order the same way as distances (9 < 16 as 3 < 4) and save the square
        // root.
        const float d = (contact.point - start).length_squared();
        if (!hit || d < nearest) {
            hit = entity;
            nearest = d;
        }
    }

    // The old selection is undone before the hit is looked at, so a click into empty space
    // deselects. It also has to come before the new tint, or picking the same entity again would
    // leave it untinted.
    if (scene::Entity* previous = find_picked_entity())
        previous->set_color(kOwnColour);
    ui::ui_manager().reset_tooltip(nullptr, true);
    hide_path();
    selected_agent = -1;
    picked_entity = -1;
    if (!hit)
        return;
    picked_entity = hit->id;
    hit->set_color(kRed);
    // Other entities only turn red; an agent's entity also carries the agent's id in owner_index,
    // which brings up the lines and the path.
    if (hit->kind == scene::kAgentEntityKind) {
        selected_agent = hit->owner_index;
        m_lines_due = true;
    }
}

}  // namespace zyn::windows
