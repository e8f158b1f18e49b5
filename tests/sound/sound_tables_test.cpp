// sounds.txt: the Sample module's tables, where sample files are found, the
// engine sound mapping and the checks on what the file says.

#include "sound/sound_fixture.h"

#include <filesystem>

namespace zyn::sound {

namespace {

// Adds nothing to the fixture; it gives these tests a suite name of their own, and all the state
// they use comes from SoundFixture.
class SoundTablesTest : public SoundFixture {};

TEST_F(SoundTablesTest, TheSampleModuleLoadsWithEveryEngineSoundMapped)
{
    copy_sample_module();
    start_sounds();
    load_sounds_file(*sounds);

    EXPECT_EQ(sounds->sample_count(), 30);
    EXPECT_EQ(sounds->sound_count(), 138);
    // Checks the mapping in both directions: engine index to sound id, then that sound's name back
    // to the engine name. The ASSERT has to come first, since an unmapped sound has id -1 and
    // would index before the start of the table.
    for (int32_t i = 0; i < kEngineSoundCount; ++i) {
        ASSERT_GE(sounds->engine_sound_ids[i], 0) << kEngineSoundNames[i];
        EXPECT_TRUE(sounds->sounds[sounds->engine_sound_ids[i]].name.equals_cstr(kEngineSoundNames[i]));
    }
    EXPECT_EQ(sounds->engine_sound_ids[0], 0);
    EXPECT_STREQ(kEngineSoundNames[kSndBattle], "snd_battle");
    EXPECT_STREQ(kEngineSoundNames[kSndRain], "snd_rain");
    EXPECT_STREQ(kEngineSoundNames[129], "snd_player_hit_by_bullet");

    // click.wav: 1323 frames at 22050 Hz, flat, priority class 5.
    const SoundSample& click = sounds->samples[0];
    EXPECT_TRUE(click.sound);
    EXPECT_TRUE(click.file_name.equals_cstr("click.wav"));
    EXPECT_EQ(click.length_pcm, 1323u);
    EXPECT_EQ(click.default_frequency, 22050.0f);
    // 1323 frames / 22050 Hz = 0.06 s; the quotient is rounded, so the comparison allows for float
    // error.
    EXPECT_FLOAT_EQ(click.length_seconds, 0.06f);

    // The streamed ambience is found but not opened.
    const int32_t ambience = sounds->sounds[sound_id("snd_ambience")].sample_ids[0];
    EXPECT_FALSE(sounds->samples[ambience].sound);
    EXPECT_TRUE(sounds->samples[ambience].file_name.equals_cstr("Modules\\Sample\\Sounds\\ambience.wav"));
    // One live sound for each of the 30 samples except the streamed ambience, which leaves 29.
    EXPECT_EQ(mixer->live_sound_paths().size(), 29u);

    const std::vector<std::string> lines = log_lines();
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("Unable to map sound"), std::string::npos) << line;
}

TEST_F(SoundTablesTest, SampleFilesAreLookedUpLanguageFolderFirstThenModuleThenProgram)
{
    struct Case {
        std::vector<std::string> files;  // below the game folder
        std::string expected;            // the path used; empty: none found
    };
    const std::string module_language = "Modules/Sample/Sounds/languages/de/voice.wav";
    const std::string module = "Modules/Sample/Sounds/voice.wav";
    const std::string program_language = "Sounds/languages/de/voice.wav";
    const std::string program = "Sounds/voice.wav";
    // Each of the first four rows drops the candidate that won the row before, so the next place
    // in the order has to win. The fifth row has a file only under another language's folder,
    // which must not be found while the language is "de".
    const Case cases[] = {
        {{module_language, module, program_language, program}, "Modules\\Sample\\Sounds\\languages\\de\\voice.wav"},
        {{module, program_language, program}, "Modules\\Sample\\Sounds\\voice.wav"},
        {{program_language, program}, "Sounds\\languages\\de\\voice.wav"},
        {{program}, "Sounds\\voice.wav"},
        {{"Modules/Sample/Sounds/languages/fr/voice.wav"}, ""},
        {{}, ""},
    };
    language = "de";
    for (const Case& c : cases) {
        // Files left from an earlier row would spoil the later ones: the module's language file of
        // the first row would win every time.
        std::filesystem::remove_all(game_folder + "/Sounds");
        std::filesystem::remove_all(game_folder + "/Modules/Sample/Sounds");
        for (const std::string& file : c.files)
            write_game_file(file, wave_bytes(10));
        start_sounds();
        // Streamed, so the path found is kept as the file name.
        load_sounds_text("soundsfile version 3\n1\nvoice.wav 8\n1\nsnd_voice 0 1 0 0\n");
        // Stops the test here if the table is empty, because the next lines read samples[0].
        ASSERT_EQ(sounds->sample_count(), 1);
        EXPECT_EQ(sounds->samples[0].file_name.c_str(), c.expected) << c.files.size();
        EXPECT_FALSE(sounds->samples[0].sound);
    }
}

TEST_F(SoundTablesTest, AModuleWithoutAnEngineSoundLogsItAndMapsItToMinusOne)
{
    start_sounds();
    write_game_file("Modules/Sample/Sounds/click.wav", wave_bytes(40));
    // After its name a sound has its flags, a sample count and then a sample index and tag for
    // each sample. "snd_gong 0 1 0 0" is flags 0, one sample, index 0, tag 0, so both sounds share
    // click.wav.
    load_sounds_text("soundsfile version 3\n1\nclick.wav 1\n2\nsnd_click 0 1 0 0\nsnd_gong 0 1 0 0\n");

    EXPECT_EQ(sounds->engine_sound_ids[0], 0);
    EXPECT_EQ(sounds->engine_sound_ids[1], 1);
    // Sounds missing from the file get -1 rather than 0, because 0 is a real id, here that of
    // snd_click.
    EXPECT_EQ(sounds->engine_sound_ids[kSndBattle], -1);
    EXPECT_TRUE(log_has("Unable to map sound snd_battle"));
}

TEST_F(SoundTablesTest, TagsAreReadFromVersionThreeOn)
{
    struct Case {
        int32_t version;
        const char* entries;
        std::vector<int32_t> ids;
        std::vector<int32_t> tags;
    };
    // Version 2 has bare indices after the count: "2 1 0" is two samples, 1 and 0, with tags read
    // as 0. From version 3 on each index is followed by its tag: "2 1 7 0 300" is sample 1 with
    // tag 7 and sample 0 with tag 300.
    const Case cases[] = {
        {2, "2 1 0", {1, 0}, {0, 0}},
        {3, "2 1 7 0 300", {1, 0}, {7, 300}},
        {4, "1 0 2", {0}, {2}},
    };
    for (const Case& c : cases) {
        start_sounds();
        // snd_y follows the entries under test on purpose: a reader that takes one number too many
        // or too few for this version loses its place, and the second name no longer matches. The
        // flags 16777216 are 0x1000000.
        load_sounds_text("soundsfile version " + std::to_string(c.version) +
                         "\n2\na.wav 0\nb.wav 0\n2\nsnd_x 16777216 " + c.entries + "\nsnd_y 0 0\n");
        ASSERT_EQ(sounds->sound_count(), 2) << c.version;
        EXPECT_EQ(sounds->sounds[0].flags, 0x1000000u);
        EXPECT_EQ(sounds->sounds[0].sample_ids, c.ids) << c.version;
        EXPECT_EQ(sounds->sounds[0].sample_tags, c.tags) << c.version;
        EXPECT_TRUE(sounds->sounds[1].sample_ids.empty());
        EXPECT_TRUE(sounds->sounds[1].name.equals_cstr("snd_y"));
    }
}

TEST_F(SoundTablesTest, SampleIndicesOutsideTheTableAreReportedAndPlayNothing)
{
    start_sounds();
    write_game_file("Modules/Sample/Sounds/a.wav", wave_bytes(8000));
    // The table has one sample, so only index 0 is valid. snd_bad lists 5 and -1, one past each
    // end, while snd_good uses the same file properly.
    load_sounds_text("soundsfile version 3\n1\na.wav 1\n2\nsnd_bad 0 2 5 0 -1 0\nsnd_good 0 1 0 0\n");

    // Both entries of snd_bad are outside the table, so whichever one a play picks, the caller
    // must get -1 and no channel may start.
    for (int i = 0; i < 8; ++i) {
        SoundChannelIndex channel;
        SoundPlayRequest request;
        request.channel_out = &channel;
        sounds->play_sound(0, request, 0);
        EXPECT_EQ(channel.get(), -1);
    }
    EXPECT_TRUE(mixer->playing_channels().empty());
    SoundChannelIndex channel;
    SoundPlayRequest request;
    request.channel_out = &channel;
    // A bad sound must not harm its neighbours: snd_good still plays, and on channel 0, as the
    // eight failed plays took none.
    sounds->play_sound(1, request, 0);
    EXPECT_EQ(channel.get(), 0);

    EXPECT_TRUE(log_has("WARNING: sounds.txt, sound 0 'snd_bad': sample index 5 is outside the 1 samples"));
}

TEST_F(SoundTablesTest, NegativeCountsReadAsEmptyTables)
{
    start_sounds();
    // The sample count -4 reads as 0, so no sample lines are expected and the next number, -1, is
    // taken as the sound count.
    load_sounds_text("soundsfile version 3\n-4\n-1\n");
    EXPECT_EQ(sounds->sample_count(), 0);
    EXPECT_EQ(sounds->sound_count(), 0);
    EXPECT_TRUE(log_has("WARNING: sounds.txt: sample count -4 is negative; read as 0"));
}

TEST_F(SoundTablesTest, AFileThatCannotBeLoadedLeavesASilentSample)
{
    // A name of its own on every run: the report is logged once per text.
    static int run = 0;
    const std::string broken = "broken" + std::to_string(run++) + ".wav";
    start_sounds();
    // The two samples fail in different ways: the first file exists but is empty, so it is found
    // and cannot be loaded, while missing.wav is never written.
    write_game_file("Modules/Sample/Sounds/" + broken, "");
    load_sounds_text("soundsfile version 3\n2\n" + broken + " 0\nmissing.wav 0\n1\nsnd_a 0 2 0 0 1 0\n");
    EXPECT_FALSE(sounds->samples[0].sound);
    // A file that was found but not loaded keeps its name; one that was not found ends with an
    // empty name.
    EXPECT_EQ(sounds->samples[0].file_name.c_str(), broken);
    EXPECT_FALSE(sounds->samples[1].sound);
    EXPECT_TRUE(sounds->samples[1].file_name.empty());
    const std::vector<std::string> lines = log_lines();
    // Compares whole lines, unlike the search below, so the path and the wording must both match
    // exactly.
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "WARNING: Sound file could not be found: Modules\\Sample\\Sounds\\" + broken),
              lines.end());
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("missing.wav"), std::string::npos) << line;
}

