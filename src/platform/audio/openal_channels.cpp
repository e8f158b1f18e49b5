// The OpenAL backend's numbered channels.

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/audio/openal_audio.h"
#include "platform/audio/openal_slots.h"

namespace platform {

using audio_handles::handle_index;
using audio_handles::handle_serial;
using audio_handles::make_handle;

namespace {

bool loops(uint32_t mode)
{
    return (mode & (kModeLoopNormal | kModeLoopBidi)) != 0;
}

bool holds(bool paused, float frequency)
{
    return paused || frequency <= 0.0f;
}

}  // namespace

ChannelHandle OpenAlAudio::channel_handle(int32_t index) const
{
    return ChannelHandle{make_handle(m_channels[static_cast<size_t>(index)].serial, static_cast<size_t>(index))};
}

OpenAlAudio::ChannelSlot* OpenAlAudio::find_channel_slot(ChannelHandle channel)
{
    return const_cast<ChannelSlot*>(std::as_const(*this).find_channel_slot(channel));
}

const OpenAlAudio::ChannelSlot* OpenAlAudio::find_channel_slot(ChannelHandle channel) const
{
    if (!channel || check_running() != AudioResult::ok)
        return nullptr;
    const size_t index = handle_index(channel.value);
    if (index >= m_channels.size())
        return nullptr;
    const ChannelSlot& slot = m_channels[index];
    return slot.in_use && slot.serial == handle_serial(channel.value) ? &slot : nullptr;
}

// Frees the slot first, so the callback sees a stale handle and a free
// channel, as it would after the channel really stopped.
void OpenAlAudio::end_channel(int32_t index, ChannelEndReason)
{
    ChannelSlot& slot = m_channels[static_cast<size_t>(index)];
    const ChannelHandle handle = channel_handle(index);
    const ChannelEndCallback callback = slot.end_callback;
    void* const user_data = slot.user_data;
    SoundSlot& sound = m_sounds[slot.sound_index];
    if (sound.stream && sound.is_stream) {
        unbind_stream(*sound.stream);
    } else {
        alSourceStop(slot.source);
        alSourcei(slot.source, AL_BUFFER, 0);
    }
    ChannelSlot freed;
    freed.serial = slot.serial + 1;
    freed.source = slot.source;
    freed.filter = slot.filter;
    slot = freed;
    if (callback)
        callback(handle, user_data);
}

bool OpenAlAudio::has_played_out(const ChannelSlot& channel) const
{
    const SoundSlot& sound = m_sounds[channel.sound_index];
    if (sound.is_stream)
        return sound.stream && stream_played_out(*sound.stream);
    if (!channel.started || holds(channel.paused, channel.frequency) || loops(channel.mode))
        return false;
    ALint state = AL_PLAYING;
    alGetSourcei(channel.source, AL_SOURCE_STATE, &state);
    return state == AL_STOPPED;
}

// Plays or holds the source as the channel's pause and frequency say.
void OpenAlAudio::apply_hold(ChannelSlot& channel)
{
    const bool hold = holds(channel.paused, channel.frequency);
    SoundSlot& sound = m_sounds[channel.sound_index];
    if (sound.is_stream) {
        set_stream_hold(*sound.stream, hold);
        return;
    }
    ALint state = AL_INITIAL;
    alGetSourcei(channel.source, AL_SOURCE_STATE, &state);
    if (hold) {
        if (state == AL_PLAYING)
            alSourcePause(channel.source);
    } else if (!channel.started) {
        alSourcePlay(channel.source);
        channel.started = true;
    } else if (state == AL_PAUSED) {
        alSourcePlay(channel.source);
    }
}

void OpenAlAudio::apply_pitch(ChannelSlot& channel)
{
    const SoundSlot& sound = m_sounds[channel.sound_index];
    if (channel.frequency > 0.0f)
        alSourcef(channel.source, AL_PITCH, channel.frequency / static_cast<float>(sound.sample_rate));
}

AudioResult OpenAlAudio::play_sound(SoundHandle sound, bool paused, ChannelHandle& channel)
{
    channel = ChannelHandle{};
    if (const AudioResult running = check_running(); running != AudioResult::ok)
        return running;
    SoundSlot* source = find_sound(sound);
    if (!source)
        return AudioResult::invalid_handle;
    adopt_opened(*source);
    if (source->state != OpenState::ready)
        return AudioResult::not_ready;
    const uint32_t sound_index = static_cast<uint32_t>(handle_index(sound.value));
    // A stream plays on one channel at a time: playing it again starts it over.
    if (source->is_stream) {
        for (size_t i = 0; i < m_channels.size(); ++i) {
            if (m_channels[i].in_use && m_channels[i].sound_index == sound_index)
                end_channel(static_cast<int32_t>(i), ChannelEndReason::stopped);
        }
    }
    // End callbacks may create or release sounds: look the sound up again after them.
    source = find_sound(sound);
    if (!source)
        return AudioResult::invalid_handle;
    const ChannelClaim claim = claim_channel(m_channels, source->defaults.priority);
    if (claim.index < 0)
        return AudioResult::no_free_channel;
    if (claim.taken) {
        end_channel(claim.index, ChannelEndReason::taken);
        source = find_sound(sound);
        if (!source)
            return AudioResult::invalid_handle;
        if (m_channels[static_cast<size_t>(claim.index)].in_use)
            return AudioResult::no_free_channel;
    }

    ChannelSlot& slot = m_channels[static_cast<size_t>(claim.index)];
    slot.in_use = true;
    slot.sound_index = sound_index;
    slot.mode = source->mode & (kModeLoopBits | kMode2d | kMode3d);
    if ((slot.mode & (kMode2d | kMode3d)) == 0)
        slot.mode |= kMode2d;
    slot.paused = paused;
    slot.volume = source->defaults.volume;
    slot.frequency = source->defaults.frequency;
    slot.priority = source->defaults.priority;
    slot.start_order = m_next_start_order++;

    alSourceStop(slot.source);
    alSourcei(slot.source, AL_BUFFER, 0);
    apply_spatial_mode(slot);
    apply_pitch(slot);
    apply_direct_path(slot);
    if (source->is_stream) {
        set_stream_looping(*source->stream, loops(slot.mode));
        bind_stream(*source->stream, slot.source, holds(paused, slot.frequency));
        m_feeder->wake();
    } else {
        alSourcei(slot.source, AL_BUFFER, static_cast<ALint>(source->buffer));
        alSourcei(slot.source, AL_LOOPING, loops(slot.mode) ? AL_TRUE : AL_FALSE);
        apply_hold(slot);
    }
    channel = channel_handle(claim.index);
    return AudioResult::ok;
}

AudioResult OpenAlAudio::get_channel(int32_t index, ChannelHandle& channel)
{
    channel = ChannelHandle{};
    if (const AudioResult running = check_running(); running != AudioResult::ok)
        return running;
    if (index < 0 || static_cast<size_t>(index) >= m_channels.size())
        return AudioResult::invalid_param;
    channel = channel_handle(index);
    return AudioResult::ok;
}

AudioResult OpenAlAudio::get_channel_index(ChannelHandle channel, int32_t& index)
{
    if (!channel || check_running() != AudioResult::ok)
        return AudioResult::invalid_handle;
    const size_t slot = handle_index(channel.value);
    if (slot >= m_channels.size() || m_channels[slot].serial != handle_serial(channel.value))
        return AudioResult::invalid_handle;
    index = static_cast<int32_t>(slot);
    return AudioResult::ok;
}

AudioResult OpenAlAudio::is_playing(ChannelHandle channel, bool& playing)
{
    playing = false;
    int32_t index = 0;
    if (const AudioResult result = get_channel_index(channel, index); result != AudioResult::ok)
        return result;
    playing = m_channels[static_cast<size_t>(index)].in_use;
    return AudioResult::ok;
}

AudioResult OpenAlAudio::stop_channel(ChannelHandle channel)
{
    if (!find_channel_slot(channel))
        return AudioResult::invalid_handle;
    end_channel(static_cast<int32_t>(handle_index(channel.value)), ChannelEndReason::stopped);
    return AudioResult::ok;
}

AudioResult OpenAlAudio::set_channel_mode(ChannelHandle channel, uint32_t mode)
{
    ChannelSlot* slot = find_channel_slot(channel);
    if (!slot)
        return AudioResult::invalid_handle;
    if ((mode & kModeLoopBits) != 0) {
        slot->mode = (slot->mode & ~kModeLoopBits) | (mode & kModeLoopBits);
        SoundSlot& sound = m_sounds[slot->sound_index];
        if (sound.is_stream)
            set_stream_looping(*sound.stream, loops(slot->mode));
        else
            alSourcei(slot->source, AL_LOOPING, loops(slot->mode) ? AL_TRUE : AL_FALSE);
    }
    if ((mode & (kMode2d | kMode3d)) != 0) {
        slot->mode = (slot->mode & ~(kMode2d | kMode3d)) | (mode & (kMode2d | kMode3d));
        apply_spatial_mode(*slot);
        update_occlusion(*slot);
        apply_direct_path(*slot);
    }
    return AudioResult::ok;
}

AudioResult OpenAlAudio::get_channel_mode(ChannelHandle channel, uint32_t& mode)
{
    const ChannelSlot* slot = find_channel_slot(channel);
    if (!slot)
        return AudioResult::invalid_handle;
    mode = slot->mode;
    return AudioResult::ok;
}

AudioResult OpenAlAudio::set_channel_3d_attributes(ChannelHandle channel, const AudioVector* position,
                                                   const AudioVector* velocity)
{
    ChannelSlot* slot = find_channel_slot(channel);
    if (!slot)
        return AudioResult::invalid_handle;
    if (position)
        slot->position = *position;
    if (velocity)
        slot->velocity = *velocity;
    apply_3d_attributes(*slot);
    return AudioResult::ok;
}

AudioResult OpenAlAudio::set_channel_volume(ChannelHandle channel, float volume)
{
    ChannelSlot* slot = find_channel_slot(channel);
    if (!slot)
        return AudioResult::invalid_handle;
    slot->volume = volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume);
    if (std::isnan(volume))
        slot->volume = 0.0f;
    apply_direct_path(*slot);
    return AudioResult::ok;
}

