// The sound and music operations over the program's sound system on the
// silent mixer: a module with a plain and a looping sound, three tracks.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "core/files/current_module.h"
#include "core/files/text_file_reader.h"
#include "core/tasks/game_clock.h"
#include "operations/operation_fixture.h"
#include "operations/interface/sound_operations.h"
#include "script/interpreter/script_host.h"
#include "sound/music_player.h"
#include "sound/music_requests.h"
#include "sound/sound_channel_index.h"
#include "sound/sound_switches.h"
#include "sound/sound_system.h"
#include "support/sound_files.h"

namespace zyn::operations {

namespace {

// Each test runs script operations by opcode, then asks the mixer, the music player or the script
// log what came of them. SetUp writes a game folder, makes it the working directory and starts the
// sound system on it. Sound tests read the started channel's index back through an operation and
// look it up in the mixer. The last test sets masks and requests, then steps the application clock
// until the player has taken them up. Sound system, player, requests, clocks and record counts are
// program-wide, so TearDown and the guard members clear or restore them.
constexpr int64_t kPlainSound = 0;
constexpr int64_t kLoopingSound = 1;

// Tracks of the module's music.txt below.
constexpr int64_t kMenuTrack = 0;
constexpr int64_t kNorthTrack = 1;
constexpr int64_t kSouthTrack = 2;
// The fourth track lies past the three that SetUp declares, so a request for it is refused until
// read_music() raises the count to four.
constexpr int64_t kCueTrack = 3;
// Both masks are bits of the flags column in music.txt, where 2178 is 0x800 + 0x80 + 0x2.
constexpr int64_t kBattleSituation = 0x800;
constexpr int64_t kSouthCulture = 0x2;

class SoundOperationsTest : public OperationTest {
protected:
    void SetUp() override
    {
        OperationTest::SetUp();
        // The pointer from getenv may go stale once setenv changes the variable, so the text is
        // copied first.
        if (const char* audio = std::getenv("ZYN2_AUDIO"))
            m_saved_audio = audio;
        // This has to come before sound_system().start() below, so that the system comes up on the
        // silent mixer.
        setenv("ZYN2_AUDIO", "silent", 1);
        sound::sound_switches() = {.sound = true, .music = true};
        config::settings::sound = config::settings::SoundSettings();

        const std::string game = m_home.path() + "/game";
        std::filesystem::create_directories(game + "/Modules/Snd/Sounds");
        std::filesystem::create_directories(game + "/Modules/Snd/music");
        for (const char* name : {"plain.wav", "loop.wav"})
            ASSERT_TRUE(test_support::write_tone_file(game + "/Modules/Snd/Sounds/" + name,
                                                      test_support::SoundFileKind::wav_pcm16,
                                                      test_support::ToneSpec{}));
        const test_support::ToneSpec long_tone{.sample_rate = 8000, .seconds = 30.0};
        for (const char* name : {"menu.wav", "north.wav", "south.wav", "cue.wav"})
            ASSERT_TRUE(test_support::write_tone_file(game + "/Modules/Snd/music/" + name,
                                                      test_support::SoundFileKind::wav_pcm16, long_tone));
        m_home.write_file("game/Modules/Snd/sounds.txt", "soundsfile version 3\n2\n plain.wav 0\n loop.wav 2\n"
                                                         "2\nsnd_plain 0 1 0 0\nsnd_loop 0 1 1 0\n");
        // The menu (0x400000), two battle tracks (0x800) of cultures 1 and 2
        // that start at once (0x80), and a cue.
        m_home.write_file("game/Modules/Snd/music.txt",
                          "4\nmenu.wav 4194432 0\nnorth.wav 2177 0\nsouth.wav 2178 0\ncue.wav 0 0\n");
        std::copy(std::begin(core::clock_ticks), std::end(core::clock_ticks), m_saved_ticks);
        // The module path and the path in read_music() are relative, so they resolve only while
        // the game folder is the working directory.
        std::filesystem::current_path(game);
        m_saved_selection = core::module_selection();
        core::module_selection().module_path = "Modules\\Snd\\";
        sound::sound_system().start();
        // The sounds are loaded before their count is taken, because the count sets which sound
        // ids the operations accept: here 0 and 1.
        sound::load_sounds_file();
        script::script_record_counts().sounds = sound::sound_system().sound_count();
        script::script_record_counts().music_tracks = 3;
        last_played_sound_channel().set(-1);
        clear_log();  // the engine sounds this small module lacks
    }

