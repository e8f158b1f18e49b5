#pragma once
// The program's own sound system on the silent mixer for a mission or a
// campaign test: a temporary game folder with a module whose sounds.txt
// names one sample file per sound, so the path of a playing channel tells
// which sound it is. Sound settings, the switches, the module selection,
// ZYN2_AUDIO and the engine sounds' hearing distances are put back, and the
// sound system released, afterwards.

#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "config/application_settings.h"
#include "core/text/engine_string.h"
#include "platform/audio/silent_mixer.h"
#include "sound/sound_switches.h"
#include "sound/sound_system.h"
#include "support/settings_guard.h"
#include "support/temp_home.h"

namespace zyn::mission {

class ProgramSilentSound {
public:
    // Each name becomes a sound of one sample "<name>.wav" (8000 Hz), in this order.
    explicit ProgramSilentSound(const std::vector<std::string>& sound_names);
    ~ProgramSilentSound();
    ProgramSilentSound(const ProgramSilentSound&) = delete;
    ProgramSilentSound& operator=(const ProgramSilentSound&) = delete;

    [[nodiscard]] platform::SilentMixer& mixer() const;
    // The channels now playing the sound of that name (its sample's file).
    [[nodiscard]] std::vector<platform::MixerChannel> playing(const std::string& sound_name) const;
    // Every playing channel stopped (the mixer forgets them).
    void stop_all() const;

    static constexpr float kSampleRate = 8000.0f;  // Hz, of every sample

private:
    test_support::TempHome m_home;
    test_support::SettingsGuard<config::settings::SoundSettings> m_sound{config::settings::sound};
    sound::SoundSwitches m_saved_switches;
    core::EngineString m_saved_module_path;
    std::optional<std::string> m_saved_audio;
    std::array<float, sound::kEngineSoundCount> m_saved_distances{};
};

}  // namespace zyn::mission