AudioResult OpenAlAudio::get_channel_volume(ChannelHandle channel, float& volume)
{
    const ChannelSlot* slot = find_channel_slot(channel);
    if (!slot)
        return AudioResult::invalid_handle;
    volume = slot->volume;
    return AudioResult::ok;
}

AudioResult OpenAlAudio::set_channel_frequency(ChannelHandle channel, float frequency)
{
    ChannelSlot* slot = find_channel_slot(channel);
    if (!slot)
        return AudioResult::invalid_handle;
    if (!(frequency >= 0.0f) || std::isinf(frequency))
        return AudioResult::invalid_param;
    slot->frequency = frequency;
    apply_pitch(*slot);
    apply_hold(*slot);
    return AudioResult::ok;
}

AudioResult OpenAlAudio::get_channel_frequency(ChannelHandle channel, float& frequency)
{
    const ChannelSlot* slot = find_channel_slot(channel);
    if (!slot)
        return AudioResult::invalid_handle;
    frequency = slot->frequency;
    return AudioResult::ok;
}

AudioResult OpenAlAudio::set_channel_priority(ChannelHandle channel, int32_t priority)
{
    ChannelSlot* slot = find_channel_slot(channel);
    if (!slot)
        return AudioResult::invalid_handle;
    if (priority < 0 || priority > 256)
        return AudioResult::invalid_param;
    slot->priority = priority;
    return AudioResult::ok;
}

