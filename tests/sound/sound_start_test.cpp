// Starting the audio system: settings from the driver and the configuration,
// the fallbacks when init fails, and shutdown.

#include "sound/sound_fixture.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace zyn::sound {

namespace {

using platform::AudioResult;

// Adds a filter over the recorded start-up calls, so that tests of the fallbacks can compare just
// the outputs chosen and the inits tried.
class SoundStartTest : public SoundFixture {
protected:
    // The start-up calls of the last mixer that are set_output or init.
    std::vector<std::string> output_calls() const
    {
        std::vector<std::string> calls;
        for (const std::string& call : mixer->start_calls()) {
            // rfind with position 0 matches only at the start of the string, so this is a prefix
            // test. Calls such as set_speaker_mode are dropped.
            if (call.rfind("set_output", 0) == 0 || call.rfind("init", 0) == 0)
                calls.push_back(call);
        }
        return calls;
    }
};

TEST_F(SoundStartTest, DriverAndSettingsShapeTheStart)
{
    struct Case {
        const char* name;
        uint32_t caps;
        const char* driver_name;
        int32_t driver_count;
        bool use_legacy;
        std::vector<std::string> calls;
    };
    // 200 is the channel count when the test sets none. The flags add up to 0x4000212, which is
    // the 67109394 spelled out in the fallback test.
    const std::string init = "init 200 " + std::to_string(0x2 | 0x4000000 | 0x10 | 0x200);
    // Each list is the whole start in order, without the final 3D call. The extra buffer, format
    // or output call must come before init. With no driver, output 1 is chosen although the legacy
    // setting is on, and no speaker mode is set.
    const Case cases[] = {
        {"plain",
         0,
         "Silent output",
         1,
         false,
         {"set_hardware_channels 64", "set_software_channels 64", "set_speaker_mode 2", init}},
        {"emulated",
         platform::kDriverCapsEmulated,
         "x",
         1,
         false,
         {"set_hardware_channels 64", "set_software_channels 64", "set_speaker_mode 2", "set_buffer_size 1024 10",
          init}},
        {"SigmaTel",
         0,
         "SigmaTel High Definition Audio",
         1,
         false,
         {"set_hardware_channels 64", "set_software_channels 64", "set_speaker_mode 2",
          "set_software_format 48000 4 0 0 1", init}},
        {"legacy setting",
         0,
         "x",
         1,
         true,
         {"set_hardware_channels 64", "set_software_channels 64", "set_speaker_mode 2", "set_output 2", init}},
        {"no driver", 0, "x", 0, true, {"set_hardware_channels 64", "set_software_channels 64", "set_output 1", init}},
    };
    for (const Case& c : cases) {
        // The options and settings must be in place before start_sounds, which reads them while
        // starting the mixer.
        mixer_options().driver_caps = c.caps;
        mixer_options().driver_name = c.driver_name;
        mixer_options().driver_count = c.driver_count;
        config::settings::sound.bUseWinmm = c.use_legacy;
        start_sounds();
        std::vector<std::string> calls = mixer->start_calls();
        // Removes the last call, which is the same for every case and is checked once after the
        // loop, on the mixer of the last case.
        calls.pop_back();  // the 3D settings
        EXPECT_EQ(calls, c.calls) << c.name;
        EXPECT_TRUE(mixer->is_initialized()) << c.name;
    }
    EXPECT_EQ(mixer->start_calls().back(), "set_3d_settings 1.000000 1.000000 1.000000");
}

TEST_F(SoundStartTest, InitFlagsFollowTheSoundSettings)
{
    config::settings::sound.bOcclusionFilter = true;
    config::settings::sound.bHrtfFilter = false;
    config::settings::sound.bDistanceFilter = false;
    config::settings::sound.bWasapiExclusive = true;
    config::settings::sound.iMaxNumVirtualChannels = 32;
    start_sounds();
    // Against the flags of the plain start, 0x10 and 0x200 are gone and 0x8 and 0x100 have come
    // in; 0x2 and 0x4000000 stay.
    EXPECT_EQ(mixer->init_flags(), 0x2u | 0x4000000u | 0x8u | 0x100u);
    int32_t playing = -1;
    EXPECT_EQ(mixer->get_channels_playing(playing), AudioResult::ok);
    platform::ChannelHandle channel;
    // With 32 virtual channels the valid indexes are 0 to 31, so 31 is the last good one and 32
    // the first refused.
    EXPECT_EQ(mixer->get_channel(31, channel), AudioResult::ok);
    EXPECT_EQ(mixer->get_channel(32, channel), AudioResult::invalid_param);
}

TEST_F(SoundStartTest, FailedInitsFallBackThroughStereoAutoDetectionOutputsAndFewerChannels)
{
    config::settings::sound.iMaxNumVirtualChannels = 40;
    struct Case {
        const char* name;
        std::function<AudioResult(int32_t, int32_t, platform::SpeakerMode)> answer;
        std::vector<std::string> calls;  // set_output and init, in order
        bool initialized;
    };
    // Builds one full pass over outputs 6 to 27: 22 outputs with a set_output and an init each, 44
    // calls in all.
    auto every_device = [](int32_t channels) {
        std::vector<std::string> calls;
        for (int32_t output = 6; output <= 27; ++output) {
            calls.push_back("set_output " + std::to_string(output));
            calls.push_back("init " + std::to_string(channels) + " 67109394");
        }
        return calls;
    };
    // Nothing works: the second start, in legacy mode, goes through every fallback too.
    std::vector<std::string> all_fail = {"set_output 2", "init 40 67109394", "set_output 0", "init 40 67109394"};
    // The full count is tried in two passes before the halving begins. Integer division then gives
    // 20, 10, 5, 2 and 1, so the list holds 4 + 7 * 44 = 312 calls. Calls of the first start are
    // not in it, as output_calls reads only the last mixer.
    for (int32_t channels : {40, 40, 20, 10, 5, 2, 1}) {
        const std::vector<std::string> pass = every_device(channels);
        all_fail.insert(all_fail.end(), pass.begin(), pass.end());
    }
    const Case cases[] = {
        {"buffer",
         [](int32_t, int32_t, platform::SpeakerMode mode) {
             // The driver reports 5.1, so the first init fails and the retry in stereo works. The
             // two init lines look the same because output_calls leaves out the speaker mode call
             // between them.
             return mode == platform::SpeakerMode::stereo ? AudioResult::ok : AudioResult::output_buffer_failed;
         },
         {"init 40 67109394", "init 40 67109394"},
         true},
        {"auto-detect",
         [inits = std::make_shared<int>(0)](int32_t, int32_t, platform::SpeakerMode) {
             // The counter is held by a shared pointer, so copies of this function count together,
             // and the const call operator can still raise it. The second init is the one that
             // succeeds, right after set_output 0.
             return ++*inits == 2 ? AudioResult::ok : AudioResult::output_failed;
         },
         {"init 40 67109394", "set_output 0", "init 40 67109394"},
         true},
        {"device 8",
         [](int32_t output, int32_t, platform::SpeakerMode) {
             // Outputs 6 and 7 fail first, and the search must stop at 8 without going on to 9.
             return output == 8 ? AudioResult::ok : AudioResult::output_failed;
         },
         {"init 40 67109394", "set_output 0", "init 40 67109394", "set_output 6", "init 40 67109394", "set_output 7",
          "init 40 67109394", "set_output 8", "init 40 67109394"},
         true},
        {"nothing works", [](int32_t, int32_t, platform::SpeakerMode) { return AudioResult::output_failed; }, all_fail,
         false},
    };
    for (const Case& c : cases) {
        // Set again for each case so that every start begins from a mode other than stereo, which
        // the buffer case depends on.
        mixer_options().driver_speaker_mode = platform::SpeakerMode::five_point_one;
        mixer_options().init_answer = c.answer;
        start_sounds();
        EXPECT_EQ(output_calls(), c.calls) << c.name;
        EXPECT_EQ(mixer->is_initialized(), c.initialized) << c.name;
    }

    // Few channels: the passes go on, halving, until one starts.
    mixer_options().init_answer = [](int32_t output, int32_t channels, platform::SpeakerMode) {
        // Output 6 refuses 40 and 20 channels and accepts 10, so the start succeeds on the first
        // output of the fourth pass.
        return output == 6 && channels <= 10 ? AudioResult::ok : AudioResult::output_failed;
    };
    start_sounds();
    const std::vector<std::string> calls = output_calls();
    // Guards the size minus 2 below, which would wrap around on a shorter list.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2], "set_output 6");
    EXPECT_EQ(calls.back(), "init 10 67109394");
    // Three calls come before the passes (init, set_output 0, init), then three failed passes at
    // 40, 40 and 20 channels, then the two calls that succeed: 3 + 132 + 2 = 137.
    EXPECT_EQ(calls.size(), 3u + 3u * 44u + 2u);
    EXPECT_TRUE(mixer->is_initialized());
}

TEST_F(SoundStartTest, WhenTheDeviceFailsEntirelyTheLegacyOutputIsTriedAndEachFailureLoggedOnce)
{
    // A failure code of its own on every run, so the once-only lines are new
    // even when the tests run again in one process.
    static int32_t run = 0;
    // The first run uses 0x100, the next 0x101, and so on, which gives each run log lines with a
    // code not seen before.
    const auto failure = static_cast<AudioResult>(0x100 + run++);
    mixer_options().init_answer = [failure](int32_t output, int32_t, platform::SpeakerMode) {
        return output == platform::kOutputLegacyDevice ? AudioResult::ok : failure;
    };
    config::settings::sound.iMaxNumVirtualChannels = 4;
    start_sounds();
    // One mixer for the normal start that failed and a second one for the legacy start.
    EXPECT_EQ(mixers_created, 2);
    EXPECT_TRUE(mixer->is_initialized());
    EXPECT_EQ(mixer->output(), platform::kOutputLegacyDevice);

    // Reuses the same code, so this start repeats a failure already logged, and now the legacy
    // start fails as well.
    mixer_options().init_answer = [failure](int32_t, int32_t, platform::SpeakerMode) { return failure; };
    start_sounds();
    EXPECT_FALSE(mixer->is_initialized());
    // Without a working device the system stays, doing nothing.
    SoundChannelIndex channel;
    SoundPlayRequest request;
    request.channel_out = &channel;
    sounds->play_sound(0, request, 0);
    sounds->stop_all_sounds(true);
    sounds->update_pending_streams();

    const std::vector<std::string> lines = log_lines();
    // Counts whole lines that equal the text, not lines that merely contain it.
    auto count = [&](const std::string& text) { return std::count(lines.begin(), lines.end(), text); };
    // Logged by the first start unless an earlier test in this process did.
    EXPECT_LE(count("WARNING: Failed to initialize audio system. Auto detecting output type..."), 1);
    char code[16];
    // Uppercase hex without padding, so 0x100 becomes (100). Eight digits, two brackets and the
    // terminator still fit in the 16 bytes.
    std::snprintf(code, sizeof code, "(%X)", static_cast<uint32_t>(failure));
    // Both starts failed with this code in normal mode, yet one line is expected. The WinMM line
    // below can only come from the second start, since the legacy output worked in the first.
    EXPECT_EQ(count(std::string("WARNING: Failed to initialize FMOD ") + code), 1);
    EXPECT_EQ(count(std::string("WARNING: Failed to initialize FMOD in WinMM mode ") + code), 1);
}

TEST_F(SoundStartTest, SoundOffStartsNothingAndShutdownCallsDoNothing)
{
    sound_on = false;
    start_sounds();
    EXPECT_EQ(mixers_created, 0);
    EXPECT_EQ(sounds->audio(), nullptr);
    // With sound off audio() is null, so each of these calls must cope without an audio system.
    sounds->close();
    sounds->release();
    sounds->stop_all_sounds(true);
    EXPECT_EQ(sounds->stop_sound_channel(0), AudioResult::not_initialized);
}

TEST_F(SoundStartTest, TheAudioSystemNamedInTheStartUpLogIsTheOneThatStarts)
{
    // Makes the system without starting it, so that prepare_audio is what creates the mixer.
    make_sounds();
    EXPECT_EQ(sounds->prepare_audio(), "the silent mixer");
    EXPECT_EQ(sounds->prepare_audio(), "the silent mixer") << "asked twice, made once";
    EXPECT_EQ(mixers_created, 1);
    // Kept to show that start takes over the prepared mixer instead of making another.
    platform::SilentMixer* prepared = mixer;
    sounds->start();
    EXPECT_EQ(mixers_created, 1);
    EXPECT_EQ(sounds->audio(), prepared);

    sound_on = false;
    make_sounds();
    EXPECT_EQ(sounds->prepare_audio(), "off");
    sounds->start();
    // The count is still 1 from the first half of the test.
    EXPECT_EQ(mixers_created, 1) << "sound off makes no audio system";
    EXPECT_EQ(sounds->audio(), nullptr);
}

TEST_F(SoundStartTest, CloseStopsTheChannelsAndReleaseDropsTheAudioSystem)
{
    start_sounds();
    write_game_file("Modules/Sample/Sounds/a.wav", wave_bytes(8000));
    load_sounds_text("soundsfile version 3\n1\na.wav 3\n1\nsnd_a 0 1 0 0\n");
    SoundChannelIndex channel;
    SoundPlayRequest request;
    request.channel_out = &channel;
    sounds->play_sound(0, request, 0);
    // Without a playing channel the -1 expected after close would prove nothing.
    ASSERT_EQ(channel.get(), 0);
    sounds->close();
    // close resets the index object handed over in the request, so the system still reaches it
    // after play_sound has returned.
    EXPECT_EQ(channel.get(), -1);
    // Checked before release, after which the sound system no longer holds the mixer.
    EXPECT_TRUE(mixer->is_closed());
    sounds->release();
    EXPECT_EQ(sounds->audio(), nullptr);
    // The sample entry itself remains after release; only its loaded sound is gone.
    EXPECT_FALSE(sounds->samples[0].sound);
    // A second release must be harmless, with the audio system already dropped.
    sounds->release();
}

TEST_F(SoundStartTest, NoAudioSystemOrAnOldOneEndsTheProgram)
{
    core::close_log();  // no logger thread in the forked children
    // The statement runs in a child process, so the exit does not end the test run. The hooks are
    // filled in by hand here because create_audio has to return null.
    EXPECT_EXIT(
        {
            SoundSystemHooks hooks;
            hooks.sound_enabled = [] { return true; };
            hooks.create_audio = [] { return std::unique_ptr<platform::AudioSystem>(); };
            SoundSystem system(hooks);
            system.start();
        },
        ::testing::ExitedWithCode(core::kFatalErrorExitCode), "ERROR: Failed to create audio system");
    // The version is one below the expected 00044464. It is changed only in the child, so the
    // options of the parent process stay as they were.
    EXPECT_EXIT(
        {
            mixer_options().version = 0x00044463;
            start_sounds();
        },
        ::testing::ExitedWithCode(core::kFatalErrorExitCode), "ERROR: Expected FMOD version 00044464, got 00044463");
}

}  // namespace

}  // namespace zyn::sound
