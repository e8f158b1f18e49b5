// The OpenAL backend's bookkeeping on its no-sound output: start-up and its
// failures, samples of every format, channels that end for each reason,
// priorities when every channel is busy, pause, frequency, position and loops,
// stale handles and occlusion.

#include "platform/audio/openal_fixture.h"

#include <cmath>

namespace zyn::platform {

namespace {

using platform::AudioResult;
using platform::ChannelHandle;
using platform::SoundHandle;

using OpenAlAudioTest = OpenAlFixture;

TEST_F(OpenAlAudioTest, StartsOnceAndRefusesWhatItCannotStart)
{
    platform::OpenAlOptions options;
    options.clock = [this] { return now_ns; };
    audio = std::make_unique<platform::OpenAlAudio>(options);
    SoundHandle sound;
    EXPECT_EQ(audio->create_sound(tone_file("a.wav", 0.1), platform::kModeSample, sound), AudioResult::not_initialized);
    EXPECT_EQ(audio->update(), AudioResult::not_initialized);
    EXPECT_EQ(audio->set_software_format(1000, platform::SampleFormat::pcm16, 0, 0, platform::Resampler::linear),
              AudioResult::invalid_param);
    // A device output beyond the devices OpenAL Soft lists is refused, and init then fails.
    EXPECT_EQ(audio->set_output(platform::kLastDeviceOutput), AudioResult::unsupported);
    EXPECT_EQ(audio->init(8, 0), AudioResult::output_failed);
    ASSERT_EQ(audio->set_output(platform::kOutputNoSound), AudioResult::ok);
    EXPECT_EQ(audio->init(0, 0), AudioResult::invalid_param);
    ASSERT_EQ(audio->init(300, 0), AudioResult::ok);
    EXPECT_EQ(audio->channel_count(), 300);
    EXPECT_EQ(audio->init(8, 0), AudioResult::already_initialized);
    EXPECT_EQ(audio->set_output(platform::kOutputAutoDetect), AudioResult::already_initialized);
    uint32_t version = 0;
    EXPECT_EQ(audio->get_version(version), AudioResult::ok);
    EXPECT_GE(version, platform::kAudioLayerVersion);

    // One backend plays at a time: a second waits until the first has closed.
    platform::OpenAlAudio second(options);
    ASSERT_EQ(second.set_output(platform::kOutputNoSound), AudioResult::ok);
    EXPECT_EQ(second.init(8, 0), AudioResult::output_failed);
    EXPECT_EQ(audio->close(), AudioResult::ok);
    EXPECT_EQ(audio->close(), AudioResult::not_initialized);
    EXPECT_EQ(audio->update(), AudioResult::not_initialized);
    EXPECT_EQ(second.init(8, 0), AudioResult::ok);
}

TEST_F(OpenAlAudioTest, SamplesOfEveryFormatGiveTheirFrequencyAndLength)
{
    start();
    const struct {
        const char* name;
        test_support::SoundFileKind kind;
        int32_t rate;
        int32_t channels;
        bool exact_length;  // lossy codecs pad
    } cases[] = {
        {"a.wav", test_support::SoundFileKind::wav_pcm16, 8000, 1, true},
        {"b.ogg", test_support::SoundFileKind::ogg_vorbis, 44100, 2, false},
        {"c.flac", test_support::SoundFileKind::flac, 22050, 1, true},
        {"d.mp3", test_support::SoundFileKind::mp3, 48000, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SoundHandle handle = sound(tone_file(c.name, 0.5, c.kind, c.rate, c.channels),
                                         platform::kModeSample | platform::kMode3d);
        platform::SoundDefaults defaults;
        ASSERT_EQ(audio->get_sound_defaults(handle, defaults), AudioResult::ok);
        EXPECT_EQ(defaults.frequency, static_cast<float>(c.rate));
        uint32_t length = 0;
        ASSERT_EQ(audio->get_sound_length(handle, length, platform::TimeUnit::pcm), AudioResult::ok);
        if (c.exact_length)
            EXPECT_EQ(length, static_cast<uint32_t>(c.rate / 2));
        else
            EXPECT_NEAR(length, c.rate / 2, c.rate / 20);
        ASSERT_EQ(audio->get_sound_length(handle, length, platform::TimeUnit::milliseconds), AudioResult::ok);
        EXPECT_NEAR(length, 500, 50);
        platform::OpenState state = platform::OpenState::error;
        EXPECT_EQ(audio->get_open_state(handle, state), AudioResult::ok);
        EXPECT_EQ(state, platform::OpenState::ready);
    }
}

TEST_F(OpenAlAudioTest, FilesThatCannotBeReadAreRefusedAtOnceOrThroughTheOpenState)
{
    start();
    const std::string missing = home.path() + "/missing.wav";
    const std::string text = home.write_file("text.ogg", "not a sound");
    const struct {
        const std::string& path;
        uint32_t mode;
        AudioResult blocking;
    } cases[] = {
        {missing, platform::kModeSample, AudioResult::file_not_found},
        {text, platform::kModeSample, AudioResult::bad_format},
        {missing, platform::kModeStream, AudioResult::file_not_found},
        {text, platform::kModeStream, AudioResult::bad_format},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " " + std::to_string(c.mode));
        SoundHandle handle;
        EXPECT_EQ(audio->create_sound(c.path, c.mode, handle), c.blocking);
        EXPECT_FALSE(handle);
        ASSERT_EQ(audio->create_sound(c.path, c.mode | platform::kModeNonBlocking, handle), AudioResult::ok);
        advance(0.1);
        platform::OpenState state = platform::OpenState::ready;
        EXPECT_EQ(audio->get_open_state(handle, state), AudioResult::ok);
        EXPECT_EQ(state, platform::OpenState::error);
        ChannelHandle channel;
        EXPECT_EQ(audio->play_sound(handle, false, channel), AudioResult::not_ready);
        EXPECT_EQ(audio->release_sound(handle), AudioResult::ok);
    }
}

TEST_F(OpenAlAudioTest, AChannelEndsOnceForEachReasonWithAStaleHandle)
{
    enum class Ending { played_out, stopped, sound_released, closed, taken };
    const Ending endings[] = {Ending::played_out, Ending::stopped, Ending::sound_released, Ending::closed,
                              Ending::taken};
    for (const Ending ending : endings) {
        SCOPED_TRACE(static_cast<int>(ending));
        ends().clear();
        start(1);
        const SoundHandle sound_handle = sound(tone_file("short.wav", 0.25));
        const ChannelHandle channel = play(sound_handle, 100);
        int marker = 0;
        watch_end(channel, &marker);
        advance(0.1);
        ASSERT_TRUE(playing(channel));
        ASSERT_TRUE(ends().empty());
        switch (ending) {
        case Ending::played_out:
            advance(0.3);
            break;
        case Ending::stopped:
            EXPECT_EQ(audio->stop_channel(channel), AudioResult::ok);
            break;
        case Ending::sound_released:
            EXPECT_EQ(audio->release_sound(sound_handle), AudioResult::ok);
            break;
        case Ending::closed:
            EXPECT_EQ(audio->close(), AudioResult::ok);
            break;
        case Ending::taken:
            (void)play(sound(tone_file("other.wav", 0.25)), 100);
            break;
        }
        ASSERT_EQ(ends().size(), 1u);
        EXPECT_EQ(ends()[0].channel, channel);
        EXPECT_EQ(ends()[0].user_data, &marker);
        EXPECT_FALSE(playing(channel));
        EXPECT_EQ(audio->set_channel_volume(channel, 0.5f), AudioResult::invalid_handle);
        audio.reset();
    }
}

TEST_F(OpenAlAudioTest, WhenAllChannelsAreBusyTheLeastImportantYields)
{
    start(3);
    const SoundHandle tone = sound(tone_file("tone.wav", 5.0));
    const ChannelHandle first = play(tone, 100);
    const ChannelHandle second = play(tone, 200);
    const ChannelHandle third = play(tone, 200);
    advance(0.1);
    // As important as the least important: the older of the two at 200 goes.
    const ChannelHandle fourth = play(tone, 200);
    EXPECT_FALSE(playing(second));
    EXPECT_TRUE(playing(third));
    // More important: the remaining one at 200 goes.
    const ChannelHandle fifth = play(tone, 50);
    EXPECT_FALSE(playing(third));
    EXPECT_TRUE(playing(first) && playing(fourth) && playing(fifth));
    // Less important than every channel: nothing is taken.
    EXPECT_EQ(audio->set_channel_priority(fourth, 10), AudioResult::ok);
    EXPECT_EQ(audio->set_sound_default_priority(tone, 150), AudioResult::ok);
    ChannelHandle refused;
    EXPECT_EQ(audio->play_sound(tone, false, refused), AudioResult::no_free_channel);
    EXPECT_FALSE(refused);
    int32_t count = 0;
    EXPECT_EQ(audio->get_channels_playing(count), AudioResult::ok);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(audio->set_channel_priority(first, 257), AudioResult::invalid_param);
}

TEST_F(OpenAlAudioTest, PauseFrequencyAndLoopsMoveThePlayPositionAsTheyShould)
{
    start();
    const SoundHandle tone = sound(tone_file("tone.wav", 1.0));  // 8000 frames
    const ChannelHandle normal = play(tone);
    const ChannelHandle paused = play(tone, -1, true);
    const ChannelHandle fast = play(tone);
    ASSERT_EQ(audio->set_channel_frequency(fast, 16000.0f), AudioResult::ok);
    const ChannelHandle held = play(tone);
    ASSERT_EQ(audio->set_channel_frequency(held, 0.0f), AudioResult::ok);
    EXPECT_EQ(audio->set_channel_frequency(held, -1.0f), AudioResult::invalid_param);
    const ChannelHandle looped = play(tone);
    ASSERT_EQ(audio->set_channel_mode(looped, platform::kModeLoopNormal), AudioResult::ok);
    advance(0.3);
    EXPECT_NEAR(position_pcm(normal), 2400, 100);
    EXPECT_EQ(position_pcm(paused), 0u);
    EXPECT_NEAR(position_pcm(fast), 4800, 100);
    EXPECT_EQ(position_pcm(held), 0u);

    ASSERT_EQ(audio->set_channel_paused(paused, false), AudioResult::ok);
    ASSERT_EQ(audio->set_channel_paused(normal, true), AudioResult::ok);
    advance(0.5);
    EXPECT_NEAR(position_pcm(normal), 2400, 100);
    EXPECT_NEAR(position_pcm(paused), 4000, 100);
    EXPECT_FALSE(playing(fast));  // 1 s of sound played in 0.5 s
    bool is_paused = false;
    EXPECT_EQ(audio->get_channel_paused(normal, is_paused), AudioResult::ok);
    EXPECT_TRUE(is_paused);

    advance(0.5);  // 1.3 s: the loop goes round, the others played out or hold
    EXPECT_TRUE(playing(looped));
    EXPECT_NEAR(position_pcm(looped), 2400, 100);
    EXPECT_TRUE(playing(normal) && playing(held));
    EXPECT_FALSE(playing(paused));
    uint32_t mode = 0;
    EXPECT_EQ(audio->get_channel_mode(looped, mode), AudioResult::ok);
    EXPECT_EQ(mode, platform::kModeLoopNormal);
}

TEST_F(OpenAlAudioTest, PositionsAreSetAndReadInFramesOrMilliseconds)
{
    start();
    const SoundHandle tone = sound(tone_file("tone.wav", 1.0));
    const ChannelHandle channel = play(tone, -1, true);
    ASSERT_EQ(audio->set_channel_position(channel, 250, platform::TimeUnit::milliseconds), AudioResult::ok);
    EXPECT_EQ(position_pcm(channel), 2000u);
    ASSERT_EQ(audio->set_channel_paused(channel, false), AudioResult::ok);
    advance(0.2);
    uint32_t milliseconds = 0;
    ASSERT_EQ(audio->get_channel_position(channel, milliseconds, platform::TimeUnit::milliseconds), AudioResult::ok);
    EXPECT_NEAR(milliseconds, 450, 15);
    ASSERT_EQ(audio->set_channel_position(channel, 7000, platform::TimeUnit::pcm), AudioResult::ok);
    EXPECT_NEAR(position_pcm(channel), 7000, 10);
    EXPECT_EQ(audio->set_channel_position(channel, 8000, platform::TimeUnit::pcm), AudioResult::invalid_param);
    advance(0.2);
    EXPECT_FALSE(playing(channel));
}

TEST_F(OpenAlAudioTest, HandlesAndIndicesAnswerOnlyForWhatTheyName)
{
    start(4);
    const SoundHandle tone = sound(tone_file("tone.wav", 1.0));
    const ChannelHandle channel = play(tone);
    int32_t index = -1;
    ASSERT_EQ(audio->get_channel_index(channel, index), AudioResult::ok);
    ChannelHandle by_index;
    ASSERT_EQ(audio->get_channel(index, by_index), AudioResult::ok);
    EXPECT_EQ(by_index, channel);
    EXPECT_EQ(audio->get_channel(4, by_index), AudioResult::invalid_param);
    SoundHandle played;
    ASSERT_EQ(audio->get_channel_sound(channel, played), AudioResult::ok);
    EXPECT_EQ(played, tone);
    EXPECT_EQ(audio->set_channel_volume(ChannelHandle{}, 1.0f), AudioResult::invalid_handle);
    EXPECT_EQ(audio->set_channel_volume(channel, 3.0f), AudioResult::ok);
    float volume = 0.0f;
    EXPECT_EQ(audio->get_channel_volume(channel, volume), AudioResult::ok);
    EXPECT_EQ(volume, 1.0f);

    ASSERT_EQ(audio->release_sound(tone), AudioResult::ok);
    EXPECT_EQ(audio->release_sound(tone), AudioResult::invalid_handle);
    uint32_t length = 0;
    EXPECT_EQ(audio->get_sound_length(tone, length, platform::TimeUnit::pcm), AudioResult::invalid_handle);
    EXPECT_FALSE(playing(channel));
    // The slot's next sound does not answer to the old handle.
    const SoundHandle next = sound(tone_file("next.wav", 1.0));
    EXPECT_NE(next, tone);
    platform::SoundDefaults defaults;
    EXPECT_EQ(audio->get_sound_defaults(tone, defaults), AudioResult::invalid_handle);
    EXPECT_EQ(audio->get_sound_defaults(next, defaults), AudioResult::ok);
}

TEST_F(OpenAlAudioTest, A3dChannelBehindAPolygonIsOccludedAsOfTheUpdate)
{
    start(4, platform::kInitRightHanded3d | platform::kInitOcclusionLowpass);
    const SoundHandle tone = sound(tone_file("tone.wav", 5.0), platform::kModeSample | platform::kMode3d);
    const ChannelHandle behind = play(tone);
    const ChannelHandle beside = play(tone);
    const platform::AudioVector behind_position{0.0f, 0.0f, -10.0f};
    const platform::AudioVector beside_position{10.0f, 0.0f, 0.0f};
    ASSERT_EQ(audio->set_channel_3d_attributes(behind, &behind_position, nullptr), AudioResult::ok);
    ASSERT_EQ(audio->set_channel_3d_attributes(beside, &beside_position, nullptr), AudioResult::ok);
    platform::GeometryHandle wall;
    ASSERT_EQ(audio->create_geometry(1, 4, wall), AudioResult::ok);
    const platform::AudioVector square[] = {{-2, -2, -5}, {2, -2, -5}, {2, 2, -5}, {-2, 2, -5}};
    int32_t polygon = -1;
    ASSERT_EQ(audio->add_geometry_polygon(wall, 0.7f, 0.4f, true, 4, square, polygon), AudioResult::ok);
    advance(0.1);
    const std::optional<platform::Occlusion> occluded = audio->channel_occlusion(behind);
    ASSERT_TRUE(occluded);
    EXPECT_NEAR(occluded->direct, 0.7f, 1e-6f);
    EXPECT_NEAR(occluded->reverb, 0.4f, 1e-6f);
    EXPECT_EQ(audio->channel_occlusion(beside), platform::Occlusion{});
    ASSERT_EQ(audio->set_geometry_active(wall, false), AudioResult::ok);
    advance(0.1);
    EXPECT_EQ(audio->channel_occlusion(behind), platform::Occlusion{});
    EXPECT_EQ(audio->release_geometry(wall), AudioResult::ok);
    EXPECT_EQ(audio->release_geometry(wall), AudioResult::invalid_handle);
}

}  // namespace

}  // namespace zyn::platform
