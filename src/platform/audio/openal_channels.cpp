// The OpenAL backend's channels: each is a source that plays a sample's
// buffer or is fed a stream, started, held and ended as its record says.

#include <algorithm>

#include "platform/audio/openal_audio.h"
#include "platform/audio/openal_slots.h"

namespace zyn::platform {

namespace {

// Either loop bit counts, so a bidirectional loop sets plain AL_LOOPING on a sample's source, and
// has_played_out never reports such a sample as over.
bool mode_loops(uint32_t mode) { return (mode & (kModeLoopNormal | kModeLoopBidi)) != 0; }

// Paused, or at frequency 0: the source must not play.
bool holds(bool paused, float frequency) { return paused || frequency <= 0.0f; }

}  // namespace

// Takes the sound off the channel's source and returns the voice to its free state. The channel's
// record must still hold its sound_index here, since that decides between unbinding a stream and
// detaching a buffer.
void OpenAlAudio::channel_ending(int32_t index, ChannelEndReason)
{
    Voice& voice = m_voices[static_cast<size_t>(index)];
    const SoundData& data = m_sound_data[m_channels[static_cast<size_t>(index)].sound_index];
    if (data.is_stream && data.stream) {
        unbind_stream(*data.stream);
    } else {
        // OpenAL refuses a new AL_BUFFER on a playing or paused source, so the stop has to come
        // first. Detaching also matters because a buffer still attached to a source cannot be
        // deleted.
        alSourceStop(voice.source);
        alSourcei(voice.source, AL_BUFFER, 0);
    }
    // Clears started and start_offset, so the next sample on this channel is played from its
    // beginning, and puts the remembered gains back to -1.
    voice.reset();
}

bool OpenAlAudio::has_played_out(int32_t index) const
{
    const ChannelRecord& channel = m_channels[static_cast<size_t>(index)];
    const Voice& voice = m_voices[static_cast<size_t>(index)];
    const SoundData& data = m_sound_data[channel.sound_index];
    if (data.is_stream)
        return data.stream && stream_played_out(*data.stream);
    // A sample that was never started, is held or loops has not reached its end, whatever state
    // its source is in.
    if (!voice.started || holds(channel.paused, channel.frequency) || mode_loops(channel.mode))
        return false;
    // Starting from AL_PLAYING means a query that fails and writes nothing reads as still playing,
    // so the channel is not ended by mistake.
    ALint state = AL_PLAYING;
    alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
    return state == AL_STOPPED;
}

// Plays or holds the source as the channel's pause and frequency say.
void OpenAlAudio::apply_hold(int32_t index)
{
    const ChannelRecord& channel = m_channels[static_cast<size_t>(index)];
    Voice& voice = m_voices[static_cast<size_t>(index)];
    const bool hold = holds(channel.paused, channel.frequency);
    const SoundData& data = m_sound_data[channel.sound_index];
    if (data.is_stream) {
        set_stream_hold(*data.stream, hold);
        return;
    }
    ALint state = AL_INITIAL;
    alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
    if (hold) {
        // Only a playing source is paused. One not yet started stays as it is, and started stays
        // false, so releasing the hold later takes the first-play branch.
        if (state == AL_PLAYING)
            alSourcePause(voice.source);
    } else if (!voice.started) {
        alSourcePlay(voice.source);
        // From here on only a paused source is played again. A sample that ran to its end stays
        // AL_STOPPED, which has_played_out looks for, instead of being restarted by a later volume
        // or frequency change.
        voice.started = true;
    } else if (state == AL_PAUSED) {
        alSourcePlay(voice.source);
    }
}

void OpenAlAudio::apply_pitch(int32_t index)
{
    const ChannelRecord& channel = m_channels[static_cast<size_t>(index)];
    const SoundRecord& sound = m_sounds[channel.sound_index];
    // Pitch is the ratio to the sound's own rate: 22050 on a 44100 Hz sound gives 0.5, an octave
    // down. At frequency 0 or below the last pitch stays, and apply_hold keeps the source silent
    // instead.
    if (channel.frequency > 0.0f)
        alSourcef(m_voices[static_cast<size_t>(index)].source, AL_PITCH,
                  channel.frequency / static_cast<float>(sound.sample_rate));
}

AudioResult OpenAlAudio::play_sound(SoundHandle sound, bool paused, ChannelHandle& channel)
{
    channel = ChannelHandle{};
    // A stream plays on one channel at a time: playing it again starts it over.
    if (sound_record(sound) && m_sound_data[sound_index(sound)].is_stream) {
        const uint32_t stream_index = static_cast<uint32_t>(sound_index(sound));
        // The old channel ends before a new one is claimed, so the stream is unbound from its
        // former source before bind_stream gives it the next. If the claim then fails, the stream
        // stays stopped.
        for (size_t i = 0; i < m_channels.size(); ++i) {
            if (m_channels[i].in_use && m_channels[i].sound_index == stream_index)
                end_channel(static_cast<int32_t>(i), ChannelEndReason::stopped);
        }
    }
    int32_t index = -1;
    if (const AudioResult claimed = claim_channel_for(sound, paused, index); claimed != AudioResult::ok)
        return claimed;
    const ChannelRecord& record = m_channels[static_cast<size_t>(index)];
    const SoundData& data = m_sound_data[record.sound_index];
    const ALuint source = m_voices[static_cast<size_t>(index)].source;
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    // Spatial mode, pitch and direct path are set before anything can play, so the first frame is
    // already heard with them.
    apply_spatial_mode(index);
    apply_pitch(index);
    apply_direct_path(index);
    if (data.is_stream) {
        set_stream_looping(*data.stream, mode_loops(record.mode));
        bind_stream(*data.stream, source, holds(paused, record.frequency));
        m_feeder->wake();
    } else {
        alSourcei(source, AL_BUFFER, static_cast<ALint>(data.buffer));
        alSourcei(source, AL_LOOPING, mode_loops(record.mode) ? AL_TRUE : AL_FALSE);
        apply_hold(index);
    }
    channel = channel_handle(index);
    return AudioResult::ok;
}

void OpenAlAudio::channel_changed(int32_t index, ChannelChange change)
{
    const ChannelRecord& record = m_channels[static_cast<size_t>(index)];
    switch (change) {
    // A mode change can alter both looping and the spatial mode, so occlusion and the direct path
    // are worked out again, in that order, after the spatial mode is applied.
    case ChannelChange::mode: {
        const SoundData& data = m_sound_data[record.sound_index];
        if (data.is_stream)
            set_stream_looping(*data.stream, mode_loops(record.mode));
        else
            alSourcei(m_voices[static_cast<size_t>(index)].source, AL_LOOPING,
                      mode_loops(record.mode) ? AL_TRUE : AL_FALSE);
        apply_spatial_mode(index);
        update_occlusion(index);
        apply_direct_path(index);
        break;
    }
    case ChannelChange::attributes_3d:
        apply_3d_attributes(index);
        break;
    case ChannelChange::volume:
        apply_direct_path(index);
        break;
    case ChannelChange::frequency:
        // Pitch goes first, so a channel leaving frequency 0 resumes at its new speed and not at
        // the one it had before the hold.
        apply_pitch(index);
        apply_hold(index);
        break;
    case ChannelChange::paused:
        if (!record.paused) {
            // Heard from its first frame with the occlusion of where it is now.
            update_occlusion(index);
            apply_direct_path(index);
        }
        apply_hold(index);
        break;
    }
}

AudioResult OpenAlAudio::set_channel_position(ChannelHandle channel, uint32_t position, TimeUnit unit)
{
    const ChannelRecord* record = channel_record(channel);
    if (!record)
        return AudioResult::invalid_handle;
    const SoundRecord& sound = m_sounds[record->sound_index];
    // Milliseconds become frames in 64 bits: 1500 ms at 44100 Hz is frame 66150, while 100000 ms
    // at 48000 Hz has a product of 4800000000, too large for 32 bits.
    const uint64_t frame = unit == TimeUnit::pcm ? position
                                                 : static_cast<uint64_t>(position) * sound.sample_rate / 1000u;
    // The last valid position is length_pcm - 1. The length itself is refused, and a sound of
    // length 0 refuses every position.
    if (frame >= sound.length_pcm)
        return AudioResult::invalid_param;
    const SoundData& data = m_sound_data[record->sound_index];
    Voice& voice = m_voices[static_cast<size_t>(channel_index(channel))];
    if (data.is_stream) {
        seek_stream(*data.stream, static_cast<uint32_t>(frame));
        m_feeder->wake();
    } else {
        // A source not yet played keeps the offset for its start.
        alSourcei(voice.source, AL_SAMPLE_OFFSET, static_cast<ALint>(frame));
        // Kept because get_channel_position answers from it until the source has been started.
        voice.start_offset = static_cast<uint32_t>(frame);
    }
    return AudioResult::ok;
}

AudioResult OpenAlAudio::get_channel_position(ChannelHandle channel, uint32_t& position, TimeUnit unit)
{
    const ChannelRecord* record = channel_record(channel);
    if (!record)
        return AudioResult::invalid_handle;
    const SoundRecord& sound = m_sounds[record->sound_index];
    const SoundData& data = m_sound_data[record->sound_index];
    const Voice& voice = m_voices[static_cast<size_t>(channel_index(channel))];
    uint32_t frame = voice.start_offset;
    if (data.is_stream) {
        frame = stream_position(*data.stream);
    } else if (voice.started) {
        ALint offset = 0;
        alGetSourcei(voice.source, AL_SAMPLE_OFFSET, &offset);
        frame = static_cast<uint32_t>(offset);
    }
    // Division rounds down, so a position set in milliseconds can read back lower: 1 ms at 44100
    // Hz is frame 44, which reads as 0 ms. The floor of 1 on the rate avoids a division by zero.
    position = unit == TimeUnit::pcm ? frame
                                     : static_cast<uint32_t>(static_cast<uint64_t>(frame) * 1000u /
                                                             std::max<uint32_t>(sound.sample_rate, 1));
    return AudioResult::ok;
}

}  // namespace zyn::platform
