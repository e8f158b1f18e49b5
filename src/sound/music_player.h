#pragma once
// MusicPlayer: plays the module's music on the sound system's audio system.
// Scripts set the situation and culture masks and may ask for a track or a
// short cue laid over the music; the player picks tracks at random, favouring
// those not heard for long, streams them, fades a track out over 5 seconds
// when it no longer fits the situation, and ducks the music under a cue.
// Its update, once per application tick while sound is on, also runs the
// audio system's update and, every half second, the opening of streamed
// sound samples. Main thread only.
//
// Slot 0 plays the music, slot 1 a cue. A slot is empty, opening (stream
// loading, no channel), or playing.

#include <cstdint>
#include <functional>
#include <vector>

#include "core/tasks/timer.h"
#include "platform/audio/audio_system.h"
#include "sound/music_track.h"

namespace zyn::core {
class TextFileReader;
}

namespace zyn::sound {

class SoundSystem;

// Situation of the main menu and the credits.
constexpr uint32_t kMenuMusicSituation = 0x400000;

class MusicPlayer {
public:
    static constexpr int32_t kMusicSlot = 0;
    static constexpr int32_t kCueSlot = 1;
    static constexpr float kSelectionInterval = 0.5f;  // seconds between selections
    static constexpr float kFadeSeconds = 5.0f;        // fade-out of a track, ducking under a cue
    static constexpr float kMinMusicVolume = 0.02f;    // at or below: nothing new starts
    // How long a stream may take to open before the slot gives it up. The
    // selection checks every half second; a slow disk must not make every
    // track fail, so an opening stream is waited for up to this long.
    static constexpr float kMaxStreamOpenSeconds = 10.0f;

    // The global one: the global sound system and the start-up music switch.
    MusicPlayer();
    MusicPlayer(SoundSystem& sounds, std::function<bool()> music_enabled);
    ~MusicPlayer();
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;

    // Replaces the track table from an open music.txt of the running module;
    // the slots and masks stay.
    void read_music(core::TextFileReader& reader);
    void update();
    void load_track(int32_t track, int32_t slot);
    void release_slot(int32_t slot);
    void select_tracks();
    [[nodiscard]] int32_t track_count() const { return static_cast<int32_t>(tracks.size()); }

    std::vector<MusicTrack> tracks;
    uint32_t situation = 0;          // 0: no music is chosen
    uint32_t culture = 0;            // 0: any culture
    std::vector<float> last_played;  // application-clock seconds of each track's last load
    bool slot_loaded[2] = {};        // from loading the stream until the slot is released
    core::Timer selection_timer;     // application clock
    platform::SoundHandle slot_stream[2];
    int32_t slot_track[2] = {-1, -1};
    platform::ChannelHandle slot_channel[2];  // none until the stream has opened and started
    core::Timer fade_timer;                   // started when slot 0 begins to fade out
    core::Timer cue_timer;                    // started when a cue begins to play
    bool slot_fading[2] = {};                 // only slot 0 fades
    bool start_next_at_once = false;          // the last track was faded out by the selection

private:
    [[nodiscard]] bool may_go_on(const MusicTrack& track) const;
    [[nodiscard]] bool is_music_on() const;
    // Starts a slot's opened stream, waits for one still opening, or frees
    // the slot when the stream failed.
    void start_opened_stream(int32_t slot);
    void select_music();
    void select_cue();
    [[nodiscard]] int32_t choose_track() const;

    SoundSystem& m_sounds;
    std::function<bool()> m_music_enabled;
    core::Timer m_open_timer[2];  // since each slot's stream was loaded
};

MusicPlayer& music_player();

}  // namespace zyn::sound