    void TearDown() override
    {
        // Both slots give up their channels while the sound system is still up; after release()
        // further down the player would be holding channels of a closed mixer.
        for (int32_t slot : {sound::MusicPlayer::kMusicSlot, sound::MusicPlayer::kCueSlot})
            sound::music_player().release_slot(slot);
        sound::music_player().tracks.clear();
        sound::music_player().last_played.clear();
        sound::music_player().slot_track[0] = sound::music_player().slot_track[1] = -1;
        std::copy(std::begin(m_saved_ticks), std::end(m_saved_ticks), core::clock_ticks);
        last_played_sound_channel().set(-1);
        sound::sound_system().release();
        sound::sound_system().samples.clear();
        sound::sound_system().sounds.clear();
        sound::music_player().situation = 0;
        sound::music_player().culture = 0;
        sound::reset_music_requests();
        core::module_selection() = m_saved_selection;
        // The optional tells a variable that was unset from one that was empty, so the environment
        // goes back exactly as it was.
        if (m_saved_audio)
            setenv("ZYN2_AUDIO", m_saved_audio->c_str(), 1);
        else
            unsetenv("ZYN2_AUDIO");
        OperationTest::TearDown();
    }

    int64_t last_channel() { return compute(script::kOpStoreLastSoundChannel, 99, {}); }

    // The module's music.txt read into the program's music player, as the module load reads it.
    void read_music()
    {
        core::TextFileReader reader;
        ASSERT_TRUE(reader.open("Modules\\Snd\\music.txt"));
        sound::music_player().read_music(reader);
        script::script_record_counts().music_tracks = sound::music_player().track_count();
    }

    // The track that plays in a slot of the music player, -1 when none plays.
    int32_t playing_track(int32_t slot)
    {
        sound::MusicPlayer& music = sound::music_player();
        bool playing = false;
        // The checks run in order: a slot without a channel is not passed to the mixer, and a
        // failed query counts as silence. slot_track is read only once the mixer reports sound.
        if (!music.slot_channel[slot] ||
            sound::sound_system().audio()->is_playing(music.slot_channel[slot], playing) != platform::AudioResult::ok ||
            !playing)
            return -1;
        return music.slot_track[slot];
    }

    // Application ticks of 0.1 s, each with the music player's update, until
    // the track plays in the slot; false when it does not within 3 s.
    bool run_until_playing(int32_t slot, int64_t track)
    {
        // Thirty steps of 0.1 s make the 3 s limit. Each pass looks before it steps, so a track
        // that already plays costs no time, and the check after the loop covers the thirtieth
        // update. The track must not be -1, since a silent slot gives that value and would match
        // at once.
        for (int32_t frame = 0; frame < 30; ++frame) {
            if (playing_track(slot) == track)
                return true;
            core::advance_clock(core::kApplicationClock, 0.1f);
            sound::music_player().update();
        }
        return playing_track(slot) == track;
    }

    // An index for which the mixer gives no channel counts as not playing, so this also answers
    // for a sound that was stopped. A lookup error is not told apart from silence.
    bool is_playing(int64_t index)
    {
        platform::AudioSystem& audio = *sound::sound_system().audio();
        platform::ChannelHandle channel;
        bool playing = false;
        return audio.get_channel(static_cast<int32_t>(index), channel) == platform::AudioResult::ok &&
               audio.is_playing(channel, playing) == platform::AudioResult::ok && playing;
    }

