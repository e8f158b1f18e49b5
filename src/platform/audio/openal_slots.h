#pragma once
// The OpenAL backend's slot records, shared by its source files only;
// handles are encoded as audio_handles.h says.

#include <memory>
#include <string>

#include "platform/audio/audio_handles.h"
#include "platform/audio/openal_audio.h"
#include "platform/audio/openal_output.h"
#include "platform/audio/openal_stream.h"

namespace platform {

struct OpenAlAudio::SoundSlot {
    bool used = false;
    uint32_t serial = 1;
    std::string path;      // as given
    uint32_t mode = 0;
    SoundDefaults defaults;
    float min_distance = 1.0f;      // 3D: full volume up to here
    float max_distance = 10000.0f;  // 3D: no more attenuation beyond here
    OpenState state = OpenState::ready;
    // What was decoded: a sample's buffer, or the stream (also the record of
    // a non-blocking sample while it opens).
    ALuint buffer = 0;
    std::shared_ptr<AudioStream> stream;
    bool is_stream = false;
    uint32_t sample_rate = 44100;  // Hz of the file
    int32_t file_channels = 1;
    uint32_t length_pcm = 0;
};

struct OpenAlAudio::ChannelSlot {
    bool in_use = false;
    uint32_t serial = 1;
    ALuint source = 0;  // the channel's own, from init to close
    ALuint filter = 0;  // its low-pass filter; 0 without EFX
    uint32_t sound_index = 0;
    uint32_t mode = 0;
    bool paused = false;
    bool started = false;       // a sample's source was played once
    uint32_t start_offset = 0;  // frames: where a sample not yet started begins
    AudioVector position;
    AudioVector velocity;
    float volume = 1.0f;
    float frequency = 44100.0f;  // Hz; 0 holds the channel still
    int32_t priority = 128;
    void* user_data = nullptr;
    ChannelEndCallback end_callback = nullptr;
    uint64_t start_order = 0;  // older channels are taken first among equals
    Occlusion occlusion;
    float applied_gain = -1.0f;     // what the source has, to skip repeated calls
    float applied_gain_hf = -1.0f;
};

}  // namespace platform