TEST_F(SoundTablesTest, ReadingAgainReleasesTheOldSamplesAndStopsTheirChannels)
{
    start_sounds();
    write_game_file("Modules/Sample/Sounds/a.wav", wave_bytes(8000));
    write_game_file("Modules/Sample/Sounds/b.wav", wave_bytes(8000));
    load_sounds_text("soundsfile version 3\n2\na.wav 0\nb.wav 0\n1\nsnd_a 0 1 0 0\n");
    SoundChannelIndex channel;
    SoundPlayRequest request;
    request.channel_out = &channel;
    sounds->play_sound(0, request, 0);
    ASSERT_EQ(channel.get(), 0);
    EXPECT_EQ(mixer->live_sound_paths().size(), 2u);

    // b.wav is in both tables, yet must be listed once afterwards: the first table's copy is
    // released and not kept beside the new one.
    load_sounds_text("soundsfile version 3\n1\nb.wav 0\n1\nsnd_b 0 1 0 0\n");
    EXPECT_EQ(mixer->live_sound_paths(), (std::vector<std::string>{"Modules\\Sample\\Sounds\\b.wav"}));
    EXPECT_TRUE(mixer->playing_channels().empty());
    // The caller's index, filled through channel_out by the earlier play, must be reset as well,
    // or it would go on naming a channel that was stopped.
    EXPECT_EQ(channel.get(), -1);
}

