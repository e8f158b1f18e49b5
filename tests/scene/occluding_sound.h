#pragma once
// A sound system started on the silent mixer with occlusion on, for tests
// that look at the geometry the scene hands the mixer. The sound settings
// go back as they were when it goes.

#include <memory>

#include "config/application_settings.h"
#include "platform/audio/silent_mixer.h"
#include "sound/sound_system.h"
#include "support/settings_guard.h"

namespace zyn::scene {

struct OccludingSound {
    OccludingSound()
    {
        config::settings::sound.bOcclusion = true;
        sound.start();
    }

    sound::SoundSystemHooks hooks()
    {
        sound::SoundSystemHooks made;
        made.sound_enabled = [] { return true; };
        made.create_audio = [this]() -> std::unique_ptr<platform::AudioSystem> {
            auto created = std::make_unique<platform::SilentMixer>(platform::SilentMixerOptions{});
            mixer = created.get();
            return created;
        };
        return made;
    }

    test_support::SettingsGuard<config::settings::SoundSettings> settings_guard{config::settings::sound};
    platform::SilentMixer* mixer = nullptr;
    sound::SoundSystem sound{hooks()};
};

}  // namespace zyn::scene
