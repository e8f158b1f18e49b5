/*
 * Checks SilentMixer, which plays nothing audible but keeps channels, positions and end reasons
 * against a clock the tests set. Tests write small WAVE files into a temporary home, create sounds
 * from them, play them, then move m_now and call update to see what changed. Ends are observed in
 * two ways: through the callback, which fills a static list, and through the mixer's own
 * ended_channels log, which also gives the reason. The fixture's mixer is built in SetUp but not
 * initialized, so each test that uses it calls init first with the channel count it needs.
 */
#include "platform/audio/silent_mixer.h"

#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zyn::platform {

namespace {

using platform::AudioResult;
using platform::ChannelEndReason;
using platform::ChannelHandle;
using platform::SoundHandle;

// Puts the lowest byte first, as WAVE files need, whatever the byte order of the host: 1000 is
// 0x3E8 and becomes E8 03 00 00.
std::string u32(uint32_t v)
{
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                       static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
}

// A mono 8-bit WAVE file at 1000 Hz, so frames are milliseconds.
std::string wave(uint32_t frames)
{
    // The explicit length 4 matters because the literals hold zero bytes, and a string built from
    // the bare pointer would stop at the first one. The fields are PCM with 1 channel, 1000 frames
    // and 1000 bytes a second, then 1 byte a frame and 8 bits a sample.
    const std::string format = "fmt " + u32(16) + std::string("\x01\x00\x01\x00", 4) + u32(1000) + u32(1000) +
                               std::string("\x01\x00\x08\x00", 4);
    // The RIFF size counts what follows it: 4 bytes for WAVE, 24 for the format chunk, 8 for the
    // data header, then the frames, hence 36 + frames. Unsigned 8-bit samples rest at 0x80, so the
    // data is silence.
    return "RIFF" + u32(36 + frames) + "WAVE" + format + "data" + u32(frames) + std::string(frames, '\x80');
}

struct EndRecord {
    ChannelHandle channel;
    void* user_data;
};
// Static because the callback is a plain function without access to the fixture. It outlives each
// test, so SetUp has to empty it.
std::vector<EndRecord>& end_records()
{
    static std::vector<EndRecord> records;
    return records;
}
void record_channel_end(ChannelHandle channel, void* user_data) { end_records().push_back({channel, user_data}); }

class SilentMixerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        end_records().clear();
        platform::SilentMixerOptions options;
        // Captures the fixture and reads m_now at each call, so a test moves time by changing that
        // member alone.
        options.clock = [this] { return m_now; };
        m_mixer = std::make_unique<platform::SilentMixer>(options);
    }

    void init(int32_t channels) { ASSERT_EQ(m_mixer->init(channels, 0), AudioResult::ok); }

    // Writes a fresh file of the given length and expects creation to succeed, so tests of failing
    // opens call create_sound themselves. It returns a value, which rules out ASSERT here, as that
    // needs a void function.
    SoundHandle sound(const std::string& name, uint32_t frames, uint32_t mode = platform::kModeSample)
    {
        const std::string path = m_home.write_file(name, wave(frames));
        SoundHandle handle;
        EXPECT_EQ(m_mixer->create_sound(path, mode, handle), AudioResult::ok);
        return handle;
    }

    ChannelHandle play(SoundHandle handle, int32_t priority = -1)
    {
        if (priority >= 0) {
            platform::SoundDefaults defaults;
            EXPECT_EQ(m_mixer->get_sound_defaults(handle, defaults), AudioResult::ok);
            // Only the priority changes; the other defaults were read first and are written back
            // as they were. The new value belongs to the sound and so also applies to later plays
            // that pass -1.
            defaults.priority = priority;
            EXPECT_EQ(m_mixer->set_sound_defaults(handle, defaults), AudioResult::ok);
        }
        ChannelHandle channel;
        EXPECT_EQ(m_mixer->play_sound(handle, false, channel), AudioResult::ok);
        return channel;
    }

    // Makes a single update however long the jump, so a test that counts updates counts calls of
    // this, not milliseconds.
    void advance_ms(int64_t ms)
    {
        m_now += ms * 1000000;
        ASSERT_EQ(m_mixer->update(), AudioResult::ok);
    }

    test_support::TempHome m_home;
    int64_t m_now = 0;
    // Declared last and so destroyed first, while the m_now its clock reads still exists.
    std::unique_ptr<platform::SilentMixer> m_mixer;
};

