#include "platform/audio/audio_system.h"

#include "platform/audio/silent_mixer.h"

namespace platform {

// The one place that picks a backend: a device backend goes here, with the
// silent mixer kept as the fallback for machines without sound.
std::unique_ptr<AudioSystem> create_audio_system()
{
    return std::make_unique<SilentMixer>();
}

}  // namespace platform
