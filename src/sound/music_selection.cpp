// The music selection, every half second: start opened streams, let a
// playing track go on, fade or cut it, pick the next track at random with a
// preference for tracks not heard for long, and run the cue slot.

#include "config/application_settings.h"
#include "core/log/log.h"
#include "core/random/crt_random.h"
#include "core/tasks/game_clock.h"
#include "sound/music_player.h"
#include "sound/music_requests.h"
#include "sound/sound_system.h"

namespace zyn::sound {

using platform::AudioResult;

namespace {

constexpr int32_t kRandomSteps = 15817;  // draws are rand() mod this, over this
constexpr float kChanceToStartPerSelection = 0.01f;
constexpr float kBaseTrackWeight = 500.0f;
// Request modes; mode 0 waits for the track to end or to be faded out.
constexpr int32_t kRequestModeAfterFade = 1;  // the track fades out first
constexpr int32_t kRequestModeAtOnce = 2;     // the track is cut

float random_fraction()
{
    return static_cast<float>(core::crt_rand() % kRandomSteps) / static_cast<float>(kRandomSteps);
}

// A request outside the track table is dropped, so no bad index is kept.
int32_t take_valid_request(int32_t& request, int32_t track_count)
{
    if (request < -1 || request >= track_count)
        request = -1;
    return request;
}

}  // namespace

bool MusicPlayer::may_go_on(const MusicTrack& track) const
{
    return situation != 0 && (track.continue_flags & situation) != 0 &&
           (culture == 0 || (culture & track.continue_cultures) != 0);
}

void MusicPlayer::select_tracks()
{
    if (!m_sounds.audio())
        return;
    select_music();
    select_cue();
}

void MusicPlayer::start_opened_stream(int32_t slot)
{
    platform::AudioSystem& audio = *m_sounds.audio();
    platform::OpenState state = platform::OpenState::error;
    if (!slot_stream[slot] || audio.get_open_state(slot_stream[slot], state) != AudioResult::ok)
        state = platform::OpenState::error;
    if (state == platform::OpenState::ready) {
        platform::ChannelHandle channel;
        if (audio.play_sound(slot_stream[slot], false, channel) == AudioResult::ok && channel) {
            (void)audio.set_channel_end_callback(channel, nullptr);
            (void)audio.set_channel_priority(channel, 0);
            slot_channel[slot] = channel;
            if (slot == kCueSlot)
                cue_timer.reset();
        }
        return;
    }
    // Still opening: a large file or a slow disk takes longer than one
    // selection; giving up then would fail the same track every time.
    if (state != platform::OpenState::error && m_open_timer[slot].get_elapsed_seconds() <= kMaxStreamOpenSeconds)
        return;
    const int32_t track = slot_track[slot];
    core::log_message("Unable to load %s (open state: %d)",
                      track >= 0 && track < track_count() ? tracks[track].file_name.c_str() : "",
                      static_cast<int32_t>(state));
    release_slot(slot);
}

void MusicPlayer::select_music()
{
    platform::AudioSystem& audio = *m_sounds.audio();
    MusicRequests& requests = music_requests();
    const int32_t track = slot_track[kMusicSlot];

    if (slot_loaded[kMusicSlot] && !slot_channel[kMusicSlot]) {
        start_opened_stream(kMusicSlot);
        return;
    }
    if (slot_loaded[kMusicSlot]) {
        int32_t requested = take_valid_request(requests.requested_music_track, track_count());
        const int32_t mode = requests.requested_music_fade;
        // Asking for the track that plays keeps it playing: the request is
        // dropped and does not count as pending below.
        if (requested >= 0 && requested == track && mode > 0) {
            requests.requested_music_track = -1;
            requested = -1;
        }
        const bool pending = requested >= 0;
        const bool plays_through = track >= 0 && track < track_count() &&
                                   (tracks[track].flags & kTrackPlaysThrough) != 0;
        bool playing = false;
        if (audio.is_playing(slot_channel[kMusicSlot], playing) != AudioResult::ok || !playing) {
            release_slot(kMusicSlot);
        } else if (!plays_through && pending && mode == kRequestModeAtOnce) {
            release_slot(kMusicSlot);
        } else if (slot_fading[kMusicSlot] || plays_through) {
            // Left to fade out, or to play to its end.
        } else {
            const bool goes_on = track >= 0 && track < track_count() && may_go_on(tracks[track]);
            if (!goes_on || (pending && mode == kRequestModeAfterFade)) {
                slot_fading[kMusicSlot] = true;
                fade_timer.reset();
                start_next_at_once = true;
            }
        }
        return;
    }

    if (config::settings::sound.fMusicVolume <= kMinMusicVolume)
        return;
    int32_t choice = -1;
    bool forced = false;
    if (take_valid_request(requests.requested_music_track, track_count()) >= 0) {
        choice = requests.requested_music_track;
        requests.requested_music_track = -1;
        forced = true;
    } else if (situation != 0) {
        choice = choose_track();
    }
    if (choice < 0)
        return;
    const bool starts = forced || start_next_at_once || (tracks[choice].flags & kTrackStartsAtOnce) != 0 ||
                        random_fraction() < kChanceToStartPerSelection;
    if (!starts)
        return;
    start_next_at_once = false;
    load_track(choice, kMusicSlot);
    if ((tracks[choice].flags & kTrackPlaysThrough) != 0)
        situation = 0;
}

// A weighted draw over the tracks that may start now; the track of the last
// load is left out while it could still go on. -1 when none is drawn.
int32_t MusicPlayer::choose_track() const
{
    const int32_t last = slot_track[kMusicSlot];
    const int32_t excluded = last >= 0 && last < track_count() && may_go_on(tracks[last]) ? last : -1;
    const float now = core::get_app_clock_seconds() + 1.0f;
    auto is_candidate = [&](int32_t i) {
        const MusicTrack& track = tracks[i];
        return i != excluded && (track.flags & situation) != 0 &&
               (culture == 0 || (culture & track.start_cultures) != 0);
    };
    float sum = 0.0f;
    for (int32_t i = 0; i < track_count(); ++i) {
        if (is_candidate(i))
            sum += (now - last_played[i]) + kBaseTrackWeight;
    }
    if (!(sum > 0.0f))
        return excluded;
    int32_t r = static_cast<int32_t>(random_fraction() * sum);
    for (int32_t i = 0; i < track_count(); ++i) {
        if (!is_candidate(i))
            continue;
        r = static_cast<int32_t>(static_cast<float>(r) - ((now - last_played[i]) + kBaseTrackWeight));
        if (r < 0)
            return i;
    }
    return -1;
}

void MusicPlayer::select_cue()
{
    platform::AudioSystem& audio = *m_sounds.audio();
    MusicRequests& requests = music_requests();
    if (slot_loaded[kCueSlot] && !slot_channel[kCueSlot]) {
        start_opened_stream(kCueSlot);
    } else if (slot_loaded[kCueSlot]) {
        bool playing = false;
        uint32_t position = 0;
        uint32_t length = 0;
        const bool going = audio.is_playing(slot_channel[kCueSlot], playing) == AudioResult::ok && playing &&
                           audio.get_channel_position(slot_channel[kCueSlot], position,
                                                      platform::TimeUnit::milliseconds) == AudioResult::ok &&
                           audio.get_sound_length(slot_stream[kCueSlot], length, platform::TimeUnit::milliseconds) ==
                               AudioResult::ok &&
                           position < length;
        if (!going)
            release_slot(kCueSlot);
    } else if (take_valid_request(requests.requested_cue_track, track_count()) >= 0) {
        if (config::settings::sound.fMusicVolume > kMinMusicVolume)
            load_track(requests.requested_cue_track, kCueSlot);
        requests.requested_cue_track = -1;
    }
}

}  // namespace zyn::sound
