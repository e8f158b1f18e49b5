// The OpenAL backend's space: flat and 3D channels, the listener, the direct
// path of each channel: gain and low-pass.

#include <cmath>
#include <numbers>

#include "platform/audio/openal_audio.h"
#include "platform/audio/openal_slots.h"

namespace zyn::platform {

namespace {

constexpr float kHalfPi = 0.5f * std::numbers::pi_v<float>;
// Low-pass gains at 5 kHz (EFX's reference) where each effect is strongest:
constexpr float kBehindGainHf = 0.5f;  // a source straight behind the listener
constexpr float kFarGainHf = 0.25f;    // a source at its maximum distance

// OpenAL's space is right-handed; the layer's is left-handed unless init said otherwise.
void to_openal(const AudioVector& v, bool right_handed, ALfloat out[3])
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = right_handed ? v.z : -v.z;
}

float length(const AudioVector& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

float clamp_to_unit(float value) { return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value); }

}  // namespace

void OpenAlAudio::apply_listener()
{
    const Listener& listener = m_listeners[0];
    const bool right_handed = (m_init_flags & kInitRightHanded3d) != 0;
    ALfloat position[3];
    ALfloat velocity[3];
    ALfloat orientation[6];
    to_openal(listener.position, right_handed, position);
    to_openal(listener.velocity, right_handed, velocity);
    to_openal(listener.forward, right_handed, orientation);
    to_openal(listener.up, right_handed, orientation + 3);
    alListenerfv(AL_POSITION, position);
    alListenerfv(AL_VELOCITY, velocity);
    alListenerfv(AL_ORIENTATION, orientation);
}

// 3D channels sit in the world and fade with distance; flat ones sit at the
// listener: mono ones panned on a half circle in front, multi-channel ones
// straight to the speakers.
void OpenAlAudio::apply_spatial_mode(int32_t index)
{
    const ChannelRecord& channel = m_channels[static_cast<size_t>(index)];
    const SoundRecord& sound = m_sounds[channel.sound_index];
    const ALuint source = m_voices[static_cast<size_t>(index)].source;
    if ((channel.mode & kMode3d) != 0) {
        alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
        alSourcei(source, AL_DIRECT_CHANNELS_SOFT, AL_FALSE);
        alSourcei(source, AL_SOURCE_SPATIALIZE_SOFT, AL_TRUE);
        alSourcef(source, AL_REFERENCE_DISTANCE, sound.min_distance);
        alSourcef(source, AL_MAX_DISTANCE, sound.max_distance);
        alSourcef(source, AL_ROLLOFF_FACTOR, m_rolloff_scale);
        apply_3d_attributes(index);
        return;
    }
    const bool mono = m_sound_data[channel.sound_index].file_channels == 1;
    const float angle = sound.defaults.pan * kHalfPi;
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcei(source, AL_DIRECT_CHANNELS_SOFT, mono ? AL_FALSE : AL_TRUE);
    alSourcei(source, AL_SOURCE_SPATIALIZE_SOFT, mono ? AL_TRUE : AL_FALSE);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    alSource3f(source, AL_POSITION, std::sin(angle), 0.0f, -std::cos(angle));
    alSource3f(source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
}

void OpenAlAudio::apply_3d_attributes(int32_t index)
{
    const ChannelRecord& channel = m_channels[static_cast<size_t>(index)];
    if ((channel.mode & kMode3d) == 0)
        return;
    const bool right_handed = (m_init_flags & kInitRightHanded3d) != 0;
    ALfloat position[3];
    ALfloat velocity[3];
    to_openal(channel.position, right_handed, position);
    to_openal(channel.velocity, right_handed, velocity);
    const ALuint source = m_voices[static_cast<size_t>(index)].source;
    alSourcefv(source, AL_POSITION, position);
    alSourcefv(source, AL_VELOCITY, velocity);
}

void OpenAlAudio::update_occlusion(int32_t index)
{
    const ChannelRecord& channel = m_channels[static_cast<size_t>(index)];
    Occlusion& occlusion = m_voices[static_cast<size_t>(index)].occlusion;
    if ((channel.mode & kMode3d) == 0 || !m_geometry.has_polygons()) {
        occlusion = Occlusion{};
        return;
    }
    occlusion = m_geometry.occlusion_between(m_listeners[0].position, channel.position,
                                             (m_init_flags & kInitGeometryUseClosest) != 0);
}

// Gain from the volume and the direct occlusion; the highs from occlusion,
// direction and distance as the init flags ask, where the device has EFX.
void OpenAlAudio::apply_direct_path(int32_t index)
{
    const ChannelRecord& channel = m_channels[static_cast<size_t>(index)];
    Voice& voice = m_voices[static_cast<size_t>(index)];
    const float gain = channel.volume * (1.0f - voice.occlusion.direct);
    float gain_hf = 1.0f;
    if (voice.filter && (channel.mode & kMode3d) != 0) {
        const SoundRecord& sound = m_sounds[channel.sound_index];
        const Listener& listener = m_listeners[0];
        const AudioVector offset{channel.position.x - listener.position.x, channel.position.y - listener.position.y,
                                 channel.position.z - listener.position.z};
        const float distance = length(offset);
        if ((m_init_flags & kInitOcclusionLowpass) != 0)
            gain_hf *= 1.0f - voice.occlusion.direct;
        const float forward_length = length(listener.forward);
        if ((m_init_flags & kInitHrtfLowpass) != 0 && distance > 1e-4f && forward_length > 1e-6f) {
            const float facing = (offset.x * listener.forward.x + offset.y * listener.forward.y +
                                  offset.z * listener.forward.z) /
                                 (distance * forward_length);
            if (facing < 0.0f)
                gain_hf *= 1.0f + facing * (1.0f - kBehindGainHf);
        }
        if ((m_init_flags & kInitDistanceFiltering) != 0 && sound.max_distance > sound.min_distance) {
            const float far = clamp_to_unit((distance - sound.min_distance) /
                                            (sound.max_distance - sound.min_distance));
            gain_hf *= 1.0f - far * (1.0f - kFarGainHf);
        }
    }
    if (gain != voice.applied_gain) {
        alSourcef(voice.source, AL_GAIN, gain);
        voice.applied_gain = gain;
    }
    if (voice.filter && gain_hf != voice.applied_gain_hf) {
        // A source takes a copy of its filter: set it again after each change.
        alFilterf(voice.filter, AL_LOWPASS_GAIN, 1.0f);
        alFilterf(voice.filter, AL_LOWPASS_GAINHF, clamp_to_unit(gain_hf));
        alSourcei(voice.source, AL_DIRECT_FILTER,
                  gain_hf < 1.0f ? static_cast<ALint>(voice.filter) : static_cast<ALint>(AL_FILTER_NULL));
        voice.applied_gain_hf = gain_hf;
    }
}

std::optional<Occlusion> OpenAlAudio::channel_occlusion(ChannelHandle channel) const
{
    if (!channel_record(channel))
        return std::nullopt;
    return m_voices[static_cast<size_t>(channel_index(channel))].occlusion;
}

bool OpenAlAudio::has_efx() const { return m_output && m_output->has_efx(); }

std::string OpenAlAudio::device_name() const { return m_output ? m_output->device_name() : std::string(); }

}  // namespace zyn::platform
