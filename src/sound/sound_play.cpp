// Playing sounds: choosing the sound record and sample, priorities, channel
// set-up, and the streamed samples that start once their streams have opened.

#include <cstdint>
#include <mutex>

#include "config/application_settings.h"
#include "core/log/log.h"
#include "core/random/crt_random.h"
#include "sound/sound_priority.h"
#include "sound/sound_system.h"

namespace zyn::sound {

using platform::AudioResult;
using platform::ChannelHandle;

namespace {

constexpr float kMinSoundVolume = 0.02f;   // at or below: nothing plays
constexpr float kVariantDistance = 15.0f;  // metres beyond which a farther variant is used
constexpr int32_t kMaxVariantSteps = 4;
constexpr float kVariantDistanceScale = 0.3f;  // each step: the variant is made for 0.3 of the distance
constexpr float kVariantPull = 0.35f;          // and its source is moved that much nearer
constexpr int32_t kBusyChannelCount = 100;     // from this many playing channels on,
constexpr int32_t kDroppedPriority = 210;      // requests this unimportant are dropped
constexpr int32_t kStreamOpenPriority = 255;   // an opening stream takes no channel from another sound

uint64_t ticket_of(void* user_data) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(user_data)); }

// The pointer only carries the number through the audio system and must not be dereferenced.
void* user_data_of(uint64_t ticket) { return reinterpret_cast<void*>(static_cast<uintptr_t>(ticket)); }

// The channel carries the ticket of the caller's index, never the index's address.
void on_channel_end(ChannelHandle, void* user_data) { write_channel_index(ticket_of(user_data), -1); }

// Without a caller's index the ticket is 0, which write_channel_index ignores, so later steps need
// no special case.
uint64_t bind_channel_out(SoundPlayRequest& request, int32_t value)
{
    return request.channel_out ? request.channel_out->bind(value) : 0;
}

}  // namespace

// Tag 0 lets every sample of the sound take part in the draw, and the flat flag makes the channel
// 2D with priority 1.
void SoundSystem::play_engine_sound(int32_t slot)
{
    if (slot < 0 || slot >= kEngineSoundCount)
        return;
    SoundPlayRequest request;
    request.flags = kSampleFlat;
    play_sound(engine_sound_ids[slot], request, 0);
}

// Resolves a sound to one sample in three steps: distance variant, tag filter, random draw. The
// request is the caller's own object: its position and sample are changed here, its flags and
// priority in SoundSample::play.
void SoundSystem::play_sound(int32_t sound_id, SoundPlayRequest& request, int32_t tag)
{
    // Done before the first return, so a play that is refused leaves the index at -1, and the end
    // of an earlier sound can no longer write to it.
    if (request.channel_out)
        request.channel_out->set(-1);
    if (!m_audio || !is_sound_on() || config::settings::sound.fSoundVolume <= kMinSoundVolume)
        return;
    if (sound_id < 0 || sound_id >= sound_count())
        return;

    const core::Vec3 listener = listener_frame.origin.to_vec3();
    float distance = (request.position - listener).length();
    float pull = 1.0f;
    // The flag is tested again on each record, so a chain of variants ends at the first one
    // without it. With enough flagged records, a source at 100 m takes two steps, 100 to 30 to 9;
    // sound_id rises by 2 and pull becomes 0.1225, which puts the source 12.25 m from the
    // listener.
    for (int32_t step = 0; step < kMaxVariantSteps && (sounds[sound_id].flags & kSoundHasDistanceVariants) != 0 &&
                           distance > kVariantDistance && sound_id < sound_count() - 1;
         ++step) {
        ++sound_id;
        distance *= kVariantDistanceScale;
        pull *= kVariantPull;
    }
    // Bound only after the loop, because sound_id may have moved to another record.
    const SoundKind& sound = sounds[sound_id];
    if (sound.sample_ids.empty())
        return;
    request.position = listener + (request.position - listener) * pull;

    // Candidates: the entries whose tag is 0 or the request's (low bytes compared).
    const int32_t entry_count = static_cast<int32_t>(sound.sample_ids.size());
    int32_t candidates = entry_count;
    if (tag > 0) {
        candidates = 0;
        for (int32_t entry = 0; entry < entry_count; ++entry) {
            const uint8_t entry_tag = static_cast<uint8_t>(sound.sample_tags[entry]);
            if (entry_tag == 0 || entry_tag == static_cast<uint8_t>(tag))
                ++candidates;
        }
    }
    // When no entry matches the tag, entry 0 is played rather than nothing.
    int32_t chosen = 0;
    if (candidates > 0) {
        // A single candidate uses up no random number.
        int32_t r = candidates >= 2 ? core::crt_rand() % candidates : 0;
        for (int32_t entry = 0; entry < entry_count; ++entry) {
            const uint8_t entry_tag = static_cast<uint8_t>(sound.sample_tags[entry]);
            const bool matches = tag <= 0 || entry_tag == 0 || entry_tag == static_cast<uint8_t>(tag);
            // r drops only on matching entries, so it counts candidates and not positions. With
            // entry tags 0, 7, 5 and request tag 5 there are two candidates; r = 1 passes entry 0,
            // skips entry 1 and picks entry 2.
            if (matches && r-- == 0) {
                chosen = entry;
                break;
            }
        }
    }
    request.sample = sound.sample_ids[chosen];
    // A sample index outside the table (sounds.txt is outside input) plays nothing.
    if (request.sample < 0 || request.sample >= sample_count())
        return;
    samples[request.sample].play(request, *this);
}

