// The OpenAL backend's space: flat and 3D channels, the listener, the direct
// path of each channel (gain and low-pass) and the occlusion geometry.

#include <cmath>

#include "platform/audio/openal_audio.h"
#include "platform/audio/openal_slots.h"

namespace platform {

namespace {

constexpr float kHalfPi = 1.57079632679f;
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

float length(const AudioVector& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

float clamp_unit(float value)
{
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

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
void OpenAlAudio::apply_spatial_mode(ChannelSlot& channel)
{
    const SoundSlot& sound = m_sounds[channel.sound_index];
    const ALuint source = channel.source;
    if ((channel.mode & kMode3d) != 0) {
        alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
        alSourcei(source, AL_DIRECT_CHANNELS_SOFT, AL_FALSE);
        alSourcei(source, AL_SOURCE_SPATIALIZE_SOFT, AL_TRUE);
        alSourcef(source, AL_REFERENCE_DISTANCE, sound.min_distance);
        alSourcef(source, AL_MAX_DISTANCE, sound.max_distance);
        alSourcef(source, AL_ROLLOFF_FACTOR, m_rolloff_scale);
        apply_3d_attributes(channel);
        return;
    }
    const bool mono = sound.file_channels == 1;
    const float angle = sound.defaults.pan * kHalfPi;
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcei(source, AL_DIRECT_CHANNELS_SOFT, mono ? AL_FALSE : AL_TRUE);
    alSourcei(source, AL_SOURCE_SPATIALIZE_SOFT, mono ? AL_TRUE : AL_FALSE);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    alSource3f(source, AL_POSITION, std::sin(angle), 0.0f, -std::cos(angle));
    alSource3f(source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
}

void OpenAlAudio::apply_3d_attributes(ChannelSlot& channel)
{
    if ((channel.mode & kMode3d) == 0)
        return;
    const bool right_handed = (m_init_flags & kInitRightHanded3d) != 0;
    ALfloat position[3];
    ALfloat velocity[3];
    to_openal(channel.position, right_handed, position);
    to_openal(channel.velocity, right_handed, velocity);
    alSourcefv(channel.source, AL_POSITION, position);
    alSourcefv(channel.source, AL_VELOCITY, velocity);
}

void OpenAlAudio::update_occlusion(ChannelSlot& channel)
{
    if ((channel.mode & kMode3d) == 0 || !m_geometry.has_polygons()) {
        channel.occlusion = Occlusion{};
        return;
    }
    channel.occlusion = m_geometry.occlusion_between(m_listeners[0].position, channel.position,
                                                     (m_init_flags & kInitGeometryUseClosest) != 0);
}

// Gain from the volume and the direct occlusion; the highs from occlusion,
// direction and distance as the init flags ask, where the device has EFX.
void OpenAlAudio::apply_direct_path(ChannelSlot& channel)
{
    const float gain = channel.volume * (1.0f - channel.occlusion.direct);
    float gain_hf = 1.0f;
    if (channel.filter && (channel.mode & kMode3d) != 0) {
        const SoundSlot& sound = m_sounds[channel.sound_index];
        const Listener& listener = m_listeners[0];
        const AudioVector offset{channel.position.x - listener.position.x, channel.position.y - listener.position.y,
                                 channel.position.z - listener.position.z};
        const float distance = length(offset);
        if ((m_init_flags & kInitOcclusionLowpass) != 0)
            gain_hf *= 1.0f - channel.occlusion.direct;
        const float forward_length = length(listener.forward);
        if ((m_init_flags & kInitHrtfLowpass) != 0 && distance > 1e-4f && forward_length > 1e-6f) {
            const float facing = (offset.x * listener.forward.x + offset.y * listener.forward.y +
                                  offset.z * listener.forward.z) / (distance * forward_length);
            if (facing < 0.0f)
                gain_hf *= 1.0f + facing * (1.0f - kBehindGainHf);
        }
        if ((m_init_flags & kInitDistanceFiltering) != 0 && sound.max_distance > sound.min_distance) {
            const float far = clamp_unit((distance - sound.min_distance) / (sound.max_distance - sound.min_distance));
            gain_hf *= 1.0f - far * (1.0f - kFarGainHf);
        }
    }
    if (gain != channel.applied_gain) {
        alSourcef(channel.source, AL_GAIN, gain);
        channel.applied_gain = gain;
    }
    if (channel.filter && gain_hf != channel.applied_gain_hf) {
        // A source takes a copy of its filter: set it again after each change.
        alFilterf(channel.filter, AL_LOWPASS_GAIN, 1.0f);
        alFilterf(channel.filter, AL_LOWPASS_GAINHF, clamp_unit(gain_hf));
        alSourcei(channel.source, AL_DIRECT_FILTER,
                  gain_hf < 1.0f ? static_cast<ALint>(channel.filter) : static_cast<ALint>(AL_FILTER_NULL));
        channel.applied_gain_hf = gain_hf;
    }
}

std::optional<Occlusion> OpenAlAudio::channel_occlusion(ChannelHandle channel) const
{
    const ChannelSlot* slot = find_channel_slot(channel);
    if (!slot)
        return std::nullopt;
    return slot->occlusion;
}

int32_t OpenAlAudio::channel_count() const
{
    return static_cast<int32_t>(m_channels.size());
}

bool OpenAlAudio::has_efx() const
{
    return m_output && m_output->has_efx();
}

std::string OpenAlAudio::device_name() const
{
    return m_output ? m_output->device_name() : std::string();
}

AudioResult OpenAlAudio::create_geometry(int32_t max_polygons, int32_t max_vertices, GeometryHandle& geometry)
{
    geometry = GeometryHandle{};
    if (const AudioResult running = check_running(); running != AudioResult::ok)
        return running;
    return m_geometry.create(max_polygons, max_vertices, geometry);
}

AudioResult OpenAlAudio::add_geometry_polygon(GeometryHandle geometry, float direct_occlusion, float reverb_occlusion,
                                              bool double_sided, int32_t vertex_count, const AudioVector* vertices,
                                              int32_t& polygon_index)
{
    return m_geometry.add_polygon(geometry, direct_occlusion, reverb_occlusion, double_sided, vertex_count, vertices,
                                  polygon_index);
}

AudioResult OpenAlAudio::set_geometry_position(GeometryHandle geometry, const AudioVector& position)
{
    return m_geometry.set_position(geometry, position);
}

AudioResult OpenAlAudio::set_geometry_rotation(GeometryHandle geometry, const AudioVector& forward,
                                               const AudioVector& up)
{
    return m_geometry.set_rotation(geometry, forward, up);
}

AudioResult OpenAlAudio::set_geometry_scale(GeometryHandle geometry, const AudioVector& scale)
{
    return m_geometry.set_scale(geometry, scale);
}

AudioResult OpenAlAudio::set_geometry_active(GeometryHandle geometry, bool active)
{
    return m_geometry.set_active(geometry, active);
}

AudioResult OpenAlAudio::release_geometry(GeometryHandle geometry)
{
    return m_geometry.release(geometry);
}

}  // namespace platform
