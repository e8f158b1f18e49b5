// The conversation's agents and camera: who of the mission speaks the
// current line and who listens, and the scene view's camera moving towards
// the speaker's eyes, looking at the player when the partner speaks and
// past the listener's shoulder otherwise.

#include <algorithm>
#include <cmath>

#include "campaign/dialogue/dialogue_state.h"
#include "campaign/game.h"
#include "core/math/math_constants.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "resources/renderer/render_view.h"
#include "script/records/troop.h"
#include "ui/widgets/scene_view_widget.h"
#include "windows/conversation/conversation_window.h"

namespace zyn::windows {

namespace {

constexpr float kSpeakerCameraFieldOfView = 35.0f * core::kPi / 180.0f;  // vertical
constexpr float kSpeakerCameraNear = 0.1f;
constexpr float kSpeakerCameraFar = 500.0f;
constexpr float kSpeakerCameraMaxReach = 1.0f;  // towards the player, at most this far from the eyes
constexpr float kListenerCloseness = 1.4f;      // nearer than this, the camera steps aside
constexpr float kListenerStepAside = 0.5f;
constexpr float kListenerOffset = 0.01f;
constexpr float kListenerEyeDrop = 0.1f;
constexpr float kCameraJumpDistance = 0.3f;  // a new frame this far off lowers the blend
constexpr float kCameraJumpTurn = 0.1f;
constexpr float kCameraBlendDrop = 4.0f;  // per second
constexpr float kCameraBlendRise = 2.0f;
constexpr float kSpeakerCameraZoom = 1.0f;

bool is_hero_troop(int32_t troop)
{
    const script::Troop* record = script::find_troop(troop);
    return record && record->is_hero();
}

// The range test rejects -1 and other ids outside the pool before is_live_agent() sees them, so
// callers can pass a failed search result straight in.
bool live_agent_id(const mission::Mission& m, int32_t id)
{
    return id >= 0 && id < m.agent_pool.count_in_use() && m.is_live_agent(id);
}

core::Vec3 agent_point(const mission::Agent& agent)
{
    return agent.entity ? agent.frame.origin.to_vec3() : agent.position.to_vec3();
}

core::Vec4 to_vec4(const core::Vec3& v) { return {v.x, v.y, v.z, 0.0f}; }

}  // namespace

// Tries the dialogue's agent override first, then the partner's own agent, then a search by troop,
// and falls back to the partner's agent. The result is -1 without a mission or when none of these
// gives an agent.
int32_t find_speaking_agent(int32_t speaker)
{
    const mission::Mission* m = mission::mission();
    if (!m)
        return -1;
    const campaign::DialogueState& dialogue = campaign::dialogue_state();
    if (live_agent_id(*m, dialogue.speaking_agent_override))
        return dialogue.speaking_agent_override;
    const bool partner_agent = live_agent_id(*m, dialogue.partner_agent);
    // Several agents can share a troop that is not a hero, so a search by troop could find a
    // bystander. The partner's agent is taken directly unless a speaker override troop is set.
    if (!is_hero_troop(speaker) && partner_agent && campaign::dialogue_speaker_override_troop() <= 0)
        return dialogue.partner_agent;
    const int32_t found = m->find_agent_by_troop(speaker);
    if (found >= 0)
        return found;
    return partner_agent ? dialogue.partner_agent : -1;
}

// The listener is the partner while the player speaks and the player otherwise. A listener who is
// not a hero gives -1 while the partner's agent is live, and update_camera() then makes no step
// aside.
int32_t find_listening_agent(int32_t speaker)
{
    const mission::Mission* m = mission::mission();
    const campaign::Game* game = campaign::game();
    if (!m || !game)
        return -1;
    const campaign::DialogueState& dialogue = campaign::dialogue_state();
    const int32_t listener = speaker == game->player_troop ? dialogue.partner_troop : game->player_troop;
    if (!is_hero_troop(listener) && live_agent_id(*m, dialogue.partner_agent))
        return -1;
    return m->find_agent_by_troop(listener);
}

// Builds the frame the camera should have for the current speaker, then moves camera_frame a share
// of the way there. Without a mission or a speaking agent the camera keeps its last frame.
void ConversationWindow::update_camera(float seconds)
{
    mission::Mission* m = mission::mission();
    const int32_t speaking = find_speaking_agent(speaker_troop);
    if (!m || speaking < 0)
        return;
    const mission::Agent& speaker = m->get_agent(speaking);
    const core::Vec3 eyes = agent_point(speaker) + core::Vec3(0.0f, 0.0f, speaker.get_height());
    core::Vec3 direction;
    core::Vec3 point;
    if (speaking == campaign::dialogue_state().partner_agent && live_agent_id(*m, m->player_agent)) {
        const core::Vec3 towards = agent_point(m->get_agent(m->player_agent)) - agent_point(speaker);
        direction = towards.normalized();
        // The point stops at the player when the two stand closer than the reach: at 0.6 apart it
        // lies 0.6 from the eyes, at 3.0 apart it lies 1.0 from them.
        point = eyes + direction * std::min(towards.length(), kSpeakerCameraMaxReach);
    } else {
        direction = speaker.frame.f.to_vec3().normalized();
        point = eyes + direction;
        const int32_t listening = find_listening_agent(speaker_troop);
        if (live_agent_id(*m, listening)) {
            const mission::Agent& listener = m->get_agent(listening);
            const core::Vec3 target = agent_point(listener) + core::Vec3(kListenerOffset, kListenerOffset,
                                                                         listener.get_height() - kListenerEyeDrop);
            const core::Vec3 offset = target - point;
            if (offset.length() < kListenerCloseness) {
                // Only the part of the offset at right angles to the view is kept, and the camera
                // moves away from it. With direction (0, 1, 0) and offset (0.3, 0.5, 0), across
                // becomes (1, 0, 0), so the point shifts by -0.5 in x and the view turns to (-0.5,
                // 1, 0) before it is normalised.
                core::Vec3 across = offset - direction * offset.dot(direction);
                across.normalize();
                direction = direction - across * kListenerStepAside;
                point = point - across * kListenerStepAside;
            }
        }
    }
    direction.normalize();
    // The camera's axes are s to the right, f up and u backwards, against the view. Looking along
    // (0, 1, 0) gives s (1, 0, 0), f (0, 0, 1) and u (0, -1, 0).
    core::Vec3 side = direction.cross(core::Vec3(0.0f, 0.0f, 1.0f));
    side.normalize();
    core::Position target;
    target.origin = to_vec4(point);
    target.s = to_vec4(side);
    target.f = to_vec4(side.cross(direction));
    target.u = to_vec4(-direction);
    const float moved = (target.origin - camera_frame.origin).to_vec3().length();
    const float turned = (target.u - camera_frame.u).to_vec3().length();
    // A blend of 1 holds the camera still and 0 puts it on the target at once. In a 0.02 s frame
    // with a far target, a blend of 1 drops to 0.92, moves the camera by a share of 0.08 and rises
    // to 0.96; the next such frame moves it by 0.12, so the camera gathers speed until it is near.
    if (moved > kCameraJumpDistance || turned > kCameraJumpTurn)
        camera_blend -= kCameraBlendDrop * seconds;
    const float share = std::clamp(1.0f - camera_blend, 0.0f, 1.0f);
    camera_frame.origin = camera_frame.origin + (target.origin - camera_frame.origin) * share;
    camera_frame.s = camera_frame.s + (target.s - camera_frame.s) * share;
    camera_frame.f = camera_frame.f + (target.f - camera_frame.f) * share;
    camera_frame.u = camera_frame.u + (target.u - camera_frame.u) * share;
    // This clamp also lifts a blend that the drop above took below zero.
    camera_blend = std::clamp(camera_blend + kCameraBlendRise * seconds, 0.0f, 1.0f);

    camera.frame = camera_frame;
    camera.perspective = true;
    camera.near = kSpeakerCameraNear;
    camera.far = kSpeakerCameraFar;
    const float aspect = scene_view && scene_view->extent_max.y > 0.0f
                             ? scene_view->extent_max.x / scene_view->extent_max.y
                             : 1.0f;
    // Half the near plane's height: tan(17.5 degrees) * 0.1 is about 0.0315. The sides scale it by
    // the view's aspect, which falls back to 1 when there is no view or its height is zero.
    const float e = std::tan(kSpeakerCameraFieldOfView * 0.5f) * kSpeakerCameraNear;
    camera.top = e;
    camera.bottom = -e;
    camera.right = e * aspect;
    camera.left = -e * aspect;
    camera.update_frustum();
    if (scene_view && scene_view->view)
        scene_view->view->camera = camera;
    m->set_camera_frame(camera_frame, kSpeakerCameraZoom);
}

}  // namespace zyn::windows