// A sample with a loaded sound starts at once; one with only a file name opens a stream and waits
// in a pending slot for update_pending_streams. Either way the request's flags and priority are
// settled first, since configure_channel relies on both.
void SoundSample::play(SoundPlayRequest& request, SoundSystem& system) const
{
    platform::AudioSystem* audio = system.m_audio.get();
    if (!audio || !system.is_sound_on())
        return;
    // The caller can add flags to the sample's own but cannot take any away.
    request.flags |= flags;
    // Priority 1 lies below kDroppedPriority, so flat and looping sounds are still tried when many
    // channels are busy.
    if ((request.flags & (kSampleFlat | kSampleLooping)) != 0) {
        request.priority = 1;
    } else {
        const float distance = (request.position - system.listener_frame.origin.to_vec3()).length();
        request.priority = distance_priority(flags, distance, config::settings::sound.fDistancePriorityFactor);
    }
    // If the query fails, the count may stay 0 and the request is then not dropped.
    int32_t playing = 0;
    (void)audio->get_channels_playing(playing);
    if (playing >= kBusyChannelCount && request.priority >= kDroppedPriority)
        return;

    if (this->sound) {
        // The channel starts paused, so nothing is heard before configure_channel has set its
        // mode, position and volume.
        ChannelHandle channel;
        if (audio->play_sound(this->sound, true, channel) != AudioResult::ok)
            return;
        int32_t index = -1;
        if (!channel || audio->get_channel_index(channel, index) != AudioResult::ok) {
            if (request.channel_out)
                request.channel_out->set(-1);
            return;
        }
        // The slot is bound before the end callback is installed, so the callback finds its ticket
        // in force even if the sound ends at once.
        const uint64_t ticket = bind_channel_out(request, index);
        system.configure_channel(channel, *this, request, ticket);
        return;
    }
    if (file_name.empty())
        return;

    // A streamed sample: park the request until its stream has opened.
    std::lock_guard<platform::CriticalSection> lock(system.sound_lock);
    // The search and the filling below happen under one lock, so update_pending_streams cannot
    // meet a half-filled slot.
    int32_t slot = 0;
    while (slot < SoundSystem::kPendingSlotCount && system.pending_streams[slot])
        ++slot;
    // With all slots taken, the play is given up without waiting.
    if (slot == SoundSystem::kPendingSlotCount)
        return;
    platform::SoundHandle stream;
    // The non-blocking mode lets create_sound return before the file is open, which is why the
    // open state is polled later.
    const uint32_t mode = platform::kModeLowMemory | platform::kModeNonBlocking | platform::kModeStream |
                          platform::kModeSoftware;
    if (audio->create_sound(file_name.c_str(), mode, stream) != AudioResult::ok || !stream)
        return;
    (void)audio->set_sound_default_priority(stream, kStreamOpenPriority);
    system.pending_requests[slot] = request;
    system.pending_requests[slot].channel_out = nullptr;  // reached through the ticket only
    system.pending_streams[slot] = stream;
    // Binds through the caller's request, as the parked copy has lost its pointer. The index reads
    // -1 until the channel starts.
    system.m_pending_tickets[slot] = bind_channel_out(request, -1);
}

// Expects a paused channel and unpauses it as the last step. The ticket is stored as user data
// before the end callback is installed, because the callback reads it. The sample's length and
// default frequency must be filled in by now.
void SoundSystem::configure_channel(ChannelHandle channel, const SoundSample& sample, const SoundPlayRequest& request,
                                    uint64_t ticket)
{
    platform::AudioSystem& audio = *m_audio;
    const bool flat = (request.flags & kSampleFlat) != 0;
    const bool looping = (request.flags & kSampleLooping) != 0;
    const uint32_t mode = (flat ? platform::kMode2d : platform::kMode3d) |
                          (looping ? platform::kModeLoopNormal : platform::kModeLoopOff);
    (void)audio.set_channel_mode(channel, mode);
    if (!flat) {
        const platform::AudioVector position = to_audio_vector(request.position);
        const platform::AudioVector velocity = to_audio_vector(request.velocity);
        (void)audio.set_channel_3d_attributes(channel, &position, &velocity);
    }
    // The sample's volume step counts in fifteenths: step 9 with fSoundVolume 0.5 gives 0.3.
    const float volume = static_cast<float>(sample_volume_step(sample.flags)) / 15.0f *
                         config::settings::sound.fSoundVolume;
    (void)audio.set_channel_volume(channel, volume);
    if ((request.flags & kSampleRandomStart) != 0) {
        // The remainder keeps the start inside the sample, and the test for lengths below 2 avoids
        // a division by zero.
        const uint32_t start = sample.length_pcm < 2 ? 0u : static_cast<uint32_t>(core::crt_rand()) % sample.length_pcm;
        (void)audio.set_channel_position(channel, start, platform::TimeUnit::pcm);
    }
    if (request.frequency_factor != 1.0f && !config::settings::sound.bDisableFrequencyVariation &&
        (request.flags & kSampleStreamed) == 0)
        (void)audio.set_channel_frequency(channel, sample.default_frequency * request.frequency_factor);
    (void)audio.set_channel_priority(channel, request.priority);
    (void)audio.set_channel_user_data(channel, user_data_of(ticket));
    (void)audio.set_channel_end_callback(channel, on_channel_end);
    (void)audio.set_channel_paused(channel, false);
}

