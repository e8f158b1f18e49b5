// The music player over the silent mixer, driven by the application clock in
// frames of 0.1 s: situations, requests in modes 0, 1 and 2, fades, cues and
// ducking, the weighted random choice and streams that open slowly or fail.

#include "core/files/text_file_reader.h"
#include "core/random/crt_random.h"
#include "sound/music_player.h"
#include "sound/music_requests.h"
#include "sound/sound_fixture.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

namespace zyn::sound {

namespace {

constexpr float kFrame = 0.1f;

// Track indices of the table below.
enum Track : int32_t { kMenu, kTravel, kBattle, kJingle, kCue, kSlow, kOther };

class MusicPlayerTest : public SoundFixture {
protected:
    void SetUp() override
    {
        SoundFixture::SetUp();
        // Files at 1000 Hz: frames are milliseconds.
        const struct {
            const char* name;
            uint32_t seconds;
        } files[] = {{"menu.wav", 30}, {"travel.wav", 30}, {"battle.wav", 30}, {"jingle.wav", 2},
                     {"cue.wav", 8},   {"slow.wav", 30},   {"other.wav", 30}};
        for (const auto& file : files)
            write_game_file(std::string("Modules/Sample/music/") + file.name, wave_bytes(file.seconds * 1000, 1000));
        write_music_txt("7\n"
                        "menu.wav 4194432 0\n"   // 0x400080: the menu, at once
                        "travel.wav 641 1024\n"  // 0x281: travel (0x200), culture 1, at once; goes on in 0x400
                        "battle.wav 2176 0\n"    // 0x880: battle (0x800), at once
                        "jingle.wav 384 0\n"     // 0x180: plays through, at once
                        "cue.wav 0 0\n"
                        "slow.wav 4096 0\n"     // 0x1000, after a random pause
                        "other.wav 8192 0\n");  // 0x2000, after a random pause
        start_sounds();
        music = std::make_unique<MusicPlayer>(*sounds, [this] { return music_on; });
        read_music();
    }

    void TearDown() override
    {
        music.reset();
        SoundFixture::TearDown();
    }

    void write_music_txt(const std::string& text) { write_game_file("Modules/Sample/music.txt", text); }

    void read_music()
    {
        core::TextFileReader reader;
        reader.open_or_fail("Modules\\Sample\\music.txt");
        music->read_music(reader);
    }

    // One frame of the application tick's music part.
    void frame()
    {
        core::advance_clock(core::kApplicationClock, kFrame);
        music->update();
    }

    void run(float seconds)
    {
        const int frames = static_cast<int>(std::lround(seconds / kFrame));
        for (int i = 0; i < frames; ++i)
            frame();
    }

    // Frames until the predicate holds, in seconds; -1 when it never does within max_seconds.
    float run_until(const std::function<bool()>& done, float max_seconds)
    {
        const int frames = static_cast<int>(std::lround(max_seconds / kFrame));
        for (int i = 0; i <= frames; ++i) {
            if (done())
                return static_cast<float>(i) * kFrame;
            frame();
        }
        return -1.0f;
    }

    // The track whose channel plays in a slot, -1 when none plays.
    int32_t playing(int32_t slot) const
    {
        bool is_playing = false;
        if (!music->slot_channel[slot] ||
            mixer->is_playing(music->slot_channel[slot], is_playing) != platform::AudioResult::ok || !is_playing)
            return -1;
        return music->slot_track[slot];
    }

    float music_volume() const
    {
        float volume = -1.0f;
        (void)mixer->get_channel_volume(music->slot_channel[MusicPlayer::kMusicSlot], volume);
        return volume;
    }

