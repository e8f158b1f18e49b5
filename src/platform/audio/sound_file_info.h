#pragma once
// What a sound file says about its length without decoding it. RIFF WAVE
// files are read exactly:
//   offset 0  "RIFF", uint32 size, "WAVE", then chunks of
//             4-byte id, uint32 size (little-endian), data padded to even size;
//   "fmt "    uint16 format, uint16 channels, uint32 sample rate,
//             uint32 bytes per second, uint16 block align, uint16 bits;
//   "data"    the frames: length in PCM samples = size / block align.
// Other files are taken as they are with a length given by the caller (the
// silent mixer decodes nothing; sound_decoder.h reads them for real).

#include <cstdint>
#include <string>

namespace zyn::platform {

enum class SoundFileStatus { ok, missing, bad_format };

struct SoundFileInfo {
    SoundFileStatus status = SoundFileStatus::missing;
    float frequency = 44100.0f;  // Hz
    uint32_t length_pcm = 0;     // frames
};

// path is opened as given (resolve it first). An empty file, or a RIFF file
// whose header or chunks are broken, is bad_format.
SoundFileInfo read_sound_file_info(const std::string& path, float other_frequency, uint32_t other_length_pcm);

}  // namespace zyn::platform
