// The silent mixer's channels and occlusion geometry.

#include <cmath>

#include "platform/audio/silent_mixer.h"
#include "platform/audio/silent_mixer_slots.h"

namespace platform {

using audio_handles::handle_index;
using audio_handles::handle_serial;
using audio_handles::make_handle;

ChannelHandle SilentMixer::channel_handle(int32_t index) const
{
    return ChannelHandle{make_handle(m_channels[static_cast<size_t>(index)].serial, static_cast<size_t>(index))};
}

SilentMixer::ChannelSlot* SilentMixer::find_channel_slot(ChannelHandle channel)
{
    if (!channel || check_running() != AudioResult::ok)
        return nullptr;
    const size_t index = handle_index(channel.value);
    if (index >= m_channels.size())
        return nullptr;
    ChannelSlot& slot = m_channels[index];
    return slot.in_use && slot.serial == handle_serial(channel.value) ? &slot : nullptr;
}

// Frees the slot first, so the callback sees a stale handle and a free
// channel, as it would after the channel really stopped.
void SilentMixer::end_channel(int32_t index, ChannelEndReason reason)
{
    ChannelSlot& slot = m_channels[static_cast<size_t>(index)];
    const ChannelHandle handle = channel_handle(index);
    const ChannelEndCallback callback = slot.end_callback;
    void* const user_data = slot.user_data;
    m_ended.push_back(MixerChannelEnd{index, m_sounds[slot.sound_index].path, reason});
    const uint32_t serial = slot.serial + 1;
    slot = ChannelSlot{};
    slot.serial = serial;
    if (callback)
        callback(handle, user_data);
}

AudioResult SilentMixer::play_sound(SoundHandle sound, bool paused, ChannelHandle& channel)
{
    channel = ChannelHandle{};
    if (const AudioResult running = check_running(); running != AudioResult::ok)
        return running;
    const SoundSlot* source = find_sound(sound);
    if (!source)
        return AudioResult::invalid_handle;
    if (source->state != OpenState::ready)
        return AudioResult::not_ready;

    const ChannelClaim claim = claim_channel(m_channels, source->defaults.priority);
    if (claim.index < 0)
        return AudioResult::no_free_channel;
    if (claim.taken) {
        end_channel(claim.index, ChannelEndReason::taken);
        // The end callback may have created or released sounds.
        source = find_sound(sound);
        if (!source)
            return AudioResult::invalid_handle;
    }
    const int32_t index = claim.index;

    const uint32_t sound_index = static_cast<uint32_t>(handle_index(sound.value));
    ChannelSlot& slot = m_channels[static_cast<size_t>(index)];
    slot.in_use = true;
    slot.sound_index = sound_index;
    slot.mode = source->mode & (kModeLoopBits | kMode2d | kMode3d);
    slot.paused = paused;
    slot.volume = source->defaults.volume;
    slot.frequency = source->defaults.frequency;
    slot.priority = source->defaults.priority;
    slot.start_order = m_next_start_order++;
    channel = channel_handle(index);
    return AudioResult::ok;
}

AudioResult SilentMixer::get_channel(int32_t index, ChannelHandle& channel)
{
    channel = ChannelHandle{};
    if (const AudioResult running = check_running(); running != AudioResult::ok)
        return running;
    if (index < 0 || static_cast<size_t>(index) >= m_channels.size())
        return AudioResult::invalid_param;
    channel = channel_handle(index);
    return AudioResult::ok;
}

AudioResult SilentMixer::get_channel_index(ChannelHandle channel, int32_t& index)
{
    if (!channel || check_running() != AudioResult::ok)
        return AudioResult::invalid_handle;
    const size_t slot = handle_index(channel.value);
    if (slot >= m_channels.size() || m_channels[slot].serial != handle_serial(channel.value))
        return AudioResult::invalid_handle;
    index = static_cast<int32_t>(slot);
    return AudioResult::ok;
}

AudioResult SilentMixer::is_playing(ChannelHandle channel, bool& playing)
{
    playing = false;
    int32_t index = 0;
    if (const AudioResult result = get_channel_index(channel, index); result != AudioResult::ok)
        return result;
    playing = m_channels[static_cast<size_t>(index)].in_use;
    return AudioResult::ok;
}

AudioResult SilentMixer::stop_channel(ChannelHandle channel)
{
    if (!find_channel_slot(channel))
        return AudioResult::invalid_handle;
    end_channel(static_cast<int32_t>(handle_index(channel.value)), ChannelEndReason::stopped);
    return AudioResult::ok;
}

AudioResult SilentMixer::set_channel_mode(ChannelHandle channel, uint32_t mode)
{
    ChannelSlot* slot = find_channel_slot(channel);
    if (!slot)
        return AudioResult::invalid_handle;
    if ((mode & kModeLoopBits) != 0)
        slot->mode = (slot->mode & ~kModeLoopBits) | (mode & kModeLoopBits);
    if ((mode & (kMode2d | kMode3d)) != 0)
        slot->mode = (slot->mode & ~(kMode2d | kMode3d)) | (mode & (kMode2d | kMode3d));
    return AudioResult::ok;
}

AudioResult SilentMixer::get_channel_mode(ChannelHandle channel, uint32_t& mode)
{
    const ChannelSlot* slot = find_channel_slot(channel);
    if (!slot)
        return AudioResult::invalid_handle;
    mode = slot->mode;
    return AudioResult::ok;
}

AudioResult SilentMixer::set_channel_3d_attributes(ChannelHandle channel, const AudioVector* position,
                                                   const AudioVector* velocity)
{
    ChannelSlot* slot = find_channel_slot(channel);
    if (!slot)
        return AudioResult::invalid_handle;
    if (position)
        slot->position = *position;
    if (velocity)
        slot->velocity = *velocity;
    return AudioResult::ok;
}

AudioResult SilentMixer::set_channel_volume(ChannelHandle channel, float volume)
{
    ChannelSlot* slot = find_channel_slot(channel);
    if (!slot)
        return AudioResult::invalid_handle;
    slot->volume = volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume);
    return AudioResult::ok;
}