TEST_F(SilentMixerTest, ChannelsAdvanceWithTheClockAndEndAtTheirLength)
{
    init(8);
    const SoundHandle once = sound("once.wav", 500);
    const SoundHandle loop = sound("loop.wav", 300, platform::kModeSample | platform::kModeLoopNormal);
    const ChannelHandle a = play(once);
    const ChannelHandle b = play(loop);
    ChannelHandle paused;
    ASSERT_EQ(m_mixer->play_sound(once, true, paused), AudioResult::ok);
    for (ChannelHandle channel : {a, b, paused}) {
        // The address of m_now serves only as a recognisable non-null value to find again in the
        // end record.
        ASSERT_EQ(m_mixer->set_channel_user_data(channel, &m_now), AudioResult::ok);
        ASSERT_EQ(m_mixer->set_channel_end_callback(channel, record_channel_end), AudioResult::ok);
    }

    advance_ms(400);
    uint32_t position = 0;
    ASSERT_EQ(m_mixer->get_channel_position(a, position, platform::TimeUnit::milliseconds), AudioResult::ok);
    EXPECT_EQ(position, 400u);
    ASSERT_EQ(m_mixer->get_channel_position(b, position, platform::TimeUnit::pcm), AudioResult::ok);
    EXPECT_EQ(position, 100u);  // wrapped once
    ASSERT_EQ(m_mixer->get_channel_position(paused, position, platform::TimeUnit::pcm), AudioResult::ok);
    EXPECT_EQ(position, 0u);
    EXPECT_TRUE(end_records().empty());

    // Reaches 500 ms, exactly the length of the first sound, so a channel ends on its last frame
    // and not one update later. The looping channel and the paused one must not report an end.
    advance_ms(100);
    ASSERT_EQ(end_records().size(), 1u);
    EXPECT_EQ(end_records()[0].channel, a);
    EXPECT_EQ(end_records()[0].user_data, &m_now);
    // Starts as true so that the check below proves is_playing writes false even when it rejects
    // the handle.
    bool playing = true;
    EXPECT_EQ(m_mixer->is_playing(a, playing), AudioResult::invalid_handle);
    EXPECT_FALSE(playing);
    EXPECT_EQ(m_mixer->set_channel_volume(a, 0.5f), AudioResult::invalid_handle);
    ASSERT_EQ(m_mixer->ended_channels().size(), 1u);
    EXPECT_EQ(m_mixer->ended_channels()[0].reason, ChannelEndReason::played_out);
    // The looping channel and the paused one: being paused still counts as playing here.
    EXPECT_EQ(m_mixer->playing_channels().size(), 2u);
}

TEST_F(SilentMixerTest, FrequencyScalesTheSpeedOfPlay)
{
    init(2);
    const ChannelHandle channel = play(sound("a.wav", 1000));
    // Twice the file's 1000 Hz, so 100 ms covers 200 frames instead of 100.
    ASSERT_EQ(m_mixer->set_channel_frequency(channel, 2000.0f), AudioResult::ok);
    advance_ms(100);
    uint32_t position = 0;
    ASSERT_EQ(m_mixer->get_channel_position(channel, position, platform::TimeUnit::pcm), AudioResult::ok);
    EXPECT_EQ(position, 200u);
}

