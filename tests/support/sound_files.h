#pragma once
// Sound files for audio tests, written and read through libsndfile: tones in
// each format the audio layer decodes, and the audio a test output wrote.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zyn::test_support {

enum class SoundFileKind { wav_pcm16, wav_float, ogg_vorbis, flac, mp3 };

struct ToneSpec {
    int32_t sample_rate = 44100;  // Hz
    int32_t channels = 1;         // every channel gets the same tone
    double seconds = 1.0;
    double frequency = 440.0;  // Hz
    double amplitude = 0.5;    // peak, [0, 1]
};

// Writes the tone; false when libsndfile cannot write the kind.
bool write_tone_file(const std::string& path, SoundFileKind kind, const ToneSpec& tone);

// Interleaved frames as floats in [-1, 1].
struct RecordedAudio {
    int32_t sample_rate = 0;
    int32_t channels = 0;
    int32_t container = 0;  // libsndfile's major format: SF_FORMAT_WAV, SF_FORMAT_OGG...
    std::vector<float> samples;

    [[nodiscard]] int64_t frames() const { return channels > 0 ? static_cast<int64_t>(samples.size()) / channels : 0; }
    // Sum of squares of one channel over [first, last) frames (clamped to the recording).
    [[nodiscard]] double energy(int32_t channel, int64_t first, int64_t last) const;
    // Root mean square of one channel over [first, last) frames.
    [[nodiscard]] double rms(int32_t channel, int64_t first, int64_t last) const;
    // The first frame from `from` on where any channel's magnitude exceeds threshold; -1 when none.
    [[nodiscard]] int64_t first_frame_above(float threshold, int64_t from = 0) const;
};

std::optional<RecordedAudio> read_audio_file(const std::string& path);

}  // namespace zyn::test_support
