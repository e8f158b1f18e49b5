#include "platform/audio/sound_file_info.h"

#include <cstring>
#include <fstream>
#include <vector>

namespace zyn::platform {

namespace {

uint32_t read_u32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t read_u16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The WAVE chunks after the 12-byte RIFF header. `head` holds the first bytes
// of a file of file_size bytes; the chunks before "data" must lie in it, the
// data chunk must lie in the file. bad_format when "fmt " or "data" is
// missing, a chunk runs past the end, or the format gives no frame size.
SoundFileInfo read_wave(const std::vector<unsigned char>& head, uint64_t file_size)
{
    SoundFileInfo info;
    info.status = SoundFileStatus::bad_format;
    uint32_t sample_rate = 0;
    uint32_t block_align = 0;
    bool have_format = false;
    uint64_t offset = 12;
    while (offset + 8 <= head.size()) {
        const unsigned char* chunk = head.data() + offset;
        const uint32_t size = read_u32(chunk + 4);
        const uint64_t body = offset + 8;
        if (size > file_size - body)
            return info;
        if (std::memcmp(chunk, "data", 4) == 0) {
            if (!have_format)
                return info;
            info.status = SoundFileStatus::ok;
            info.frequency = static_cast<float>(sample_rate);
            info.length_pcm = size / block_align;
            return info;
        }
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16 || body + 16 > head.size())
                return info;
            sample_rate = read_u32(chunk + 8 + 4);
            block_align = read_u16(chunk + 8 + 12);
            have_format = sample_rate != 0 && block_align != 0;
            if (!have_format)
                return info;
        }
        offset = body + size + (size & 1u);
    }
    return info;
}

}  // namespace

SoundFileInfo read_sound_file_info(const std::string& path, float other_frequency, uint32_t other_length_pcm)
{
    SoundFileInfo info;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return info;
    const auto end = in.tellg();
    if (end <= 0) {
        info.status = SoundFileStatus::bad_format;
        return info;
    }
    const uint64_t file_size = static_cast<uint64_t>(end);
    in.seekg(0);
    // The chunk headers sit at the start; the samples need not be read.
    constexpr uint64_t kHeadBytes = 64 * 1024;
    std::vector<unsigned char> head(file_size < kHeadBytes ? file_size : kHeadBytes);
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<size_t>(in.gcount()));
    if (head.size() >= 4 && std::memcmp(head.data(), "RIFF", 4) == 0) {
        if (head.size() < 12 || std::memcmp(head.data() + 8, "WAVE", 4) != 0) {
            info.status = SoundFileStatus::bad_format;
            return info;
        }
        return read_wave(head, file_size);
    }
    info.status = SoundFileStatus::ok;
    info.frequency = other_frequency;
    info.length_pcm = other_length_pcm;
    return info;
}

}  // namespace zyn::platform
