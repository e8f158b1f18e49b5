// The Sample module's music and effects through the engine's sound system on
// the machine's own backend (OpenAL Soft on its file output), read back from
// the file: what a player with a sound card hears. Each track and effect is
// heard at a level that follows its file and the volume settings, with the
// file's own pitch.

#include "audio_output/wave_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <thread>

#include "config/application_settings.h"
#include "core/files/current_module.h"
#include "core/files/text_file_reader.h"
#include "core/random/crt_random.h"
#include "core/tasks/game_clock.h"
#include "platform/fs/file_system.h"
#include "sound/music_player.h"
#include "sound/music_requests.h"
#include "sound/sound_priority.h"
#include "sound/sound_system.h"
#include "support/settings_guard.h"
#include "support/source_dir.h"
#include "support/temp_home.h"

namespace zyn::sound {

namespace {

constexpr float kOnset = 0.005f;        // of full scale: where a sound begins in the recording
constexpr double kAudibleRms = 0.02;    // of full scale, in each output channel
constexpr double kListenSeconds = 2.5;  // per music track
constexpr double kPastAttack = 0.05;    // seconds
constexpr double kEffectGap = 1.2;      // seconds between effects (each lasts under a second)
constexpr int32_t kLowestNote = 55;     // MIDI G3: the melodies lie above it
constexpr int32_t kHighestNote = 96;    // MIDI C7

// The amplitude of each semitone's sine (MIDI kLowestNote..kHighestNote)
// over a stretch of one channel.
std::vector<double> note_strengths(const test_support::RecordedAudio& audio, int32_t channel, int64_t first,
                                   int64_t last)
{
    std::vector<double> strengths;
    for (int32_t note = kLowestNote; note <= kHighestNote; ++note)
        strengths.push_back(tone_amplitude(audio, channel, 440.0 * std::pow(2.0, (note - 69) / 12.0), first, last));
    return strengths;
}

// The globals the sound system and the music player read, put back
// afterwards, in a game folder holding a copy of the Sample module.
class SampleOutputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        config::settings::sound = config::settings::SoundSettings();
        std::copy(std::begin(core::clock_ticks), std::end(core::clock_ticks), m_saved_ticks);
        std::fill(std::begin(core::clock_ticks), std::end(core::clock_ticks), 0);
        m_saved_random = core::crt_rand_state();
        m_saved_module_path = core::module_selection().module_path;
        core::module_selection().module_path = "Modules\\Sample\\";
        music_requests().requested_music_track = -1;
        music_requests().requested_cue_track = -1;
        const std::string game = m_home.path() + "/game";
        std::filesystem::create_directories(game + "/Modules");
        std::filesystem::copy(std::filesystem::path(test_support::source_dir()) / "game/Modules/Sample",
                              game + "/Modules/Sample", std::filesystem::copy_options::recursive);
        std::filesystem::current_path(game);

        sounds = std::make_unique<SoundSystem>(device_sound_hooks());
        sounds->start();
        ASSERT_NE(dynamic_cast<platform::OpenAlAudio*>(sounds->audio()), nullptr)
            << "the device backend was not chosen";
        load_sounds_file(*sounds);
    }

    void TearDown() override
    {
        sounds.reset();
        music_requests().requested_music_track = -1;
        music_requests().requested_music_fade = 0;
        music_requests().requested_cue_track = -1;
        core::module_selection().module_path = m_saved_module_path;
        core::crt_set_rand_state(m_saved_random);
        std::copy(std::begin(m_saved_ticks), std::end(m_saved_ticks), core::clock_ticks);
    }

    // The file a sound or track of the module plays, decoded.
    static test_support::RecordedAudio decoded(const core::EngineString& path)
    {
        std::optional<test_support::RecordedAudio> audio = test_support::read_audio_file(
            platform::resolve_path(path.c_str()));
        EXPECT_TRUE(audio) << path.c_str();
        return audio ? *audio : test_support::RecordedAudio{};
    }

    // The recording from a frame against the file from `file_seconds` on,
    // over a second or the rest of the file: audible in both output channels
    // at `gain` times the file's level (within a factor of two either way,
    // for the output's panning law), and strong at the file's strongest note.
    static void expect_heard(const test_support::RecordedAudio& recorded, int64_t recorded_first,
                             const test_support::RecordedAudio& file, double file_seconds, double gain)
    {
        ASSERT_EQ(file.channels, 1);
        ASSERT_GT(file.sample_rate, 0);
        const auto file_first = static_cast<int64_t>(file_seconds * file.sample_rate);
        const double seconds = std::min(1.0, static_cast<double>(file.frames() - file_first) / file.sample_rate);
        const int64_t file_last = file_first + static_cast<int64_t>(seconds * file.sample_rate);
        const double file_rms = file.rms(0, file_first, file_last);
        const std::vector<double> in_file = note_strengths(file, 0, file_first, file_last);
        const auto file_note = std::max_element(in_file.begin(), in_file.end()) - in_file.begin();
        const int64_t recorded_last = recorded_first + static_cast<int64_t>(seconds * recorded.sample_rate);
        for (int32_t channel = 0; channel < 2; ++channel) {
            SCOPED_TRACE(channel);
            const double rms = recorded.rms(channel, recorded_first, recorded_last);
            EXPECT_GT(rms, kAudibleRms);
            EXPECT_GT(rms, file_rms * gain * 0.5);
            EXPECT_LT(rms, file_rms * gain * 2.0);
            const std::vector<double> heard = note_strengths(recorded, channel, recorded_first, recorded_last);
            EXPECT_GT(heard[static_cast<size_t>(file_note)], 0.5 * *std::max_element(heard.begin(), heard.end()))
                << "the file's strongest note is MIDI " << kLowestNote + file_note;
        }
    }