    int32_t priority_of(int64_t index)
    {
        platform::AudioSystem& audio = *sound::sound_system().audio();
        platform::ChannelHandle channel;
        int32_t priority = -1;
        EXPECT_EQ(audio.get_channel(static_cast<int32_t>(index), channel), platform::AudioResult::ok);
        EXPECT_EQ(audio.get_channel_priority(channel, priority), platform::AudioResult::ok);
        return priority;
    }

private:
    // The guards are built with the fixture, before SetUp() changes these settings, and destroyed
    // after TearDown(), so they see the values from before the test.
    test_support::SettingsGuard<sound::SoundSwitches> m_switches{sound::sound_switches()};
    test_support::SettingsGuard<config::settings::SoundSettings> m_sound{config::settings::sound};
    test_support::SettingsGuard<script::ScriptRecordCounts> m_counts{script::script_record_counts()};
    core::ModuleSelection m_saved_selection;
    std::optional<std::string> m_saved_audio;
    uint64_t m_saved_ticks[core::kClockCount] = {};
};

TEST_F(SoundOperationsTest, TheLastPlayedChannelIsTheOneTheOperationStarted)
{
    EXPECT_EQ(last_channel(), -1) << "no sound played since the module loaded";
    pos(3).origin = {0.0f, 0.0f, 0.0f, 1.0f};
    EXPECT_TRUE(run(script::kOpPlaySoundAtPosition, {kPlainSound, 3, 0}));
    const int64_t first = last_channel();
    ASSERT_GE(first, 0);
    EXPECT_TRUE(is_playing(first));

    EXPECT_TRUE(run(script::kOpPlaySound, {kLoopingSound, 0}));
    const int64_t second = last_channel();
    ASSERT_GE(second, 0);
    EXPECT_NE(second, first);

    // Stopping one channel must leave the other alone. The index then gives -1 and does not fall
    // back to the first channel, although that one still plays.
    EXPECT_TRUE(run(script::kOpStopSoundChannel, {second}));
    EXPECT_FALSE(is_playing(second));
    EXPECT_TRUE(is_playing(first));
    EXPECT_EQ(last_channel(), -1) << "the stopped sound's channel is gone";
    // A script may pass on the -1 it got for no channel: the call succeeds, stops nothing and logs
    // no error.
    EXPECT_TRUE(run(script::kOpStopSoundChannel, {-1}));
    EXPECT_TRUE(is_playing(first));
    EXPECT_TRUE(log_lines().empty());
}

TEST_F(SoundOperationsTest, ASoundPlaysAtTheRegistersOriginOrWithoutAnObjectAtTheWorldsOrigin)
{
    // The listener stands at the origin: a farther sound gets a less important priority.
    pos(3).origin = {0.0f, 0.0f, 0.0f, 1.0f};
    // Register 4 lies 40 units from the listener and register 3 right at it, so the same sound
    // must get a greater number here.
    pos(4).origin = {40.0f, 0.0f, 0.0f, 1.0f};
    ASSERT_TRUE(run(script::kOpPlaySoundAtPosition, {kPlainSound, 3, 0}));
    const int32_t at_origin = priority_of(last_channel());
    ASSERT_TRUE(run(script::kOpPlaySoundAtPosition, {kPlainSound, 4, 0}));
    EXPECT_GT(priority_of(last_channel()), at_origin);
    ASSERT_TRUE(run(script::kOpPlaySound, {kPlainSound, 0}));
    EXPECT_EQ(priority_of(last_channel()), at_origin);
}

TEST_F(SoundOperationsTest, BadIdsAndRegistersPlayNothing)
{
    struct Case {
        uint32_t opcode;
        // The list only points to its numbers. They live as long as cases because each list is
        // initialized in place there; a copy kept beyond the array would dangle.
        std::initializer_list<int64_t> operands;
        const char* message;
    };
    // With two sounds loaded, 2 is the first id past the end and -1 the first below zero. Register
    // 128 is refused although its sound id is valid.
    const Case cases[] = {
        {script::kOpPlaySound, {2, 0}, "SCRIPT ERROR: Invalid Sound ID: 2"},
        {script::kOpPlaySound, {-1, 0}, "SCRIPT ERROR: Invalid Sound ID: -1"},
        {script::kOpPlaySoundAtPosition, {2, 3, 0}, "SCRIPT ERROR: Invalid Sound ID: 2"},
        {script::kOpPlaySoundAtPosition, {kPlainSound, 128, 0}, "SCRIPT ERROR: Invalid Register ID: 128"},
    };
    for (const Case& c : cases) {
        clear_log();
        // A bad operand is logged, but the operation still reports success.
        EXPECT_TRUE(run(c.opcode, c.operands)) << c.message;
        EXPECT_EQ(log_lines(), std::vector<std::string>{c.message});
        EXPECT_EQ(last_channel(), -1) << c.message;
    }
}

TEST_F(SoundOperationsTest, StoppingAllSoundsStopsLoopsOrEverySound)
{
    ASSERT_TRUE(run(script::kOpPlaySound, {kPlainSound, 0}));
    const int64_t plain = last_channel();
    ASSERT_TRUE(run(script::kOpPlaySound, {kLoopingSound, 0}));
    const int64_t looping = last_channel();
    // Operand 0 ends looping sounds only, so the plain sound has to survive this call; operand 1
    // below ends it too.
    EXPECT_TRUE(run(script::kOpStopAllSounds, {0}));
    EXPECT_TRUE(is_playing(plain));
    EXPECT_FALSE(is_playing(looping));
    EXPECT_TRUE(run(script::kOpStopAllSounds, {1}));
    EXPECT_FALSE(is_playing(plain));
}

TEST_F(SoundOperationsTest, MusicRequestsAndMasks)
{
    const sound::MusicRequests& requests = sound::music_requests();
    EXPECT_TRUE(run(script::kOpRequestMusicTrack, {2, 1}));
    EXPECT_EQ(requests.requested_music_track, 2);
    EXPECT_EQ(requests.requested_music_fade, 1);
    EXPECT_TRUE(run(script::kOpRequestMusicTrack, {1, 3}));  // a mode outside 0..2 changes nothing
    EXPECT_TRUE(run(script::kOpRequestMusicTrack, {1, -1}));
    EXPECT_TRUE(log_lines().empty());
    // SetUp declares three tracks, so 3 is the first id out of range. The error leaves the earlier
    // request, track 2 with fade 1, in place.
    EXPECT_TRUE(run(script::kOpRequestMusicTrack, {3, 0}));
    EXPECT_EQ(log_lines(), std::vector<std::string>{"SCRIPT ERROR: Invalid Track ID: 3"});
    EXPECT_EQ(requests.requested_music_track, 2);
    EXPECT_EQ(requests.requested_music_fade, 1);

    EXPECT_TRUE(run(script::kOpRequestCueTrack, {0}));
    EXPECT_EQ(requests.requested_cue_track, 0);
    // A negative cue id does not cancel the pending cue; track 0 stays requested.
    EXPECT_TRUE(run(script::kOpRequestCueTrack, {-1}));
    EXPECT_EQ(requests.requested_cue_track, 0);

    EXPECT_TRUE(run(script::kOpSetMusicSituation, {0x400000}));
    EXPECT_TRUE(run(script::kOpSetMusicCulture, {0x3}));
    EXPECT_EQ(sound::music_player().situation, 0x400000u);
    EXPECT_EQ(sound::music_player().culture, 0x3u);
}

// The requests and masks the scripts set are what the music player plays.
TEST_F(SoundOperationsTest, TheMusicPlayerPlaysWhatTheScriptsAskFor)
{
    read_music();
    // Of the battle tracks only the southern culture's qualifies.
    EXPECT_TRUE(run(script::kOpSetMusicSituation, {kBattleSituation}));
    // south.wav's flags, 0x882, share a bit with both masks; north.wav's 0x881 fails on the
    // culture and menu.wav's 0x400080 on the situation.
    EXPECT_TRUE(run(script::kOpSetMusicCulture, {kSouthCulture}));
    EXPECT_TRUE(run_until_playing(sound::MusicPlayer::kMusicSlot, kSouthTrack));

    // A request cut in at once (mode 2) plays the track whatever the masks say.
    EXPECT_TRUE(run(script::kOpRequestMusicTrack, {kMenuTrack, 2}));
    // The masks still ask for the battle and the menu track lacks that bit, so only the request
    // can bring it in.
    EXPECT_TRUE(run_until_playing(sound::MusicPlayer::kMusicSlot, kMenuTrack));
    EXPECT_EQ(sound::music_requests().requested_music_track, -1) << "the player took the request";

    // The one-shot track plays on the second channel beside the music.
    EXPECT_TRUE(run(script::kOpRequestCueTrack, {kCueTrack}));
    EXPECT_TRUE(run_until_playing(sound::MusicPlayer::kCueSlot, kCueTrack));
    EXPECT_EQ(sound::music_requests().requested_cue_track, -1);

    // Stopping every sound leaves both music channels playing.
    EXPECT_TRUE(run(script::kOpPlaySound, {kLoopingSound, 0}));
    const int64_t looping = last_channel();
    EXPECT_TRUE(run(script::kOpStopAllSounds, {1}));
    EXPECT_FALSE(is_playing(looping));
    EXPECT_EQ(playing_track(sound::MusicPlayer::kMusicSlot), kMenuTrack);
    EXPECT_EQ(playing_track(sound::MusicPlayer::kCueSlot), kCueTrack);
    EXPECT_TRUE(log_lines().empty());
}

}  // namespace

}  // namespace zyn::operations
