// The face generator's preview: the troop's figure in a small scene of its
// own lit by a white point light, seen by a camera that orbits the head.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/math/light.h"
#include "input/input_state.h"
#include "resources/characters/agent_visual.h"
#include "resources/renderer/render_view.h"
#include "scene/entities/agent_visual_entity.h"
#include "scene/entities/entity.h"
#include "scene/scene.h"
#include "script/records/troop.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget_container.h"
#include "ui/widgets/scene_view_widget.h"
#include "ui/widgets/scroll_panel.h"
#include "windows/face/face_generator_window.h"

namespace zyn::windows {

namespace {

const core::Vec2 kFacePreviewExtentMin(-80.0f, -80.0f);
const core::Vec2 kFacePreviewExtentMax(80.0f, 80.0f);
const core::Color kFacePreviewAmbient(0.23f, 0.23f, 0.3f, 1.0f);
const core::Color kFacePreviewSecondary(0.03f, 0.3f, 0.13f, 1.0f);
const core::Vec2 kFaceViewPosition(0.05125f, 0.266875f);
const core::Vec2 kFaceViewExtent(0.45875f, 0.44f);
constexpr uint32_t kFaceViewBackground = 0xff201815u;
const core::Vec4 kFaceLightPosition(2.0f, 2.0f, 2.0f, 1.0f);
const core::Vec4 kFaceLightDirection(-1.0f, -1.0f, -1.0f, 0.0f);
constexpr float kFaceLightRadius = 10.0f;

constexpr float kFaceHeadHeight = 1.625f;  // metres above the figure's feet the camera turns round
constexpr float kFaceFieldOfView = 35.0f * std::numbers::pi_v<float> / 180.0f;
constexpr float kFaceCameraNear = 0.1f;
constexpr float kFaceCameraFar = 200.0f;
// Lower limit for height over width, applied in update_camera.
constexpr float kFaceMinimumAspect = 0.5f;
// Radians, about 61 degrees one way and 55 the other, so the orbit never passes over or under the
// head.
constexpr float kFacePitchMin = -1.0659099f;
constexpr float kFacePitchMax = 0.9566371f;
constexpr float kFaceDistanceMin = 0.5f;
constexpr float kFaceDistanceMax = 2.0f;
constexpr float kFaceKeyTilt = 1.1f;        // radians per second
constexpr float kFaceKeyZoom = 2.1f;        // metres per second
constexpr float kFaceWheelZoom = 0.00125f;  // metres per wheel count
constexpr float kFaceDragRate = 1.7f;       // per mouse count and second

constexpr int32_t kFaceKeypad5 = 0x4C;
constexpr int32_t kFaceKeypad2 = 0x50;
constexpr int32_t kFaceKeypadPlus = 0x4E;
constexpr int32_t kFaceKeypadMinus = 0x4A;
constexpr int32_t kFaceLeftButton = input::InputState::kFirstMouseButtonCode;
constexpr int32_t kFaceRightButton = input::InputState::kFirstMouseButtonCode + 1;

// Edges count as inside; position is the lower corner and extent_max the size.
bool inside(const ui::Widget& widget, core::Vec2 point)
{
    return point.x >= widget.position.x && point.x <= widget.position.x + widget.extent_max.x &&
           point.y >= widget.position.y && point.y <= widget.position.y + widget.extent_max.y;
}

}  // namespace

// Needs root to exist, as the view becomes its child. The window keeps the scene, and the view
// only points to it, so the scene has to outlive the view.
void FaceGeneratorWindow::build_preview()
{
    scene = std::make_unique<scene::Scene>(kFacePreviewExtentMin, kFacePreviewExtentMax, 0, 0, 0);
    scene->ambient_color = kFacePreviewAmbient;
    scene->secondary_color = kFacePreviewSecondary;
    auto light = std::make_unique<core::Light>();
    light->color = core::Color(1.0f, 1.0f, 1.0f, 1.0f);
    light->second_color = light->color;
    light->position = kFaceLightPosition;
    light->direction = kFaceLightDirection;
    light->radius = kFaceLightRadius;
    // The scene takes the light over; the local pointer is empty from here on.
    scene->add_light(std::move(light));

    auto view = std::make_unique<ui::SceneViewWidget>();
    view->scene = scene.get();
    view->set_position(kFaceViewPosition);
    view->set_extent(kFaceViewExtent);
    if (view->view) {
        view->view->clear_color = kFaceViewBackground;
        view->view->flags |= resources::kViewClearColor;
        view->view->scene = scene.get();
        // The view gets plain pointers to lights the scene owns, so a light must not be removed
        // while the view still lists it.
        for (const std::unique_ptr<core::Light>& light : scene->lights)
            view->view->lights.push_back(light.get());
    }
    // Ownership goes to the root; scene_view is a borrowed pointer to the same widget.
    scene_view = static_cast<ui::SceneViewWidget*>(&root->add_child(std::move(view)));
}

// Makes the figure anew from face_key, so it has to be called after the key changes for the change
// to show. It does nothing without a scene or with a negative subject.
void FaceGeneratorWindow::rebuild_character()
{
    if (!scene || subject < 0)
        return;
    if (character != nullptr) {
        // The old entity was built on the slots in m_slots, so it is removed before they are
        // replaced below.
        scene->remove_entity(character->id);
        character = nullptr;
    }
    m_slots = std::make_unique<resources::VisualSlots>();
    scene::AgentVisualRequest request;
    // The same troop index fills both fields of the request.
    request.agent = subject;
    request.troop_or_horse = subject;
    // The figure shows the face being made: the troop's key is the window's until Done.
    if (script::Troop* troop = script::find_troop(subject))
        troop->face_key_1 = face_key.words;
    character = scene::create_agent_visual_entity(*scene, request, *m_slots);
}

// Adjusts yaw, pitch and distance from keypad, wheel and drags; update_camera must follow to apply
// them. The limits come once at the end, so no input path can leave the range.
void FaceGeneratorWindow::handle_camera_input(float seconds)
{
    input::InputState& input = input::input_state();
    if (input.is_key_down(kFaceKeypad5))
        pitch -= kFaceKeyTilt * seconds;
    if (input.is_key_down(kFaceKeypad2))
        pitch += kFaceKeyTilt * seconds;
    if (input.is_key_down(kFaceKeypadPlus))
        distance -= kFaceKeyZoom * seconds;
    if (input.is_key_down(kFaceKeypadMinus))
        distance += kFaceKeyZoom * seconds;
    ui::UiManager& manager = ui::ui_manager();
    const bool over_preview = scene_view != nullptr && inside(*scene_view, manager.mouse_position);
    // Away from the preview the wheel scrolls the deform panel; over it, the wheel zooms instead,
    // so one turn never does both.
    if (!over_preview && manager.wheel_delta != 0 && deform_panel != nullptr)
        deform_panel->scroll_by_wheel(manager.wheel_delta);
    if (over_preview) {
        // A wheel step of 120 counts brings the camera 120 * 0.00125 = 0.15 metres nearer.
        distance -= static_cast<float>(manager.wheel_delta) * kFaceWheelZoom;
        // A drag can start only over the preview, but the flag then keeps it going when the mouse
        // leaves the view.
        if (input.is_key_pressed(kFaceRightButton))
            zooming = true;
        if (input.is_key_pressed(kFaceLeftButton))
            rotating = true;
    }
    // Releases are tested wherever the mouse is, otherwise a drag that ends outside the preview
    // would never stop.
    if (input.is_key_released(kFaceLeftButton))
        rotating = false;
    if (input.is_key_released(kFaceRightButton))
        zooming = false;
    const float dx = static_cast<float>(input.mouse_dx);
    const float dy = static_cast<float>(input.mouse_dy);
    if (rotating) {
        // Ten counts in a 0.02 s frame turn 0.34 radians. Yaw is left unlimited, so the camera can
        // circle the head freely.
        yaw += dx * seconds * kFaceDragRate;
        pitch -= dy * seconds * kFaceDragRate;
    }
    if (zooming)
        distance += dy * seconds * kFaceDragRate;
    pitch = std::clamp(pitch, kFacePitchMin, kFacePitchMax);
    distance = std::clamp(distance, kFaceDistanceMin, kFaceDistanceMax);
}

// Rebuilds the whole camera from yaw, pitch and distance, then copies it into the view if there is
// one.
void FaceGeneratorWindow::update_camera()
{
    core::Position frame;
    // An unrotated camera looks straight down; this quarter turn levels it, so the next rotation
    // goes round the vertical and the last one tilts it. The order matters, as each turn uses the
    // axes left by the one before.
    frame.rotate_x(std::numbers::pi_v<float> / 2.0f);
    frame.rotate_y(std::numbers::pi_v<float> - yaw);
    frame.rotate_x(pitch);
    // Steps back from the head point along u. As the camera looks along -u, the head stays in the
    // centre at any distance.
    frame.origin = core::Vec4(0.0f, 0.0f, kFaceHeadHeight, 1.0f) + frame.u * distance;
    camera.frame = frame;
    camera.perspective = true;
    float aspect = kFaceMinimumAspect;
    // The width test avoids a division by zero. The view's 0.44 / 0.45875 gives about 0.96, well
    // above the minimum.
    if (scene_view != nullptr && scene_view->extent_max.x > 0.0f)
        aspect = std::max(kFaceMinimumAspect, scene_view->extent_max.y / scene_view->extent_max.x);
    // Half the width of the near plane: tan(17.5 degrees) * 0.1, about 0.0315. The field of view
    // is therefore horizontal, and the aspect scales only top and bottom.
    const float e = std::tan(kFaceFieldOfView / 2.0f) * kFaceCameraNear;
    camera.left = -e;
    camera.right = e;
    camera.bottom = -e * aspect;
    camera.top = e * aspect;
    camera.near = kFaceCameraNear;
    camera.far = kFaceCameraFar;
    // Comes after the frame and the plane values are set, so the frustum is made from the new
    // ones.
    camera.update_frustum();
    if (scene_view != nullptr && scene_view->view)
        scene_view->view->camera = camera;
}

}  // namespace zyn::windows