TEST_F(SilentMixerTest, AFullMixerTakesTheLeastImportantChannelOrRefuses)
{
    init(3);
    const SoundHandle s = sound("s.wav", 10000);
    // A larger number means less important. Each play changes the default of the one shared sound,
    // yet channels already running keep the priority they started with, which the cases below
    // depend on.
    const ChannelHandle low = play(s, 200);
    const ChannelHandle older_mid = play(s, 100);
    const ChannelHandle newer_mid = play(s, 100);
    ASSERT_EQ(m_mixer->set_channel_end_callback(low, record_channel_end), AudioResult::ok);
    int32_t low_index = -1;
    ASSERT_EQ(m_mixer->get_channel_index(low, low_index), AudioResult::ok);

    // Each accepted sound takes the least important channel, the oldest among
    // equals, when that one is not more important than itself.
    std::vector<ChannelHandle> handles = {low, older_mid, newer_mid};
    struct Case {
        int32_t priority;
        int32_t taken;  // index into handles of the channel that gives way; -1 refused
    };
    // The rows build on each other. The three channels start at 200, 100, 100: 201 is refused, 200
    // replaces its equal and becomes handle 3, and 99 then replaces that. The next 99 takes the
    // older 100 and 50 the newer one. That leaves 99, 99 and 50, so 101 is refused.
    const Case cases[] = {
        {201, -1}, {200, 0}, {99, 3}, {99, 1}, {50, 2}, {101, -1},
    };
    for (const Case& c : cases) {
        platform::SoundDefaults defaults;
        ASSERT_EQ(m_mixer->get_sound_defaults(s, defaults), AudioResult::ok);
        defaults.priority = c.priority;
        ASSERT_EQ(m_mixer->set_sound_defaults(s, defaults), AudioResult::ok);
        ChannelHandle channel;
        // The log keeps growing, so comparing sizes shows that an accepted sound ends exactly one
        // channel and a refused one ends none.
        const size_t ended_before = m_mixer->ended_channels().size();
        const AudioResult result = m_mixer->play_sound(s, false, channel);
        bool playing = false;
        if (c.taken >= 0) {
            EXPECT_EQ(result, AudioResult::ok) << c.priority;
            EXPECT_EQ(m_mixer->is_playing(handles[c.taken], playing), AudioResult::invalid_handle) << c.priority;
            ASSERT_EQ(m_mixer->ended_channels().size(), ended_before + 1);
            EXPECT_EQ(m_mixer->ended_channels().back().reason, ChannelEndReason::taken);
            // Only accepted sounds are added, so index 3 is the first of them, whatever refusals
            // came before.
            handles.push_back(channel);
        } else {
            EXPECT_EQ(result, AudioResult::no_free_channel) << c.priority;
            EXPECT_FALSE(channel);
            EXPECT_EQ(m_mixer->ended_channels().size(), ended_before);
        }
    }
    // Only the first channel was given a callback, so the three later takeovers leave no record
    // here.
    ASSERT_EQ(end_records().size(), 1u);
    EXPECT_EQ(end_records()[0].channel, low);
    bool playing = false;
    // The new sound plays in the slot it took; the old handle stays stale.
    ChannelHandle reused;
    ASSERT_EQ(m_mixer->get_channel(low_index, reused), AudioResult::ok);
    EXPECT_NE(reused, low);
    EXPECT_EQ(m_mixer->is_playing(reused, playing), AudioResult::ok);
    EXPECT_TRUE(playing);
}

