// The OpenAL backend names itself for the start-up log by OpenAL Soft's own
// version, asked of the library, with or without a device playing.

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "platform/audio/openal_audio.h"
#include "platform/audio/silent_mixer.h"

namespace zyn::sound {

namespace {

TEST(OpenAlVersionTest, TheBackendNamesOpenAlSoftWithItsVersion)
{
    platform::OpenAlAudio audio;
    const std::string text = audio.describe();
    // "OpenAL Soft " and a version of three numbers, as "1.19.1".
    const std::string prefix = "OpenAL Soft ";
    ASSERT_EQ(text.rfind(prefix, 0), 0u) << text;
    int numbers = 0;
    bool in_number = false;
    for (const char c : text.substr(prefix.size())) {
        if (std::isdigit(static_cast<unsigned char>(c))) {
            numbers += in_number ? 0 : 1;
            in_number = true;
        } else {
            EXPECT_EQ(c, '.') << text;
            in_number = false;
        }
    }
    EXPECT_EQ(numbers, 3) << text;
    EXPECT_EQ(platform::SilentMixer().describe(), "the silent mixer");
}

}  // namespace

}  // namespace zyn::sound
