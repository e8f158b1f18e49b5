#pragma once
// A sound system of its own over the silent mixer, in a temporary game folder
// that is the working folder, with the log open, the application clock (from
// 0) as the mixer's clock, and every global it touches (sound and battle settings, the
// clocks, the random sequence, the module selection, the music requests) put
// back afterwards.

#include <memory>
#include <string>
#include <vector>

#include "config/application_settings.h"
#include "config/battle_settings.h"
#include "core/log_fixture.h"
#include "core/tasks/game_clock.h"
#include "platform/audio/silent_mixer.h"
#include "sound/sound_system.h"
#include "support/settings_guard.h"

namespace zyn::sound {

class SoundFixture : public core::LogFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The options of the mixers the sound system creates from now on.
    platform::SilentMixerOptions& mixer_options() { return m_mixer_options; }
    // Builds the sound system (sound on unless set otherwise) and starts it.
    // Builds the sound system on the fixture's hooks (make_sounds) and starts it.
    void start_sounds();
    void make_sounds();
    // The Sample module of the source tree copied into the game folder.
    void copy_sample_module();
    // Writes a file below the game folder (the working folder).
    std::string write_game_file(const std::string& relative_path, const std::string& bytes) const;
    // A mono 8-bit WAVE file of the given frames at 8000 Hz.
    static std::string wave_bytes(uint32_t frames, uint32_t rate = 8000);
    // sounds.txt in the module folder with this text, then read into the system.
    void load_sounds_text(const std::string& text);
    // Moves the application clock (and so the mixer's) in steps of at most 0.1 s,
    // updating the mixer after each step.
    void advance_seconds(float seconds);
    // The log's lines so far, without their time prefix.
    std::vector<std::string> log_lines();
    bool log_has(const std::string& line);
    // The id of a sound by name, -1 when none.
    int32_t sound_id(const char* name) const;

    bool sound_on = true;
    std::string language;
    std::unique_ptr<SoundSystem> sounds;
    platform::SilentMixer* mixer = nullptr;  // the last mixer created
    int32_t mixers_created = 0;
    std::string game_folder;

private:
    platform::SilentMixerOptions m_mixer_options;
    test_support::SettingsGuard<config::settings::SoundSettings> m_sound{config::settings::sound};
    test_support::SettingsGuard<config::settings::BattleSettings> m_battle{config::settings::battle};
    uint64_t m_saved_ticks[core::kClockCount] = {};
    float m_saved_delta[core::kClockCount] = {};
    uint32_t m_saved_random = 0;
    core::EngineString m_saved_module_path;
};

}  // namespace zyn::sound
