#pragma once
// The OpenAL backend on its no-sound output (a loopback device that update
// mixes for the time passed), with a clock the test moves and, unless a test
// asks for the thread, streams decoded inside update, so every step is
// deterministic. Sound files are tones written into a temporary home.

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/openal_audio.h"
#include "support/sound_files.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

namespace zyn::platform {

struct ChannelEnd {
    platform::ChannelHandle channel;
    void* user_data = nullptr;
};

class OpenAlFixture : public ::testing::Test {
public:
    static std::vector<ChannelEnd>& ends();

protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the backend and starts it on the no-sound output.
    void start(int32_t channels = 8, uint32_t flags = 0, bool decoding_thread = false);
    // A tone file below the home; 8000 Hz mono WAVE unless told otherwise.
    std::string tone_file(const std::string& name, double seconds,
                          test_support::SoundFileKind kind = test_support::SoundFileKind::wav_pcm16,
                          int32_t sample_rate = 8000, int32_t channels = 1);
    platform::SoundHandle sound(const std::string& path, uint32_t mode = platform::kModeSample);
    platform::ChannelHandle play(platform::SoundHandle sound, int32_t priority = -1, bool paused = false);
    // Moves the clock in steps of at most 0.1 s, updating after each.
    void advance(double seconds);
    uint32_t position_pcm(platform::ChannelHandle channel);
    bool playing(platform::ChannelHandle channel);
    // Records every channel end in ends().
    void watch_end(platform::ChannelHandle channel, void* user_data = nullptr);

    test_support::TempHome home;
    int64_t now_ns = 0;
    std::unique_ptr<platform::OpenAlAudio> audio;
};

}  // namespace zyn::platform
