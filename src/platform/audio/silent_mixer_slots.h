#pragma once
// The silent mixer's slot records, shared by its source files only; handles
// are encoded as audio_handles.h says.

#include <string>
#include <vector>

#include "platform/audio/audio_handles.h"
#include "platform/audio/silent_mixer.h"

namespace platform {

struct SilentMixer::SoundSlot {
    bool used = false;
    uint32_t serial = 1;
    std::string path;
    uint32_t mode = 0;
    SoundDefaults defaults;
    uint32_t length_pcm = 0;
    float min_distance = 1.0f;
    float max_distance = 10000.0f;
    OpenState state = OpenState::ready;
    OpenState state_when_open = OpenState::ready;  // what a loading stream becomes
    int32_t updates_until_open = 0;
};

struct SilentMixer::ChannelSlot {
    bool in_use = false;
    uint32_t serial = 1;
    uint32_t sound_index = 0;  // slot of the sound it plays
    uint32_t mode = 0;
    bool paused = false;
    AudioVector position;
    AudioVector velocity;
    float volume = 1.0f;
    float frequency = 44100.0f;
    int32_t priority = 128;
    double position_pcm = 0.0;
    void* user_data = nullptr;
    ChannelEndCallback end_callback = nullptr;
    uint64_t start_order = 0;  // older channels are taken first among equals
};

}  // namespace platform