TEST_F(SoundTablesTest, CrossbowsAsFirearmsWidenTheirRelayDistancesForGood)
{
    start_sounds();
    EXPECT_EQ(sounds->engine_sound_relay_distances[kSndReleaseCrossbow], 30.0f);
    EXPECT_EQ(sounds->engine_sound_relay_distances[kSndArrowHitBody], 70.0f);
    EXPECT_EQ(sounds->engine_sound_relay_distances[kSndPlayerHitByArrow], 100000.0f);
    // The setting is global to the process, so it is switched off again before the second load,
    // which also keeps it from reaching later tests.
    config::settings::battle.bUseCrossbowAsFirearm = true;
    load_sounds_text("soundsfile version 3\n0\n0\n");
    config::settings::battle.bUseCrossbowAsFirearm = false;
    // Reading with the setting off must not bring the old distances back: the crossbow release
    // stays at 300, up from 30. Both texts have empty tables, so the change doesn't depend on
    // which sounds the file lists.
    load_sounds_text("soundsfile version 3\n0\n0\n");
    EXPECT_EQ(sounds->engine_sound_relay_distances[kSndReleaseCrossbow], 300.0f);
    EXPECT_EQ(sounds->engine_sound_relay_distances[kSndReleaseCrossbowFar], 200.0f);
    EXPECT_EQ(sounds->engine_sound_relay_distances[kSndBulletHitBody], 70.0f);
    EXPECT_EQ(sounds->engine_sound_relay_distances[126], 30.0f);
}

TEST_F(SoundTablesTest, WithSoundOffTheTablesAreReadButNothingIsLoaded)
{
    copy_sample_module();
    // Must be set before start_sounds(), which is where a mixer would be created.
    sound_on = false;
    start_sounds();
    EXPECT_EQ(mixers_created, 0);
    load_sounds_file(*sounds);
    EXPECT_EQ(sounds->sample_count(), 30);
    EXPECT_FALSE(sounds->samples[0].sound);
    EXPECT_TRUE(sounds->samples[0].file_name.equals_cstr("click.wav"));
    SoundChannelIndex channel;
    // Starts from a value other than -1, so the check below shows that play_sound() itself wrote
    // -1 even with no mixer.
    channel.set(5);
    SoundPlayRequest request;
    request.channel_out = &channel;
    sounds->play_sound(0, request, 0);
    EXPECT_EQ(channel.get(), -1);
}

TEST_F(SoundTablesTest, AMissingSoundsFileEndsTheProgram)
{
    start_sounds();
    core::close_log();  // no logger thread in the forked child
    // The statement runs in a child process, which must end with the fatal error code and write a
    // matching message to standard error. The pattern is a regular expression: four backslashes in
    // the source match one in the path.
    EXPECT_EXIT(load_sounds_file(*sounds), ::testing::ExitedWithCode(core::kFatalErrorExitCode),
                "Unable to open file Modules\\\\Sample\\\\sounds\\.txt");
}

}  // namespace

}  // namespace zyn::sound
