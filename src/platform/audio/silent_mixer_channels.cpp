// The silent mixer's channels: where each is in its sound, and snapshots.

#include "platform/audio/silent_mixer.h"

namespace zyn::platform {

// The end record takes its own copy of the path, so it stays readable after the sound is gone. The
// channel record must still name its sound here, as the path is looked up through sound_index.
// Records pile up in m_ended until clear_ended_channels.
void SilentMixer::channel_ending(int32_t index, ChannelEndReason reason)
{
    const ChannelRecord& channel = m_channels[static_cast<size_t>(index)];
    m_ended.push_back(MixerChannelEnd{index, m_sounds[channel.sound_index].path, reason});
    m_positions[static_cast<size_t>(index)] = 0.0;
}

// The handle is reset first, so a failed claim leaves the caller with a default one. On success
// the claimed channel starts at frame 0, whatever its slot held before.
AudioResult SilentMixer::play_sound(SoundHandle sound, bool paused, ChannelHandle& channel)
{
    channel = ChannelHandle{};
    int32_t index = -1;
    if (const AudioResult claimed = claim_channel_for(sound, paused, index); claimed != AudioResult::ok)
        return claimed;
    m_positions[static_cast<size_t>(index)] = 0.0;
    channel = channel_handle(index);
    return AudioResult::ok;
}

AudioResult SilentMixer::set_channel_position(ChannelHandle channel, uint32_t position, TimeUnit unit)
{
    const ChannelRecord* record = channel_record(channel);
    if (!record)
        return AudioResult::invalid_handle;
    const SoundRecord& sound = m_sounds[record->sound_index];
    // Milliseconds become frames as position * sample_rate / 1000: 500 ms at 44100 Hz is frame
    // 22050.
    const double pcm = unit == TimeUnit::pcm ? static_cast<double>(position)
                                             : static_cast<double>(position) * sound.sample_rate / 1000.0;
    // The end itself is out of range: a 1000-frame sound takes 0 to 999. A length of 0 turns the
    // check off.
    if (pcm >= static_cast<double>(sound.length_pcm) && sound.length_pcm > 0)
        return AudioResult::invalid_param;
    m_positions[static_cast<size_t>(channel_index(channel))] = pcm;
    return AudioResult::ok;
}

AudioResult SilentMixer::get_channel_position(ChannelHandle channel, uint32_t& position, TimeUnit unit)
{
    const ChannelRecord* record = channel_record(channel);
    if (!record)
        return AudioResult::invalid_handle;
    const SoundRecord& sound = m_sounds[record->sound_index];
    const double pcm = m_positions[static_cast<size_t>(channel_index(channel))];
    // The fraction is dropped in either unit: frame 100 at 44100 Hz is 2.27 ms and reads as 2. The
    // 44100 fallback keeps a zero rate from dividing by zero.
    position = unit == TimeUnit::pcm
                   ? static_cast<uint32_t>(pcm)
                   : static_cast<uint32_t>(pcm * 1000.0 / (sound.sample_rate > 0 ? sound.sample_rate : 44100u));
    return AudioResult::ok;
}

// The index is used unchecked, so callers first make sure that it is in range and in use.
MixerChannel SilentMixer::snapshot(int32_t index) const
{
    const ChannelRecord& record = m_channels[static_cast<size_t>(index)];
    MixerChannel channel;
    channel.index = index;
    channel.path = m_sounds[record.sound_index].path;
    channel.mode = record.mode;
    channel.paused = record.paused;
    channel.position = record.position;
    channel.velocity = record.velocity;
    channel.volume = record.volume;
    channel.frequency = record.frequency;
    channel.priority = record.priority;
    channel.position_pcm = static_cast<uint32_t>(m_positions[static_cast<size_t>(index)]);
    channel.user_data = record.user_data;
    channel.has_end_callback = record.end_callback != nullptr;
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
    // The range tests come before the in_use read, which would otherwise index outside m_channels.
    if (index < 0 || static_cast<size_t>(index) >= m_channels.size() || !m_channels[index].in_use)
        return std::nullopt;
    return snapshot(index);
}

}  // namespace zyn::platform
