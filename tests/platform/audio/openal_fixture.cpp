/*
 * Runs an OpenAlAudio on time that moves only when a test says so: start hands the backend a clock
 * reading now_ns, and advance raises that number and calls update. start must come before any
 * helper that goes through audio, because the pointer is empty until then. Channel ends collect in
 * one static list, which is emptied around each test.
 */
#include "platform/audio/openal_fixture.h"

#include <algorithm>

namespace zyn::platform {

using platform::AudioResult;

namespace {

void record_end(platform::ChannelHandle channel, void* user_data)
{
    // A plain function has no fixture object to write to, so the record goes to the static list.
    OpenAlFixture::ends().push_back({channel, user_data});
}

}  // namespace

std::vector<ChannelEnd>& OpenAlFixture::ends()
{
    static std::vector<ChannelEnd> list;
    return list;
}

void OpenAlFixture::SetUp() { ends().clear(); }

void OpenAlFixture::TearDown()
{
    // The backend goes before the list is cleared, so an end reported during its destruction
    // cannot linger.
    audio.reset();
    ends().clear();
}

void OpenAlFixture::start(int32_t channels, uint32_t flags, bool decoding_thread)
{
    platform::OpenAlOptions options;
    options.clock = [this] { return now_ns; };
    options.decoding_thread = decoding_thread;
    audio = std::make_unique<platform::OpenAlAudio>(options);
    // A failed ASSERT leaves only start; the calling test carries on.
    ASSERT_EQ(audio->set_output(platform::kOutputNoSound), AudioResult::ok);
    ASSERT_EQ(audio->init(channels, flags), AudioResult::ok);
}

std::string OpenAlFixture::tone_file(const std::string& name, double seconds, test_support::SoundFileKind kind,
                                     int32_t sample_rate, int32_t channels)
{
    test_support::ToneSpec tone;
    tone.sample_rate = sample_rate;
    tone.channels = channels;
    tone.seconds = seconds;
    const std::string path = home.path() + "/" + name;
    EXPECT_TRUE(test_support::write_tone_file(path, kind, tone)) << name;
    return path;
}

platform::SoundHandle OpenAlFixture::sound(const std::string& path, uint32_t mode)
{
    platform::SoundHandle handle;
    EXPECT_EQ(audio->create_sound(path, mode, handle), AudioResult::ok) << path;
    return handle;
}

platform::ChannelHandle OpenAlFixture::play(platform::SoundHandle sound, int32_t priority, bool paused)
{
    if (priority >= 0) {
        EXPECT_EQ(audio->set_sound_default_priority(sound, priority), AudioResult::ok);
    }
    platform::ChannelHandle channel;
    EXPECT_EQ(audio->play_sound(sound, paused, channel), AudioResult::ok);
    return channel;
}

void OpenAlFixture::advance(double seconds)
{
    // Repeated subtraction leaves rounding dust: 1.0 less ten steps of 0.1 is about 1e-16, which
    // would otherwise cost an extra update.
    while (seconds > 1e-9) {
        const double step = std::min(seconds, 0.1);
        now_ns += static_cast<int64_t>(step * 1e9 + 0.5);
        EXPECT_EQ(audio->update(), AudioResult::ok);
        seconds -= step;
    }
}

uint32_t OpenAlFixture::position_pcm(platform::ChannelHandle channel)
{
    uint32_t position = 0;
    EXPECT_EQ(audio->get_channel_position(channel, position, platform::TimeUnit::pcm), AudioResult::ok);
    return position;
}

bool OpenAlFixture::playing(platform::ChannelHandle channel)
{
    // Stays false if the backend writes nothing.
    bool is_playing = false;
    (void)audio->is_playing(channel, is_playing);
    return is_playing;
}

void OpenAlFixture::watch_end(platform::ChannelHandle channel, void* user_data)
{
    EXPECT_EQ(audio->set_channel_user_data(channel, user_data), AudioResult::ok);
    EXPECT_EQ(audio->set_channel_end_callback(channel, record_end), AudioResult::ok);
}

}  // namespace zyn::platform
