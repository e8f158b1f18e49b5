// The choice of audio backend: ZYN2_AUDIO names it, anything else in it is
// reported, and without it the sound device decides.

#include "platform/audio/audio_system.h"

#include "platform/audio/openal_audio.h"
#include "platform/audio/silent_mixer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace zyn::platform {

namespace {

// Sets ZYN2_AUDIO for one test and puts back what was there.
class AudioVariable {
public:
    explicit AudioVariable(const char* value)
    {
        if (const char* old = std::getenv("ZYN2_AUDIO"))
            m_saved = old;
        setenv("ZYN2_AUDIO", value, 1);
    }
    ~AudioVariable()
    {
        if (m_saved)
            setenv("ZYN2_AUDIO", m_saved->c_str(), 1);
        else
            unsetenv("ZYN2_AUDIO");
    }

private:
    std::optional<std::string> m_saved;
};

TEST(AudioBackendChoiceTest, TheVariableNamesTheBackend)
{
    {
        AudioVariable variable("silent");
        std::string note = "left over";
        const std::unique_ptr<platform::AudioSystem> audio = platform::create_audio_system(note);
        EXPECT_NE(dynamic_cast<platform::SilentMixer*>(audio.get()), nullptr);
        EXPECT_EQ(note, "");
    }
    {
        // Even without a device: its init reports that.
        AudioVariable variable("openal");
        std::string note;
        const std::unique_ptr<platform::AudioSystem> audio = platform::create_audio_system(note);
        EXPECT_NE(dynamic_cast<platform::OpenAlAudio*>(audio.get()), nullptr);
        EXPECT_EQ(note, "");
    }
}

TEST(AudioBackendChoiceTest, AnUnknownValueIsReportedAndTheDeviceDecides)
{
    AudioVariable variable("loud");
    std::string note;
    const std::unique_ptr<platform::AudioSystem> audio = platform::create_audio_system(note);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(note.rfind("ZYN2_AUDIO=loud is neither openal nor silent", 0), 0u) << note;
    // A device or the silent mixer with its line; nothing else.
    if (dynamic_cast<platform::SilentMixer*>(audio.get())) {
        EXPECT_NE(note.find("silent mixer"), std::string::npos) << note;
    } else {
        EXPECT_NE(dynamic_cast<platform::OpenAlAudio*>(audio.get()), nullptr);
    }
}

}  // namespace

}  // namespace zyn::platform
