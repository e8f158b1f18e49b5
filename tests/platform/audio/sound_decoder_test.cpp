// Decoding through libsndfile: each format the layer promises, read whole and
// by blocks with seeks, and the files it must refuse.

#include "platform/audio/sound_decoder.h"

#include "support/sound_files.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace zyn::platform {

namespace {

using platform::AudioResult;
using platform::SoundDecoder;

// Lossy codecs pad and shape the signal: their lengths and levels are compared loosely.
struct FormatCase {
    const char* name;
    test_support::SoundFileKind kind;
    int32_t sample_rate;
    int32_t channels;
    // Chooses the tolerances below. A lossless format must give the exact frame count and an RMS
    // within 0.002; a lossy one may be off by 10% in length and 0.03 in RMS.
    bool lossless;
};

const FormatCase kFormats[] = {
    {"tone.wav", test_support::SoundFileKind::wav_pcm16, 22050, 1, true},
    {"tone_float.wav", test_support::SoundFileKind::wav_float, 48000, 2, true},
    {"tone.ogg", test_support::SoundFileKind::ogg_vorbis, 44100, 2, false},
    {"tone.flac", test_support::SoundFileKind::flac, 32000, 1, true},
    {"tone.mp3", test_support::SoundFileKind::mp3, 44100, 1, false},
};

// Level of the samples in [first, last), scaled so that full 16-bit range is 1.0. Channels are not
// separated: interleaved samples are summed together, which is right only while the channels carry
// equally loud signals. last must not exceed samples.size(); an empty range gives 0 instead of
// dividing by zero.
double rms(const std::vector<int16_t>& samples, size_t first, size_t last)
{
    double sum = 0.0;
    for (size_t i = first; i < last; ++i)
        sum += (samples[i] / 32768.0) * (samples[i] / 32768.0);
    return last > first ? std::sqrt(sum / static_cast<double>(last - first)) : 0.0;
}

TEST(SoundDecoderTest, DecodesEveryFormatToItsRateChannelsLengthAndLevel)
{
    test_support::TempHome home;
    for (const FormatCase& format : kFormats) {
        SCOPED_TRACE(format.name);
        test_support::ToneSpec tone;
        tone.sample_rate = format.sample_rate;
        tone.channels = format.channels;
        tone.seconds = 1.0;
        tone.amplitude = 0.5;
        const std::string path = home.path() + "/" + format.name;
        // A failed assertion here leaves the whole test, so the formats after this one in the
        // table are not tried.
        ASSERT_TRUE(test_support::write_tone_file(path, format.kind, tone));

        // A new decoder for each format, so no state from the previous file can influence the
        // result.
        SoundDecoder decoder;
        ASSERT_EQ(decoder.open(path), AudioResult::ok);
        EXPECT_EQ(decoder.sample_rate(), static_cast<uint32_t>(format.sample_rate));
        EXPECT_EQ(decoder.channels(), format.channels);
        std::vector<int16_t> samples;
        ASSERT_TRUE(decoder.read_all(samples));
        // read_all returns interleaved samples, so the frame count is the sample count over the
        // channels: one second of tone_float.wav is 96000 samples, or 48000 frames.
        const size_t frames = samples.size() / static_cast<size_t>(format.channels);
        if (format.lossless)
            EXPECT_EQ(frames, static_cast<size_t>(format.sample_rate));
        else
            EXPECT_NEAR(static_cast<double>(frames), format.sample_rate, format.sample_rate * 0.1);
        // A sine of peak 0.5 has an RMS of 0.354; the middle avoids codec edges.
        EXPECT_NEAR(rms(samples, samples.size() / 4, samples.size() * 3 / 4), 0.5 / std::sqrt(2.0),
                    format.lossless ? 0.002 : 0.03);
    }
}

TEST(SoundDecoderTest, ReadsInBlocksAndSeeksToAFrame)
{
    test_support::TempHome home;
    test_support::ToneSpec tone;
    tone.sample_rate = 8000;
    // Half a second at 8000 Hz makes the 4000 frames that the positions below are worked out from.
    tone.seconds = 0.5;
    const std::string path = home.path() + "/tone.wav";
    ASSERT_TRUE(test_support::write_tone_file(path, test_support::SoundFileKind::wav_pcm16, tone));
    SoundDecoder decoder;
    ASSERT_EQ(decoder.open(path), AudioResult::ok);
    std::vector<int16_t> whole;
    ASSERT_TRUE(decoder.read_all(whole));
    // 4000 samples for 4000 frames means the tone is mono, so sample indices and frame numbers can
    // be used interchangeably in the rest of the test.
    ASSERT_EQ(whole.size(), 4000u);

    // The decoder stands at the end after read_all; seeking back proves that reading can resume
    // from the middle.
    ASSERT_TRUE(decoder.seek(1000));
    EXPECT_EQ(decoder.position(), 1000u);
    // Asks for 500 more frames than the 3000 left after frame 1000, so the read has to come back
    // short.
    std::vector<int16_t> block(3500);
    EXPECT_EQ(decoder.read(block.data(), block.size()), 3000u);  // to the end
    EXPECT_EQ(decoder.position(), 4000u);
    // A short read at the end of the file is not a failure; has_failed is what tells the two
    // apart.
    EXPECT_FALSE(decoder.has_failed());
    // Only the 3000 samples that were read are compared; the last 500 elements of the block hold
    // no decoded sound.
    EXPECT_TRUE(std::equal(block.begin(), block.begin() + 3000, whole.begin() + 1000));
    EXPECT_EQ(decoder.read(block.data(), block.size()), 0u);
}

TEST(SoundDecoderTest, RefusesMissingEmptyAndForeignFiles)
{
    test_support::TempHome home;
    const struct {
        const char* name;
        const char* bytes;  // null: no file
        AudioResult expected;
    } cases[] = {
        {"missing.wav", nullptr, AudioResult::file_not_found},
        {"empty.ogg", "", AudioResult::bad_format},
        {"text.wav", "this is not a sound file at all, just some words", AudioResult::bad_format},
        {"broken.wav", "RIFF\x10\0\0\0WAVEfmt ", AudioResult::bad_format},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.bytes ? home.write_file(c.name, c.bytes) : home.path() + "/" + c.name;
        SoundDecoder decoder;
        // The reason is checked as well as the refusal: a path with no file must be told apart
        // from a file whose contents cannot be decoded.
        EXPECT_EQ(decoder.open(path), c.expected);
        EXPECT_FALSE(decoder.is_open());
    }
}

}  // namespace

}  // namespace zyn::platform