TEST_F(SilentMixerTest, StoppingReleasingAndClosingEndChannelsWithTheirReason)
{
    init(4);
    const SoundHandle a = sound("a.wav", 1000);
    const SoundHandle b = sound("b.wav", 1000);
    const ChannelHandle stopped = play(a);
    play(b);
    play(b);
    const ChannelHandle closed = play(a);
    // The steps from here to close each end channels for a different reason, and the list compared
    // below depends on their order. Releasing the second sound ends both of its channels; the last
    // channel plays the first sound and survives until close.
    ASSERT_EQ(m_mixer->stop_channel(stopped), AudioResult::ok);
    EXPECT_EQ(m_mixer->stop_channel(stopped), AudioResult::invalid_handle);
    ASSERT_EQ(m_mixer->release_sound(b), AudioResult::ok);
    EXPECT_EQ(m_mixer->release_sound(b), AudioResult::invalid_handle);
    EXPECT_EQ(m_mixer->live_sound_paths().size(), 1u);
    ASSERT_EQ(m_mixer->close(), AudioResult::ok);

    std::vector<ChannelEndReason> reasons;
    for (const platform::MixerChannelEnd& end : m_mixer->ended_channels())
        reasons.push_back(end.reason);
    // The log can still be read after close, and closing adds its own entry after the earlier
    // ones.
    EXPECT_EQ(reasons, (std::vector<ChannelEndReason>{ChannelEndReason::stopped, ChannelEndReason::sound_released,
                                                      ChannelEndReason::sound_released, ChannelEndReason::closed}));
    bool playing = true;
    EXPECT_EQ(m_mixer->is_playing(closed, playing), AudioResult::invalid_handle);
    EXPECT_EQ(m_mixer->update(), AudioResult::not_initialized);
}

TEST_F(SilentMixerTest, NonBlockingStreamsOpenOnUpdateAndReportFailuresThroughTheirState)
{
    init(4);
    // Set after init and before the streams are created; two updates must then pass before an open
    // finishes.
    m_mixer->options().stream_open_updates = 2;
    const uint32_t mode = platform::kModeStream | platform::kModeNonBlocking;
    const SoundHandle stream = sound("music.wav", 2000, mode);
    SoundHandle missing;
    // A non-blocking open of a missing file still returns ok with a handle, and the failure shows
    // up later as the open state. The blocking open below reports file_not_found at once and
    // leaves its handle empty.
    ASSERT_EQ(m_mixer->create_sound(m_home.path() + "/none.wav", mode, missing), AudioResult::ok);
    SoundHandle blocking;
    EXPECT_EQ(m_mixer->create_sound(m_home.path() + "/none.wav", platform::kModeSample, blocking),
              AudioResult::file_not_found);
    EXPECT_FALSE(blocking);
    // The file exists but has no header, so the answer is bad_format and not file_not_found.
    const std::string empty = m_home.write_file("empty.wav", "");
    EXPECT_EQ(m_mixer->create_sound(empty, platform::kModeSample, blocking), AudioResult::bad_format);

    struct Step {
        platform::OpenState stream;
        platform::OpenState missing;
    };
    const Step steps[] = {
        {platform::OpenState::loading, platform::OpenState::loading},
        {platform::OpenState::loading, platform::OpenState::loading},
        {platform::OpenState::ready, platform::OpenState::error},
    };
    // The states are read before the update at the end of each pass, so the rows stand for 0, 1
    // and 2 updates made. Playing is refused with not_ready until the third pass.
    for (const Step& step : steps) {
        platform::OpenState state;
        ASSERT_EQ(m_mixer->get_open_state(stream, state), AudioResult::ok);
        EXPECT_EQ(state, step.stream);
        ASSERT_EQ(m_mixer->get_open_state(missing, state), AudioResult::ok);
        EXPECT_EQ(state, step.missing);
        ChannelHandle channel;
        EXPECT_EQ(m_mixer->play_sound(stream, false, channel),
                  step.stream == platform::OpenState::ready ? AudioResult::ok : AudioResult::not_ready);
        advance_ms(10);
    }
    uint32_t length = 0;
    ASSERT_EQ(m_mixer->get_sound_length(stream, length, platform::TimeUnit::milliseconds), AudioResult::ok);
    EXPECT_EQ(length, 2000u);
}