AudioResult SilentMixer::get_channel_volume(ChannelHandle channel, float& volume)
{
    const ChannelSlot* slot = find_channel_slot(channel);
    if (!slot)
        return AudioResult::invalid_handle;
    volume = slot->volume;
    return AudioResult::ok;
}

AudioResult SilentMixer::set_channel_frequency(ChannelHandle channel, float frequency)
{
    ChannelSlot* slot = find_channel_slot(channel);
    if (!slot)
        return AudioResult::invalid_handle;
    if (!(frequency >= 0.0f) || std::isinf(frequency))
        return AudioResult::invalid_param;
    slot->frequency = frequency;
    return AudioResult::ok;
}

AudioResult SilentMixer::get_channel_frequency(ChannelHandle channel, float& frequency)
{
    const ChannelSlot* slot = find_channel_slot(channel);
    if (!slot)
        return AudioResult::invalid_handle;
    frequency = slot->frequency;
    return AudioResult::ok;
}

AudioResult SilentMixer::set_channel_priority(ChannelHandle channel, int32_t priority)
{
    ChannelSlot* slot = find_channel_slot(channel);
    if (!slot)
        return AudioResult::invalid_handle;
    if (priority < 0 || priority > 256)
        return AudioResult::invalid_param;
    slot->priority = priority;
    return AudioResult::ok;
}

AudioResult SilentMixer::get_channel_priority(ChannelHandle channel, int32_t& priority)
{
    const ChannelSlot* slot = find_channel_slot(channel);
    if (!slot)
        return AudioResult::invalid_handle;
    priority = slot->priority;
    return AudioResult::ok;
}

AudioResult SilentMixer::set_channel_position(ChannelHandle channel, uint32_t position, TimeUnit unit)
{
    ChannelSlot* slot = find_channel_slot(channel);
    if (!slot)
        return AudioResult::invalid_handle;
    const SoundSlot& sound = m_sounds[slot->sound_index];
    const double pcm = unit == TimeUnit::pcm
                           ? static_cast<double>(position)
                           : static_cast<double>(position) * static_cast<double>(sound.defaults.frequency) / 1000.0;
    if (pcm >= static_cast<double>(sound.length_pcm) && sound.length_pcm > 0)
        return AudioResult::invalid_param;
    slot->position_pcm = pcm;
    return AudioResult::ok;
}

AudioResult SilentMixer::get_channel_position(ChannelHandle channel, uint32_t& position, TimeUnit unit)
{
    const ChannelSlot* slot = find_channel_slot(channel);
    if (!slot)
        return AudioResult::invalid_handle;
    const SoundSlot& sound = m_sounds[slot->sound_index];
    if (unit == TimeUnit::pcm) {
        position = static_cast<uint32_t>(slot->position_pcm);
    } else {
        const double frequency = sound.defaults.frequency > 0.0f ? sound.defaults.frequency : 44100.0;
        position = static_cast<uint32_t>(slot->position_pcm * 1000.0 / frequency);
    }
    return AudioResult::ok;
}

