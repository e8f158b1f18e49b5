/*
 * Streams music and cues through two slots and sets their volumes on each update. load_track only
 * begins opening a stream; the slot's channel stays empty until that stream is started, and the
 * volume code skips a slot without a channel. update first runs the half-second selection, then
 * fading and ducking, then the audio system's own update. The slot arrays are the shared state,
 * and release_slot is what returns a slot to empty.
 */
#include "sound/music_player.h"

#include "config/application_settings.h"
#include "core/files/current_module.h"
#include "core/tasks/game_clock.h"
#include "sound/sound_switches.h"
#include "sound/sound_system.h"

namespace zyn::sound {

using platform::AudioResult;

namespace {

float clamp_unit(float value) { return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value); }

}  // namespace

MusicPlayer& music_player()
{
    static MusicPlayer player;
    return player;
}

// The switch is read on every call, not captured once, so a later change takes effect.
MusicPlayer::MusicPlayer() : MusicPlayer(sound_system(), [] { return sound_switches().music; }) {}

MusicPlayer::MusicPlayer(SoundSystem& sounds, std::function<bool()> music_enabled)
    : m_sounds(sounds), m_music_enabled(std::move(music_enabled))
{
    selection_timer.init(core::kApplicationClock);
    fade_timer.init(core::kApplicationClock);
    cue_timer.init(core::kApplicationClock);
    for (core::Timer& timer : m_open_timer)
        timer.init(core::kApplicationClock);
    // The sound system holds this pointer until the destructor clears it, so it must outlive the
    // player.
    m_sounds.set_music_player(this);
}

MusicPlayer::~MusicPlayer()
{
    m_sounds.set_music_player(nullptr);
    release_slot(kMusicSlot);
    release_slot(kCueSlot);
}

// An empty function counts as music off; calling it would throw.
bool MusicPlayer::is_music_on() const { return m_music_enabled && m_music_enabled(); }

void MusicPlayer::read_music(core::TextFileReader& reader)
{
    tracks = read_music_tracks(reader, core::module_selection().module_path);
    // Play history starts again at zero for every track, as old indices may now name other tracks.
    last_played.assign(tracks.size(), 0.0f);
    // A slot whose track no longer exists (a shorter table) is stopped, so no
    // track index outside the table stays in use.
    for (int32_t slot = 0; slot < 2; ++slot) {
        // With a new table of 10 tracks, a slot on track 12 is stopped while one on track 7 plays
        // on. An unused slot holds -1 and passes.
        if (slot_track[slot] >= track_count()) {
            release_slot(slot);
            slot_fading[slot] = false;
            slot_track[slot] = -1;
        }
    }
}

void MusicPlayer::update()
{
    platform::AudioSystem* audio = m_sounds.audio();
    if (!audio)
        return;
    if (selection_timer.get_elapsed_seconds() > kSelectionInterval) {
        if (is_music_on())
            select_tracks();
        // Runs with music switched off too, since sound samples depend on it.
        m_sounds.update_pending_streams();
        selection_timer.reset();
    }
    if (is_music_on()) {
        const float music_volume = config::settings::sound.fMusicVolume;
        float volume = music_volume;
        // With a music volume of 0.5, two seconds into the fade gives (1 - 2/5) * 0.5 = 0.3. Past
        // five seconds the release also clears the channel, so the volume code below skips this
        // slot.
        if (slot_fading[kMusicSlot]) {
            const float t = fade_timer.get_elapsed_seconds();
            if (t > kFadeSeconds) {
                release_slot(kMusicSlot);
                slot_fading[kMusicSlot] = false;
                volume = 0.0f;
            } else {
                volume = (1.0f - clamp_unit(t / kFadeSeconds)) * music_volume;
            }
        }
        const bool cue_playing = slot_loaded[kCueSlot] && slot_channel[kCueSlot];
        if (cue_playing)
            (void)audio->set_channel_volume(slot_channel[kCueSlot], music_volume);
        if (slot_channel[kMusicSlot]) {
            // The music ducks under a cue from the moment the cue plays; a cue
            // still opening has not started its timer yet.
            if (!cue_playing) {
                // The volume is written only when it differs or cannot be read; -1 is merely a
                // starting value outside the normal range.
                float current = -1.0f;
                if (audio->get_channel_volume(slot_channel[kMusicSlot], current) != AudioResult::ok ||
                    current != volume)
                    (void)audio->set_channel_volume(slot_channel[kMusicSlot], volume);
            } else {
                // Ducking multiplies the fade: one second into a cue, a volume of 0.3 becomes 0.8
                // * 0.3 = 0.24.
                const float t = cue_timer.get_elapsed_seconds();
                if (t > kFadeSeconds) {
                    situation = 0;
                    (void)audio->set_channel_volume(slot_channel[kMusicSlot], volume);
                } else {
                    (void)audio->set_channel_volume(slot_channel[kMusicSlot],
                                                    (1.0f - clamp_unit(t / kFadeSeconds)) * volume);
                }
            }
        }
    }
    (void)audio->update();
}

// Expects a released slot, because the old stream handle is overwritten here without being
// released.
void MusicPlayer::load_track(int32_t track, int32_t slot)
{
    if (track < 0 || track >= track_count() || slot < 0 || slot > 1)
        return;
    slot_track[slot] = track;
    slot_stream[slot] = platform::SoundHandle{};
    if (platform::AudioSystem* audio = m_sounds.audio()) {
        // Non-blocking mode lets create_sound return before the stream is open, so ok means only
        // that opening has begun.
        uint32_t mode = platform::kModeLowMemory | platform::kModeNonBlocking | platform::kModeStream |
                        platform::kModeSoftware;
        if ((tracks[track].flags & kTrackLooping) != 0)
            mode |= platform::kModeLoopNormal;
        if (audio->create_sound(tracks[track].file_name.c_str(), mode, slot_stream[slot]) != AudioResult::ok)
            slot_stream[slot] = platform::SoundHandle{};
    }
    // Set even when creation failed or there is no audio system, so the slot counts as taken until
    // it is released.
    slot_loaded[slot] = true;
    slot_channel[slot] = platform::ChannelHandle{};
    slot_fading[slot] = false;
    // Stamped at loading, so a track whose stream never opens still counts as recently played.
    last_played[track] = core::get_app_clock_seconds();
    m_open_timer[slot].reset();
}

// Can be called again on an empty slot. slot_track and slot_fading are left alone, so callers that
// need them cleared do it themselves, as read_music does.
void MusicPlayer::release_slot(int32_t slot)
{
    if (slot < 0 || slot > 1)
        return;
    platform::AudioSystem* audio = m_sounds.audio();
    if (audio && slot_stream[slot])
        (void)audio->release_sound(slot_stream[slot]);
    slot_stream[slot] = platform::SoundHandle{};
    slot_loaded[slot] = false;
    slot_channel[slot] = platform::ChannelHandle{};
}

}  // namespace zyn::sound
