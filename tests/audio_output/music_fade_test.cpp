// The music player and the sound system on the machine's own backend (OpenAL
// Soft on its file output), read back from the file: a change of situation
// fades the playing track out over five seconds, then the next one starts.

#include "audio_output/wave_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <thread>

#include "sound/music_player.h"
#include "sound/music_requests.h"
#include "sound/sound_system.h"
#include "config/application_settings.h"
#include "core/random/crt_random.h"
#include "core/tasks/game_clock.h"
#include "support/settings_guard.h"
#include "support/temp_home.h"

namespace zyn::sound {

namespace {

constexpr double kFirstTone = 440.0;   // Hz, the first track
constexpr double kSecondTone = 880.0;  // Hz, the next one
constexpr uint32_t kTravel = 0x200;    // situations
constexpr uint32_t kBattle = 0x800;

// The globals the music player and the sound system read, put back afterwards.
class MusicFadeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        config::settings::sound = config::settings::SoundSettings();
        std::copy(std::begin(core::clock_ticks), std::end(core::clock_ticks), m_saved_ticks);
        std::fill(std::begin(core::clock_ticks), std::end(core::clock_ticks), 0);
        m_saved_random = core::crt_rand_state();
        music_requests().requested_music_track = -1;
        music_requests().requested_cue_track = -1;
    }

    void TearDown() override
    {
        music_requests().requested_music_track = -1;
        music_requests().requested_cue_track = -1;
        core::crt_set_rand_state(m_saved_random);
        std::copy(std::begin(m_saved_ticks), std::end(m_saved_ticks), core::clock_ticks);
    }

    static MusicTrack track(const std::string& path, uint32_t flags)
    {
        MusicTrack made;
        made.flags = flags;
        made.continue_flags = flags;
        made.start_cultures = kTrackCultureMask;
        made.continue_cultures = kTrackCultureMask;
        made.file_name = path.c_str();
        return made;
    }

    test_support::TempHome m_home;

private:
    test_support::SettingsGuard<config::settings::SoundSettings> m_sound{config::settings::sound};
    uint64_t m_saved_ticks[core::kClockCount] = {};
    uint32_t m_saved_random = 0;
};

TEST_F(MusicFadeTest, ASituationChangeFadesTheTrackOutOverFiveSecondsThenTheNextStarts)
{
    test_support::ToneSpec first_tone;
    first_tone.sample_rate = kWaveRate;
    first_tone.seconds = 2.0;  // it loops
    first_tone.frequency = kFirstTone;
    test_support::ToneSpec second_tone = first_tone;
    second_tone.seconds = 4.0;
    second_tone.frequency = kSecondTone;

    SoundSystem sounds(device_sound_hooks());
    sounds.start();
    ASSERT_NE(dynamic_cast<platform::OpenAlAudio*>(sounds.audio()), nullptr) << "the device backend was not chosen";
    auto music = std::make_unique<MusicPlayer>(sounds, [] { return true; });
    music->tracks = {track(scratch_tone("travel.wav", first_tone), kTravel | kTrackStartsAtOnce | kTrackLooping),
                     track(scratch_tone("battle.wav", second_tone), kBattle | kTrackStartsAtOnce)};
    music->last_played.assign(2, 0.0f);
    music->situation = kTravel;

    // The application tick's music part in real time.
    const Stopwatch watch;
    double last = 0.0;
    double first_started = -1.0;
    double fade_started = -1.0;
    double second_started = -1.0;
    while (watch.seconds() < 20.0 && (second_started < 0.0 || watch.seconds() < second_started + 1.0)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const double now = watch.seconds();
        core::advance_clock(core::kApplicationClock, static_cast<float>(now - last));
        last = now;
        music->update();
        const bool playing = static_cast<bool>(music->slot_channel[MusicPlayer::kMusicSlot]);
        const int32_t track = music->slot_track[MusicPlayer::kMusicSlot];
        if (first_started < 0.0 && playing && track == 0)
            first_started = now;
        if (first_started >= 0.0 && now > first_started + 1.5)
            music->situation = kBattle;
        if (fade_started < 0.0 && music->slot_fading[MusicPlayer::kMusicSlot])
            fade_started = now;
        if (second_started < 0.0 && playing && track == 1)
            second_started = now;
    }
    ASSERT_GE(first_started, 0.0);
    ASSERT_GT(fade_started, first_started);
    ASSERT_GT(second_started, fade_started + MusicPlayer::kFadeSeconds);
    music.reset();
    sounds.release();

    const std::optional<test_support::RecordedAudio> recorded = test_support::read_audio_file(wave_output_path());
    ASSERT_TRUE(recorded);
    const int64_t onset = recorded->first_frame_above(0.01f);
    ASSERT_GE(onset, 0);
    // The level of a tone around a time on the clock, in the left channel.
    auto level = [&](double frequency, double seconds) {
        const int64_t centre = onset + static_cast<int64_t>((seconds - first_started) * kWaveRate);
        return tone_amplitude(*recorded, 0, frequency, centre - kWaveRate / 10, centre + kWaveRate / 10);
    };
    const double full = level(kFirstTone, fade_started - 0.3);
    ASSERT_GT(full, 0.01);
    const double fade = MusicPlayer::kFadeSeconds;
    // Linear in the volume: three quarters, half and a quarter on the way down.
    EXPECT_NEAR(level(kFirstTone, fade_started + fade * 0.25) / full, 0.75, 0.08);
    EXPECT_NEAR(level(kFirstTone, fade_started + fade * 0.5) / full, 0.5, 0.08);
    EXPECT_NEAR(level(kFirstTone, fade_started + fade * 0.75) / full, 0.25, 0.08);
    EXPECT_LT(level(kSecondTone, fade_started + fade * 0.9) / full, 0.02);
    // Then the next track at the music volume, and the first no more.
    EXPECT_NEAR(level(kSecondTone, second_started + 0.5) / full, 1.0, 0.1);
    EXPECT_LT(level(kFirstTone, second_started + 0.5) / full, 0.02);
}

}  // namespace

}  // namespace zyn::sound
