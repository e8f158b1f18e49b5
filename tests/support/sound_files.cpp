/*
 * Synthesizes sine tones and encodes them to disk, and decodes sound files into interleaved float
 * samples that tests can measure. The writer maps the requested kind to a libsndfile format, fills
 * one buffer and writes it in a single call. The reader's result carries its own measuring
 * methods, which index samples as frame times channel count plus channel.
 */
#include "support/sound_files.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>

#include "core/math/math_constants.h"

namespace zyn::test_support {

namespace {

int format_of(SoundFileKind kind)
{
    switch (kind) {
    case SoundFileKind::wav_pcm16:
        return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    case SoundFileKind::wav_float:
        return SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    case SoundFileKind::ogg_vorbis:
        return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    case SoundFileKind::flac:
        return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    case SoundFileKind::mp3:
        return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    }
    // Reached only by a value outside the enumerators; libsndfile refuses to open a file for
    // writing with format 0, so the writer then returns false.
    return 0;
}

}  // namespace

bool write_tone_file(const std::string& path, SoundFileKind kind, const ToneSpec& tone)
{
    SF_INFO info{};
    info.samplerate = tone.sample_rate;
    info.channels = tone.channels;
    info.format = format_of(kind);
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        return false;
    // Rounded, not truncated, so a product just below a whole number keeps its last frame; 0.5 s
    // at 44100 Hz gives 22050 frames.
    const int64_t frames = static_cast<int64_t>(std::llround(tone.seconds * tone.sample_rate));
    std::vector<float> samples(static_cast<size_t>(frames * tone.channels));
    for (int64_t i = 0; i < frames; ++i) {
        // Computed afresh from the frame index, not accumulated, so rounding errors do not build
        // up over a long tone.
        const double phase = core::kTwoPiDouble * tone.frequency * static_cast<double>(i) / tone.sample_rate;
        for (int32_t c = 0; c < tone.channels; ++c)
            samples[static_cast<size_t>(i * tone.channels + c)] = static_cast<float>(tone.amplitude * std::sin(phase));
    }
    const sf_count_t written = sf_writef_float(file, samples.data(), frames);
    // The close comes first in the condition so that it also runs after a short write.
    return sf_close(file) == 0 && written == frames;
}

std::optional<RecordedAudio> read_audio_file(const std::string& path)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file)
        return std::nullopt;
    RecordedAudio audio;
    audio.sample_rate = info.samplerate;
    audio.channels = info.channels;
    audio.container = info.format & SF_FORMAT_TYPEMASK;
    audio.samples.resize(static_cast<size_t>(info.frames * info.channels));
    const sf_count_t got = sf_readf_float(file, audio.samples.data(), info.frames);
    sf_close(file);
    // The buffer was sized from the frame count in the file's info; this cuts it to what was
    // decoded, with a negative result counting as none.
    audio.samples.resize(static_cast<size_t>(std::max<sf_count_t>(got, 0) * info.channels));
    return audio;
}

double RecordedAudio::energy(int32_t channel, int64_t first, int64_t last) const
{
    first = std::clamp<int64_t>(first, 0, frames());
    // Using first as the lower bound turns a reversed range into an empty one, whose sum is 0.
    last = std::clamp<int64_t>(last, first, frames());
    double sum = 0.0;
    for (int64_t i = first; i < last; ++i) {
        const double value = samples[static_cast<size_t>(i * channels + channel)];
        sum += value * value;
    }
    return sum;
}

double RecordedAudio::rms(int32_t channel, int64_t first, int64_t last) const
{
    // Clamped here as well because the divisor must count the frames summed: for [50, 150) of a
    // 100-frame recording it is 50, not 100.
    first = std::clamp<int64_t>(first, 0, frames());
    last = std::clamp<int64_t>(last, first, frames());
    return last > first ? std::sqrt(energy(channel, first, last) / static_cast<double>(last - first)) : 0.0;
}

int64_t RecordedAudio::first_frame_above(float threshold, int64_t from) const
{
    // A negative start means frame 0, and a start past the end finds nothing.
    for (int64_t i = std::max<int64_t>(from, 0); i < frames(); ++i) {
        for (int32_t c = 0; c < channels; ++c) {
            if (std::fabs(samples[static_cast<size_t>(i * channels + c)]) > threshold)
                return i;
        }
    }
    return -1;
}

}  // namespace zyn::test_support
