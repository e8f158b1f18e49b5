/*
 * Tests the list of configuration keys and the reading of one file into the store and the
 * settings. The list is first checked as a whole: order, names, kinds and range rules. The other
 * tests write small files into the temporary home, pass them to read_config_keys() and look at the
 * settings, which receive the parsed and range-corrected value, at the counts derived from them
 * and at the log's own settings. Entries stay in the store from one read to the next, so a test
 * that needs a fresh start clears the store between its cases.
 */
#include "config/config_keys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <variant>

#include "config/application_settings.h"
#include "config/battle_settings.h"
#include "config/campaign_settings.h"
#include "config/config_key.h"
#include "config/config_store.h"
#include "config/rendering_settings.h"
#include "config_fixture.h"
#include "core/log/log.h"

namespace zyn::config {

namespace {

const ConfigKey* find_key(const char* section, const char* name)
{
    for (const ConfigSection& s : config_sections()) {
        if (std::strcmp(s.name, section) != 0)
            continue;
        for (const ConfigKey& k : s.keys)
            if (std::strcmp(k.name, name) == 0)
                return &k;
    }
    return nullptr;
}

// The value of a numeric setting, whatever its kind.
double numeric_value(const ConfigKey& k)
{
    // The variant holds a pointer to the live setting, so the inner star takes that pointer out
    // and the outer one reads the current value. Kinds other than the two tried here fail the test
    // and give 0.
    if (auto* i = std::get_if<int32_t*>(&k.setting))
        return **i;
    if (auto* f = std::get_if<float*>(&k.setting))
        return **f;
    ADD_FAILURE() << k.name << " is not numeric";
    return 0;
}

class ConfigKeysTest : public ConfigFixture {
protected:
    // Reads one file that sets one key and gives the setting's value.
    double read_one(const char* section, const char* key, const char* text)
    {
        // Spaces around the equals sign and CRLF line ends go into the file, so each case also
        // runs through the trimming of the text.
        const std::string path = write_home_file("one.ini",
                                                 std::string("[") + section + "]\r\n" + key + " = " + text + "\r\n");
        read_config_keys(path.c_str());
        const ConfigKey* k = find_key(section, key);
        EXPECT_NE(k, nullptr) << section << "/" << key;
        return k ? numeric_value(*k) : 0;
    }
};

}  // namespace

// Guards the list against slips: a key added, removed or given another kind or range rule must be
// matched by new totals here.
TEST(ConfigKeyList, Has520KeysIn28SectionsWithTheirKindsAndRanges)
{
    // One set serves all sections, so a key name must be unique in the whole list and not just in
    // its section.
    std::set<std::string> names;
    std::map<size_t, int> kinds;  // variant index -> keys
    std::map<RangeRule, int> ranges;
    int total = 0;
    const char* previous = nullptr;
    for (const ConfigSection& s : config_sections()) {
        if (previous) {
            EXPECT_LT(std::string(previous), std::string(s.name)) << "sections in byte order";
        }
        previous = s.name;
        for (const ConfigKey& k : s.keys) {
            ++total;
            EXPECT_TRUE(names.insert(k.name).second) << k.name << " occurs twice";
            ++kinds[k.setting.index()];
            ++ranges[k.range.rule];
            // The first letter names the kind, except for the one string setting bFastDLUrl.
            static const char kPrefix[] = {'i', 'u', 'f', 'b', 's', 'v', 'v', 'v', 'c'};
            // kPrefix is indexed by the kind's place in the variant, so both must keep the same
            // order. bFastDLUrl is held as a string, index 4, but starts with b.
            const char expected = std::strcmp(k.name, "bFastDLUrl") == 0 ? 'b' : kPrefix[k.setting.index()];
            EXPECT_EQ(k.name[0], expected) << k.name;
        }
    }
    EXPECT_EQ(config_sections().size(), 28u);
    EXPECT_EQ(total, 520);
    // In variant order; together they make 520. A kind with no key would read as 0 from the map
    // and fail here rather than pass unseen.
    const int expected_kinds[] = {181, 6, 131, 176, 17, 5, 1, 2, 1};
    for (size_t i = 0; i < std::size(expected_kinds); ++i)
        EXPECT_EQ(kinds[i], expected_kinds[i]) << "kind " << i;
    EXPECT_EQ(ranges[RangeRule::clamp_int], 49);
    EXPECT_EQ(ranges[RangeRule::clamp_float], 16);
    EXPECT_EQ(ranges[RangeRule::snap], 6);
}

TEST_F(ConfigKeysTest, ValuesOutsideARangeAreClampedOrSnapped)
{
    struct Case {
        const char* section;
        const char* key;
        const char* text;
        double expected;
    };
    // A clamp takes the nearer bound, so 5000 corpses become 2000 and -5 become 0. A snap goes
    // down to the next allowed size, so 3000 gives 2048 and 1536 gives 1024, but a value below the
    // smallest is raised to it: 100 gives 128 for iReflectionsTextureSize. The text "abc" gives 2
    // for iNumPlayersLimit, as "0" does, and not the default 250. The smallest int32_t is among
    // the rows because arithmetic on it can overflow.
    const Case cases[] = {
        {"Battle", "iMaxNumCorpses", "-5", 0},
        {"Battle", "iMaxNumCorpses", "5000", 2000},
        {"Battle", "iMaxNumCorpses", "1234", 1234},
        {"Battle", "fFirstPersonFieldOfView", "120", 100},
        {"Battle", "fFirstPersonFieldOfView", "wide", 55},
        {"Battle", "fMissileDamageSpeedPower", "0.5", 1},
        {"Battle", "fMissileDamageSpeedPower", "3", 2},
        {"Battle", "fBattleSize", "12", 10},
        {"Battle", "fBattleSize", "-1", 0},
        {"Battle", "iCombatSpeed", "9", 4},
        {"ShadowMap", "iShadowMapTextureSize", "3000", 2048},
        {"ShadowMap", "iShadowMapTextureSize", "1536", 1024},
        {"ShadowMap", "iShadowMapTextureSize", "100000", 8192},
        {"ShadowMap", "iShadowMapTextureSize", "-1", 256},
        {"ShadowMap", "iShadowMapTextureSize", "-2147483648", 256},
        {"Graphics", "iAnisotropicFiltering", "3", 2},
        {"Graphics", "iAnisotropicFiltering", "6", 4},
        {"Graphics", "iAnisotropicFiltering", "12", 8},
        {"Graphics", "iAnisotropicFiltering", "1", 0},
        {"Graphics", "iShaderQuality", "7", 3},
        {"Graphics", "iTextureQuality", "-4", 0},
        {"Graphics", "fGamma", "1", 1.5},
        {"Graphics", "fGamma", "3", 2.5},
        {"Graphics", "iPreset", "7", 4},
        {"Reflections", "iReflectionsTextureSize", "100", 128},
        {"Reflections", "iReflectionsTextureSize", "3072", 2048},
        {"Reflections", "iReflectionsMipFilter", "3", 2},
        {"FakeCharacterShadows", "iFakeCharacterShadowTextureSize", "96", 64},
        {"PostFx", "iFxaa", "9", 3},
        {"PostFx", "iHighDynamicRange", "-1", 0},
        {"BattleAi", "iReduceBattleAi", "5", 2},
        {"CampaignAi", "iReduceCampaignAi", "5", 2},
        {"Scene", "fCharacterDetail", "1.5", 1},
        {"General", "iLuaTimeBudgetMs", "0", 10},
        {"General", "iLuaTimeBudgetMs", "99999999", 600000},
        {"General", "iLuaMemoryLimitMB", "1", 16},
        {"General", "iLuaMemoryLimitMB", "2048", 2048},
        {"ParticleSystems", "fParticleSystemDegradeDistance", "5", 10},
        {"ParticleSystems", "fParticleSystemDegradeDistance", "100", 60},
        {"ParticleSystems", "iParticleSystemMaxNumMeshVertices", "100000", 65536},
        {"Flora", "iFloraLod", "4", 3},
        {"Flora", "iFloraShadows", "3", 2},
        {"Network", "iNumPlayersLimit", "abc", 2},
        {"Network", "iNumPlayersLimit", "0", 2},
        {"Network", "iNumPlayersLimit", "2000", 1000},
        {"Network", "iMultiplayerEventForAnnounce", "200", 127},
        {"Network", "iMultiplayerEventForAnnounce", "-3", 0},
        {"Sound", "fSoundVolume", "1.5", 1},
        {"Sound", "fMusicVolume", "-0.5", 0},
        {"Font", "fScale", "3", 1.5},
        {"Input", "fMouseSensitivity", "2", 1},
        {"Messages", "iMultiplayerKills", "6", 4},
        {"General", "iScreenshotFormat", "4", 3},
        {"Profiling", "iFlushInterval", "0", 0},
        {"Battle", "iBattleSizeMax", "99999", 99999},  // no range
    };
    // Several rows set the same key, so each starts from an empty store and default settings. The
    // results are compared exactly, which works because the expected fractions, 1.5 and 2.5, have
    // exact float forms.
    for (const Case& c : cases) {
        config_store.clear();
        restore_default_settings();
        EXPECT_EQ(read_one(c.section, c.key, c.text), c.expected) << c.section << "/" << c.key << " = " << c.text;
    }
}

TEST_F(ConfigKeysTest, DerivedSettingsFollowTheirKeys)
{
    struct Case {
        const char* file;
        int32_t agent_values;
        int32_t team_records;
    };
    // The counts come from the corrected value and not from the text: a limit of 1 is raised to 2
    // and gives 3 records, and 5000 is cut to 1000 and gives 1001. Crouching adds one agent value,
    // 28 to 29, and 0 reads as false.
    const Case cases[] = {
        {"", 28, 251},
        {"[Battle]\nbCanCrouch=true\n", 29, 251},
        {"[Battle]\nbCanCrouch=0\n", 28, 251},
        {"[Network]\niNumPlayersLimit=1\n", 28, 3},
        {"[Network]\niNumPlayersLimit=5000\n", 28, 1001},
    };
    for (const Case& c : cases) {
        config_store.clear();
        restore_default_settings();
        read_config_keys(write_home_file("derived.ini", c.file).c_str());
        EXPECT_EQ(settings::agent_replicated_value_count, c.agent_values) << c.file;
        EXPECT_EQ(settings::team_record_count, c.team_records) << c.file;
    }
}

TEST_F(ConfigKeysTest, EveryKindReadsItsTextForm)
{
    read_config_keys(write_home_file("kinds.ini", "[Battle]\nvStickItemToLeftHandOffset=0.1,0.2\n"
                                                  "uBannerOutlineColorEnemy=ABCDEF\n"
                                                  "[Campaign]\nvMapCameraMinPosition=-100\n"
                                                  "[DedicatedServer]\ncLogSeparatorChar=;x\nvConsoleWindowSize=800\n"
                                                  "vConsoleWindowPosition=10,20\n"
                                                  "[Network]\nsRCONServerPassword=\nbFastDLUrl=http://fast.example/dl\n"
                                                  "[Log]\nsLogPath=\n")
                         .c_str());
    // The text has two numbers for three components, so the first fills all of them and 0.2 is
    // dropped. The single -100 and 800 spread over both components in the same way, while the
    // complete pair 10,20 keeps its 20.
    EXPECT_EQ(settings::battle.vStickItemToLeftHandOffset.x, 0.1f);
    EXPECT_EQ(settings::battle.vStickItemToLeftHandOffset.y, 0.1f);
    EXPECT_EQ(settings::battle.vStickItemToLeftHandOffset.z, 0.1f);
    EXPECT_EQ(settings::battle.uBannerOutlineColorEnemy, 0xABCDEFu);
    EXPECT_EQ(settings::campaign.vMapCameraMinPosition.x, -100.0f);
    EXPECT_EQ(settings::campaign.vMapCameraMinPosition.y, -100.0f);
    // Only the first character counts, and a semicolon at the start of a value does not begin a
    // comment.
    EXPECT_EQ(settings::dedicated_server.cLogSeparatorChar, ';');
    EXPECT_EQ(settings::dedicated_server.vConsoleWindowSize.x, 800);
    EXPECT_EQ(settings::dedicated_server.vConsoleWindowSize.y, 800);
    EXPECT_EQ(settings::dedicated_server.vConsoleWindowPosition.y, 20);
    EXPECT_STREQ(settings::network.bFastDLUrl.c_str(), "http://fast.example/dl");
    EXPECT_TRUE(settings::log.sLogPath.empty());  // present and empty: the default is not used

    config_store.clear();
    read_config_keys(write_home_file("char.ini", "[DedicatedServer]\ncLogSeparatorChar=\n").c_str());
    // An empty text gives the zero character rather than the default comma.
    EXPECT_EQ(settings::dedicated_server.cLogSeparatorChar, '\0');
}

TEST_F(ConfigKeysTest, LaterFilesOverrideAndAMissingFileReappliesRanges)
{
    read_config_keys(write_home_file("user.ini", "[Battle]\niMaxNumCorpses=100\niMaxNumRagdolls=20\n").c_str());
    read_config_keys(write_home_file("module.ini", "[Battle]\niMaxNumRagdolls=30\n").c_str());
    EXPECT_EQ(settings::battle.iMaxNumCorpses, 100);
    EXPECT_EQ(settings::battle.iMaxNumRagdolls, 30);

    // A key with no entry keeps its setting, whose range still applies.
    settings::battle.iMaxNumCorpses = 4000;  // has an entry: read again from the store
    settings::graphics.iShaderQuality = 9;   // has none: the setting is the default
    // Reading a missing file still runs over the keys: 4000 is replaced by the stored 100, and 9,
    // which has no entry to go back to, is clamped to 3.
    read_config_keys(home_path("missing.ini").c_str());
    EXPECT_EQ(settings::battle.iMaxNumCorpses, 100);
    EXPECT_EQ(settings::graphics.iShaderQuality, 3);
}

TEST_F(ConfigKeysTest, TheLogReceivesItsSettings)
{
    // Keys from four sections feed the one settings struct of the log, and the test makes no call
    // other than read_config_keys() to pass them on.
    read_config_keys(write_home_file("log.ini", "[DedicatedServer]\nbAdvancedLogFormat=true\n"
                                                "[General]\nbEditMode=true\nbSuppressWarnings=true\n"
                                                "bSuppressPerformanceWarnings=true\nbSuppressScriptErrors=true\n"
                                                "[Log]\nsLogPath=my_log.txt\nbAutoFlushLog=false\nbBackupOnExit=false\n"
                                                "sStoredLogDirectory=Old\niMaxNumStoredLogs=7\n"
                                                "[Threads]\nbThreadedLogger=false\n")
                         .c_str());
    const core::LogSettings& log = core::log_settings();
    EXPECT_TRUE(log.advanced_format);
    EXPECT_TRUE(log.edit_mode);
    EXPECT_TRUE(log.suppress_warnings);
    EXPECT_TRUE(log.suppress_performance_warnings);
    EXPECT_TRUE(log.suppress_script_errors);
    EXPECT_STREQ(log.log_path.c_str(), "my_log.txt");
    EXPECT_FALSE(log.auto_flush);
    EXPECT_FALSE(log.backup_on_exit);
    EXPECT_STREQ(log.stored_log_directory.c_str(), "Old");
    EXPECT_EQ(log.max_stored_logs, 7);
    EXPECT_FALSE(log.threaded);
}

}  // namespace zyn::config
