/*
 * Covers the sound system's construction and release, its channel queries and stops, and the 3D
 * listener, plus free functions that forward to the one global instance. Channel and listener
 * calls first check that an audio system exists and the sound switch is on, then work through
 * channel handles. Hooks supply the switch, the backend and the language, so an instance can run
 * with other surroundings. Release clears the handles in the tables because they belong to the
 * audio system it frees.
 */
#include "sound/sound_system.h"

#include <mutex>

#include "config/application_settings.h"
#include "core/log/log.h"
#include "core/text/language_table.h"
#include "sound/music_player.h"
#include "sound/sound_switches.h"

namespace zyn::sound {

using platform::AudioResult;
using platform::ChannelHandle;

SoundSwitches& sound_switches()
{
    static SoundSwitches switches;
    return switches;
}

SoundSystem& sound_system()
{
    static SoundSystem system;
    return system;
}

// The hooks look up the switch and the language at each call instead of keeping copies from
// construction.
SoundSystem::SoundSystem()
    : SoundSystem(SoundSystemHooks{
          [] { return sound_switches().sound; },
          [] {
              std::string note;
              std::unique_ptr<platform::AudioSystem> audio = platform::create_audio_system(note);
              // The note is logged even when no audio system came back.
              if (!note.empty())
                  core::log_message("%s", note.c_str());
              return audio;
          },
          [] { return core::language_table().language(); },
      })
{
}

SoundSystem::SoundSystem(SoundSystemHooks hooks) : m_hooks(std::move(hooks))
{
    listener_frame.set_identity();
    // Until a module's sounds are mapped, no slot has a sound id, while the relay distances
    // already hold their defaults.
    for (int32_t i = 0; i < kEngineSoundCount; ++i) {
        engine_sound_ids[i] = -1;
        engine_sound_relay_distances[i] = default_engine_sound_relay_distance(i);
    }
}

SoundSystem::~SoundSystem() { release(); }

// A missing hook counts as sound off.
bool SoundSystem::is_sound_on() const { return m_hooks.sound_enabled && m_hooks.sound_enabled(); }

void SoundSystem::close()
{
    // m_audio stays set, so release still has an object to free.
    if (m_audio)
        (void)m_audio->close();
}

// Sounds, streams and geometries belong to the audio system and go with it;
// the tables keep their entries without handles.
void SoundSystem::release()
{
    // Dropped before the early return, since start may never have taken up the prepared system.
    m_prepared_audio.reset();
    if (!m_audio)
        return;
    for (SoundSample& sample : samples)
        sample.sound = platform::SoundHandle{};
    {
        std::lock_guard<platform::CriticalSection> lock(sound_lock);
        for (int32_t slot = 0; slot < kPendingSlotCount; ++slot) {
            // The write needs the ticket, so the ticket is zeroed only afterwards.
            write_channel_index(m_pending_tickets[slot], -1);
            m_pending_tickets[slot] = 0;
            pending_streams[slot] = platform::SoundHandle{};
        }
    }
    m_playing_streams.clear();
    geometry_by_body.clear();
    body_by_geometry.clear();
    // Last, once the tables above no longer hold handles into it.
    m_audio.reset();
}

AudioResult SoundSystem::stop_sound_channel(int32_t channel_index)
{
    if (!m_audio || !is_sound_on())
        return AudioResult::not_initialized;
    ChannelHandle channel;
    const AudioResult found = m_audio->get_channel(channel_index, channel);
    if (found != AudioResult::ok)
        return found;
    return m_audio->stop_channel(channel);
}

int32_t SoundSystem::get_channel_play_percent(ChannelHandle channel)
{
    if (!m_audio || !is_sound_on())
        return -1;
    bool playing = false;
    if (m_audio->is_playing(channel, playing) != AudioResult::ok || !playing)
        return -1;
    platform::SoundHandle sound;
    uint32_t position = 0;
    uint32_t length = 0;
    if (m_audio->get_channel_position(channel, position, platform::TimeUnit::milliseconds) != AudioResult::ok ||
        m_audio->get_channel_sound(channel, sound) != AudioResult::ok ||
        m_audio->get_sound_length(sound, length, platform::TimeUnit::milliseconds) != AudioResult::ok)
        return -1;
    // Avoids dividing by zero for a sound of no length.
    if (length == 0)
        length = 1;
    // 64-bit arithmetic keeps position x 100 from overflowing, which 32 bits would do beyond about
    // 42.9 million ms. 1500 ms of 6000 gives 25.
    return static_cast<int32_t>(static_cast<uint64_t>(position) * 100u / length);
}

int32_t SoundSystem::get_channel_index_play_percent(int32_t channel_index)
{
    if (!m_audio || !is_sound_on() || channel_index < 0)
        return -1;
    ChannelHandle channel;
    if (m_audio->get_channel(channel_index, channel) != AudioResult::ok)
        return -1;
    return get_channel_play_percent(channel);
}

void SoundSystem::stop_all_sounds(bool all)
{
    if (!m_audio || !is_sound_on())
        return;
    // -1 matches no index in the loop below, so an idle music slot spares nothing.
    int32_t music_channels[2] = {-1, -1};
    if (m_music_player) {
        for (int32_t slot = 0; slot < 2; ++slot) {
            const ChannelHandle channel = m_music_player->slot_channel[slot];
            bool playing = false;
            if (channel && m_audio->is_playing(channel, playing) == AudioResult::ok && playing)
                (void)m_audio->get_channel_index(channel, music_channels[slot]);
        }
    }
    // Init may have settled for fewer channels than this setting; an index the audio system
    // refuses is skipped.
    for (int32_t index = 0; index < config::settings::sound.iMaxNumVirtualChannels; ++index) {
        if (index == music_channels[0] || index == music_channels[1])
            continue;
        ChannelHandle channel;
        bool playing = false;
        if (m_audio->get_channel(index, channel) != AudioResult::ok ||
            m_audio->is_playing(channel, playing) != AudioResult::ok || !playing)
            continue;
        uint32_t mode = 0;
        // If the mode cannot be read, the channel counts as not looping and is stopped only when
        // `all` is set.
        const bool loops = m_audio->get_channel_mode(channel, mode) == AudioResult::ok &&
                           (mode & (platform::kModeLoopNormal | platform::kModeLoopBidi)) != 0;
        if (all || loops)
            (void)m_audio->stop_channel(channel);
    }
    core::Position identity;
    identity.set_identity();
    set_sound_listener(identity, core::Vec3());
}

void SoundSystem::set_sound_listener(const core::Position& frame, const core::Vec3& velocity)
{
    if (!m_audio || !is_sound_on())
        return;
    // Stored after the check, so the frame stays unchanged while sound is off.
    listener_frame = frame;
    const platform::AudioVector position = to_audio_vector(frame.origin.to_vec3());
    const platform::AudioVector speed = to_audio_vector(velocity);
    // The listener faces along the frame's negative u axis, with f as its up direction.
    const platform::AudioVector forward = to_audio_vector(-frame.u.to_vec3());
    const platform::AudioVector up = to_audio_vector(frame.f.to_vec3());
    (void)m_audio->set_listener(0, &position, &speed, &forward, &up);
}

// If nothing has used the global system yet, the first of these forwarding calls constructs it.
AudioResult stop_sound_channel(int32_t channel_index) { return sound_system().stop_sound_channel(channel_index); }

int32_t get_channel_play_percent(ChannelHandle channel) { return sound_system().get_channel_play_percent(channel); }

int32_t get_channel_index_play_percent(int32_t channel_index)
{
    return sound_system().get_channel_index_play_percent(channel_index);
}

void stop_all_sounds(bool all) { sound_system().stop_all_sounds(all); }

void set_sound_listener(const core::Position& frame, const core::Vec3& velocity)
{
    sound_system().set_sound_listener(frame, velocity);
}

platform::GeometryHandle create_sound_geometry(const OcclusionBody* body, float occlusion_scale)
{
    return sound_system().create_sound_geometry(body, occlusion_scale);
}

}  // namespace zyn::sound
