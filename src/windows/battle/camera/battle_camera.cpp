// The battle camera's frame step: the target, its distance and height, the
// view it gets, the scripted camera's blend, and the projection.

#include "windows/battle/camera/battle_camera.h"

#include <algorithm>
#include <cmath>

#include "config/battle_settings.h"
#include "core/math/interpolation.h"
#include "core/math/math_constants.h"
#include "input/game_keys.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "resources/bodies/body.h"
#include "script/items/item_kind.h"
#include "resources/bodies/body_contacts.h"
#include "scene/grid_cell.h"
#include "scene/entities/entity.h"
#include "scene/scene.h"
#include "windows/battle/camera/camera_frames.h"
#include "windows/battle/input/battle_game_keys.h"
#include "windows/battle/input/player_input.h"

namespace zyn::windows {

namespace {

constexpr float kEditModeStep = 0.01f;
constexpr float kRunawayCameraHeight = 9999.9f;
constexpr float kUnknownGround = 9999.0f;
constexpr float kFreeCameraAboveGround = 0.5f;
constexpr float kFreeCameraResetHeight = 10.0f;
constexpr float kRunawayReset = 0.1f;
constexpr float kMountedExtraDistance = 0.1f;
constexpr float kMountedEyeScale = 1.35f;
constexpr float kMountedEyeLift = 1.0f;
constexpr float kStandingEyeScale = 1.6f;
constexpr float kCrouchingShare = 1.1f;
constexpr float kFreeLookMountedEye = 1.1f;
constexpr float kFreeLookFootEye = 0.8f;
constexpr float kFreeLookMountedDistance = 1.0f;
constexpr float kFreeLookFootDistance = 0.5f;
constexpr float kFreeLookRate = 3.0f;
constexpr float kEyeHeightRate = 1.5f;
constexpr float kExtraDistanceRate = 1.0f;
constexpr float kFocusEaseRate = 5.0f;
constexpr int32_t kFallingAction = 140;
constexpr float kMaxCameraLift = 1.5f;
constexpr float kCameraLiftShare = 0.37f;
constexpr float kWallTestReach = 1.25f;
constexpr float kWallTestDrop = 0.25f;
constexpr float kWallTestBack = 0.4f;
constexpr float kWallTestRadius = 0.00001f;
constexpr uint32_t kWallTestSkipped = 0x1318114;
constexpr float kWallTestStart = 10000000.0f;
constexpr int32_t kHeadBone = 9;
constexpr int32_t kHorseCameraOnlyRanged = 1;
constexpr int32_t kHorseCameraUnlessRanged = 2;
constexpr int32_t kHorseCameraAlways = 3;
constexpr float kHeadSnapDistance = 1.0f;
constexpr float kHeadEaseRate = 200.0f;
constexpr float kEyeAboveHead = 0.15f;
constexpr float kEyeBeforeHead = 0.02f;
constexpr float kDegreesToRadians = 0.0174533f;
constexpr float kMissionZoomBase = 75.0f;

[[nodiscard]] core::Vec3 to3(const core::Vec4& v) { return v.to_vec3(); }
[[nodiscard]] core::Vec4 to4(const core::Vec3& v) { return core::Vec4{v.x, v.y, v.z, 0.0f}; }

[[nodiscard]] bool followable_slot(const mission::Mission& mission, int32_t id)
{
    return mission.is_live_agent(id) && can_be_followed(mission.get_agent(id));
}

[[nodiscard]] float standing_eye_height(const mission::Agent& agent)
{
    return agent.scale * kStandingEyeScale * (agent.crouching != 0 ? kCrouchingShare : 1.0f);
}

[[nodiscard]] float mounted_eye_height(const mission::Agent& agent)
{
    // The rider's own scale plays no part: a horse of scale 1.1 gives 1.1 x 1.35 + 1 = 2.485.
    return agent.get_mount().scale * kMountedEyeScale + kMountedEyeLift;
}

[[nodiscard]] float ground_below(const mission::Mission& mission, const core::Vec4& point)
{
    float height = kUnknownGround + 1.0f;
    if (!mission.scene)
        return height;
    resources::FaceBody* face = nullptr;
    mission.scene->find_ground_below(to3(point), height, face);
    return height;
}

// The free camera starts from a sane previous frame: not at a runaway
// height, and not below the ground.
void prepare_free_camera(const mission::Mission& mission, BattleViewState& view, core::Position& previous)
{
    // The flight starts from previous, so the correction has to go there as well as into the view.
    // A height of 10010, as reset_free_camera gives without a scene, is over the limit and comes
    // back to 10.1.
    if (previous.origin.z > kRunawayCameraHeight) {
        const core::Vec4 reset{kRunawayReset, kRunawayReset, kFreeCameraResetHeight + kRunawayReset, 0.0f};
        previous.origin = reset;
        view.camera_frame.origin = reset;
    }
    // Measured after the reset above, under the corrected point. With ground at 3 a camera at 2 is
    // lifted to 3.5, and one at 4 stays.
    const float ground = ground_below(mission, previous.origin);
    if (ground < kUnknownGround && previous.origin.z < ground + kFreeCameraAboveGround)
        previous.origin.z = ground + kFreeCameraAboveGround;
}

int32_t choose_target(const mission::Mission& mission, BattleViewState& view, const BattleCameraFrame& frame,
                      core::Position& previous)
{
    // Outside multiplayer the answer is the player's agent even when it is no longer live;
    // update_camera makes the live test itself before it follows.
    if (!mission.multiplayer_mission) {
        view.spectator_mode = kSpectatingOwnAgent;
        return mission.player_agent;
    }
    if (followable_slot(mission, mission.player_agent)) {
        view.spectator_mode = kSpectatingOwnAgent;
        return mission.player_agent;
    }
    // In multiplayer the order is own agent, the agent picked by key, the one followed so far,
    // then a search. A pick needs to last one frame only: update_camera stores it as
    // spectated_agent and clears it, and the test below finds it from then on.
    if (followable_slot(mission, view.spectator_choice))
        return view.spectator_choice;
    if (followable_slot(mission, view.spectated_agent))
        return view.spectated_agent;
    const SpectatorRules& rules = frame.spectator;
    // Reached with this mode when the own agent can no longer be followed. With the rules on,
    // follow_only gives mode 1 or 0; otherwise camera_type is the mode itself. Clearing
    // spectated_agent makes a free camera start without a target.
    if (view.spectator_mode == kSpectatingOwnAgent) {
        view.spectator_mode = rules.rules_on ? (rules.follow_only ? 1 : 0) : rules.camera_type;
        view.spectated_agent = -1;
    }
    int32_t candidate = -1;
    if (view.spectator_mode == kSpectatorFreeCamera)
        candidate = view.spectated_agent >= 0 ? next_spectator_target(mission, view, rules, 1) : -1;
    else if (view.spectator_mode >= 1 && view.spectator_mode <= 3)
        candidate = next_spectator_target(mission, view, rules, 1);
    if (!followable_slot(mission, candidate) || view.spectator_mode == kSpectatorFreeCamera)
        prepare_free_camera(mission, view, previous);
    return candidate;
}

void set_distance_and_height(const mission::Mission& mission, BattleViewState& view, int32_t target)
{
    // Only a change of target sets the values at once; with the same target follow_third_person
    // eases them, and setting them here would undo that in each frame.
    if (target == view.spectated_agent)
        return;
    if (mission.is_live_agent(target)) {
        const mission::Agent& agent = mission.get_agent(target);
        if (agent.has_mount()) {
            view.extra_camera_distance = kMountedExtraDistance;
            view.eye_height = mounted_eye_height(agent);
        } else {
            view.extra_camera_distance = 0.0f;
            view.eye_height = standing_eye_height(agent);
        }
    } else {
        view.extra_camera_distance = 0.0f;
        view.eye_height = kStartEyeHeight;
    }
}

// Whether a rider's first-person view turns with the horse: [Battle]
// iHorseCameraMode 3 always, 2 unless a ranged weapon is in hand, 1 only with one.
bool horse_turns_camera(const mission::Agent& rider)
{
    const script::ItemKind* weapon = rider.get_wielded_item(0).find_kind();
    const bool ranged = weapon && weapon->is_ranged_weapon();
    switch (config::settings::battle.iHorseCameraMode) {
    case kHorseCameraAlways:
        return true;
    case kHorseCameraUnlessRanged:
        return !ranged;
    case kHorseCameraOnlyRanged:
        return ranged;
    default:
        return false;
    }
}

bool head_carries_camera(const mission::Agent& agent)
{
    const int32_t lower = agent.channels[mission::kLowerChannel].action;
    const mission::ActionTable& actions = agent.get_actions();
    return lower >= 0 && lower < actions.count() && (actions.get(lower).flags & mission::kActionHeadCamera) != 0;
}

void follow_first_person(mission::Agent& agent, BattleViewState& view, const core::Position& previous, float dt)
{
    // Without an entity there is no frame to work from; the previous view is put back because
    // update_camera has already set camera_frame to identity.
    if (!agent.entity) {
        view.camera_frame = previous;
        return;
    }
    if (agent.has_mount() && horse_turns_camera(agent))
        view.look_yaw += agent.get_mount().turn_rate * dt;
    const core::Position entity_frame = agent.entity->get_frame();
    const core::Position head = agent.get_bone_frame(kHeadBone);
    // An action that moves the whole body (a fall, a stumble) takes the
    // view with the head, turned to look out of the face.
    if (head_carries_camera(agent)) {
        view.camera_frame = head;  // the agent's bone frames are in the world already
        view.camera_frame.orthonormalize();
        view.camera_frame.rotate_y(core::kPi);
        view.camera_frame.origin += view.camera_frame.f * kEyeAboveHead;
        return;
    }
    // Easing in the entity's own coordinates smooths only the head's movement against the body, so
    // the agent's walk or ride adds no lag.
    const core::Vec3 h = to3(entity_frame.transform_to_local(head).origin);
    const core::Vec3 gap = h - view.head_point;
    const float d = gap.length();
    // The share of the gap grows with the gap: 0.05 at dt 0.016 closes 0.05 x 0.016 x 200 = 16
    // percent, and 0.5 would give 1.6 and is clamped to the whole. Beyond 1.0 the point jumps, as
    // on the first frame, when it still holds its start of -1e6.
    if (d <= kHeadSnapDistance)
        view.head_point += gap * std::clamp(d * dt * kHeadEaseRate, 0.0f, 1.0f);
    else
        view.head_point = h;
    // The axes come from the look angles and only the origin from the head, so a nodding animation
    // does not tilt the view. u points back, so subtracting it moves the eye forward.
    view.camera_frame = look_rotation(view.look_yaw, view.look_pitch);
    view.camera_frame.origin = to4(entity_frame.transform_point(view.head_point)) +
                               view.camera_frame.f * kEyeAboveHead - view.camera_frame.u * kEyeBeforeHead;
}

// How far the camera may stand behind the focus before the first wall on the way.
float wall_distance(const mission::Mission& mission, const core::Vec4& o, const core::Vec4& b, float d)
{
    if (!mission.scene)
        return d;
    const core::Vec3 dir = (to3(b) - to3(o)).normalized();
    const core::Vec4 e = o - to4(dir) * kWallTestBack;
    resources::CachedCapsuleBody capsule(kWallTestRadius, b, e);
    static scene::BodyList found;  // the query's own storage: no allocation per frame
    // found is static and still holds the last call's bodies; since it is shared, this function
    // cannot run on two threads at once.
    found.count = 0;
    const core::Vec4 low{std::min(o.x, b.x), std::min(o.y, b.y), std::min(o.z, b.z), 0.0f};
    const core::Vec4 high{std::max(o.x, b.x), std::max(o.y, b.y), std::max(o.z, b.z), 0.0f};
    mission.scene->collect_objects_in_rect(low, high, kWallTestSkipped, found);
    float best = kWallTestStart;
    float allowed = d;
    for (resources::Body* body : found) {
        // Only a face has the single normal the test below reads; the static_cast there depends on
        // this check.
        if (body->type() != resources::BodyType::face)
            continue;
        resources::Contact contact;
        int32_t counter = 0;
        resources::collide_bodies_recursive(capsule, *body, 1, &contact, counter, false);
        if (counter == 0)
            continue;
        const core::Vec3 gap = contact.point - to3(b);
        const float q = gap.length_squared();
        // dir runs from the camera to the far end b, so a positive c means the face looks towards
        // b's side; faces turned the other way do not shorten the distance. Among the rest the
        // contact nearest to b decides, compared by squared distance.
        const float c = static_cast<const resources::FaceBody*>(body)->normal.dot3(dir);
        if (c > 0.0f && q < best) {
            best = q;
            allowed = allowed_camera_distance(q, c);
        }
    }
    return allowed;
}

void follow_third_person(const mission::Mission& mission, mission::Agent& agent, BattleViewState& view,
                         const BattleCameraFrame& frame, float dt)
{
    const bool mounted = agent.has_mount();
    // Free look lowers the eye and draws the camera back at the same rate: on foot at dt 0.02 an
    // eye of 1.6 goes 6 percent of the way to 0.8, to 1.552. Once the key is up, the slower rates
    // of 1.5 and 1 bring both back. During text entry the key is ignored.
    if (input::is_game_key_down(kKeyFreeLook) && !frame.text_entry) {
        const float eye = mounted ? kFreeLookMountedEye : kFreeLookFootEye;
        const float extra = mounted ? kFreeLookMountedDistance : kFreeLookFootDistance;
        view.eye_height += (eye - view.eye_height) * dt * kFreeLookRate;
        view.extra_camera_distance += (extra - view.extra_camera_distance) * dt * kFreeLookRate;
    } else {
        const float eye = mounted ? mounted_eye_height(agent) : standing_eye_height(agent);
        const float extra = mounted ? kMountedExtraDistance : 0.0f;
        view.eye_height += (eye - view.eye_height) * dt * kEyeHeightRate;
        view.extra_camera_distance += (extra - view.extra_camera_distance) * dt * kExtraDistanceRate;
    }
    if (agent.entity) {
        const core::Vec4& at = agent.entity->get_frame().origin;
        // On a client the server's correction moves the position at once and
        // the body follows over a few frames: the view keeps to the body.
        const core::Vec3 focus{at.x, at.y, agent.position.z + view.eye_height + agent.visual_offset.z};
        const int32_t lower = agent.channels[mission::kLowerChannel].action;
        const int32_t requested = agent.channels[mission::kLowerChannel].requested;
        // In a fall the focus covers only part of the gap, 5 x 0.02 = a tenth at dt 0.02, so the
        // view trails the body; otherwise it sits on the focus exactly. The requested action
        // counts too, so the easing begins before the fall is the running action.
        if (agent.ragdoll.index >= 0 || lower == kFallingAction || requested == kFallingAction)
            view.camera_focus += (focus - view.camera_focus) * (dt * kFocusEaseRate);
        else
            view.camera_focus = focus;
    }
    float yaw = view.look_yaw;
    const SpectatorRules& rules = frame.spectator;
    const bool dead_player_view = rules.rules_on ? rules.follow_view : rules.camera_type == 3;
    if (!mission.is_live_agent(mission.player_agent) && dead_player_view)
        yaw = agent.look.yaw;
    view.camera_frame = look_rotation(yaw, view.look_pitch);
    view.camera_frame.orthonormalize();
    const core::Vec4 back = view.camera_frame.u;
    const core::Vec4 up = view.camera_frame.f;
    const float d = view.extra_camera_distance + battle_input_globals().camera_distance_setting;
    // Beyond 1.5 more distance adds no more height. With d = 2, m is 1.5: the wanted place o is 2
    // behind the focus and 0.37 x 1.5 = 0.555 above it, and the far end b lies 0.5 in front and
    // 0.18 above.
    const float m = std::min(d, kMaxCameraLift);
    const core::Vec4 o = to4(view.camera_focus) + back * d + up * (kCameraLiftShare * m);
    const core::Vec4 a = o - back * d;
    const core::Vec4 b = o - back * (kWallTestReach * d) - up * (kWallTestDrop * m);
    view.camera_distance = ease_camera_distance(view.camera_distance, wall_distance(mission, o, b, d), dt);
    // a lies over the focus along the camera's up axis, so a wall shortens the distance along back
    // while the lift stays as it was.
    view.camera_frame.origin = a + back * view.camera_distance;
}

void fly_ghost_camera(BattleViewState& view, const BattleCameraFrame& frame, const core::Position& previous, float dt)
{
    view.camera_frame = look_rotation(view.look_yaw, view.look_pitch);
    view.camera_frame.origin = previous.origin;
    // The view still turns, but the position and the stored velocity are held while the keys
    // belong to a text field or to a shown cursor; edit mode flies even with the cursor shown.
    if (frame.text_entry || (!frame.edit_mode && frame.shows_cursor))
        return;
    const config::settings::BattleSettings& battle = config::settings::battle;
    GhostCameraTuning tuning{battle.fGhostModeCameraAcceleration, battle.fGhostModeCameraMaxSpeed,
                             battle.fGhostModeCameraDamping};
    GhostCameraKeys keys;
    keys.forward = input::is_game_key_down(kKeySpectatorForward);
    keys.backward = input::is_game_key_down(kKeySpectatorBackward);
    keys.left = input::is_game_key_down(kKeySpectatorLeft);
    keys.right = input::is_game_key_down(kKeySpectatorRight);
    keys.faster = input::is_game_key_down(kKeySpectatorFaster);
    keys.slower = input::is_game_key_down(kKeySpectatorSlower);
    step_ghost_camera(view.ghost_camera_velocity, keys, tuning, dt);
    view.camera_frame.origin = ghost_camera_origin(previous.origin, view.camera_frame, view.ghost_camera_velocity, dt);
}

// The scripted camera; false once the script's camera has let go.
bool run_scripted_camera(mission::Mission& mission, BattleViewState& view, float& fov)
{
    mission::ScriptedCamera& script = mission.scripted_camera;
    // A duration of 0 means the script's camera stands at from_frame; the test also keeps the
    // division below from a zero.
    if (script.duration <= 0.0f) {
        view.camera_frame = camera_frame_from_mission(script.from_frame);
        fov = script.from_field_of_view;
    } else {
        const float t = camera_ease(script.timer.get_elapsed_seconds() / script.duration, script.easing);
        if (t < 1.0f) {
            view.camera_frame = camera_frame_from_mission(core::lerp_position(script.from_frame, t, script.to_frame));
            fov = script.from_field_of_view * (1.0f - t) + script.to_field_of_view * t;
        } else {
            // On arrival the target becomes the start and the duration 0, so later frames take the
            // resting branch above and show the same view.
            script.from_frame = script.to_frame;
            script.from_field_of_view = script.to_field_of_view;
            script.duration = 0.0f;
            view.camera_frame = camera_frame_from_mission(script.from_frame);
            fov = script.from_field_of_view;
        }
    }
    view.camera_frame.orthonormalize();
    return script.mode != 0;
}

// While a script's transition back runs, the view blends from its target
// into the player's; the mission camera then starts from the view.
void blend_back_and_write(mission::Mission& mission, BattleViewState& view, float& fov)
{
    mission::ScriptedCamera& script = mission.scripted_camera;
    if (script.duration > 0.0f) {
        // Here t runs from the script's target to the player's view, which is worked out anew each
        // frame: with 45 and 75 degrees and t = 0.25 the angle is 45 x 0.75 + 75 x 0.25 = 52.5.
        const float t = camera_ease(script.timer.get_elapsed_seconds() / script.duration, script.easing);
        if (t < 1.0f) {
            const core::Position r = camera_frame_from_mission_target(script.to_frame);
            view.camera_frame = core::lerp_position(r, t, view.camera_frame);
            fov = script.to_field_of_view * (1.0f - t) + fov * t;
        } else {
            script.duration = 0.0f;
        }
    }
    script.from_frame = mission_frame_from_camera(view.camera_frame);
    script.from_field_of_view = fov;
}

void project(mission::Mission& mission, BattleViewState& view, core::Camera& camera, const BattleCameraFrame& frame,
             float fov)
{
    apply_battle_projection(camera, view.camera_frame, fov, frame.aspect);
    view.last_projection_angle = camera.field_of_view;
    // 75 degrees is zoom 1; narrowing to 37.5 gives 2.
    mission.set_camera_frame(view.camera_frame, kMissionZoomBase / fov);
}

}  // namespace

void apply_battle_projection(core::Camera& camera, const core::Position& frame, float fov, float aspect)
{
    camera.frame = frame;
    camera.update_frustum();
    camera.perspective = true;
    camera.near = kCameraNearPlane;
    camera.far = config::settings::battle.fFarPlaneDistance;
    const float angle = fov * kDegreesToRadians;
    // fov is the full vertical angle, so half of it gives the half height: 75 degrees make
    // tan(0.6545) = 0.767 times the near distance, and an aspect of 16:9 widens that to 1.364.
    const float w = kCameraNearPlane * std::tan(angle / 2.0f);
    camera.left = -w * aspect;
    camera.right = w * aspect;
    camera.top = w;
    camera.bottom = -w;
    camera.field_of_view = angle;
    camera.update_frustum();
}

void reset_free_camera(const mission::Mission& mission, BattleViewState& view)
{
    const std::array<float, 4>& b = mission.outer_bounds;
    // Half the extents: over the middle of a scene whose bounds start at the origin.
    core::Vec4 origin{0.5f * (b[2] - b[0]), 0.5f * (b[3] - b[1]), 0.0f, 0.0f};
    origin.z = ground_below(mission, origin) + kFreeCameraResetHeight;
    view.camera_frame.origin = origin;
}

float first_person_field_of_view(const mission::Mission& mission)
{
    // Goes by the player's agent alone and does not read first_person_view, so a watcher gets the
    // third-person angle.
    if (followable_slot(mission, mission.player_agent))
        return config::settings::battle.fFirstPersonFieldOfView;
    return config::settings::battle.fThirdPersonFieldOfView;
}

void update_camera(mission::Mission& mission, BattleViewState& view, core::Camera& camera,
                   const BattleCameraFrame& frame, float dt)
{
    // With a fixed step, easing and flight advance by the same time in each edit-mode frame,
    // however long the frame took.
    if (frame.edit_mode)
        dt = kEditModeStep;
    // Copied before the identity overwrites it: the free flight, and first person without an
    // entity, start from this copy.
    core::Position previous = view.camera_frame;
    view.camera_frame.set_identity();
    float fov = view.field_of_view;
    const int32_t target = choose_target(mission, view, frame, previous);
    // Has to come before spectated_agent takes the new target, since it detects the change by
    // comparing the two.
    set_distance_and_height(mission, view, target);
    view.spectated_agent = target;
    // A lost target leaves the start where it was, so the next search goes on from the last agent
    // followed.
    if (target >= 0)
        view.spectator_cycle_start = target;
    view.spectator_choice = -1;

    bool scripted_holds = false;
    if (mission.scripted_camera.mode != 0) {
        scripted_holds = run_scripted_camera(mission, view, fov);
    } else if (frame.edit_mode || view.spectator_mode == kSpectatorFreeCamera) {
        fly_ghost_camera(view, frame, previous, dt);
    } else if (!mission.is_live_agent(target)) {
        // look_rotation replaces the whole frame, origin included, so the reset has to follow it.
        view.camera_frame = look_rotation(view.look_yaw, view.look_pitch);
        reset_free_camera(mission, view);
    } else {
        mission::Agent& agent = mission.get_agent(target);
        if (mission.first_person_view && target == mission.player_agent && agent.is_human())
            follow_first_person(agent, view, previous, dt);
        else
            follow_third_person(mission, agent, view, frame, dt);
    }
    // While the script holds the camera this step would overwrite from_frame with the present
    // view, and the scripted move would start afresh from there in each frame.
    if (!scripted_holds)
        blend_back_and_write(mission, view, fov);
    project(mission, view, camera, frame, fov);
}

}  // namespace zyn::windows
