// The map camera: keys, the right mouse button, the screen edges and the
// wheel steer it; each frame it drifts, turns and zooms by its speeds, which
// die away, stays within the map's limits, follows the followed party, and
// places the view, the map fog and the sound listener.

#include <algorithm>
#include <cmath>

#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/world_map/world_map.h"
#include "config/application_settings.h"
#include "core/context/game_context.h"
#include "core/math/math_constants.h"
#include "input/game_keys.h"
#include "input/input_state.h"
#include "resources/renderer/render_view.h"
#include "scene/scene.h"
#include "sound/sound_system.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget_viewport.h"
#include "ui/widgets/scene_view_widget.h"
#include "windows/map/map_camera_rules.h"
#include "windows/map/map_keys.h"
#include "windows/map/map_window.h"

namespace zyn::windows {

namespace {

constexpr float kMapPanZoomOffset = 10.0f;
constexpr float kMapKeyTurnSpeed = 1.1f;
constexpr float kMapEdgeTurnScale = 0.1f;
constexpr float kMapEdgeTurnLimit = 1.0f;
constexpr float kMapEdgeZoomScale = 0.1f;
constexpr float kMapEdgeZoomLimit = 2.0f;
constexpr float kMapMouseTurnExponent = 4.0f;
constexpr float kMapMouseTurnScale = 0.03f;
constexpr float kMapWheelZoomShare = 0.2f;
constexpr float kMapStepScale = 10.0f;  // speeds are per tenth of a second
// Below this speed the zoom is left alone, so a dying speed doesn't keep causing tiny steps and
// icon updates.
constexpr float kMapMinZoomSpeed = 0.00001f;
constexpr float kMapFollowLift = 1.0f;
constexpr float kMapFollowDeadShare = 0.05f;  // of the zoom
constexpr float kMapFollowClamp = 10.0f;
constexpr float kMapFollowGain = 4.0f;
constexpr float kMapFollowDamping = 2.0f;
constexpr float kMapEyeProbe = 0.5f;  // along the up row, below the eye
constexpr float kMapEyeClearance = 0.5f;
constexpr float kMapCameraNear = 0.2f;
constexpr float kMapCameraFar = 300.0f;
constexpr float kMapCameraFieldOfView = 0.6981317f;  // 40 degrees, vertical

bool map_key_down(int32_t code) { return input::input_state().is_key_down(code); }

core::Vec3 row_of(const core::Vec4& row) { return {row.x, row.y, row.z}; }

}  // namespace

// A campaign client would need its administrator level, which the client
// side does not keep yet: there the cheats stay off.
bool map_cheats_allowed()
{
    return core::game_context().network_mode == core::NetworkMode::single_player &&
           config::settings::general.bCheatMode;
}

// Only changes speeds; update_camera turns them into movement. While the command line is open,
// keys, mouse and wheel are ignored, but pushing the screen edge still turns the camera.
void MapWindow::camera_input(float dt)
{
    campaign::Game* g = campaign::game();
    input::InputState& input = input::input_state();
    const bool line_open = command_line_is_open();
    if (!line_open) {
        // These axes turn with the view, so the keys move relative to the screen. At yaw 0, right
        // is (1, 0) and forward is (0, 1); at a quarter turn they become (0, -1) and (1, 0).
        const float s = std::sin(-yaw);
        const float c = std::cos(-yaw);
        const core::Vec2 right(c, s);
        const core::Vec2 forward(-s, c);
        // Panning speeds up with distance, and the offset keeps it moving when zoomed in: zoom 30
        // at 0.02 s adds (30 + 10) * 0.02 = 0.8.
        const float k = (zoom + kMapPanZoomOffset) * dt;
        struct PanKey {
            int32_t key;
            core::Vec2 step;
        };
        const PanKey pans[] = {{kMapKeyMoveLeft, right * -k},
                               {kMapKeyMoveRight, right * k},
                               {kMapKeyMoveForward, forward * k},
                               {kMapKeyMoveBackward, forward * -k}};
        for (const PanKey& pan : pans) {
            if (!input::is_game_key_down(pan.key))
                continue;
            pan_velocity = pan_velocity + pan.step;
            // Steering the camera by hand lets go of the party it followed.
            if (g) {
                g->map_flags.party = g->main_party;
                g->map_flags.follow = 0;
            }
        }
        if (map_key_down(kMapRawKeypad1))
            yaw_speed += kMapKeyTurnSpeed * dt;
        if (map_key_down(kMapRawKeypad3))
            yaw_speed -= kMapKeyTurnSpeed * dt;
        // Cleared before the movement check below, so sideways movement in the same frame as the
        // press still counts as turning.
        if (input.is_key_pressed(kMapRightButton))
            mouse_turned = false;
    }
    const core::Vec2 edge = ui::ui_manager().edge_push_total;
    // An edge push of 5 gives 0.5, and from 10 upwards the rate stays at 1.
    yaw_speed += std::clamp(kMapEdgeTurnScale * edge.x, -kMapEdgeTurnLimit, kMapEdgeTurnLimit) * dt;
    if (line_open)
        return;
    if (input.mouse_dx != 0)
        mouse_turned = true;
    if (input.is_key_down(kMapRightButton)) {
        const float sensitivity = std::clamp(config::settings::input.fMouseSensitivity, 0.0f, 1.0f);
        // The response to sensitivity is exponential: 0 gives a factor of 0.03, and 1 gives about
        // 54.6 * 0.03 = 1.64.
        yaw_speed += std::exp(kMapMouseTurnExponent * sensitivity) * kMapMouseTurnScale * dt *
                     static_cast<float>(input.mouse_dx);
    }
    const int32_t wheel = input.mouse_dz;
    const float push = std::clamp(kMapEdgeZoomScale * edge.y, -kMapEdgeZoomLimit, kMapEdgeZoomLimit);
    if (push != 0.0f || wheel != 0) {
        // The edge push is held over time and so scaled by dt, while a wheel turn is a single
        // impulse that uses only its direction. Both scale with zoom, so each step feels alike
        // near and far.
        zoom_speed -= zoom * push * dt;
        if (wheel > 0)
            zoom_speed -= kMapWheelZoomShare * zoom;
        else if (wheel < 0)
            zoom_speed += kMapWheelZoomShare * zoom;
    }
}

// The order matters: speeds move the camera before they are damped, the zoom is settled before the
// pitch is derived from it, and the view is built only once the target has stopped moving for this
// frame.
void MapWindow::update_camera(float dt)
{
    campaign::Game* g = campaign::game();
    const MapCameraLimits limits = map_camera_limits();
    // At 0.02 s this is 0.2, so a pan speed of 1 covers 10 units per second.
    const float step = kMapStepScale * dt;
    camera_target.x += pan_velocity.x * step;
    camera_target.y += pan_velocity.y * step;
    yaw += yaw_speed * step;

    // Starts from the normal limit each frame, so the wider cheat limit holds only while both keys
    // are down.
    float largest_zoom = limits.max_zoom;
    if (!command_line_is_open() && map_key_down(kMapRawLeftCtrl) && map_key_down(kMapRawLeftShift) &&
        map_cheats_allowed()) {
        yaw = 0.0f;
        yaw_speed = 0.0f;
        largest_zoom = limits.max_zoom * kMapCheatZoomFactor;
    }
    if (std::fabs(zoom_speed) > kMapMinZoomSpeed) {
        const float before = zoom;
        zoom = step_map_zoom(zoom, zoom_speed * step, limits.min_zoom, largest_zoom);
        // Rescaling walks the whole party table, so it is done only when the zoom really changed.
        if (zoom != before)
            rescale_map_icons();
    }
    const float damping = map_camera_damping(dt);
    pan_velocity = pan_velocity * damping;
    yaw_speed *= damping;
    zoom_speed *= damping;
    const core::Vec2 kept = clamp_map_camera_target(core::Vec2(camera_target.x, camera_target.y), limits);
    camera_target.x = kept.x;
    camera_target.y = kept.y;
    pitch = map_camera_pitch(zoom, limits);

    if (g && g->map_flags.follow != 0) {
        // The followed party may have vanished since it was chosen, so its id is checked before
        // the lookup.
        const campaign::Party* followed = g->party_exists(g->map_flags.party) ? g->get_party(g->map_flags.party)
                                                                              : nullptr;
        if (followed) {
            core::Vec3 d(followed->position.x - camera_target.x, followed->position.y - camera_target.y,
                         followed->position.z + kMapFollowLift - camera_target.z);
            // Within 5% of the zoom there is no pull, which stops the camera trembling around its
            // goal; at zoom 40 that is 2 units.
            if (d.length() > zoom * kMapFollowDeadShare) {
                // Limits the pull from far away: 30 units off on one axis counts as 10, adding 10
                // * 4 * 0.02 = 0.8 to the velocity at 0.02 s.
                d = core::Vec3(std::clamp(d.x, -kMapFollowClamp, kMapFollowClamp),
                               std::clamp(d.y, -kMapFollowClamp, kMapFollowClamp),
                               std::clamp(d.z, -kMapFollowClamp, kMapFollowClamp));
                const float gain = kMapFollowGain * dt;
                follow_velocity.x += d.x * gain;
                follow_velocity.y += d.y * gain;
                follow_velocity.z += d.z * gain;
            }
        } else {
            follow_velocity = core::Vec4{0.0f, 0.0f, 0.0f, 0.0f};
        }
    }
    // Applied even when nothing is followed, so after letting go the camera glides to rest instead
    // of stopping dead.
    camera_target.x += follow_velocity.x * dt;
    camera_target.y += follow_velocity.y * dt;
    camera_target.z += follow_velocity.z * dt;
    const float follow_keep = 1.0f - kMapFollowDamping * dt;
    follow_velocity.x *= follow_keep;
    follow_velocity.y *= follow_keep;
    follow_velocity.z *= follow_keep;

    core::Position frame;
    frame.set_identity();
    frame.origin = core::Vec4{camera_target.x, camera_target.y, camera_target.z, 1.0f};
    frame.rotate_x(core::kHalfPi);
    frame.rotate_y(-yaw);
    frame.rotate_x(-pitch);
    const core::Vec3 up = row_of(frame.u);
    // The view looks against the up row, so moving the eye along it by zoom keeps the target in
    // the centre at that distance.
    core::Vec3 eye = row_of(frame.origin) + up * zoom;
    const core::Vec3 probe = eye - up * kMapEyeProbe;
    float ground = 0.0f;
    // The eye is only ever raised: over ground at 3 it stays at 3.5 or higher. Where no height is
    // found it keeps its place.
    if (campaign::get_map_ground_height(probe.x, probe.y, ground) && eye.z < ground + kMapEyeClearance)
        eye.z = ground + kMapEyeClearance;
    frame.origin = core::Vec4{eye.x, eye.y, eye.z, 1.0f};

    scene::Scene* map = campaign::map_scene();
    if (map && g) {
        const float density = map_fog_density(g->haze, g->cloudiness, zoom);
        resources::SceneEnvironment& fog = map->environment;
        fog.fog_on = true;
        fog.fog_start = 0.0f;
        // Packed with alpha in the top byte: channels 255, 128, 64 and 0 give 0xFF804000.
        fog.fog_color = map_fog_channel(g->map_fog.a) << 24 | map_fog_channel(g->map_fog.r) << 16 |
                        map_fog_channel(g->map_fog.g) << 8 | map_fog_channel(g->map_fog.b);
        fog.fog_end = map_fog_distance(density);
        fog.fog_density = density;
    }

    camera.frame = frame;
    camera.perspective = true;
    camera.near = kMapCameraNear;
    camera.far = kMapCameraFar;
    const core::Vec2 pixels = ui::back_buffer_pixels();
    // Half the view angle at the near plane gives 0.364 * 0.2 = 0.073; a 16:9 window widens that
    // to about 0.129. A window of zero height falls back to a square view and avoids dividing by
    // zero.
    const float top = std::tan(kMapCameraFieldOfView * 0.5f) * kMapCameraNear;
    camera.top = top;
    camera.bottom = -top;
    camera.right = pixels.y > 0.0f ? top * (pixels.x / pixels.y) : top;
    camera.left = -camera.right;
    camera.update_frustum();
    if (view && view->view)
        view->view->camera = camera;

    if (map) {
        map->camera_view_dir = core::Vec4{-frame.u.x, -frame.u.y, -frame.u.z, 0.0f};
        map->camera_position = frame.origin;
    }
    sound::set_sound_listener(frame, core::Vec3(0.0f, 0.0f, 0.0f));
}

void MapWindow::rescale_map_icons()
{
    campaign::Game* g = campaign::game();
    if (!g)
        return;
    g->map_zoom = map_icon_zoom(zoom);
    // A settlement's label is laid out for the map's zoom; a moving party's is not.
    campaign::PartyTable& parties = g->parties;
    // Ids can have gaps, so each one is checked before its party is fetched.
    for (int32_t id = parties.first_id(); id < parties.ids_issued(); parties.next_id(id)) {
        if (!g->party_exists(id))
            continue;
        campaign::Party& party = *g->get_party(id);
        // Only static parties that are on the map and carry a label need a new layout.
        if (party.map_entity && party.is_static() && (party.flags & campaign::kPartyNoLabel) == 0)
            party.label_dirty = true;
    }
}

}  // namespace zyn::windows