TEST_F(SilentMixerTest, KeepsTheListenerModesAndGeometry)
{
    init(2);
    const platform::AudioVector position{1, 2, 3};
    const platform::AudioVector forward{0, 1, 0};
    // A null vector means leave the stored one alone, so velocity and up stay as they were.
    ASSERT_EQ(m_mixer->set_listener(0, &position, nullptr, &forward, nullptr), AudioResult::ok);
    EXPECT_EQ(m_mixer->listener(0).position.z, 3.0f);
    EXPECT_EQ(m_mixer->listener(0).forward.y, 1.0f);
    EXPECT_EQ(m_mixer->listener(0).up.y, 1.0f);  // kept
    EXPECT_EQ(m_mixer->set_listener(4, &position, nullptr, nullptr, nullptr), AudioResult::invalid_param);

    const ChannelHandle channel = play(sound("a.wav", 100, platform::kModeSample | platform::kMode3d));
    // Only the loop mode is passed, yet the 3d bit given at creation must survive, as the combined
    // value below shows.
    ASSERT_EQ(m_mixer->set_channel_mode(channel, platform::kModeLoopNormal), AudioResult::ok);
    uint32_t mode = 0;
    ASSERT_EQ(m_mixer->get_channel_mode(channel, mode), AudioResult::ok);
    EXPECT_EQ(mode, platform::kModeLoopNormal | platform::kMode3d);

    platform::GeometryHandle geometry;
    // Room for 2 polygons and 7 vertices in all. The first quad uses 4, a second would make 8 and
    // is refused, and a triangle makes exactly 7. The refused quad must not use up any room, or
    // the triangle would fail too.
    ASSERT_EQ(m_mixer->create_geometry(2, 7, geometry), AudioResult::ok);
    const platform::AudioVector quad[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    int32_t index = -1;
    EXPECT_EQ(m_mixer->add_geometry_polygon(geometry, 0.5f, 0.25f, true, 4, quad, index), AudioResult::ok);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(m_mixer->add_geometry_polygon(geometry, 0.5f, 0.25f, true, 4, quad, index),
              AudioResult::invalid_param);  // 8 vertices > 7
    EXPECT_EQ(m_mixer->add_geometry_polygon(geometry, 0.5f, 0.25f, true, 3, quad, index), AudioResult::ok);
    ASSERT_EQ(m_mixer->live_geometries().size(), 1u);
    EXPECT_EQ(m_mixer->live_geometries()[0].polygons.size(), 2u);
    EXPECT_EQ(m_mixer->live_geometries()[0].polygons[0].reverb_occlusion, 0.25f);
    ASSERT_EQ(m_mixer->release_geometry(geometry), AudioResult::ok);
    EXPECT_EQ(m_mixer->set_geometry_active(geometry, false), AudioResult::invalid_handle);
    EXPECT_TRUE(m_mixer->live_geometries().empty());
}

TEST_F(SilentMixerTest, NothingRunsBeforeInitOrAfterAFailedInit)
{
    platform::SilentMixerOptions options;
    // Stands in for the device: only the no-sound output starts, so the first init, made on the
    // default output, fails.
    options.init_answer = [](int32_t output, int32_t, platform::SpeakerMode) {
        return output == platform::kOutputNoSound ? AudioResult::ok : AudioResult::output_failed;
    };
    platform::SilentMixer mixer(options);
    SoundHandle handle;
    EXPECT_EQ(mixer.create_sound("a.wav", platform::kModeSample, handle), AudioResult::not_initialized);
    EXPECT_EQ(mixer.init(16, 0), AudioResult::output_failed);
    EXPECT_FALSE(mixer.is_initialized());
    // A failed init leaves the mixer uninitialized, so the output can still be changed and init
    // tried again. Once init has succeeded, set_output is refused.
    ASSERT_EQ(mixer.set_output(platform::kOutputNoSound), AudioResult::ok);
    EXPECT_EQ(mixer.init(16, 0x2), AudioResult::ok);
    EXPECT_EQ(mixer.set_output(platform::kOutputAutoDetect), AudioResult::already_initialized);
    // Failed and refused calls are logged as well, in call order, while the rejected create_sound
    // is not. Flags appear in the log as plain numbers.
    EXPECT_EQ(mixer.start_calls(),
              (std::vector<std::string>{"init 16 0", "set_output 1", "init 16 2", "set_output 0"}));
}

}  // namespace

}  // namespace zyn::platform
