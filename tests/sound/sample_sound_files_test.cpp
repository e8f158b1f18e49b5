// The Sample module's sound and music files as a player meets them: every
// file its sounds.txt and music.txt name is where the engine looks for it,
// decodes in the format its name gives, is audible and does not clip; the
// effects are short and the loops have no seam, the music is a piece of
// 10 to 30 seconds.

#include <sndfile.h>

#include <algorithm>
#include <cmath>

#include "core/files/text_file_reader.h"
#include "platform/fs/file_system.h"
#include "sound/music_player.h"
#include "sound/sound_fixture.h"
#include "support/sound_files.h"

namespace zyn::sound {

namespace {

constexpr int32_t kSampleRate = 22050;  // Hz, every file of the module
constexpr double kAudibleRms = 0.02;    // of full scale: -34 dBFS over the whole file
constexpr float kClipLevel = 0.99f;     // no sample reaches it
constexpr double kMaxEffectSeconds = 1.0;
constexpr double kMinMusicSeconds = 10.0;
constexpr double kMaxMusicSeconds = 30.0;

class SampleSoundFilesTest : public SoundFixture {
protected:
    void SetUp() override
    {
        SoundFixture::SetUp();
        copy_sample_module();
        start_sounds();
    }

    // Decodes a file below the game folder, given as the engine writes paths.
    static std::optional<test_support::RecordedAudio> decode(const core::EngineString& path)
    {
        const std::string resolved = platform::resolve_path(path.c_str());
        EXPECT_TRUE(platform::file_exists(resolved)) << path.c_str();
        return test_support::read_audio_file(resolved);
    }

    // What every file must be: mono at the module's rate, audible, unclipped.
    static void expect_audible(const test_support::RecordedAudio& audio, const char* name)
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(audio.sample_rate, kSampleRate);
        ASSERT_EQ(audio.channels, 1);
        ASSERT_GT(audio.frames(), 0);
        EXPECT_GT(audio.rms(0, 0, audio.frames()), kAudibleRms);
        const float peak = std::fabs(*std::max_element(audio.samples.begin(), audio.samples.end(),
                                                       [](float a, float b) { return std::fabs(a) < std::fabs(b); }));
        EXPECT_LT(peak, kClipLevel);
    }
};

TEST_F(SampleSoundFilesTest, EverySampleOfTheSoundTableIsAShortAudibleWaveFile)
{
    load_sounds_file(*sounds);
    ASSERT_EQ(sounds->sample_count(), 30);
    for (const SoundSample& sample : sounds->samples) {
        SCOPED_TRACE(sample.file_name.c_str());
        // The engine found each one: loaded, or a streamed one's path kept.
        const bool streamed = (sample.flags & kSampleStreamed) != 0;
        EXPECT_TRUE(streamed ? !sample.file_name.empty() : static_cast<bool>(sample.sound));
        const core::EngineString path = streamed
                                            ? sample.file_name
                                            : core::EngineString("Modules\\Sample\\Sounds\\").concat(sample.file_name);
        const std::optional<test_support::RecordedAudio> audio = decode(path);
        ASSERT_TRUE(audio);
        EXPECT_EQ(audio->container, SF_FORMAT_WAV);
        expect_audible(*audio, sample.file_name.c_str());
        EXPECT_LE(static_cast<double>(audio->frames()) / audio->sample_rate, kMaxEffectSeconds);
        if (sample.flags & kSampleLooping) {
            // From its end back to its start it steps no farther than anywhere inside: no click at the seam.
            float largest_step = 0.0f;
            for (size_t i = 1; i < audio->samples.size(); ++i)
                largest_step = std::max(largest_step, std::fabs(audio->samples[i] - audio->samples[i - 1]));
            EXPECT_LE(std::fabs(audio->samples.front() - audio->samples.back()), largest_step);
        }
    }
}

TEST_F(SampleSoundFilesTest, EveryMusicTrackIsAnAudibleOggPieceOfTenToThirtySeconds)
{
    MusicPlayer music(*sounds, [] { return true; });
    core::TextFileReader reader;
    reader.open_or_fail("Modules\\Sample\\music.txt");
    music.read_music(reader);
    ASSERT_EQ(music.track_count(), 3);
    for (const MusicTrack& track : music.tracks) {
        SCOPED_TRACE(track.file_name.c_str());
        // Found in the module's music folder, not the program's fallback.
        EXPECT_EQ(std::string(track.file_name.c_str()).rfind("Modules\\Sample\\music/", 0), 0u);
        const std::optional<test_support::RecordedAudio> audio = decode(track.file_name);
        ASSERT_TRUE(audio);
        EXPECT_EQ(audio->container, SF_FORMAT_OGG);
        expect_audible(*audio, track.file_name.c_str());
        const double seconds = static_cast<double>(audio->frames()) / audio->sample_rate;
        EXPECT_GE(seconds, kMinMusicSeconds);
        EXPECT_LE(seconds, kMaxMusicSeconds);
    }
}

}  // namespace

}  // namespace zyn::sound
