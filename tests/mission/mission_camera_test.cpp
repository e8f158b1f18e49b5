// The camera of a mission frame and the rain: the looping rain sound starts
// with the first camera frame of a rainy mission and only once, over the
// program's sound system on the silent mixer and a module whose sounds.txt
// has the rain.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "config/application_settings.h"
#include "core/files/current_module.h"
#include "mission/mission_fixture.h"
#include "platform/audio/silent_mixer.h"
#include "scene/entities/entity.h"
#include "sound/sound_switches.h"
#include "sound/sound_system.h"
#include "support/sound_files.h"

namespace zyn::mission {
namespace {

// Builds a small module on disk, with one tone file and the list that names it, then starts the
// sound system on it and hands the mission an entity for its precipitation. SetUp must choose the
// silent mixer, the working folder and the module path before it starts the system and loads the
// list. The settings, switches, environment, folder and module selection are shared by the whole
// program, so each is saved before it changes and put back in TearDown. The mission only borrows
// the entity, so its pointer is cleared while the mission still exists.
class RainSoundTest : public MissionTest {
protected:
    void SetUp() override
    {
        MissionTest::SetUp();
        // The value is copied at once, because setenv below may invalidate the pointer; an empty
        // optional records that the variable was not set, so TearDown removes it again.
        if (const char* audio = std::getenv("ZYN2_AUDIO"))
            m_saved_audio = audio;
        setenv("ZYN2_AUDIO", "silent", 1);
        m_saved_switches = sound::sound_switches();
        sound::sound_switches() = {.sound = true, .music = true};
        m_saved_settings = config::settings::sound;
        config::settings::sound = config::settings::SoundSettings();
        const std::string game = m_home.path() + "/game";
        std::filesystem::create_directories(game + "/Modules/Rain/Sounds");
        ASSERT_TRUE(test_support::write_tone_file(game + "/Modules/Rain/Sounds/rain.wav",
                                                  test_support::SoundFileKind::wav_pcm16, test_support::ToneSpec{}));
        m_home.write_file("game/Modules/Rain/sounds.txt",
                          "soundsfile version 3\n1\n rain.wav 2\n1\nsnd_rain 0 1 0 0\n");
        m_saved_folder = std::filesystem::current_path();
        // The module path set below is relative, so it leads to the test's files only from this
        // folder.
        std::filesystem::current_path(game);
        m_saved_selection = core::module_selection();
        core::module_selection().module_path = "Modules\\Rain\\";
        sound::sound_system().start();
        sound::load_sounds_file();
        the_mission().precipitation_entity = &m_rain;
    }
    void TearDown() override
    {
        the_mission().precipitation_entity = nullptr;
        // The sound system outlives the test, so its tables are emptied here and not left to the
        // next one.
        sound::sound_system().release();
        sound::sound_system().samples.clear();
        sound::sound_system().sounds.clear();
        core::module_selection() = m_saved_selection;
        std::filesystem::current_path(m_saved_folder);
        config::settings::sound = m_saved_settings;
        sound::sound_switches() = m_saved_switches;
        if (m_saved_audio)
            setenv("ZYN2_AUDIO", m_saved_audio->c_str(), 1);
        else
            unsetenv("ZYN2_AUDIO");
        MissionTest::TearDown();
    }
    static size_t playing_channels()
    {
        // Any other mixer, or none, gives a null cast and a count of 0.
        auto* mixer = dynamic_cast<platform::SilentMixer*>(sound::sound_system().audio());
        return mixer ? mixer->playing_channels().size() : 0;
    }

    scene::Entity m_rain;
    std::optional<std::string> m_saved_audio;
    sound::SoundSwitches m_saved_switches;
    config::settings::SoundSettings m_saved_settings;
    std::filesystem::path m_saved_folder;
    core::ModuleSelection m_saved_selection;
};

TEST_F(RainSoundTest, TheRainStartsWithTheFirstCameraFrameAndOnlyOnce)
{
    Mission& m = the_mission();
    // Without this check a missing mixer would also report 0 channels and let the snow case pass
    // for the wrong reason.
    ASSERT_NE(dynamic_cast<platform::SilentMixer*>(sound::sound_system().audio()), nullptr);
    core::Position camera;
    camera.set_identity();
    m.weather.precipitation = scene::Weather::kPrecipitationSnow;
    m.set_camera_frame(camera, 1.0f);
    EXPECT_EQ(m.rain_sound.get(), -1) << "snow falls silently";
    EXPECT_EQ(playing_channels(), 0u);

    // The snowy frame before must not use up the start: the first frame with rain still has to
    // begin the sound.
    m.weather.precipitation = scene::Weather::kPrecipitationRain;
    m.set_camera_frame(camera, 1.0f);
    const int32_t rain = m.rain_sound.get();
    EXPECT_GE(rain, 0);
    m.set_camera_frame(camera, 1.0f);
    EXPECT_EQ(m.rain_sound.get(), rain);
    // The unchanged handle alone would not show a second sound started beside the first, so the
    // channels are counted too.
    EXPECT_EQ(playing_channels(), 1u) << "one looping rain";
}

}  // namespace
}  // namespace zyn::mission