AudioResult SilentMixer::set_channel_paused(ChannelHandle channel, bool paused)
{
    ChannelSlot* slot = find_channel_slot(channel);
    if (!slot)
        return AudioResult::invalid_handle;
    slot->paused = paused;
    return AudioResult::ok;
}

AudioResult SilentMixer::get_channel_paused(ChannelHandle channel, bool& paused)
{
    const ChannelSlot* slot = find_channel_slot(channel);
    if (!slot)
        return AudioResult::invalid_handle;
    paused = slot->paused;
    return AudioResult::ok;
}

AudioResult SilentMixer::set_channel_user_data(ChannelHandle channel, void* user_data)
{
    ChannelSlot* slot = find_channel_slot(channel);
    if (!slot)
        return AudioResult::invalid_handle;
    slot->user_data = user_data;
    return AudioResult::ok;
}

AudioResult SilentMixer::get_channel_user_data(ChannelHandle channel, void*& user_data)
{
    const ChannelSlot* slot = find_channel_slot(channel);
    if (!slot)
        return AudioResult::invalid_handle;
    user_data = slot->user_data;
    return AudioResult::ok;
}

AudioResult SilentMixer::set_channel_end_callback(ChannelHandle channel, ChannelEndCallback callback)
{
    ChannelSlot* slot = find_channel_slot(channel);
    if (!slot)
        return AudioResult::invalid_handle;
    slot->end_callback = callback;
    return AudioResult::ok;
}

AudioResult SilentMixer::get_channel_sound(ChannelHandle channel, SoundHandle& sound)
{
    const ChannelSlot* slot = find_channel_slot(channel);
    if (!slot)
        return AudioResult::invalid_handle;
    sound.value = make_handle(m_sounds[slot->sound_index].serial, slot->sound_index);
    return AudioResult::ok;
}

MixerChannel SilentMixer::snapshot(int32_t index) const
{
    const ChannelSlot& slot = m_channels[static_cast<size_t>(index)];
    MixerChannel channel;
    channel.index = index;
    channel.path = m_sounds[slot.sound_index].path;
    channel.mode = slot.mode;
    channel.paused = slot.paused;
    channel.position = slot.position;
    channel.velocity = slot.velocity;
    channel.volume = slot.volume;
    channel.frequency = slot.frequency;
    channel.priority = slot.priority;
    channel.position_pcm = static_cast<uint32_t>(slot.position_pcm);
    channel.user_data = slot.user_data;
    channel.has_end_callback = slot.end_callback != nullptr;
    return channel;
}

std::vector<MixerChannel> SilentMixer::playing_channels() const
{
    std::vector<MixerChannel> channels;
    for (size_t i = 0; i < m_channels.size(); ++i) {
        if (m_channels[i].in_use)
            channels.push_back(snapshot(static_cast<int32_t>(i)));
    }
    return channels;
}

std::optional<MixerChannel> SilentMixer::find_channel(int32_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_channels.size() || !m_channels[index].in_use)
        return std::nullopt;
    return snapshot(index);
}

AudioResult SilentMixer::create_geometry(int32_t max_polygons, int32_t max_vertices, GeometryHandle& geometry)
{
    geometry = GeometryHandle{};
    if (const AudioResult running = check_running(); running != AudioResult::ok)
        return running;
    return m_geometry.create(max_polygons, max_vertices, geometry);
}

AudioResult SilentMixer::add_geometry_polygon(GeometryHandle geometry, float direct_occlusion, float reverb_occlusion,
                                              bool double_sided, int32_t vertex_count, const AudioVector* vertices,
                                              int32_t& polygon_index)
{
    return m_geometry.add_polygon(geometry, direct_occlusion, reverb_occlusion, double_sided, vertex_count, vertices,
                                  polygon_index);
}

AudioResult SilentMixer::set_geometry_position(GeometryHandle geometry, const AudioVector& position)
{
    return m_geometry.set_position(geometry, position);
}

AudioResult SilentMixer::set_geometry_rotation(GeometryHandle geometry, const AudioVector& forward,
                                               const AudioVector& up)
{
    return m_geometry.set_rotation(geometry, forward, up);
}

AudioResult SilentMixer::set_geometry_scale(GeometryHandle geometry, const AudioVector& scale)
{
    return m_geometry.set_scale(geometry, scale);
}

AudioResult SilentMixer::set_geometry_active(GeometryHandle geometry, bool active)
{
    return m_geometry.set_active(geometry, active);
}

AudioResult SilentMixer::release_geometry(GeometryHandle geometry)
{
    return m_geometry.release(geometry);
}

}  // namespace platform