    std::unique_ptr<SoundSystem> sounds;

private:
    test_support::TempHome m_home;
    test_support::SettingsGuard<config::settings::SoundSettings> m_sound{config::settings::sound};
    uint64_t m_saved_ticks[core::kClockCount] = {};
    uint32_t m_saved_random = 0;
    core::EngineString m_saved_module_path;
};

TEST_F(SampleOutputTest, EachMusicTrackIsHeardAtTheMusicVolume)
{
    auto music = std::make_unique<MusicPlayer>(*sounds, [] { return true; });
    core::TextFileReader reader;
    reader.open_or_fail("Modules\\Sample\\music.txt");
    music->read_music(reader);
    ASSERT_EQ(music->track_count(), 3);

    // Each track asked for in turn, cutting the one before (the last plays through and goes last).
    const Stopwatch watch;
    double last = 0.0;
    std::vector<double> started(static_cast<size_t>(music->track_count()), -1.0);
    for (int32_t track = 0; track < music->track_count(); ++track) {
        music_requests().requested_music_track = track;
        music_requests().requested_music_fade = 2;
        // A situation it may go on in, so that the selection leaves it playing.
        music->situation = music->tracks[static_cast<size_t>(track)].continue_flags;
        const double asked = watch.seconds();
        while (watch.seconds() < asked + kListenSeconds) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const double now = watch.seconds();
            core::advance_clock(core::kApplicationClock, static_cast<float>(now - last));
            last = now;
            music->update();
            const bool playing = static_cast<bool>(music->slot_channel[MusicPlayer::kMusicSlot]);
            if (started[static_cast<size_t>(track)] < 0.0 && playing &&
                music->slot_track[MusicPlayer::kMusicSlot] == track)
                started[static_cast<size_t>(track)] = now;
        }
        ASSERT_GE(started[static_cast<size_t>(track)], 0.0) << "track " << track << " did not start";
    }
    std::vector<test_support::RecordedAudio> files;
    for (const MusicTrack& track : music->tracks)
        files.push_back(decoded(track.file_name));
    music.reset();
    sounds.reset();

    const std::optional<test_support::RecordedAudio> recorded = test_support::read_audio_file(wave_output_path());
    ASSERT_TRUE(recorded);
    const int64_t onset = recorded->first_frame_above(kOnset);
    ASSERT_GE(onset, 0);
    for (size_t track = 0; track < files.size(); ++track) {
        SCOPED_TRACE(track);
        // From a twentieth of a second in: past the attack, over the track's first notes.
        const auto at = static_cast<int64_t>((started[track] - started[0] + kPastAttack) * kWaveRate);
        expect_heard(*recorded, onset + at, files[track], kPastAttack, config::settings::SoundSettings().fMusicVolume);
    }
}

TEST_F(SampleOutputTest, EffectsAndVoicesAreHeardFlatAtTheirSampleVolume)
{
    const char* const names[] = {"snd_click", "snd_sword_clash_1", "snd_man_yell", "snd_neigh"};
    auto* audio = dynamic_cast<platform::OpenAlAudio*>(sounds->audio());
    ASSERT_NE(audio, nullptr);
    std::vector<double> played;
    std::vector<int32_t> samples;
    const Stopwatch watch;
    play_for(*audio, 0.2);
    for (const char* name : names) {
        int32_t id = -1;
        for (int32_t i = 0; i < sounds->sound_count() && id < 0; ++i) {
            if (sounds->sounds[i].name.equals_cstr(name))
                id = i;
        }
        ASSERT_GE(id, 0) << name;
        SoundChannelIndex channel;
        SoundPlayRequest request;
        request.channel_out = &channel;
        request.flags = kSampleFlat;
        sounds->play_sound(id, request, 0);
        EXPECT_GE(channel.get(), 0) << name;
        played.push_back(watch.seconds());
        samples.push_back(request.sample);
        play_for(*audio, kEffectGap);
    }
    std::vector<std::pair<test_support::RecordedAudio, uint32_t>> files;
    for (const int32_t sample : samples) {
        const SoundSample& played_sample = sounds->samples[sample];
        files.emplace_back(decoded(core::EngineString("Modules\\Sample\\Sounds\\").concat(played_sample.file_name)),
                           played_sample.flags);
    }
    sounds.reset();

    const std::optional<test_support::RecordedAudio> recorded = test_support::read_audio_file(wave_output_path());
    ASSERT_TRUE(recorded);
    int64_t onset = recorded->first_frame_above(kOnset);
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(names[i]);
        // Each starts after a silence, so its own onset places it.
        if (i > 0)
            onset = recorded->first_frame_above(kOnset, onset + static_cast<int64_t>((played[i] - played[i - 1] - 0.1) *
                                                                                     kWaveRate));
        ASSERT_GE(onset, 0);
        const double gain = sample_volume_step(files[i].second) / 15.0 * config::settings::SoundSettings().fSoundVolume;
        expect_heard(*recorded, onset, files[i].first, 0.0, gain);
    }
}

}  // namespace

}  // namespace zyn::sound
