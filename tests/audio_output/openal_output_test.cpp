// What the OpenAL backend really plays, read back from OpenAL Soft's file
// output: level and timing of a sample, silence while paused, the side a 3D
// source is heard on, and occlusion.

#include "audio_output/wave_output.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zyn::sound {

namespace {

using platform::AudioResult;
using platform::AudioVector;
using platform::ChannelHandle;
using platform::OpenAlAudio;
using platform::SoundHandle;

// In units of full scale. The quieter play in the stereo test still peaks at 0.25, so a tone
// crosses this early on while silence stays below it.
constexpr float kOnsetThreshold = 0.01f;

// Rounds to the nearest frame. One conversion serves the tone files and the recordings alike,
// because both run at kWaveRate.
int64_t frames_of(double seconds) { return static_cast<int64_t>(std::llround(seconds * kWaveRate)); }

SoundHandle load(OpenAlAudio& audio, const std::string& path, uint32_t mode)
{
    SoundHandle sound;
    EXPECT_EQ(audio.create_sound(path, mode, sound), AudioResult::ok) << path;
    return sound;
}

// Plays paused, sets the volume and the 3D position, then lets it go, as the
// sound system does; returns the channel.
ChannelHandle start(OpenAlAudio& audio, SoundHandle sound, float volume, const AudioVector* position = nullptr)
{
    ChannelHandle channel;
    // Started paused so that nothing is mixed at the wrong level or place before the calls below
    // have set them.
    EXPECT_EQ(audio.play_sound(sound, true, channel), AudioResult::ok);
    EXPECT_EQ(audio.set_channel_volume(channel, volume), AudioResult::ok);
    if (position) {
        EXPECT_EQ(audio.set_channel_3d_attributes(channel, position, nullptr), AudioResult::ok);
    }
    EXPECT_EQ(audio.set_channel_paused(channel, false), AudioResult::ok);
    return channel;
}

TEST(OpenAlOutputTest, ASampleAtZeroDecibelsPlaysWhenAskedWithTheEnergyOfItsFile)
{
    test_support::ToneSpec tone;
    tone.sample_rate = kWaveRate;
    tone.channels = 2;
    // Shorter than the 0.7 s waits below, which leaves about 0.3 s of silence between the two
    // plays for the second onset to be found in.
    tone.seconds = 0.4;
    tone.amplitude = 0.5;
    const std::string path = scratch_tone("stereo.wav", tone);
    double first_at = 0.0;
    double second_at = 0.0;
    const std::optional<test_support::RecordedAudio> recorded = record_wave(0, [&](OpenAlAudio& audio,
                                                                                   const Stopwatch& watch) {
        const SoundHandle sound = load(audio, path, platform::kModeSample | platform::kMode2d);
        play_for(audio, 0.2);
        // Read just before the start, as for the second play, so a constant output delay cancels
        // when the two times are subtracted.
        first_at = watch.seconds();
        (void)start(audio, sound, 1.0f);
        play_for(audio, 0.7);
        second_at = watch.seconds();
        (void)start(audio, sound, 0.5f);  // -6 dB
        play_for(audio, 0.7);
    });
    ASSERT_TRUE(recorded);
    ASSERT_EQ(recorded->sample_rate, kWaveRate);
    ASSERT_EQ(recorded->channels, 2);

    const int64_t first = recorded->first_frame_above(kOnsetThreshold);
    ASSERT_GE(first, 0);
    // At 0.45 s the first tone of 0.4 s has ended, and the second, due at about 0.7 s, has not
    // begun.
    const int64_t second = recorded->first_frame_above(kOnsetThreshold, first + frames_of(0.45));
    ASSERT_GT(second, first);
    // The second starts as long after the first in the file as on the clock.
    EXPECT_NEAR(static_cast<double>(second - first) / kWaveRate, second_at - first_at, 0.06);
    // Each channel carries the file's channel at full level, then at a quarter of its energy.
    const double file_energy = 0.5 * 0.5 / 2.0 * static_cast<double>(frames_of(tone.seconds));
    for (int32_t channel = 0; channel < 2; ++channel) {
        SCOPED_TRACE(channel);
        // The window opens 0.02 s early, since the threshold is crossed only after the tone has
        // begun, and closes after its end. It may be longer than the tone because energy is a sum,
        // to which silence adds nothing.
        const double loud = recorded->energy(channel, first - frames_of(0.02), first + frames_of(0.45));
        const double soft = recorded->energy(channel, second - frames_of(0.02), second + frames_of(0.45));
        EXPECT_NEAR(10.0 * std::log10(loud / file_energy), 0.0, 0.5);
        EXPECT_NEAR(10.0 * std::log10(soft / file_energy), -6.02, 0.5);
    }
}

TEST(OpenAlOutputTest, APausedChannelIsSilent)
{
    test_support::ToneSpec tone;
    tone.sample_rate = kWaveRate;
    // Outlasts the 1.2 s from the audible start to the script's end, so silence can only come from
    // the pause and not from the tone running out.
    tone.seconds = 2.0;
    tone.frequency = 330.0;
    const std::string path = scratch_tone("long.wav", tone);
    double played_at = 0.0;
    double paused_at = 0.0;
    double resumed_at = 0.0;
    const std::optional<test_support::RecordedAudio> recorded = record_wave(0, [&](OpenAlAudio& audio,
                                                                                   const Stopwatch& watch) {
        const SoundHandle sound = load(audio, path, platform::kModeSample | platform::kMode2d);
        // One channel never leaves its pause; the other pauses half-way.
        ChannelHandle never;
        // A fatal assertion in here leaves only the script; record_wave still closes the device,
        // and the checks after it still run.
        ASSERT_EQ(audio.play_sound(sound, true, never), AudioResult::ok);
        play_for(audio, 0.2);
        played_at = watch.seconds();
        const ChannelHandle channel = start(audio, sound, 1.0f);
        play_for(audio, 0.4);
        paused_at = watch.seconds();
        ASSERT_EQ(audio.set_channel_paused(channel, true), AudioResult::ok);
        play_for(audio, 0.5);
        resumed_at = watch.seconds();
        ASSERT_EQ(audio.set_channel_paused(channel, false), AudioResult::ok);
        play_for(audio, 0.3);
        // A paused channel still counts as playing, even one that has never been heard.
        bool playing = false;
        EXPECT_EQ(audio.is_playing(never, playing), AudioResult::ok);
        EXPECT_TRUE(playing);
    });
    ASSERT_TRUE(recorded);
    const int64_t onset = recorded->first_frame_above(kOnsetThreshold);
    ASSERT_GE(onset, 0);
    // Turns a time on the script's clock into a frame, taking the onset as the moment played_at. A
    // pause 0.4 s after the start lands at onset + frames_of(0.4).
    auto at = [&](double seconds) { return onset + frames_of(seconds - played_at); };
    // 0.06 s is cut from both ends, since the pause and the resume reach the output only near the
    // clock times noted. About 0.38 s of the 0.5 s pause is left to measure.
    const int64_t quiet_from = at(paused_at + 0.06);
    const int64_t quiet_to = at(resumed_at - 0.06);
    ASSERT_GT(quiet_to, quiet_from);
    for (int32_t channel = 0; channel < 2; ++channel) {
        SCOPED_TRACE(channel);
        EXPECT_LT(recorded->rms(channel, quiet_from, quiet_to), 1e-5);
        EXPECT_GT(recorded->rms(channel, at(played_at + 0.05), at(paused_at - 0.06)), 0.05);
        EXPECT_GT(recorded->rms(channel, at(resumed_at + 0.06), at(resumed_at + 0.25)), 0.05);
    }
}

TEST(OpenAlOutputTest, ASourceToTheListenersRightIsLouderOnTheRightInEitherHandedness)
{
    test_support::ToneSpec tone;
    tone.sample_rate = kWaveRate;
    tone.seconds = 0.3;
    const std::string path = scratch_tone("mono.wav", tone);
    const struct {
        const char* what;
        uint32_t flags;
        AudioVector forward;
    } cases[] = {
        {"right-handed, facing -z", platform::kInitRightHanded3d, {0.0f, 0.0f, -1.0f}},
        {"left-handed, facing +z", 0, {0.0f, 0.0f, 1.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The listener's right is x in both: up x forward (left-handed) or forward x up (right-handed).
        const AudioVector right{5.0f, 0.0f, 0.0f};
        const AudioVector left{-5.0f, 0.0f, 0.0f};
        const std::optional<test_support::RecordedAudio> recorded = record_wave(c.flags, [&](OpenAlAudio& audio,
                                                                                             const Stopwatch&) {
            const SoundHandle sound = load(audio, path, platform::kModeSample | platform::kMode3d);
            const AudioVector up{0.0f, 1.0f, 0.0f};
            const AudioVector origin{};
            ASSERT_EQ(audio.set_listener(0, &origin, nullptr, &c.forward, &up), AudioResult::ok);
            play_for(audio, 0.2);
            (void)start(audio, sound, 1.0f, &right);
            play_for(audio, 0.6);
            (void)start(audio, sound, 1.0f, &left);
            play_for(audio, 0.6);
        });
        ASSERT_TRUE(recorded);
        const int64_t first = recorded->first_frame_above(kOnsetThreshold);
        ASSERT_GE(first, 0);
        // At 0.4 s past the onset the 0.3 s tone is over, and the one on the left is not due until
        // about 0.6 s.
        const int64_t second = recorded->first_frame_above(kOnsetThreshold, first + frames_of(0.4));
        ASSERT_GT(second, first);
        const int64_t length = frames_of(tone.seconds);
        EXPECT_GT(recorded->rms(1, first, first + length), 4.0 * recorded->rms(0, first, first + length));
        // The mirrored check rules out a mix that simply favours one side.
        EXPECT_GT(recorded->rms(0, second, second + length), 4.0 * recorded->rms(1, second, second + length));
    }
}

// Plays the same source before and after a wall is added and judges the two by their energy ratio,
// so that distance and panning, equal in both, cancel out.
TEST(OpenAlOutputTest, ASourceBehindAnOccludingPolygonIsQuieterThanInTheOpen)
{
    const struct {
        const char* what;
        uint32_t flags;
        double frequency;  // Hz
        double min_db;     // occluded against open, per channel
        double max_db;
    } cases[] = {
        // 0.7 direct occlusion leaves 0.3 of the gain: -10.5 dB.
        {"gain only", 0, 440.0, -11.5, -9.5},
        // With the low-pass the highs lose as much again: a 6 kHz tone ends far lower.
        {"gain and low-pass", platform::kInitOcclusionLowpass, 6000.0, -40.0, -14.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::ToneSpec tone;
        tone.sample_rate = kWaveRate;
        tone.seconds = 0.3;
        tone.frequency = c.frequency;
        const std::string path = scratch_tone("front.wav", tone);
        // Filled in by the script, because the audio object is gone once record_wave returns.
        bool has_efx = true;
        const uint32_t flags = c.flags | platform::kInitRightHanded3d;
        const std::optional<test_support::RecordedAudio> recorded = record_wave(flags, [&](OpenAlAudio& audio,
                                                                                           const Stopwatch&) {
            has_efx = audio.has_efx();
            const SoundHandle sound = load(audio, path, platform::kModeSample | platform::kMode3d);
            const AudioVector ahead{0.0f, 0.0f, -2.0f};
            play_for(audio, 0.2);
            (void)start(audio, sound, 1.0f, &ahead);
            play_for(audio, 0.6);
            platform::GeometryHandle wall;
            ASSERT_EQ(audio.create_geometry(1, 4, wall), AudioResult::ok);
            // A square two units wide in the plane z = -1. The line from the origin to the source
            // at z = -2 passes through its middle.
            const AudioVector square[] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}};
            int32_t polygon = -1;
            ASSERT_EQ(audio.add_geometry_polygon(wall, 0.7f, 0.7f, true, 4, square, polygon), AudioResult::ok);
            (void)start(audio, sound, 1.0f, &ahead);
            play_for(audio, 0.6);
        });
        ASSERT_TRUE(recorded);
        // Checked after the recording, when has_efx is known. The skip leaves the whole test,
        // which drops no other case because the low-pass one comes last.
        if (c.flags != 0 && !has_efx)
            GTEST_SKIP() << "OpenAL Soft without EFX";
        const int64_t open = recorded->first_frame_above(kOnsetThreshold);
        ASSERT_GE(open, 0);
        // The occluded one is far quieter: look for it past the open one's end.
        const int64_t occluded = recorded->first_frame_above(0.0005f, open + frames_of(0.45));
        ASSERT_GT(occluded, open);
        // Being 0.02 s shorter than the 0.3 s tone, a window that starts at the onset ends before
        // the tone does, even if the weaker sound crosses its threshold a little late.
        const int64_t length = frames_of(tone.seconds) - frames_of(0.02);
        for (int32_t channel = 0; channel < 2; ++channel) {
            SCOPED_TRACE(channel);
            const double ratio = recorded->energy(channel, occluded, occluded + length) /
                                 recorded->energy(channel, open, open + length);
            // With gain only, 0.3 of the amplitude leaves 0.09 of the energy, and 10 * log10(0.09)
            // is -10.46, inside the first case's range.
            const double db = 10.0 * std::log10(ratio);
            // The lower bound catches a source that is cut off altogether instead of muffled.
            EXPECT_GE(db, c.min_db);
            EXPECT_LE(db, c.max_db);
        }
    }
}

}  // namespace

}  // namespace zyn::sound
