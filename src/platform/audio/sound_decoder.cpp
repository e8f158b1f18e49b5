/*
 * Turns a sound file into interleaved 16-bit samples through libsndfile. open checks the file's
 * format and takes the handle, read converts one block by way of the float buffer m_scratch, and
 * read_all rewinds and repeats read until it comes up short. read and seek keep m_position in step
 * with the file. A failure noted in m_failed lasts until the next successful open; seeking does
 * not clear it.
 */
#include "platform/audio/sound_decoder.h"

#include <sndfile.h>

#include <cmath>
#include <utility>

#include "platform/fs/file_system.h"

namespace zyn::platform {

namespace {

SNDFILE* as_file(void* file) { return static_cast<SNDFILE*>(file); }

}  // namespace

SoundDecoder::~SoundDecoder() { close(); }

// The member initialisers have run by now, so the close inside the assignment finds a null handle.
SoundDecoder::SoundDecoder(SoundDecoder&& other) noexcept { *this = std::move(other); }

SoundDecoder& SoundDecoder::operator=(SoundDecoder&& other) noexcept
{
    if (this != &other) {
        close();
        // Taking the handle out of other keeps its destructor from closing the file a second time.
        m_file = std::exchange(other.m_file, nullptr);
        m_sample_rate = other.m_sample_rate;
        m_channels = other.m_channels;
        m_frames = other.m_frames;
        m_position = other.m_position;
        m_failed = other.m_failed;
        m_scratch = std::move(other.m_scratch);
    }
    return *this;
}

AudioResult SoundDecoder::open(const std::string& path)
{
    close();
    if (!file_exists(path))
        return AudioResult::file_not_found;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file)
        return AudioResult::bad_format;
    // m_file is not set yet, so a rejected file has to be closed here.
    if (info.channels <= 0 || info.channels > kMaxChannels || info.samplerate <= 0 || info.frames <= 0) {
        sf_close(file);
        return AudioResult::bad_format;
    }
    m_file = file;
    m_sample_rate = static_cast<uint32_t>(info.samplerate);
    m_channels = info.channels;
    m_frames = static_cast<uint64_t>(info.frames);
    m_position = 0;
    m_failed = false;
    return AudioResult::ok;
}

void SoundDecoder::close()
{
    if (m_file)
        sf_close(as_file(m_file));
    m_file = nullptr;
    m_position = 0;
}

size_t SoundDecoder::read(int16_t* out, size_t frame_count)
{
    if (!m_file || frame_count == 0)
        return 0;
    // Read as normalised floats and converted here: libsndfile's own
    // float-to-short path either truncates floating-point sources to almost
    // nothing or scales them to their peak, so every format goes one way.
    const size_t channels = static_cast<size_t>(m_channels);
    m_scratch.resize(frame_count * channels);
    const sf_count_t got = sf_readf_float(as_file(m_file), m_scratch.data(), static_cast<sf_count_t>(frame_count));
    // A short read means either the end or an error, and sf_error tells them apart.
    if (got < 0 || (static_cast<size_t>(got) < frame_count && sf_error(as_file(m_file)) != SF_ERR_NO_ERROR))
        m_failed = true;
    const size_t frames = got > 0 ? static_cast<size_t>(got) : 0;
    for (size_t i = 0; i < frames * channels; ++i) {
        // 0.5 becomes 16384; 1.0 would be 32768, one too many for int16_t, so it is held at 32767.
        const float value = m_scratch[i] * 32768.0f;
        out[i] = static_cast<int16_t>(value >= 32767.0f ? 32767 : (value <= -32768.0f ? -32768 : std::lrint(value)));
    }
    m_position += frames;
    return frames;
}

bool SoundDecoder::seek(uint64_t frame)
{
    if (!m_file)
        return false;
    const sf_count_t at = sf_seek(as_file(m_file), static_cast<sf_count_t>(frame), SEEK_SET);
    if (at < 0)
        return false;
    m_position = static_cast<uint64_t>(at);
    return true;
}

bool SoundDecoder::read_all(std::vector<int16_t>& samples)
{
    samples.clear();
    if (!m_file || !seek(0))
        return false;
    // The reported length is a hint (some formats only estimate it): read
    // until the decoder stops.
    constexpr size_t kBlockFrames = 16384;
    const size_t channels = static_cast<size_t>(m_channels);
    samples.reserve(static_cast<size_t>(m_frames) * channels);
    size_t used = 0;
    for (;;) {
        // Each pass makes room for a whole block, and the unused tail is cut off after the loop.
        // 40000 frames come as 16384, 16384 and 7232, and the short third read ends it.
        samples.resize(used + kBlockFrames * channels);
        const size_t got = read(samples.data() + used, kBlockFrames);
        used += got * channels;
        if (got < kBlockFrames)
            break;
    }
    samples.resize(used);
    return !m_failed && used > 0;
}

}  // namespace zyn::platform
