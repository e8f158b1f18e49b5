// Playing sounds over the silent mixer: distance variants, sample choice,
// priorities, the channel limit, channel set-up, the end callback, streamed
// samples, stopping and the listener.

#include "core/random/crt_random.h"
#include "sound/music_player.h"
#include "sound/sound_fixture.h"
#include "sound/sound_priority.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>

namespace zyn::sound {

namespace {

// One sample record of the table together with the length of the silent wave file written for it.
// The flags go into sounds.txt as a decimal number.
struct SampleSpec {
    std::string name;
    uint32_t flags;
    uint32_t frames;  // at 8000 Hz
};

// Adds a table writer and a one-call play to the fixture. Tests name sounds by their position in
// the table, so the order of the lines passed to load_table fixes the ids.
class SoundPlayTest : public SoundFixture {
protected:
    // Writes the samples and a version 3 sounds.txt with these sound lines, and reads it.
    void load_table(const std::vector<SampleSpec>& samples, const std::vector<std::string>& sound_lines)
    {
        // The text is a header, a sample count with one name and flags per line, then a sound
        // count with its lines. A sound line holds a name, flags, an entry count and that many
        // pairs of sample index and tag: "snd_two 0 2 0 1 1 2" offers sample 0 under tag 1 and
        // sample 1 under tag 2.
        std::string text = "soundsfile version 3\n" + std::to_string(samples.size()) + "\n";
        for (const SampleSpec& sample : samples) {
            // The wave files must exist before the table is read, because reading it loads the
            // samples that are not streamed.
            write_game_file("Modules/Sample/Sounds/" + sample.name, wave_bytes(sample.frames));
            text += sample.name + " " + std::to_string(sample.flags) + "\n";
        }
        text += std::to_string(sound_lines.size()) + "\n";
        for (const std::string& line : sound_lines)
            text += line + "\n";
        load_sounds_text(text);
    }

    // Plays a sound and returns the mixer's channel for it, if one started.
    std::optional<platform::MixerChannel> play(int32_t id, core::Vec3 position, int32_t tag = 0, uint32_t flags = 0,
                                               float frequency_factor = 1.0f)
    {
        SoundPlayRequest request;
        // Successive calls share this slot, so it follows the newest sound; a test that tracks
        // several at once needs slots of its own.
        request.channel_out = &m_channel;
        request.position = position;
        request.flags = flags;
        request.frequency_factor = frequency_factor;
        sounds->play_sound(id, request, tag);
        // A refused request leaves -1 in the slot, for which the mixer has no channel, so the
        // result is empty. A streamed sample also gives an empty result here, since it starts
        // later.
        return mixer->find_channel(m_channel.get());
    }

    static std::string file_of(const platform::MixerChannel& channel)
    {
        // Without a backslash rfind gives npos, and npos + 1 wraps to 0, so the whole path is
        // returned.
        const size_t slash = channel.path.rfind('\\');
        return channel.path.substr(slash + 1);
    }