AudioResult OpenAlAudio::get_channel_priority(ChannelHandle channel, int32_t& priority)
{
    const ChannelSlot* slot = find_channel_slot(channel);
    if (!slot)
        return AudioResult::invalid_handle;
    priority = slot->priority;
    return AudioResult::ok;
}

AudioResult OpenAlAudio::set_channel_position(ChannelHandle channel, uint32_t position, TimeUnit unit)
{
    ChannelSlot* slot = find_channel_slot(channel);
    if (!slot)
        return AudioResult::invalid_handle;
    SoundSlot& sound = m_sounds[slot->sound_index];
    const uint64_t frame = unit == TimeUnit::pcm ? position : static_cast<uint64_t>(position) * sound.sample_rate / 1000u;
    if (frame >= sound.length_pcm)
        return AudioResult::invalid_param;
    if (sound.is_stream) {
        seek_stream(*sound.stream, static_cast<uint32_t>(frame));
        m_feeder->wake();
    } else {
        // A source not yet played keeps the offset for its start.
        alSourcei(slot->source, AL_SAMPLE_OFFSET, static_cast<ALint>(frame));
        slot->start_offset = static_cast<uint32_t>(frame);
    }
    return AudioResult::ok;
}

AudioResult OpenAlAudio::get_channel_position(ChannelHandle channel, uint32_t& position, TimeUnit unit)
{
    ChannelSlot* slot = find_channel_slot(channel);
    if (!slot)
        return AudioResult::invalid_handle;
    SoundSlot& sound = m_sounds[slot->sound_index];
    uint32_t frame = slot->start_offset;
    if (sound.is_stream) {
        frame = stream_position(*sound.stream);
    } else if (slot->started) {
        ALint offset = 0;
        alGetSourcei(slot->source, AL_SAMPLE_OFFSET, &offset);
        frame = static_cast<uint32_t>(offset);
    }
    position = unit == TimeUnit::pcm
                   ? frame
                   : static_cast<uint32_t>(static_cast<uint64_t>(frame) * 1000u / std::max<uint32_t>(sound.sample_rate, 1));
    return AudioResult::ok;
}

