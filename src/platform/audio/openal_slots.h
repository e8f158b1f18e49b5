#pragma once
// What the OpenAL backend keeps per sound slot and per channel beside the
// layer's records; for its source files only.

#include <memory>

#include "platform/audio/openal_audio.h"
#include "platform/audio/openal_output.h"
#include "platform/audio/openal_stream.h"

namespace zyn::platform {

struct OpenAlAudio::SoundData {
    // What was decoded: a sample's buffer, or the stream (also the record of
    // a non-blocking sample while it opens).
    ALuint buffer = 0;
    std::shared_ptr<AudioStream> stream;
    bool is_stream = false;
    int32_t file_channels = 1;
};

struct OpenAlAudio::Voice {
    ALuint source = 0;          // the channel's own, from init to close
    ALuint filter = 0;          // its low-pass filter; 0 without EFX
    bool started = false;       // a sample's source was played once
    uint32_t start_offset = 0;  // frames: where a sample not yet started begins
    Occlusion occlusion;
    float applied_gain = -1.0f;  // what the source has, to skip repeated calls
    float applied_gain_hf = -1.0f;

    // Back to a free channel's state; the source and filter stay.
    void reset()
    {
        Voice freed;
        freed.source = source;
        freed.filter = filter;
        *this = freed;
    }
};

}  // namespace zyn::platform
