// Streams of the OpenAL backend: the open state of non-blocking opens, play
// positions across the decoded buffers, seeks, loops, the end, playing again,
// releasing mid-way, and the decoding thread doing all of it on its own.

#include "platform/audio/openal_fixture.h"

#include <chrono>
#include <thread>

namespace zyn::platform {

namespace {

using platform::AudioResult;
using platform::ChannelHandle;
using platform::OpenState;
using platform::SoundHandle;

constexpr uint32_t kStreamMode = platform::kModeStream | platform::kModeNonBlocking | platform::kModeLowMemory |
                                 platform::kModeSoftware;

class OpenAlStreamsTest : public OpenAlFixture {
protected:
    OpenState open_state(SoundHandle stream)
    {
        OpenState state = OpenState::error;
        EXPECT_EQ(audio->get_open_state(stream, state), AudioResult::ok);
        return state;
    }
};

TEST_F(OpenAlStreamsTest, ANonBlockingStreamOpensAtTheNextUpdateAndPlaysToItsEnd)
{
    start();
    // 3 s at 8000 Hz: twelve stream buffers of a quarter second.
    const SoundHandle stream = sound(tone_file("music.ogg", 3.0, test_support::SoundFileKind::ogg_vorbis, 8000),
                                     kStreamMode);
    EXPECT_EQ(open_state(stream), OpenState::loading);
    ChannelHandle channel;
    EXPECT_EQ(audio->play_sound(stream, false, channel), AudioResult::not_ready);
    platform::SoundDefaults defaults;
    EXPECT_EQ(audio->get_sound_defaults(stream, defaults), AudioResult::not_ready);
    EXPECT_EQ(audio->set_sound_default_priority(stream, 255), AudioResult::ok);  // allowed while it opens

    advance(0.1);
    ASSERT_EQ(open_state(stream), OpenState::ready);
    ASSERT_EQ(audio->get_sound_defaults(stream, defaults), AudioResult::ok);
    EXPECT_EQ(defaults.frequency, 8000.0f);
    EXPECT_EQ(defaults.priority, 255);
    channel = play(stream);
    watch_end(channel);
    advance(1.6);
    EXPECT_NEAR(position_pcm(channel), 12800, 200);
    advance(1.2);
    EXPECT_TRUE(playing(channel));
    EXPECT_NEAR(position_pcm(channel), 22400, 200);
    advance(0.4);
    EXPECT_FALSE(playing(channel));
    EXPECT_EQ(ends().size(), 1u);
}

TEST_F(OpenAlStreamsTest, SeeksLoopsAndPlaysAgainFromTheStart)
{
    start();
    const SoundHandle stream = sound(tone_file("loop.flac", 1.0, test_support::SoundFileKind::flac, 8000),
                                     kStreamMode | platform::kModeLoopNormal);
    advance(0.1);
    ChannelHandle channel = play(stream);
    advance(0.5);
    EXPECT_NEAR(position_pcm(channel), 4000, 150);
    // Round the end of the file and on.
    advance(0.8);
    EXPECT_TRUE(playing(channel));
    EXPECT_NEAR(position_pcm(channel), 2400, 150);
    // A seek, paused: the position holds where it was put.
    ASSERT_EQ(audio->set_channel_paused(channel, true), AudioResult::ok);
    ASSERT_EQ(audio->set_channel_position(channel, 700, platform::TimeUnit::milliseconds), AudioResult::ok);
    EXPECT_EQ(position_pcm(channel), 5600u);
    advance(0.3);
    EXPECT_EQ(position_pcm(channel), 5600u);
    ASSERT_EQ(audio->set_channel_paused(channel, false), AudioResult::ok);
    advance(0.2);
    EXPECT_NEAR(position_pcm(channel), 7200, 150);
    // No longer looping: it ends at the end of the file.
    ASSERT_EQ(audio->set_channel_mode(channel, platform::kModeLoopOff), AudioResult::ok);
    advance(1.0);
    EXPECT_FALSE(playing(channel));
    // Played again it starts over, on a channel of its own.
    channel = play(stream);
    advance(0.3);
    EXPECT_NEAR(position_pcm(channel), 2400, 150);
    const ChannelHandle again = play(stream);
    EXPECT_FALSE(playing(channel));
    advance(0.2);
    EXPECT_NEAR(position_pcm(again), 1600, 150);
}

TEST_F(OpenAlStreamsTest, ReleasingAStreamThatOpensOrPlaysEndsItsChannel)
{
    start();
    const std::string path = tone_file("music.wav", 2.0);
    const SoundHandle opening = sound(path, kStreamMode);
    EXPECT_EQ(audio->release_sound(opening), AudioResult::ok);
    const SoundHandle playing_stream = sound(path, kStreamMode);
    advance(0.1);
    const ChannelHandle channel = play(playing_stream);
    watch_end(channel);
    advance(0.5);
    EXPECT_EQ(audio->release_sound(playing_stream), AudioResult::ok);
    EXPECT_EQ(ends().size(), 1u);
    EXPECT_FALSE(playing(channel));
    advance(0.5);
    OpenState state = OpenState::ready;
    EXPECT_EQ(audio->get_open_state(opening, state), AudioResult::invalid_handle);
}

TEST_F(OpenAlStreamsTest, ABlockingStreamIsReadyAtOnce)
{
    start();
    const SoundHandle stream = sound(tone_file("music.mp3", 1.0, test_support::SoundFileKind::mp3, 22050),
                                     platform::kModeStream);
    EXPECT_EQ(open_state(stream), OpenState::ready);
    uint32_t length = 0;
    ASSERT_EQ(audio->get_sound_length(stream, length, platform::TimeUnit::milliseconds), AudioResult::ok);
    EXPECT_NEAR(length, 1000, 100);
    const ChannelHandle channel = play(stream);
    advance(0.5);
    EXPECT_NEAR(position_pcm(channel), 11025, 400);
}

TEST_F(OpenAlStreamsTest, TheDecodingThreadOpensAndFeedsStreamsWithoutUpdates)
{
    start(8, 0, true);
    const SoundHandle good = sound(tone_file("music.ogg", 2.0, test_support::SoundFileKind::ogg_vorbis, 8000),
                                   kStreamMode);
    const SoundHandle bad = sound(home.write_file("bad.ogg", "not a sound"), kStreamMode);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((open_state(good) == OpenState::loading || open_state(bad) == OpenState::loading) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(open_state(good), OpenState::ready);
    EXPECT_EQ(open_state(bad), OpenState::error);
    // The no-sound output mixes only in update: the whole stream at once
    // needs every buffer refilled by the thread between the updates.
    const ChannelHandle channel = play(good);
    watch_end(channel);
    for (int i = 0; i < 30 && playing(channel); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        advance(0.1);
    }
    EXPECT_FALSE(playing(channel));
    EXPECT_EQ(ends().size(), 1u);
}

}  // namespace

}  // namespace zyn::platform