AudioResult OpenAlAudio::set_channel_paused(ChannelHandle channel, bool paused)
{
    ChannelSlot* slot = find_channel_slot(channel);
    if (!slot)
        return AudioResult::invalid_handle;
    slot->paused = paused;
    if (!paused) {
        // Heard from its first frame with the occlusion of where it is now.
        update_occlusion(*slot);
        apply_direct_path(*slot);
    }
    apply_hold(*slot);
    return AudioResult::ok;
}

AudioResult OpenAlAudio::get_channel_paused(ChannelHandle channel, bool& paused)
{
    const ChannelSlot* slot = find_channel_slot(channel);
    if (!slot)
        return AudioResult::invalid_handle;
    paused = slot->paused;
    return AudioResult::ok;
}

AudioResult OpenAlAudio::set_channel_user_data(ChannelHandle channel, void* user_data)
{
    ChannelSlot* slot = find_channel_slot(channel);
    if (!slot)
        return AudioResult::invalid_handle;
    slot->user_data = user_data;
    return AudioResult::ok;
}

AudioResult OpenAlAudio::get_channel_user_data(ChannelHandle channel, void*& user_data)
{
    const ChannelSlot* slot = find_channel_slot(channel);
    if (!slot)
        return AudioResult::invalid_handle;
    user_data = slot->user_data;
    return AudioResult::ok;
}

AudioResult OpenAlAudio::set_channel_end_callback(ChannelHandle channel, ChannelEndCallback callback)
{
    ChannelSlot* slot = find_channel_slot(channel);
    if (!slot)
        return AudioResult::invalid_handle;
    slot->end_callback = callback;
    return AudioResult::ok;
}

AudioResult OpenAlAudio::get_channel_sound(ChannelHandle channel, SoundHandle& sound)
{
    const ChannelSlot* slot = find_channel_slot(channel);
    if (!slot)
        return AudioResult::invalid_handle;
    sound.value = make_handle(m_sounds[slot->sound_index].serial, slot->sound_index);
    return AudioResult::ok;
}

}  // namespace platform
