/*
 * Tests how settings travel between the configuration files, the store and the settings structs. A
 * test writes files into a temporary home, calls load(), may change settings in memory and save,
 * and then checks settings and the bytes on disk. The files are layered: user file first, module
 * file over it, an optional extra file last, and a save writes a changed setting to the file that
 * set it last. Store and settings are global, so a second load() in a test starts from what the
 * first one left unless both are reset.
 */
#include "config/config_files.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "config/application_settings.h"
#include "config/battle_settings.h"
#include "config/config_store.h"
#include "config/config_values.h"
#include "config/rendering_settings.h"
#include "config_fixture.h"
#include "core/log/log.h"
#include "support/forked_child.h"

namespace zyn::config {

namespace {

struct IniLine {
    std::string section;
    std::string key;  // empty for a section line
    std::string value;
};

// All paths lie below the temporary home, which is also the working folder, so the relative module
// path in load() leads to the folder write_module_template() fills. The tests with a template also
// need the backslashes in that path to be taken as folder separators.
class ConfigFilesTest : public ConfigFixture {
protected:
    [[nodiscard]] std::string user_file() const
    {
        return home_path(".local/share/Torvane Kaldrin ZYN2/qel_config.ini");
    }
    [[nodiscard]] std::string module_file() const
    {
        return home_path(".local/share/Torvane Kaldrin ZYN2/Sample/module_config.ini");
    }
    void write_user_file(const std::string& bytes) const
    {
        write_home_file(".local/share/Torvane Kaldrin ZYN2/qel_config.ini", bytes);
    }
    void write_module_template(const std::string& bytes) const
    {
        write_home_file("Modules/Sample/module_config_template.ini", bytes);
    }
    static void load(const char* config_path = "") { load_config_files(config_path, "Sample", "Modules\\Sample\\"); }
};

// Splits a written file at its CRLF line ends; fails on a bare LF.
std::vector<IniLine> read_ini_lines(const std::string& bytes)
{
    std::vector<IniLine> lines;
    std::string section;
    size_t pos = 0;
    while (pos < bytes.size()) {
        const size_t end = bytes.find("\r\n", pos);
        if (end == std::string::npos) {
            ADD_FAILURE() << "last line has no CRLF";
            break;
        }
        const std::string line = bytes.substr(pos, end - pos);
        EXPECT_EQ(line.find('\n'), std::string::npos) << "bare LF in " << line;
        pos = end + 2;
        if (!line.empty() && line.front() == '[') {
            section = line.substr(1, line.size() - 2);
            lines.push_back({section, "", ""});
            continue;
        }
        // Splits at the first equals sign, so later ones stay in the value. Without one the check
        // fails but parsing goes on: npos + 1 wraps to 0, and key and value both become the whole
        // line.
        const size_t equals = line.find('=');
        EXPECT_NE(equals, std::string::npos) << line;
        lines.push_back({section, line.substr(0, equals), line.substr(equals + 1)});
    }
    return lines;
}

// The value of a key in a written file, or "<none>".
std::string value_in(const std::vector<IniLine>& lines, const std::string& section, const std::string& key)
{
    for (const IniLine& l : lines)
        if (l.section == section && l.key == key)
            return l.value;
    return "<none>";
}

}  // namespace

// Loading alone must create the user file, as nothing is saved before it is read here. The order
// checks are strict, so they also rule out a section written twice or a key written twice in its
// section.
TEST_F(ConfigFilesTest, FirstStartInAnEmptyHomeWritesEveryKeySortedWithItsDefault)
{
    load();
    const std::vector<IniLine> lines = read_ini_lines(read_whole_file(user_file()));

    int sections = 0, keys = 0;
    std::string previous_section, previous_key;
    for (const IniLine& l : lines) {
        if (l.key.empty()) {
            ++sections;
            if (sections > 1) {
                EXPECT_LT(previous_section, l.section);
            }
            previous_section = l.section;
            previous_key.clear();
            continue;
        }
        ++keys;
        EXPECT_LT(previous_key, l.key) << "in [" << l.section << "]";  // std::string compares bytes unsigned
        previous_key = l.key;
    }
    EXPECT_EQ(sections, 28);
    EXPECT_EQ(keys, 520);

    struct Case {
        const char* section;
        const char* key;
        const char* value;
    };
    // A sample over the kinds of setting, which pins the text forms: floats and float vectors with
    // six decimals, colours as hex without leading zeros (0xff00), flags as true or false, and
    // empty strings as nothing after the equals sign.
    const Case cases[] = {
        {"Battle", "iMaxNumCorpses", "50"},
        {"Battle", "fBattleSize", "0.342200"},
        {"Battle", "uBannerOutlineColorFriendly", "0xff00"},
        {"Battle", "bBlood", "true"},
        {"Battle", "bCanCrouch", "false"},
        {"Battle", "vStickItemToLeftHandOffset", "0.000000,-0.370000,-0.040000"},
        {"Campaign", "vMapCameraMinPosition", "-180.000000,-145.000000"},
        {"Campaign", "fMapCameraMaxElevation", "1.570796"},
        {"Campaign", "iDisableDisbandOnTerrainType", "-1"},
        {"DedicatedServer", "cLogSeparatorChar", ","},
        {"DedicatedServer", "vConsoleWindowPosition", "-1,-1"},
        {"FakeCharacterShadows", "uFakeCharacterShadowColor", "0xff000915"},
        {"FakeCharacterShadows", "sFakeCharacterShadowShaderHighQuality", "shadow_shader_new"},
        {"General", "sCoreResources",
         "core_shaders,core_textures,core_materials,core_ui_meshes,core_pictures,core_physics_materials"},
        {"General", "sIntroVideos", "quellor.bik,morskel_intro.bik"},
        {"General", "sStoragePath", ""},
        {"General", "bFirstRun", "true"},
        {"Graphics", "iOnDemandTextureTimeout", "12000000"},
        {"Graphics", "fGamma", "2.200000"},
        {"Http", "sUserAgent", "Torvane HTTP"},
        {"Log", "sLogPath", "qel_log.txt"},
        {"Messages", "uMultiplayerChatColor", "0xffcccccc"},
        {"Messages", "vNotificationMessagesPosition", "0.000500,0.100000"},
        {"Network", "bFastDLUrl", ""},
        {"Network", "iNumPlayersLimit", "250"},
        {"ShadowMap", "iShadowMapTextureSize", "1024"},
        {"Scene", "sSunFlareMesh", "sample_flare"},
        {"TerrainGenerator", "iMaxNumGrassInstances", "262144"},
        {"Threads", "iNumTaskThreads", "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(value_in(lines, c.section, c.key), c.value) << c.section << "/" << c.key;
    EXPECT_EQ(settings::agent_replicated_value_count, 28);
    EXPECT_EQ(settings::team_record_count, 251);

    // The module has no template: its file is absent until the first save, which leaves it empty.
    EXPECT_EQ(read_whole_file(module_file()), "<missing>");
    save_config_files();
    EXPECT_EQ(read_whole_file(module_file()), "");
}

// Corrections reach both memory and disk within load(), without a save: 5000 is cut to the upper
// bound 2000 and 1536 goes down to the size 1024. The 75 is in range and only gains the six
// decimals of the float form.
TEST_F(ConfigFilesTest, OutOfRangeValuesAreReadAndWrittenBackCorrected)
{
    write_user_file(
        "[Battle]\niMaxNumCorpses=5000\nfFirstPersonFieldOfView=75\n[ShadowMap]\niShadowMapTextureSize=1536\n");
    load();
    EXPECT_EQ(settings::battle.iMaxNumCorpses, 2000);
    EXPECT_EQ(settings::shadow_map.iShadowMapTextureSize, 1024);
    const std::vector<IniLine> lines = read_ini_lines(read_whole_file(user_file()));
    EXPECT_EQ(value_in(lines, "Battle", "iMaxNumCorpses"), "2000");
    EXPECT_EQ(value_in(lines, "Battle", "fFirstPersonFieldOfView"), "75.000000");
    EXPECT_EQ(value_in(lines, "ShadowMap", "iShadowMapTextureSize"), "1024");
}

// The load writes the file anew: comment lines in both styles and blank lines are dropped, and the
// spaces around an equals sign go, so "iUnknownKey = 3" is found under its bare name with the
// value 3.
TEST_F(ConfigFilesTest, UnknownKeysSurviveWhileCommentsAndOrderDoNot)
{
    write_user_file("; my settings\n\n[Zeta]\nz=1\n[Battle]\niUnknownKey = 3\n# old\niMaxNumCorpses=60\n");
    load();
    const std::string bytes = read_whole_file(user_file());
    const std::vector<IniLine> lines = read_ini_lines(bytes);
    EXPECT_EQ(value_in(lines, "Battle", "iUnknownKey"), "3");
    EXPECT_EQ(value_in(lines, "Zeta", "z"), "1");
    EXPECT_EQ(value_in(lines, "Battle", "iMaxNumCorpses"), "60");
    EXPECT_EQ(bytes.find("my settings"), std::string::npos);
    EXPECT_EQ(bytes.find("# old"), std::string::npos);
    EXPECT_EQ(bytes.find("\r\n\r\n"), std::string::npos);
    EXPECT_EQ(lines.back().section, "Zeta");  // sorted after every known section
}

// Saves after the first start from the file as the run last wrote it; a
// new start reads the file from disk again, with what was added to it.
TEST_F(ConfigFilesTest, RepeatedSavesKeepUnknownKeysAndTakeEachChange)
{
    write_user_file("[Zeta]\nz=1\n[Battle]\niMaxNumCorpses=60\n");
    load();
    for (const int32_t corpses : {70, 80}) {
        settings::battle.iMaxNumCorpses = corpses;
        save_config_files();
        const std::vector<IniLine> lines = read_ini_lines(read_whole_file(user_file()));
        EXPECT_EQ(value_in(lines, "Battle", "iMaxNumCorpses"), std::to_string(corpses));
        EXPECT_EQ(value_in(lines, "Zeta", "z"), "1");
    }

    write_user_file(read_whole_file(user_file()) + "[Omega]\r\no=2\r\n");
    load();
    save_config_files();
    const std::vector<IniLine> lines = read_ini_lines(read_whole_file(user_file()));
    EXPECT_EQ(value_in(lines, "Omega", "o"), "2");
    EXPECT_EQ(value_in(lines, "Battle", "iMaxNumCorpses"), "80");
}

// The module file set iMaxNumCorpses last, so the 400 goes there and the user file keeps 100.
// iMaxNumRagdolls does not stand in the module file, so its change to 20 goes to the user file.
TEST_F(ConfigFilesTest, TheModuleFileOverridesTheUserFileAndReceivesItsOwnSettings)
{
    write_user_file("[Battle]\niMaxNumCorpses=100\n");
    write_module_template("[Battle]\niMaxNumCorpses=300\n");
    load();
    EXPECT_EQ(settings::battle.iMaxNumCorpses, 300);

    settings::battle.iMaxNumCorpses = 400;
    settings::battle.iMaxNumRagdolls = 20;
    save_config_files();
    EXPECT_EQ(read_whole_file(module_file()), "[Battle]\r\niMaxNumCorpses=400\r\n");
    const std::vector<IniLine> user = read_ini_lines(read_whole_file(user_file()));
    EXPECT_EQ(value_in(user, "Battle", "iMaxNumCorpses"), "100");  // the user's own text stays
    EXPECT_EQ(value_in(user, "Battle", "iMaxNumRagdolls"), "20");
}

// The stale 999 must lose to the template's 300. The module file is then a byte copy: its bare LF
// line ends show that the load, unlike with the user file, does not write it anew.
TEST_F(ConfigFilesTest, TheModuleTemplateReplacesTheModuleFileAtEveryStart)
{
    write_home_file(".local/share/Torvane Kaldrin ZYN2/Sample/module_config.ini", "[Battle]\niMaxNumCorpses=999\n");
    write_module_template("[Battle]\niMaxNumCorpses=300\n");
    load();
    EXPECT_EQ(settings::battle.iMaxNumCorpses, 300);
    EXPECT_EQ(read_whole_file(module_file()), "[Battle]\niMaxNumCorpses=300\n");
}

TEST_F(ConfigFilesTest, WithoutATemplateTheOldModuleFileIsDeleted)
{
    write_home_file(".local/share/Torvane Kaldrin ZYN2/Sample/module_config.ini", "[Battle]\niMaxNumCorpses=999\n");
    load();
    EXPECT_EQ(settings::battle.iMaxNumCorpses, 50);
    EXPECT_EQ(read_whole_file(module_file()), "<missing>");
}

TEST_F(ConfigFilesTest, TheUserTemplateIsCopiedOnlyWhenTheUserFileIsMissing)
{
    write_home_file("qel_config_template.ini", "[Battle]\niMaxNumCorpses=77\n");
    load();
    EXPECT_EQ(settings::battle.iMaxNumCorpses, 77);
    EXPECT_EQ(value_in(read_ini_lines(read_whole_file(user_file())), "Battle", "iMaxNumCorpses"), "77");

    // Acts out a new start: without the reset the store and the setting would still carry 77 from
    // the first load. The template is still there, so 88 shows that an existing user file wins.
    config_store.clear();
    restore_default_settings();
    write_user_file("[Battle]\niMaxNumCorpses=88\n");
    load();
    EXPECT_EQ(settings::battle.iMaxNumCorpses, 88);
}

TEST_F(ConfigFilesTest, ASettingDetachedAtRunTimeIsWrittenToNoFile)
{
    load();
    // Setting and store both get 7, so the 50 found in the user file shows that a detached key is
    // written from neither. iMaxNumRagdolls is not detached and shows that the save did take
    // place.
    settings::battle.iMaxNumCorpses = 7;
    config_set_int(config_store, "Battle", "iMaxNumCorpses", 7);
    config_detach_setting("Battle", "iMaxNumCorpses");
    settings::battle.iMaxNumRagdolls = 9;
    save_config_files();
    const std::vector<IniLine> user = read_ini_lines(read_whole_file(user_file()));
    EXPECT_EQ(value_in(user, "Battle", "iMaxNumCorpses"), "50");
    EXPECT_EQ(value_in(user, "Battle", "iMaxNumRagdolls"), "9");
    EXPECT_EQ(read_whole_file(module_file()), "");
}

TEST_F(ConfigFilesTest, TheConfigPathFileIsReadLastAndKeepsWhatItSets)
{
    write_user_file("[Battle]\niMaxNumCorpses=100\n");
    write_module_template("[Battle]\niMaxNumCorpses=300\niMaxNumRagdolls=30\n");
    const std::string extra = write_home_file("server/extra.ini", "[Battle]\niMaxNumCorpses=42\n");
    load(extra.c_str());
    EXPECT_EQ(settings::battle.iMaxNumCorpses, 42);
    EXPECT_EQ(settings::battle.iMaxNumRagdolls, 30);
    // The path of the extra file is entered in the store with 2, its place after the user and
    // module files when counted from 0.
    EXPECT_EQ(config_store.files().at(extra.c_str()), 2);

    settings::battle.iMaxNumCorpses = 43;
    save_config_files();
    EXPECT_EQ(read_whole_file(extra), "[Battle]\r\niMaxNumCorpses=43\r\n");
    // The module file keeps its own text for the key the extra file set last.
    EXPECT_EQ(read_whole_file(module_file()), "[Battle]\r\niMaxNumCorpses=300\r\niMaxNumRagdolls=30\r\n");
}

// Loading a path with no file is no error and creates nothing; the save then makes the file, empty
// because no key was set from it.
TEST_F(ConfigFilesTest, AMissingConfigPathFileIsCreatedEmptyByASave)
{
    const std::string extra = home_path("absent.ini");
    load(extra.c_str());
    EXPECT_EQ(read_whole_file(extra), "<missing>");
    save_config_files();
    EXPECT_EQ(read_whole_file(extra), "");
}

TEST_F(ConfigFilesTest, AReadOnlyUserFileIsReadButNeverChanged)
{
    // Permission bits do not stop root, so under root the save could succeed and the test would
    // mean nothing.
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes read-only files";
    // The 5000 is out of range and the line ends are bare LF, so a rewrite by either load() or the
    // save would change the bytes, while the setting itself is still corrected to 2000.
    const std::string original = "[Battle]\niMaxNumCorpses=5000\n";
    write_user_file(original);
    ASSERT_EQ(chmod(user_file().c_str(), 0444), 0);
    load();
    save_config_files();
    EXPECT_EQ(settings::battle.iMaxNumCorpses, 2000);
    EXPECT_EQ(read_whole_file(user_file()), original);
    chmod(user_file().c_str(), 0644);
}

// A full disk or a file-size limit cuts a save short: the old file stays
// whole and the failure is logged, through the save the program makes at exit.
TEST_F(ConfigFilesTest, ASaveCutShortByAFileSizeLimitKeepsTheOldFileAndIsLogged)
{
    load();
    const std::string before = read_whole_file(user_file());
    ASSERT_GT(before.size(), 4096u) << "the limit must fall inside the file";
    const std::string log_file = home_path("save_log.txt");
    // The size limit and the signal setting hold for a whole process, so they are set in a child
    // and the test runner keeps its own.
    const test_support::ChildResult child = test_support::run_in_child([&] {
        core::log_settings().log_path = log_file.c_str();
        core::log_settings().threaded = false;
        (void)core::open_log();
        // By default SIGXFSZ ends the process; ignored, it lets the write fail with EFBIG, whose
        // text "File too large" is looked for in the log below.
        signal(SIGXFSZ, SIG_IGN);  // what the crash handlers set up in the program
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        settings::battle.iMaxNumCorpses = 7;
        save_config_files();
        core::close_log();
        // _exit leaves without running atexit handlers or static destructors, which belong to the
        // parent's run of the tests. The log is closed before it so that its lines reach the file.
        _exit(0);
    });
    ASSERT_TRUE(child.exited) << child.error_output;
    EXPECT_EQ(read_whole_file(user_file()), before);
    const std::string log = read_whole_file(log_file);
    EXPECT_NE(log.find("WARNING: Could not save " + user_file()), std::string::npos) << log;
    EXPECT_NE(log.find("File too large"), std::string::npos) << log;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(user_file()).parent_path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << "left behind: " << entry.path();
}

// A save may run as a render call on the render thread while the main thread
// goes on using the store; neither may see the other half-way. (A build with
// ZYN_SANITIZE=thread reports any unguarded access.)
TEST_F(ConfigFilesTest, ASaveOnAnotherThreadDoesNotRaceTheStoresOtherUsers)
{
    load();
    std::atomic<bool> done = false;
    std::atomic<int> saves = 0;
    // At most 100 saves, so the main thread never waits for more than those.
    std::thread saver([&] {
        // The test for zero saves keeps the loop going for one save even when the main thread has
        // already set done; after that either done or the 100th save ends it.
        while ((!done && saves < 100) || saves == 0) {
            save_config_files();
            ++saves;
        }
    });
    for (int i = 0; i < 2000; ++i) {
        const std::string key = "iRuntime" + std::to_string(i);
        config_set_int(config_store, "Runtime", key.c_str(), i);
        EXPECT_EQ(config_get_int("Runtime", key.c_str(), -1), i);
    }
    done = true;
    saver.join();
    // The saver's last save may have come before the later keys went in, so one more after the
    // join makes sure that iRuntime1999 is on disk.
    save_config_files();
    const std::vector<IniLine> user = read_ini_lines(read_whole_file(user_file()));
    EXPECT_EQ(value_in(user, "Runtime", "iRuntime1999"), "1999");
}

}  // namespace zyn::config
