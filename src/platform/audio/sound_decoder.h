#pragma once
// Sound file decoding through libsndfile: WAV, Ogg Vorbis, FLAC and MP3 (and
// whatever else the installed libsndfile reads) into interleaved 16-bit
// frames. One decoder reads one file from one thread at a time.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/audio_system.h"

namespace zyn::platform {

class SoundDecoder {
public:
    static constexpr int32_t kMaxChannels = 8;

    SoundDecoder() = default;
    ~SoundDecoder();
    SoundDecoder(const SoundDecoder&) = delete;
    SoundDecoder& operator=(const SoundDecoder&) = delete;
    SoundDecoder(SoundDecoder&& other) noexcept;
    SoundDecoder& operator=(SoundDecoder&& other) noexcept;

    // path is opened as given (resolve it first). file_not_found when no such
    // file exists; bad_format when libsndfile cannot read it, it holds no
    // frames, or it has no channels or more than kMaxChannels.
    [[nodiscard]] AudioResult open(const std::string& path);
    void close();
    [[nodiscard]] bool is_open() const { return m_file != nullptr; }

    [[nodiscard]] uint32_t sample_rate() const { return m_sample_rate; }  // Hz
    [[nodiscard]] int32_t channels() const { return m_channels; }
    [[nodiscard]] uint64_t frames() const { return m_frames; }      // the length as the file reports it
    [[nodiscard]] uint64_t position() const { return m_position; }  // the next frame read

    // Reads up to frame_count frames into out (frame_count * channels values);
    // returns the frames read, fewer only at the end of the file or on a
    // decoding error, after which has_failed() tells which.
    size_t read(int16_t* out, size_t frame_count);
    [[nodiscard]] bool has_failed() const { return m_failed; }
    [[nodiscard]] bool seek(uint64_t frame);
    // The whole file from the start; false when it could not be decoded to its end.
    [[nodiscard]] bool read_all(std::vector<int16_t>& samples);

private:
    void* m_file = nullptr;  // SNDFILE*
    uint32_t m_sample_rate = 0;
    int32_t m_channels = 0;
    uint64_t m_frames = 0;
    uint64_t m_position = 0;
    bool m_failed = false;
    std::vector<float> m_scratch;
};

}  // namespace zyn::platform