    SoundChannelIndex m_channel;
};

TEST_F(SoundPlayTest, DistanceVariantsStepToFartherRecordsAndPullTheSourceIn)
{
    start_sounds();
    std::vector<SampleSpec> samples;
    std::vector<std::string> lines;
    // 0-2: a sound heard near, far and distant; 4-10: a long chain whose last
    // two records also stand for a chain that ends at the table's end.
    const uint32_t variant_flags[11] = {0x1000000, 0x1000000, 0,         0,         0x1000000, 0x1000000,
                                        0x1000000, 0x1000000, 0x1000000, 0x1000000, 0x1000000};
    // Sound i plays sample i, so the file name heard tells which record the walk ended on.
    for (int i = 0; i < 11; ++i) {
        samples.push_back({"v" + std::to_string(i) + ".wav", 0, 8000});
        lines.push_back("snd_v" + std::to_string(i) + " " + std::to_string(variant_flags[i]) + " 1 " +
                        std::to_string(i) + " 0");
    }
    load_table(samples, lines);

    struct Case {
        int32_t id;
        core::Vec3 listener;
        core::Vec3 source;
        const char* file;
        core::Vec3 heard_at;
    };
    // Every step to a farther record multiplies the distance to the listener by 0.35. From 100 the
    // first step gives 35 and the second 12.25, which is where v2 is heard.
    const float pull2 = 0.35f * 0.35f;
    const Case cases[] = {
        {0, {0, 0, 0}, {0, 10, 0}, "v0.wav", {0, 10, 0}},
        {0, {0, 0, 0}, {0, 15, 0}, "v0.wav", {0, 15, 0}},
        {0, {0, 0, 0}, {0, 20, 0}, "v1.wav", {0, 20 * 0.35f, 0}},
        {0, {0, 0, 0}, {0, 100, 0}, "v2.wav", {0, 100 * pull2, 0}},
        {0, {10, 0, 0}, {110, 0, 0}, "v2.wav", {10 + 100 * pull2, 0, 0}},
        {9, {0, 0, 0}, {0, 0, 100}, "v10.wav", {0, 0, 35}},                    // the walk stops at the last record
        {4, {0, 0, 0}, {1e6f, 0, 0}, "v8.wav", {1e6f * pull2 * pull2, 0, 0}},  // four steps at most
        {2, {0, 0, 0}, {0, 100, 0}, "v2.wav", {0, 100, 0}},                    // no variants flag
    };
    // The listener is placed before the play because distance and pull are measured from it, not
    // from the world's origin: with the listener at x = 10, a source at 110 is heard at 10 + 12.25
    // = 22.25.
    for (const Case& c : cases) {
        core::Position frame;
        frame.set_identity();
        frame.origin = {c.listener.x, c.listener.y, c.listener.z, 0.0f};
        sounds->set_sound_listener(frame, core::Vec3());
        const auto channel = play(c.id, c.source);
        ASSERT_TRUE(channel.has_value()) << c.file;
        EXPECT_EQ(file_of(*channel), c.file) << c.id << " at " << c.source.x << "," << c.source.y;
        // The tolerance grows with the coordinate. The far case ends near 15006, where float
        // rounding is much coarser than at the small positions.
        EXPECT_NEAR(channel->position.x, c.heard_at.x, 1e-3f * (1 + std::fabs(c.heard_at.x))) << c.file;
        EXPECT_NEAR(channel->position.y, c.heard_at.y, 1e-4f) << c.file;
        EXPECT_NEAR(channel->position.z, c.heard_at.z, 1e-4f) << c.file;
    }
}

TEST_F(SoundPlayTest, PriorityFormula)
{
    struct Case {
        uint32_t flags;
        float distance;
        float factor;
        int32_t expected;
    };
    // A lower number is more important. Distance raises it (108 at 0, 250 at 100), and so does the
    // factor (15 to 31 for 0xF0 at distance 0). The results stay within 2 to 255, which leaves 1
    // free for flat and looping sounds.
    const Case cases[] = {
        {0x00, 0.0f, 0.47f, 108},  // class 0 counts as 5
        {0x50, 0.0f, 0.47f, 108}, {0x00, 100.0f, 0.47f, 250}, {0xF0, 0.0f, 0.47f, 15},
        {0xF0, 0.0f, 1.0f, 31},   {0x10, 50.0f, 0.47f, 246},  {0x00, 3.5f, 0.0f, 127},  // exactly 127.5 rounds down
        {0x00, 0.01f, 0.0f, 2},                                                         // 0.73 clamped up to 2
        {0x00, 1e9f, 0.47f, 255},
    };
    for (const Case& c : cases)
        EXPECT_EQ(distance_priority(c.flags, c.distance, c.factor), c.expected) << c.flags << " " << c.distance;

    struct DefaultCase {
        uint32_t flags;
        int32_t priority;
        int32_t volume_step;
    };
    // Bits 4 to 7 hold the class and bits 8 to 11 the volume step; zero means 5 and 10
    // respectively. The default priority is 256 - 16 * class, so 0x5A3 has class 10, priority 96
    // and step 5.
    const DefaultCase defaults[] = {{0x000, 176, 10}, {0x050, 176, 10}, {0x010, 240, 10},
                                    {0xF00, 176, 15}, {0x0F0, 16, 10},  {0x5A3, 96, 5}};
    for (const DefaultCase& c : defaults) {
        EXPECT_EQ(sample_default_priority(c.flags), c.priority) << c.flags;
        EXPECT_EQ(sample_volume_step(c.flags), c.volume_step) << c.flags;
    }
}

TEST_F(SoundPlayTest, ChannelsGetPriorityVolumeModeAndPositionFromTheRequest)
{
    config::settings::sound.fSoundVolume = 0.6f;
    start_sounds();
    // 0x501 combines the flat bit with volume step 5, and 0x2 is the loop bit. The first sample
    // has no flags and so takes the default step of 10.
    load_table({{"near.wav", 0x0, 8000}, {"flat.wav", 0x501, 8000}, {"loop.wav", 0x2, 8000}},
               {"snd_near 0 1 0 0", "snd_flat 0 1 1 0", "snd_loop 0 1 2 0"});

    struct Case {
        int32_t id;
        core::Vec3 position;
        uint32_t request_flags;
        int32_t priority;
        uint32_t mode;
        float volume;
    };
    const uint32_t mode_3d = platform::kMode3d | platform::kModeLoopOff;
    // Volume is step / 15 times the sound setting: 10 / 15 * 0.6 = 0.4, and 5 / 15 * 0.6 = 0.2 for
    // the flat sample. The third row shows that a flag on the request alone makes an ordinary
    // sample flat, and the last that a loop keeps its place in the world yet still gets priority
    // 1.
    const Case cases[] = {
        {0, {0, 100, 0}, 0, 250, mode_3d, 10.0f / 15.0f * 0.6f},
        {0, {0, 0, 0}, 0, 108, mode_3d, 10.0f / 15.0f * 0.6f},
        {0, {0, 100, 0}, kSampleFlat, 1, platform::kMode2d | platform::kModeLoopOff, 10.0f / 15.0f * 0.6f},
        {1, {0, 100, 0}, 0, 1, platform::kMode2d | platform::kModeLoopOff, 5.0f / 15.0f * 0.6f},
        {2, {0, 100, 0}, 0, 1, platform::kMode3d | platform::kModeLoopNormal, 10.0f / 15.0f * 0.6f},
    };
    for (const Case& c : cases) {
        const auto channel = play(c.id, c.position, 0, c.request_flags);
        ASSERT_TRUE(channel.has_value()) << c.id;
        EXPECT_EQ(channel->priority, c.priority) << c.id;
        EXPECT_EQ(channel->mode, c.mode) << c.id;
        EXPECT_FLOAT_EQ(channel->volume, c.volume) << c.id;
        EXPECT_FALSE(channel->paused);
        EXPECT_TRUE(channel->has_end_callback);
        // A 2D channel has no place in the world, so its position is not compared.
        if ((c.mode & platform::kMode3d) != 0) {
            EXPECT_EQ(channel->position.y, c.position.y);
        }
    }
}

TEST_F(SoundPlayTest, QuietSettingsAndBadIdsPlayNothing)
{
    start_sounds();
    load_table({{"a.wav", 0x1, 8000}, {"b.wav", 0, 8000}}, {"snd_a 0 1 0 0", "snd_empty 0 0"});
    struct Case {
        float volume;
        int32_t id;
        bool plays;
    };
    // The volume limit is exclusive: 0.02 is silent and 0.0201 plays. Id 2 is one past the end of
    // the table, and id 1 is a valid sound without any sample.
    const Case cases[] = {{0.02f, 0, false}, {0.0201f, 0, true}, {1.0f, -1, false},
                          {1.0f, 2, false},  {1.0f, 1, false},   {1.0f, 0, true}};
    for (const Case& c : cases) {
        config::settings::sound.fSoundVolume = c.volume;
        // A stale value is put in first, so that finding -1 afterwards proves the refused request
        // wrote to the slot.
        m_channel.set(7);
        EXPECT_EQ(play(c.id, core::Vec3()).has_value(), c.plays) << c.volume << " " << c.id;
        if (!c.plays) {
            EXPECT_EQ(m_channel.get(), -1);
        }
    }
}

// The campaign's quest and money sounds: by engine slot, heard without a
// place in the world, and silent where the module lacks the slot's sound.
TEST_F(SoundPlayTest, AnEngineSoundSlotPlaysItsModuleSoundFlatAndAnUnboundSlotNothing)
{
    start_sounds();
    load_table({{"quest.wav", 0, 8000}}, {"snd_quest_taken 0 1 0 0"});
    // Reading the table binds engine slots to sounds by name, and a slot whose name is absent
    // keeps -1.
    ASSERT_EQ(sounds->engine_sound_ids[2], 0);
    ASSERT_EQ(sounds->engine_sound_ids[9], -1);  // snd_money_paid

    sounds->play_engine_sound(2);
    std::vector<platform::MixerChannel> playing = mixer->playing_channels();
    ASSERT_EQ(playing.size(), 1u);
    EXPECT_EQ(file_of(playing[0]), "quest.wav");
    EXPECT_EQ(playing[0].mode & platform::kMode2d, platform::kMode2d);

    // An unbound slot, one below the range and one just past its end. The clock stands still, so
    // the quest sound is still playing and an unchanged count of 1 means nothing was added.
    for (const int32_t slot : {9, -1, kEngineSoundCount})
        sounds->play_engine_sound(slot);
    EXPECT_EQ(mixer->playing_channels().size(), 1u);
}

TEST_F(SoundPlayTest, SampleChoiceFollowsTagsAndTheRandomSequence)
{
    start_sounds();
    // The last tag is 257, whose low byte is 1. It therefore matches a request for tag 1 although
    // the full numbers differ.
    load_table({{"t1.wav", 1, 80}, {"t2.wav", 1, 80}, {"t0.wav", 1, 80}, {"t257.wav", 1, 80}},
               {"snd_two 0 2 0 1 1 2", "snd_mixed 0 3 0 1 2 0 3 257"});
    struct Case {
        int32_t id;
        int32_t tag;
        int32_t candidates;                 // the number rand() is taken modulo; < 2: no draw
        std::vector<const char*> in_order;  // candidates in table order
    };
    // A request tag of zero or less accepts any entry, as the rows with 0 and -3 show. Where
    // several entries match, the random draw is an index among the matches, not among all entries
    // of the sound.
    const Case cases[] = {
        {0, 5, 0, {"t1.wav"}},  // no entry carries the tag: the first plays
        {0, 2, 1, {"t2.wav"}},
        {0, 0, 2, {"t1.wav", "t2.wav"}},
        {0, -3, 2, {"t1.wav", "t2.wav"}},
        {0, 0x102, 1, {"t2.wav"}},                    // only the low byte counts
        {1, 1, 3, {"t1.wav", "t0.wav", "t257.wav"}},  // tag 0 matches every tag
        {1, 9, 1, {"t0.wav"}},
    };
    // The random sequence moves on between rounds, so repeating the cases tries other draws.
    for (int round = 0; round < 3; ++round) {
        for (const Case& c : cases) {
            // The expected choice is drawn from the same random state that the play will use, and
            // the state is then put back. Comparing the state after the play with the one saved
            // here also shows that the play drew equally often: once for two or more candidates,
            // otherwise not at all.
            const uint32_t state = core::crt_rand_state();
            int32_t expected = 0;
            if (c.candidates >= 2)
                expected = core::crt_rand() % c.candidates;
            const uint32_t after = core::crt_rand_state();
            core::crt_set_rand_state(state);
            const auto channel = play(c.id, core::Vec3(), c.tag);
            ASSERT_TRUE(channel.has_value());
            EXPECT_EQ(file_of(*channel), c.in_order[expected]) << c.id << " tag " << c.tag;
            EXPECT_EQ(core::crt_rand_state(), after) << "draws for tag " << c.tag;
            // Keeps finished cases from piling up channels, since a crowded mixer may refuse later
            // requests.
            sounds->stop_all_sounds(true);
        }
    }
}

TEST_F(SoundPlayTest, RandomStartAndPitchVariation)
{
    start_sounds();
    // Flag 0x4 asks for a random start. The file of one frame is the edge case: its start can only
    // be 0.
    load_table({{"long.wav", 0x4, 8000}, {"tiny.wav", 0x4, 1}, {"plain.wav", 0, 8000}},
               {"snd_long 0 1 0 0", "snd_tiny 0 1 1 0", "snd_plain 0 1 2 0"});

    const uint32_t state = core::crt_rand_state();
    // The start is the draw modulo the length in frames. A sound with a single sample uses no draw
    // for choosing it, so the first number of the sequence goes to the start.
    const uint32_t expected_start = static_cast<uint32_t>(core::crt_rand()) % 8000u;
    core::crt_set_rand_state(state);
    auto channel = play(0, core::Vec3());
    ASSERT_TRUE(channel.has_value());
    EXPECT_EQ(channel->position_pcm, expected_start);
    channel = play(1, core::Vec3());
    ASSERT_TRUE(channel.has_value());
    EXPECT_EQ(channel->position_pcm, 0u);

    struct Case {
        float factor;
        bool disabled;
        float frequency;
    };
    // The factor scales the file's own rate, 8000 * 1.5 = 12000, unless the setting disables
    // variation, in which case the factor is ignored.
    const Case cases[] = {{1.5f, false, 12000.0f},
                          {0.5f, false, 4000.0f},
                          {1.5f, true, 8000.0f},
                          {1.0f, false, 8000.0f}};
    for (const Case& c : cases) {
        config::settings::sound.bDisableFrequencyVariation = c.disabled;
        channel = play(2, core::Vec3(), 0, 0, c.factor);
        ASSERT_TRUE(channel.has_value());
        EXPECT_EQ(channel->frequency, c.frequency) << c.factor << " " << c.disabled;
    }
}

TEST_F(SoundPlayTest, ABusyMixerDropsUnimportantRequests)
{
    start_sounds();
    load_table({{"loop.wav", 0x3, 8000}, {"shot.wav", 0, 8000}}, {"snd_loop 0 1 0 0", "snd_shot 0 1 1 0"});
    // These sounds loop, so none of them ends and the count of playing channels stays exact while
    // the test goes on.
    for (int i = 0; i < 99; ++i)
        ASSERT_TRUE(play(0, core::Vec3()).has_value());
    // 99 playing: even an unimportant request plays.
    EXPECT_TRUE(play(1, {0, 20, 0}).has_value());
    // 100 playing: priority 210 and above is dropped.
    struct Case {
        float distance;
        int32_t priority;
        bool plays;
    };
    const Case cases[] = {{20.0f, 233, false}, {8.0f, 210, false}, {2.0f, 162, true}};
    for (const Case& c : cases) {
        // Ties the table to the distance factor in force: if the default changes, this line fails
        // and explains a surprising result in the next one.
        EXPECT_EQ(distance_priority(0, c.distance, config::settings::sound.fDistancePriorityFactor), c.priority);
        EXPECT_EQ(play(1, {0, c.distance, 0}).has_value(), c.plays) << c.distance;
    }
}

TEST_F(SoundPlayTest, AtTheChannelLimitTheLeastImportantSoundIsCut)
{
    config::settings::sound.iMaxNumVirtualChannels = 3;
    start_sounds();
    load_table({{"far.wav", 0, 8000}, {"near.wav", 0, 8000}, {"flat.wav", 0x1, 8000}},
               {"snd_far 0 1 0 0", "snd_near 0 1 1 0", "snd_flat 0 1 2 0"});
    SoundChannelIndex far[3];
    // The farthest sound is in the middle, so a rule that cut the first, the last or the newest
    // channel would not pass by chance.
    const float distances[3] = {40.0f, 60.0f, 50.0f};
    for (int i = 0; i < 3; ++i) {
        SoundPlayRequest request;
        request.channel_out = &far[i];
        request.position = {0, distances[i], 0};
        sounds->play_sound(0, request, 0);
        ASSERT_EQ(far[i].get(), i);
    }
    // A near sound takes the channel of the farthest one, whose owner sees -1.
    const auto near = play(1, {0, 1, 0});
    ASSERT_TRUE(near.has_value());
    // The new sound reuses the index of the one it replaced. The slots of the two others must keep
    // their values, which shows that the end was reported to the right owner.
    EXPECT_EQ(near->index, 1);
    EXPECT_EQ(far[0].get(), 0);
    EXPECT_EQ(far[1].get(), -1);
    EXPECT_EQ(far[2].get(), 2);
    ASSERT_FALSE(mixer->ended_channels().empty());
    EXPECT_EQ(mixer->ended_channels().back().reason, platform::ChannelEndReason::taken);

    // Channels of flat sounds (priority 1) give way to nothing.
    sounds->stop_all_sounds(true);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(play(2, core::Vec3()).has_value());
    // Even a sound one unit away ranks below priority 1, so the request is refused, its slot gets
    // -1 and the three channels play on.
    EXPECT_FALSE(play(1, {0, 1, 0}).has_value());
    EXPECT_EQ(m_channel.get(), -1);
    EXPECT_EQ(mixer->playing_channels().size(), 3u);
}

TEST_F(SoundPlayTest, AnEndedChannelWritesMinusOneOnlyIntoTheSlotThatStillTracksIt)
{
    start_sounds();
    // 400 frames at 8000 Hz last 0.05 s, so the short sound is still playing after 0.04 s and over
    // after 0.06 s. The long one lasts 2 s and ends only when stopped.
    load_table({{"short.wav", 0x1, 400}, {"long.wav", 0x1, 16000}}, {"snd_short 0 1 0 0", "snd_long 0 1 1 0"});

    // Played to its end.
    SoundChannelIndex index;
    SoundPlayRequest request;
    request.channel_out = &index;
    sounds->play_sound(0, request, 0);
    ASSERT_EQ(index.get(), 0);
    advance_seconds(0.04f);
    EXPECT_EQ(index.get(), 0);
    advance_seconds(0.02f);
    EXPECT_EQ(index.get(), -1);

    // The slot was given to a newer sound: the older one's end leaves it alone.
    sounds->play_sound(1, request, 0);
    const int32_t first = index.get();
    // Both sounds share one slot, which now holds the second index. The end of the first must
    // compare before it writes, or it would mark a playing sound as ended.
    sounds->play_sound(1, request, 0);
    const int32_t second = index.get();
    ASSERT_NE(first, second);
    EXPECT_EQ(sounds->stop_sound_channel(first), platform::AudioResult::ok);
    EXPECT_EQ(index.get(), second);
    EXPECT_EQ(sounds->stop_sound_channel(second), platform::AudioResult::ok);
    EXPECT_EQ(index.get(), -1);

    // The slot is gone before its sound ends: nothing is written anywhere.
    auto owned = std::make_unique<SoundChannelIndex>();
    request.channel_out = owned.get();
    sounds->play_sound(0, request, 0);
    ASSERT_GE(owned->get(), 0);
    // The slot is destroyed while its sound plays. The end callback must notice this, because
    // writing through a remembered pointer would touch freed memory.
    owned.reset();
    advance_seconds(0.1f);
    EXPECT_TRUE(mixer->playing_channels().empty());
}

TEST_F(SoundPlayTest, PlayPercentAndStoppingByIndex)
{
    start_sounds();
    load_table({{"second.wav", 0x1, 8000}}, {"snd_second 0 1 0 0"});
    ASSERT_TRUE(play(0, core::Vec3()).has_value());
    const int32_t index = m_channel.get();
    platform::ChannelHandle channel;
    // The handle is fetched while the sound plays, so that the same handle can be queried again
    // after the stop, when the percentage must be -1.
    ASSERT_EQ(mixer->get_channel(index, channel), platform::AudioResult::ok);
    EXPECT_EQ(sounds->get_channel_play_percent(channel), 0);
    // The file lasts one second, so 0.25 s is 25 percent.
    advance_seconds(0.25f);
    EXPECT_EQ(sounds->get_channel_play_percent(channel), 25);
    EXPECT_EQ(sounds->stop_sound_channel(index), platform::AudioResult::ok);
    EXPECT_EQ(m_channel.get(), -1);
    EXPECT_EQ(sounds->get_channel_play_percent(channel), -1);
    // An index that belongs to no channel is reported as an error and does not crash.
    EXPECT_EQ(sounds->stop_sound_channel(500), platform::AudioResult::invalid_param);
}

TEST_F(SoundPlayTest, AStreamedSampleStartsOnceItsStreamHasOpenedAndIsReleasedAfterItEnds)
{
    start_sounds();
    load_table({{"voice.wav", 0x8 | 0x1, 4000}}, {"snd_voice 0 1 0 0"});
    // Flag 0x8 marks a streamed sample: reading the table keeps its path but loads no sound, so
    // its length is still unknown as well.
    ASSERT_FALSE(sounds->samples[0].sound);

    SoundPlayRequest request;
    request.channel_out = &m_channel;
    request.frequency_factor = 2.0f;  // streams get no pitch variation
    sounds->play_sound(0, request, 0);
    EXPECT_EQ(m_channel.get(), -1);
    // Starting a stream takes two steps in order: the mixer finishes opening it during an update,
    // then update_pending_streams starts the channel. Without a mixer update in between, this call
    // finds nothing ready.
    sounds->update_pending_streams();  // not open yet
    EXPECT_EQ(m_channel.get(), -1);
    EXPECT_TRUE(mixer->playing_channels().empty());

    advance_seconds(0.01f);  // the mixer finishes opening
    sounds->update_pending_streams();
    ASSERT_EQ(m_channel.get(), 0);
    const auto channel = mixer->find_channel(0);
    ASSERT_TRUE(channel.has_value());
    EXPECT_EQ(channel->frequency, 8000.0f);
    EXPECT_EQ(channel->priority, 1);
    // The length is filled in once the stream has opened: 4000 frames at 8000 Hz are 0.5 s.
    EXPECT_EQ(sounds->samples[0].length_pcm, 4000u);
    EXPECT_FLOAT_EQ(sounds->samples[0].length_seconds, 0.5f);
    EXPECT_EQ(mixer->live_sound_paths().size(), 1u);

    advance_seconds(0.6f);
    EXPECT_EQ(m_channel.get(), -1);
    // The slot already has its -1 from the end of the channel; after this pass over the pending
    // streams the stream's sound must be gone too.
    sounds->update_pending_streams();
    EXPECT_TRUE(mixer->live_sound_paths().empty());
}

TEST_F(SoundPlayTest, AStreamThatFailsToOpenFreesItsSlotAndAFullTableDropsRequests)
{
    start_sounds();
    // A name of its own on every run: the report is logged once per text.
    static int run = 0;
    const std::string name = "voice" + std::to_string(run++) + ".wav";
    load_table({{name, 0x8 | 0x1, 4000}}, {"snd_voice 0 1 0 0"});
    // Removed after the table was read, so the table loads normally and the failure comes when the
    // stream is opened.
    std::filesystem::remove(game_folder + "/Modules/Sample/Sounds/" + name);
    // Each request occupies a pending slot and holds a live sound until its stream is dealt with,
    // so this loop fills the table exactly.
    for (int i = 0; i < SoundSystem::kPendingSlotCount; ++i)
        play(0, core::Vec3());
    EXPECT_EQ(mixer->live_sound_paths().size(), 100u);
    play(0, core::Vec3());  // no free slot
    EXPECT_EQ(mixer->live_sound_paths().size(), 100u);

    advance_seconds(0.01f);
    // A single pass must clean up all the failed streams; a slot left occupied would be lost to
    // later requests.
    sounds->update_pending_streams();
    EXPECT_TRUE(mixer->live_sound_paths().empty());
    EXPECT_EQ(m_channel.get(), -1);
    for (int i = 0; i < SoundSystem::kPendingSlotCount; ++i)
        EXPECT_FALSE(sounds->pending_streams[i]) << i;
    EXPECT_TRUE(log_has("WARNING: Sound file could not be found: Modules\\Sample\\Sounds\\" + name));
}

TEST_F(SoundPlayTest, StopAllSoundsSparesTheMusicAndResetsTheListener)
{
    start_sounds();
    load_table({{"loop.wav", 0x2, 8000}, {"once.wav", 0, 8000}, {"music.wav", 0x3, 8000}},
               {"snd_loop 0 1 0 0", "snd_once 0 1 1 0", "snd_music 0 1 2 0"});
    MusicPlayer music(*sounds, [] { return true; });
    core::Position frame;
    frame.set_identity();
    frame.origin = {5, 5, 5, 0};

    // With false just the looping sounds stop and the one-shot plays on; with true the one-shot
    // stops as well. The music channels survive both, although their sample loops too.
    for (const bool all : {false, true}) {
        mixer->clear_ended_channels();
        std::vector<int32_t> started;
        for (int32_t id : {0, 1, 2, 2}) {
            ASSERT_TRUE(play(id, core::Vec3()).has_value());
            started.push_back(m_channel.get());
        }
        // The last two stand for the music player's two channels.
        ASSERT_EQ(mixer->get_channel(started[2], music.slot_channel[0]), platform::AudioResult::ok);
        ASSERT_EQ(mixer->get_channel(started[3], music.slot_channel[1]), platform::AudioResult::ok);
        // Moves the listener away from the origin and gives it a speed, so that the reset checked
        // below is visible.
        sounds->set_sound_listener(frame, core::Vec3(1, 0, 0));

        sounds->stop_all_sounds(all);
        std::vector<std::string> playing;
        for (const platform::MixerChannel& channel : mixer->playing_channels())
            playing.push_back(file_of(channel));
        if (all)
            EXPECT_EQ(playing, (std::vector<std::string>{"music.wav", "music.wav"}));
        else
            EXPECT_EQ(playing, (std::vector<std::string>{"once.wav", "music.wav", "music.wav"}));
        EXPECT_EQ(sounds->listener_frame.origin.x, 0.0f);
        EXPECT_EQ(mixer->listener(0).position.x, 0.0f);
        EXPECT_EQ(mixer->listener(0).velocity.x, 0.0f);
        EXPECT_EQ(mixer->listener(0).forward.z, -1.0f);
        EXPECT_EQ(mixer->listener(0).up.y, 1.0f);
        // The survivors are stopped and the player's handles cleared, so the second pass starts
        // with an empty mixer and no leftover music channels.
        for (const platform::MixerChannel& channel : mixer->playing_channels())
            (void)sounds->stop_sound_channel(channel.index);
        music.slot_channel[0] = music.slot_channel[1] = platform::ChannelHandle{};
    }
}

TEST_F(SoundPlayTest, TheListenerLooksAlongTheFramesDownAxisWithItsForwardAxisUp)
{
    start_sounds();
    core::Position frame;
    frame.set_identity();
    // Turning about x gives the up and forward axes both a y and a z part, so a swapped axis or a
    // wrong sign shows. The unrotated frame would leave zeros in these checks.
    frame.rotate_x(0.5f);
    frame.origin = {1, 2, 3, 0};
    // Position and velocity use six different numbers, so a mixed-up component or a swap of the
    // two cannot go unnoticed in the values checked.
    sounds->set_sound_listener(frame, core::Vec3(4, 5, 6));
    const platform::MixerListener& listener = mixer->listener(0);
    EXPECT_EQ(listener.position.y, 2.0f);
    EXPECT_EQ(listener.velocity.z, 6.0f);
    EXPECT_EQ(listener.forward.y, -frame.u.y);
    EXPECT_EQ(listener.forward.z, -frame.u.z);
    EXPECT_EQ(listener.up.y, frame.f.y);
    EXPECT_EQ(listener.up.z, frame.f.z);
    EXPECT_TRUE(sounds->listener_frame.equals(frame));
}

}  // namespace

}  // namespace zyn::sound
