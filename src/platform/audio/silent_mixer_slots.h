#pragma once
// The silent mixer's slot records, shared by its source files only.
// A handle is (serial << 32) | (slot index + 1); a slot's serial grows each
// time the slot is freed, which makes every older handle stale.

#include <string>
#include <vector>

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

struct SilentMixer::GeometrySlot {
    bool used = false;
    uint32_t serial = 1;
    MixerGeometry geometry;
};

namespace silent_mixer_detail {

inline uint64_t make_handle(uint32_t serial, size_t index)
{
    return (static_cast<uint64_t>(serial) << 32) | static_cast<uint64_t>(index + 1);
}
inline size_t handle_index(uint64_t value) { return static_cast<size_t>((value & 0xFFFFFFFFu) - 1); }
inline uint32_t handle_serial(uint64_t value) { return static_cast<uint32_t>(value >> 32); }

}  // namespace silent_mixer_detail

}  // namespace platform