    bool music_on = true;
    std::unique_ptr<MusicPlayer> music;
};

TEST_F(MusicPlayerTest, ReadsTracksWithTheirCulturesAndFindsTheirFiles)
{
    write_game_file("music/program.wav", wave_bytes(10));
    write_music_txt("4\n"
                    "menu.wav 4194432 0\n"
                    "travel.wav 641 1024\n"
                    "program.wav 18 36\n"
                    "nowhere.wav 0 7\n");
    music->last_played.assign(7, 5.0f);
    read_music();
    struct Case {
        uint32_t flags, continue_flags, start_cultures, continue_cultures;
        const char* file_name;
    };
    const Case cases[] = {
        {0x400080, 0x400080, 0x3F, 0x3F, "Modules\\Sample\\music/menu.wav"},
        {0x281, 0x681, 0x01, 0x01, "Modules\\Sample\\music/travel.wav"},
        {0x12, 0x36, 0x12, 0x36, "music/program.wav"},
        {0x0, 0x7, 0x3F, 0x3F, "Music/nowhere.wav"},  // the last form, found or not
    };
    ASSERT_EQ(music->track_count(), 4);
    for (int32_t i = 0; i < 4; ++i) {
        const MusicTrack& track = music->tracks[i];
        EXPECT_EQ(track.flags, cases[i].flags) << i;
        EXPECT_EQ(track.continue_flags, cases[i].continue_flags) << i;
        EXPECT_EQ(track.start_cultures, cases[i].start_cultures) << i;
        EXPECT_EQ(track.continue_cultures, cases[i].continue_cultures) << i;
        EXPECT_TRUE(track.file_name.equals_cstr(cases[i].file_name)) << track.file_name.c_str();
    }
    EXPECT_EQ(music->last_played, std::vector<float>(4, 0.0f));
}

TEST_F(MusicPlayerTest, WithoutASituationNothingStartsAndASituationStartsItsTrack)
{
    run(5.0f);
    EXPECT_FALSE(music->slot_loaded[0]);
    EXPECT_TRUE(mixer->playing_channels().empty());

    music->situation = kMenuMusicSituation;
    const float started = run_until([&] { return playing(0) == kMenu; }, 2.0f);
    EXPECT_GE(started, 0.5f);
    EXPECT_LE(started, 1.3f);  // loaded at one selection, playing at the next
    EXPECT_GT(music->last_played[kMenu], 0.0f);
    const auto channel = mixer->find_channel(0);
    ASSERT_TRUE(channel.has_value());
    EXPECT_EQ(channel->priority, 0);
    EXPECT_FALSE(channel->has_end_callback);
    EXPECT_FLOAT_EQ(music_volume(), 0.4f);

    // Culture: the travel track starts only where its culture is allowed.
    music->situation = 0x200;
    music->culture = 0x2;
    run(8.0f);
    EXPECT_EQ(playing(0), -1);
    music->culture = 0x1;
    EXPECT_GE(run_until([&] { return playing(0) == kTravel; }, 2.0f), 0.0f);
}

TEST_F(MusicPlayerTest, ATrackThatNoLongerFitsFadesOutOverFiveSecondsAndTheNextStartsAtOnce)
{
    music->situation = kMenuMusicSituation;
    ASSERT_GE(run_until([&] { return playing(0) == kMenu; }, 2.0f), 0.0f);
    music->situation = 0x800;
    ASSERT_GE(run_until([&] { return music->slot_fading[0]; }, 1.0f), 0.0f);
    EXPECT_TRUE(music->start_next_at_once);
    run(2.5f);
    const float t = music->fade_timer.get_elapsed_seconds();
    EXPECT_NEAR(music_volume(), (1.0f - t / 5.0f) * 0.4f, 1e-4f);
    EXPECT_EQ(playing(0), kMenu);
    // The slot is released after five seconds; the battle track follows without a pause.
    const float gone = run_until([&] { return playing(0) != kMenu; }, 4.0f);
    EXPECT_GE(gone, 0.0f);
    EXPECT_GE(music->fade_timer.get_elapsed_seconds(), 5.0f);
    EXPECT_GE(run_until([&] { return playing(0) == kBattle; }, 1.3f), 0.0f);
    EXPECT_FALSE(music->start_next_at_once);

    // Situation 0: the track fades out and nothing follows.
    music->situation = 0;
    run(12.0f);
    EXPECT_FALSE(music->slot_loaded[0]);
    EXPECT_TRUE(mixer->playing_channels().empty());
}

TEST_F(MusicPlayerTest, RequestModesCutFadeOrWait)
{
    struct Case {
        int32_t mode;
        float min_seconds;  // from the request until the requested track plays
        float max_seconds;
    };
    const Case cases[] = {{2, 0.5f, 1.9f}, {1, 5.0f, 7.3f}};
    for (const Case& c : cases) {
        music = std::make_unique<MusicPlayer>(*sounds, [this] { return music_on; });
        read_music();
        music->situation = kMenuMusicSituation;
        ASSERT_GE(run_until([&] { return playing(0) == kMenu; }, 2.0f), 0.0f);
        music_requests().requested_music_track = kSlow;  // no 0x80 of its own: a request starts it anyway
        music_requests().requested_music_fade = c.mode;
        const float waited = run_until([&] { return playing(0) == kSlow; }, 10.0f);
        EXPECT_GE(waited, c.min_seconds) << c.mode;
        EXPECT_LE(waited, c.max_seconds) << c.mode;
        EXPECT_EQ(music_requests().requested_music_track, -1);
    }

    // Mode 0 waits while the track may go on, and plays once it has faded out.
    music->situation = 0x200;
    music->culture = 0x1;
    run(8.0f);
    ASSERT_EQ(playing(0), kTravel);
    music_requests().requested_music_track = kOther;
    music_requests().requested_music_fade = 0;
    run(10.0f);
    EXPECT_EQ(playing(0), kTravel);
    EXPECT_EQ(music_requests().requested_music_track, kOther);
    music->situation = 0x400;  // still allowed to go on
    run(3.0f);
    EXPECT_EQ(playing(0), kTravel);
    music->situation = 0x800;
    const float waited = run_until([&] { return playing(0) == kOther; }, 8.0f);
    EXPECT_GE(waited, 5.0f);
}

TEST_F(MusicPlayerTest, RequestingTheTrackThatPlaysKeepsItPlaying)
{
    music->situation = kMenuMusicSituation;
    ASSERT_GE(run_until([&] { return playing(0) == kMenu; }, 2.0f), 0.0f);
    const platform::ChannelHandle channel = music->slot_channel[0];
    for (int32_t mode : {1, 2}) {
        music_requests().requested_music_track = kMenu;
        music_requests().requested_music_fade = mode;
        run(1.3f);
        EXPECT_EQ(music_requests().requested_music_track, -1) << mode;
        EXPECT_FALSE(music->slot_fading[0]) << mode;
        EXPECT_EQ(music->slot_channel[0], channel) << mode;
    }
}

TEST_F(MusicPlayerTest, ARequestPastTheTableIsDroppedWhileATrackPlays)
{
    music->situation = kMenuMusicSituation;
    ASSERT_GE(run_until([&] { return playing(0) == kMenu; }, 2.0f), 0.0f);
    const platform::ChannelHandle channel = music->slot_channel[0];
    music_requests().requested_music_track = music->track_count();  // one past the last track
    music_requests().requested_music_fade = 2;                      // would cut at once
    run(1.3f);
    EXPECT_EQ(music_requests().requested_music_track, -1);
    EXPECT_EQ(playing(0), kMenu);
    EXPECT_EQ(music->slot_channel[0], channel) << "the track was cut for a request that names no track";
}

TEST_F(MusicPlayerTest, AModeZeroRequestForTheTrackThatPlaysWaitsAndStartsItAgain)
{
    music->situation = 0x200;
    music->culture = 0x1;
    run(8.0f);
    ASSERT_EQ(playing(0), kTravel);
    const platform::ChannelHandle channel = music->slot_channel[0];
    music_requests().requested_music_track = kTravel;
    music_requests().requested_music_fade = 0;
    run(3.0f);
    EXPECT_EQ(music_requests().requested_music_track, kTravel) << "a mode-0 request is not dropped";
    EXPECT_EQ(music->slot_channel[0], channel);
    music->situation = 0x800;  // the track may not go on: it fades, then the request starts it again
    const float waited = run_until([&] { return playing(0) == kTravel && music->slot_channel[0] != channel; }, 8.0f);
    EXPECT_GE(waited, 5.0f);
    EXPECT_EQ(music_requests().requested_music_track, -1);
}

TEST_F(MusicPlayerTest, APlayThroughTrackClearsTheSituationAndPlaysToItsEnd)
{
    music->situation = kMenuMusicSituation;
    ASSERT_GE(run_until([&] { return playing(0) == kMenu; }, 2.0f), 0.0f);
    music_requests().requested_music_track = kJingle;
    music_requests().requested_music_fade = 2;
    ASSERT_GE(run_until([&] { return playing(0) == kJingle; }, 2.0f), 0.0f);
    EXPECT_EQ(music->situation, 0u);

    // Neither requests nor the empty situation cut it.
    music_requests().requested_music_track = kBattle;
    music_requests().requested_music_fade = 2;
    run(1.5f);
    EXPECT_EQ(playing(0), kJingle);
    EXPECT_FALSE(music->slot_fading[0]);
    // Once it has ended the waiting request starts; then, with no situation, nothing more.
    EXPECT_GE(run_until([&] { return playing(0) == kBattle; }, 3.0f), 0.0f);
    music_requests().requested_music_track = -1;
}

TEST_F(MusicPlayerTest, ACueDucksTheMusicFromItsStartAndThenEndsTheSituation)
{
    music->situation = kMenuMusicSituation;
    ASSERT_GE(run_until([&] { return playing(0) == kMenu; }, 2.0f), 0.0f);
    // Long after start-up: a cue timer read before the cue plays would show more than 5 s.
    run(20.0f);
    music_requests().requested_cue_track = kCue;
    ASSERT_GE(run_until([&] { return music->slot_loaded[1]; }, 1.0f), 0.0f);
    EXPECT_EQ(music_requests().requested_cue_track, -1);
    // Opening: the music is not ducked yet and the situation stands.
    frame();
    EXPECT_EQ(playing(1), -1);
    EXPECT_FLOAT_EQ(music_volume(), 0.4f);
    EXPECT_EQ(music->situation, kMenuMusicSituation);

    ASSERT_GE(run_until([&] { return playing(1) == kCue; }, 1.0f), 0.0f);
    run(2.5f);
    const float t = music->cue_timer.get_elapsed_seconds();
    EXPECT_NEAR(music_volume(), (1.0f - t / 5.0f) * 0.4f, 1e-4f);
    float cue_volume = 0.0f;
    ASSERT_EQ(mixer->get_channel_volume(music->slot_channel[1], cue_volume), platform::AudioResult::ok);
    EXPECT_FLOAT_EQ(cue_volume, 0.4f);
    EXPECT_EQ(music->situation, kMenuMusicSituation);

    // After five seconds of cue the situation ends; the music comes back up and then fades out.
    ASSERT_GE(run_until([&] { return music->situation == 0; }, 3.0f), 0.0f);
    EXPECT_FLOAT_EQ(music_volume(), 0.4f);
    EXPECT_GE(run_until([&] { return music->slot_fading[0]; }, 1.0f), 0.0f);
    // The cue ends after its 8 seconds and its slot is released.
    EXPECT_GE(run_until([&] { return !music->slot_loaded[1]; }, 3.0f), 0.0f);
}

TEST_F(MusicPlayerTest, AQuietMusicVolumeStartsNothingAndDropsCues)
{
    config::settings::sound.fMusicVolume = 0.02f;
    music->situation = kMenuMusicSituation;
    music_requests().requested_music_track = kBattle;
    music_requests().requested_cue_track = kCue;
    run(3.0f);
    EXPECT_FALSE(music->slot_loaded[0]);
    EXPECT_FALSE(music->slot_loaded[1]);
    EXPECT_EQ(music_requests().requested_cue_track, -1);
    EXPECT_EQ(music_requests().requested_music_track, kBattle);  // waits
    config::settings::sound.fMusicVolume = 0.5f;
    EXPECT_GE(run_until([&] { return playing(0) == kBattle; }, 2.0f), 0.0f);
}

TEST_F(MusicPlayerTest, TheWeightedChoiceFollowsTheRandomSequenceDrawByDraw)
{
    // At 130 s: "slow" never played weighs 130 + 501 = 631, "other" loaded
    // 100 s ago weighs 601. Neither has 0x80, so each selection draws once
    // for the choice and once for the 1 % chance to start.
    run(130.0f);
    const float now = core::get_app_clock_seconds() + 1.0f;
    const float w_slow = now + 500.0f;
    const float w_other = 100.0f + 501.0f;
    ASSERT_NEAR(w_slow, 631.0f, 0.01f);
    std::vector<int32_t> chosen;
    for (uint32_t seed : {1u, 2u, 7u, 1234u, 99999u, 31337u}) {
        music->release_slot(0);
        music->slot_track[0] = -1;  // the last loaded track would be left out
        music->last_played.assign(music->tracks.size(), 0.0f);
        music->last_played[kOther] = now - 1.0f - 100.0f;
        music->situation = 0x1000 | 0x2000;
        core::crt_srand(seed);
        int32_t selections = 0;
        for (; selections < 5000; ++selections) {
            const uint32_t state = core::crt_rand_state();
            int32_t r = static_cast<int32_t>(static_cast<float>(core::crt_rand() % 15817) / 15817.0f *
                                             (w_slow + w_other));
            int32_t choice = -1;
            r = static_cast<int32_t>(static_cast<float>(r) - w_slow);
            if (r < 0) {
                choice = kSlow;
            } else {
                r = static_cast<int32_t>(static_cast<float>(r) - w_other);
                if (r < 0)
                    choice = kOther;
            }
            const bool starts = choice >= 0 && static_cast<float>(core::crt_rand() % 15817) / 15817.0f < 0.01f;
            const uint32_t after = core::crt_rand_state();
            core::crt_set_rand_state(state);
            music->select_tracks();
            ASSERT_EQ(core::crt_rand_state(), after) << "seed " << seed << " selection " << selections;
            ASSERT_EQ(music->slot_loaded[0], starts) << "seed " << seed << " selection " << selections;
            if (starts) {
                EXPECT_EQ(music->slot_track[0], choice) << "seed " << seed;
                chosen.push_back(choice);
                break;
            }
        }
        EXPECT_LT(selections, 5000) << seed;
    }
    EXPECT_NE(std::find(chosen.begin(), chosen.end(), kSlow), chosen.end());
    EXPECT_NE(std::find(chosen.begin(), chosen.end(), kOther), chosen.end());
}

TEST_F(MusicPlayerTest, TheLastTrackIsLeftOutWhileItCouldGoOnUnlessItIsTheOnlyOne)
{
    struct Case {
        uint32_t situation;
        int32_t last;
        int32_t expected;
    };
    const Case cases[] = {
        {0x1000 | 0x2000, kSlow, kOther},  // slow could go on: left out
        {0x1000 | 0x2000, kOther, kSlow},
        {0x1000, kSlow, kSlow},   // no other candidate: the left-out track itself
        {0x2000, kSlow, kOther},  // slow could not go on: not left out, and does not fit
    };
    for (const Case& c : cases) {
        for (int round = 0; round < 5; ++round) {
            music->release_slot(0);
            music->slot_track[0] = c.last;
            music->situation = c.situation;
            for (int i = 0; i < 5000 && !music->slot_loaded[0]; ++i)
                music->select_tracks();
            ASSERT_TRUE(music->slot_loaded[0]);
            EXPECT_EQ(music->slot_track[0], c.expected) << c.situation << " after " << c.last;
        }
    }
}

TEST_F(MusicPlayerTest, AStreamThatOpensSlowlyStillPlays)
{
    mixer->options().stream_open_updates = 25;  // 2.5 s of frames
    music->situation = kMenuMusicSituation;
    EXPECT_GE(run_until([&] { return playing(0) == kMenu; }, 5.0f), 2.5f);
    for (const std::string& line : log_lines())
        EXPECT_EQ(line.find("Unable to load"), std::string::npos) << line;
}

TEST_F(MusicPlayerTest, AStreamThatFailsOrNeverOpensIsReportedAndReleased)
{
    struct Case {
        int32_t open_updates;
        bool remove_file;
        const char* line;
    };
    const Case cases[] = {
        {1, true, "Unable to load Modules\\Sample\\music/menu.wav (open state: 2)"},
        {100000, false, "Unable to load Modules\\Sample\\music/menu.wav (open state: 1)"},
    };
    for (const Case& c : cases) {
        music = std::make_unique<MusicPlayer>(*sounds, [this] { return music_on; });
        read_music();
        mixer->options().stream_open_updates = c.open_updates;
        if (c.remove_file)
            std::filesystem::rename(game_folder + "/Modules/Sample/music/menu.wav", game_folder + "/menu.wav");
        music->situation = kMenuMusicSituation;
        ASSERT_GE(run_until([&] { return music->slot_loaded[0]; }, 1.0f), 0.0f);
        const float freed = run_until([&] { return !music->slot_loaded[0]; }, 12.0f);
        ASSERT_GE(freed, 0.0f) << c.line;
        EXPECT_EQ(freed > 9.0f, !c.remove_file) << c.line;
        EXPECT_TRUE(mixer->live_sound_paths().empty()) << c.line;
        if (c.remove_file)
            std::filesystem::rename(game_folder + "/menu.wav", game_folder + "/Modules/Sample/music/menu.wav");
        music->situation = 0;
        run(1.0f);
    }
    const std::vector<std::string> lines = log_lines();
    for (const Case& c : cases)
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << c.line;
}

TEST_F(MusicPlayerTest, RequestsOutsideTheTableAreDroppedAndAShorterTableStopsAVanishedTrack)
{
    music_requests().requested_music_track = 7;
    music_requests().requested_cue_track = -5;
    run(1.3f);
    EXPECT_EQ(music_requests().requested_music_track, -1);
    EXPECT_EQ(music_requests().requested_cue_track, -1);
    EXPECT_FALSE(music->slot_loaded[0]);

    music->situation = 0x800;
    ASSERT_GE(run_until([&] { return playing(0) == kBattle; }, 2.0f), 0.0f);
    write_music_txt("2\nmenu.wav 4194432 0\ntravel.wav 641 1024\n");
    read_music();
    EXPECT_FALSE(music->slot_loaded[0]);
    EXPECT_EQ(music->slot_track[0], -1);
    EXPECT_TRUE(mixer->playing_channels().empty());
    run(2.0f);
}

TEST_F(MusicPlayerTest, WithMusicOffOnlyStreamsAndTheMixerAreUpdated)
{
    music_on = false;
    music->situation = kMenuMusicSituation;
    run(3.0f);
    EXPECT_FALSE(music->slot_loaded[0]);
}

}  // namespace

}  // namespace zyn::sound