// Takes each parked stream that has finished opening, or failed to, out of its slot and then
// either starts it or releases it. It has to be called repeatedly, since a stream still opening is
// left for the next call.
void SoundSystem::update_pending_streams()
{
    if (!m_audio || !is_sound_on())
        return;
    release_finished_streams();
    platform::AudioSystem& audio = *m_audio;
    std::lock_guard<platform::CriticalSection> lock(sound_lock);
    for (int32_t slot = 0; slot < kPendingSlotCount; ++slot) {
        const platform::SoundHandle stream = pending_streams[slot];
        if (!stream)
            continue;
        platform::OpenState state = platform::OpenState::loading;
        const AudioResult asked = audio.get_open_state(stream, state);
        // Only a stream that is still opening stays parked; a failed query falls through and is
        // cleaned up like an error.
        if (asked == AudioResult::ok && state != platform::OpenState::ready && state != platform::OpenState::error)
            continue;
        // The ticket is copied out first, since clearing the slot wipes it while the start below
        // still needs it.
        const uint64_t ticket = m_pending_tickets[slot];
        pending_streams[slot] = platform::SoundHandle{};
        m_pending_tickets[slot] = 0;
        SoundPlayRequest& request = pending_requests[slot];

        // A stream that failed to open would hold its slot for good: free it.
        ChannelHandle channel;
        int32_t index = -1;
        // The sample index is tested again because it selects the record in samples that is
        // written below.
        const bool usable = asked == AudioResult::ok && state == platform::OpenState::ready && request.sample >= 0 &&
                            request.sample < sample_count();
        // The order matters: play_sound runs only for a usable stream, and the index is asked for
        // only once there is a channel.
        if (!usable || audio.play_sound(stream, true, channel) != AudioResult::ok || !channel ||
            audio.get_channel_index(channel, index) != AudioResult::ok) {
            if (asked == AudioResult::ok && state == platform::OpenState::error)
                core::log_warning_once("Sound file could not be found: %s",
                                       request.sample >= 0 && request.sample < sample_count()
                                           ? samples[request.sample].file_name.c_str()
                                           : "");
            // Ends the binding, as no end callback will come for this ticket.
            write_channel_index(ticket, -1);
            (void)audio.release_sound(stream);
            continue;
        }
        write_channel_index(ticket, index);
        // A streamed sample's frequency and length are read from its opened stream. They are
        // stored before configure_channel, which needs them for the random start and the frequency
        // factor.
        SoundSample& sample = samples[request.sample];
        platform::SoundDefaults defaults;
        (void)audio.get_sound_defaults(stream, defaults);
        sample.default_frequency = defaults.frequency;
        // Only the priority is replaced; the other defaults go back as they were read.
        defaults.priority = sample_default_priority(sample.flags);
        (void)audio.set_sound_defaults(stream, defaults);
        (void)audio.get_sound_length(stream, sample.length_pcm, platform::TimeUnit::pcm);
        // For example, 88200 samples at 44100 per second last 2 seconds.
        sample.length_seconds = static_cast<float>(sample.length_pcm) / sample.default_frequency;
        configure_channel(channel, sample, request, ticket);
        // The stream must outlive its channel, so it is kept here until release_finished_streams
        // finds the channel over.
        m_playing_streams.push_back(PlayingStream{stream, channel});
    }
}

// A stream belongs to one play: once its channel is over, it goes.
void SoundSystem::release_finished_streams()
{
    // Compacts the list in place: kept never passes the entry being read, so no unread entry is
    // overwritten. With A, B, C and B over, C moves to index 1 and the resize cuts the list to
    // two. A failed query counts as over.
    size_t kept = 0;
    for (const PlayingStream& entry : m_playing_streams) {
        bool playing = false;
        if (m_audio->is_playing(entry.channel, playing) == AudioResult::ok && playing)
            m_playing_streams[kept++] = entry;
        else
            (void)m_audio->release_sound(entry.stream);
    }
    m_playing_streams.resize(kept);
}

}  // namespace zyn::sound
