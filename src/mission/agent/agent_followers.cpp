// What follows an agent once its pose is set each frame: the mission objects
// it carries on its bones (a banner pole, a torch) move with those bones,
// and the sounds it plays move with its body.

#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "mission/objects/mission_object.h"
#include "platform/audio/audio_system.h"
#include "resources/animation/skeleton_animator.h"
#include "scene/entities/agent_visual_entity.h"
#include "scene/entities/entity.h"
#include "sound/sound_system.h"

namespace zyn::mission {

namespace {

constexpr float kPropOffsetUnits = 100.0f;  // the stored offsets are hundredths of a metre

}  // namespace

void Agent::move_attached_props()
{
    resources::SkeletonAnimator* skeleton = entity ? scene::agent_visual_animator(*entity) : nullptr;
    if (!skeleton)
        return;
    Mission& m = *mission();
    for (int32_t i = 0; i < kAttachedPropCount; ++i) {
        const int32_t id = attached_props.ids[static_cast<size_t>(i)];
        const int32_t bone = attached_props.bones[static_cast<size_t>(i)];
        if (id < 0 || !m.is_live_mission_object(id) || bone < 0 || bone >= skeleton->bone_count())
            continue;
        core::Position held = skeleton->get_bone_frame(bone);
        const core::Vec3 offset = attached_props.offsets[static_cast<size_t>(i)] * (1.0f / kPropOffsetUnits);
        held.origin = held.origin + core::Vec4{offset.x, offset.y, offset.z, 0.0f};
        core::Position placed = entity->frame.transform_to_global(held);
        // The entity's rows carry the agent's scale; the prop keeps its own.
        if (attached_props.follow_bone[static_cast<size_t>(i)] != 0)
            placed.normalize_axes();
        else
            placed.copy_from(frame);
        MissionObject& prop = m.get_mission_object(id);
        if (prop.entity)
            prop.entity->set_frame(placed, prop.entity->get_scale());
    }
}

void Agent::move_sound_channels()
{
    platform::AudioSystem* audio = sound::sound_system().audio();
    if (!audio)
        return;
    const platform::AudioVector at = sound::to_audio_vector(position.to_vec3());
    const platform::AudioVector moving = sound::to_audio_vector(core::Vec3{velocity[0], velocity[1], velocity[2]});
    for (const sound::SoundChannelIndex& index : sound_channels) {
        const int32_t value = index.get();
        platform::ChannelHandle channel;
        bool playing = false;
        if (value < 0 || audio->get_channel(value, channel) != platform::AudioResult::ok ||
            audio->is_playing(channel, playing) != platform::AudioResult::ok || !playing)
            continue;
        (void)audio->set_channel_3d_attributes(channel, &at, &moving);
    }
}

}  // namespace zyn::mission
