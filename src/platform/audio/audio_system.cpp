/*
 * Picks the audio backend from the ZYN2_AUDIO variable and from whether the default sound device
 * opens, and words the log note.
 */
#include "platform/audio/audio_system.h"

#include <cstdlib>

#include "platform/audio/openal_audio.h"
#include "platform/audio/silent_mixer.h"

namespace zyn::platform {

std::unique_ptr<AudioSystem> create_audio_system(std::string& note)
{
    note.clear();
    const char* variable = std::getenv("ZYN2_AUDIO");
    const std::string wanted = variable ? variable : "";
    // Tested before the device is opened, so the silent choice leaves it alone.
    if (wanted == "silent")
        return std::make_unique<SilentMixer>();
    std::unique_ptr<OpenAlAudio> device_backend = OpenAlAudio::open_default_device();
    if (wanted == "openal")
        return device_backend ? std::move(device_backend) : std::make_unique<OpenAlAudio>();
    if (!wanted.empty())
        note = "ZYN2_AUDIO=" + wanted + " is neither openal nor silent, so the sound device decides";
    if (device_backend)
        return device_backend;
    // Starts a sentence with "No sound device", or continues the unknown-value note with "; no
    // sound device".
    note = (note.empty() ? std::string("N") : note + "; n") +
           "o sound device could be opened: sound runs on the silent mixer";
    return std::make_unique<SilentMixer>();
}

}  // namespace zyn::platform
