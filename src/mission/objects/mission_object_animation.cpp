// A mission object's frame step: the straight-line position animation with
// its optional spin about the local side axis, the link to a prop it rests
// on, and the position of its last sound. The spin is kept in degrees as
// three running sums (base, angle, done) so that an animation started or
// stopped half-way carries the turn already made into the next one.

#include <cmath>

#include "core/context/game_context.h"
#include "core/math/interpolation.h"
#include "core/math/math_constants.h"
#include "mission/mission.h"
#include "mission/objects/mission_object.h"
#include "platform/audio/audio_system.h"
#include "resources/bodies/body.h"
#include "scene/entities/entity.h"
#include "scene/scene.h"
#include "script/interpreter/script_context.h"
#include "script/records/scene_prop_kind.h"
#include "sound/sound_system.h"

namespace zyn::mission {

namespace {

constexpr float kFinishedFraction = 1.001f;  // an animation of no duration is over at once
constexpr float kHundredths = 100.0f;
// Frames an agent keeps its new ground face under a moved platform.
constexpr int32_t kGroundContactFrames = 5;
// Scene prop kind flag: agents stand on it and go along when it moves.
constexpr uint64_t kPropFlagCarriesAgents = 0x200000;

float degrees_to_radians(float degrees) { return degrees * core::kPi / 180.0f; }

// Works on a copy, so the stored start and target stay unspun and each step can turn them by the
// whole angle so far.
core::Position spun(const core::Position& frame, float degrees)
{
    core::Position turned = frame;
    turned.rotate_x(degrees_to_radians(degrees));
    return turned;
}

}  // namespace

void MissionObject::update(float dt)
{
    // Held back until the frame and the sound position are up to date. The end trigger then runs
    // last, with animation_state already -1, so nothing later in this step overwrites what its
    // script sets.
    bool ended = false;
    if (animation_state >= 0) {
        const float elapsed = animation_timer.get_elapsed_seconds();
        if (is_scene_prop() && dt > 0.0f) {
            // Register 1 gets the hundredths of a second left: 2 s long with 0.5 s elapsed gives
            // 200 - 50 = 150. It drops below zero when the finishing step comes late.
            script::script_context().registers[1] = static_cast<int64_t>(animation_duration * kHundredths -
                                                                         elapsed * kHundredths);
            run_kind_trigger(kTriggerPropAnimating);
        }
        const float f = animation_duration > 0.0f ? elapsed / animation_duration : kFinishedFraction;
        if (f <= 1.0f) {
            if (f != animation_fraction) {
                if (!spinning) {
                    current_frame = core::lerp_position(animation_start, f, animation_target);
                } else {
                    // The difference takes out the turn that animation_start already contains.
                    // After a finished 90 degree spin, spin_angle and spin_done are both 90; the
                    // next spin takes 90 as its base, so the difference is 0 and it turns on from
                    // where the object stands.
                    const float angle = (spin_base - spin_done) + animation_spin * f;
                    // Both ends get the same turn, so the blend only covers the path. A full 360
                    // degree spin would vanish if just the two end rotations were blended.
                    current_frame = core::lerp_position(spun(animation_start, angle), f, spun(animation_target, angle));
                    spin_angle = animation_spin * f + spin_base;
                }
                current_frame.orthonormalize();
                apply_frame();
            }
        } else {
            animation_state = -1;
            if (!spinning) {
                current_frame = animation_target;
            } else {
                // Uses the whole spin instead of the fraction, because the last step can
                // overshoot: at f = 1.05 a 90 degree spin still ends at 90, not 94.5.
                current_frame = spun(animation_target, (spin_base - spin_done) + animation_spin);
                spin_angle = animation_spin + spin_base;
                spin_done += animation_spin;
            }
            current_frame.orthonormalize();
            apply_frame();
            ended = is_scene_prop();
        }
        animation_fraction = f;
    }

    if (entity != nullptr) {
        // With a parent, the entity leads and the object follows. Only the origin is taken over;
        // the object's own rotation stays.
        if (entity->parent != nullptr) {
            current_frame.origin = entity->frame.origin;
            platform::AudioSystem* audio = sound::sound_system().audio();
            if (occlusion_geometry && audio != nullptr)
                (void)audio->set_geometry_position(occlusion_geometry,
                                                   sound::to_audio_vector(current_frame.origin.to_vec3()));
        }
        const int32_t channel_index = sound_channel.get();
        platform::AudioSystem* audio = sound::sound_system().audio();
        if (channel_index >= 0 && audio != nullptr) {
            platform::ChannelHandle channel;
            if (audio->get_channel(channel_index, channel) == platform::AudioResult::ok) {
                const platform::AudioVector position = sound::to_audio_vector(entity->origin());
                const platform::AudioVector still{0.0f, 0.0f, 0.0f};
                (void)audio->set_channel_3d_attributes(channel, &position, &still);
            }
        }
    }

    if (ended)
        run_kind_trigger(kTriggerPropAnimationEnded);
}

void MissionObject::start_animation(float duration, const core::Position& target, float spin_degrees)
{
    // Brings current_frame up to this moment, as it becomes the new start. An animation whose time
    // has run out is finished here, end trigger included; frame time 0 keeps the -45 trigger from
    // running.
    update(0.0f);
    const float elapsed = animation_timer.get_elapsed_seconds();
    // Adds the part of the interrupted spin already made: 90 degrees over 2 s, cut at 0.5 s, adds
    // 22.5. A duration above the elapsed time also rules out a division by zero.
    if (animation_state >= 0 && animation_duration > elapsed) {
        const float turned = elapsed / animation_duration * animation_spin;
        spin_angle = spin_base + turned;
        spin_done += turned;
    }
    if (spin_degrees != 0.0f) {
        spin_base = spin_angle;
        spinning = true;
    } else {
        spin_base = 0.0f;
        spinning = false;
    }
    animation_start = current_frame;
    animation_target = target;
    animation_state = 0;
    animation_duration = duration;
    animation_fraction = 0.0f;
    animation_timer.reset();
    // Set last, since the sum above still needs the old spin.
    animation_spin = spin_degrees;
}

void MissionObject::stop_animation()
{
    update(0.0f);
    // If the update has just finished the animation, the state is -1 and its spin is already in
    // spin_done, so it must not be added again.
    if (spinning && animation_state >= 0 && animation_duration > 0.0f) {
        const float turned = animation_timer.get_elapsed_seconds() / animation_duration * animation_spin;
        spin_angle = spin_base + turned;
        spin_done += turned;
    }
    animation_start = current_frame;
    animation_target = current_frame;
    animation_state = -1;
    animation_fraction = 0.0f;
    animation_timer.reset();
}

void MissionObject::set_position(const core::Position& frame)
{
    // A running animation is not stopped: its next step computes the frame from its own start and
    // target again.
    current_frame = frame;
    apply_frame();
    if (entity == nullptr)
        return;
    // The bodies have to be at the new place before the ground search below looks for them.
    entity->sync_physics(0.0f);
    // get_kind is unchecked, so the kind has to be validated before its flags are read.
    if (!is_scene_prop() || !has_valid_prop_kind() || (get_kind().flags & kPropFlagCarriesAgents) == 0)
        return;
    Mission* m = mission();
    if (m == nullptr || entity->scene == nullptr)
        return;
    for (int32_t id = m->agent_pool.first_live_index(); id < m->agent_pool.count_in_use();
         m->agent_pool.next_live_index(id)) {
        Agent& agent = m->get_agent(id);
        if (agent.ground_face == nullptr || !body_is_part_of(*agent.ground_face, entity->physics_body))
            continue;
        float height = 0.0f;
        resources::FaceBody* face = nullptr;
        entity->scene->find_ground_below(agent.position.to_vec3(), height, face);
        // Where no ground is found, the agent keeps its old face and hold count.
        if (face != nullptr) {
            agent.ground_face = face;
            agent.platform_hold = kGroundContactFrames;
        }
        if (core::game_context().is_client() && id == m->player_agent)
            m->empty_player_rings();
    }
}

}  // namespace zyn::mission
