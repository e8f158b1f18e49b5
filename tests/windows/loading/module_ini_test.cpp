// module.ini: cleaning, the keys handled always, the option keys written
// into the module's settings and module_config.ini, and the end steps; the
// resource files go to the real resource manager, which names each in the log.

#include "windows/loading/module_ini.h"

#include "app/app_fixture.h"
#include "config/battle_settings.h"
#include "config/config_key.h"
#include "config/config_store.h"
#include "core/user/user_paths.h"
#include "platform/fs/file_system.h"
#include "windows/loading/module_ini_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zyn::windows {

namespace {

// Runs a module.ini text through the loading stages and checks what comes out at the far end. A
// test writes its input files into the game folder, load_module_ini reads the game variables and
// then passes the cleaned lines to ModuleIni by index, and the results are read from
// module_versions(), the settings, module_config.ini and the log. The order matters: game
// variables come before module.ini, and the lines go in ascending order because the call for the
// last one also runs the end steps. Versions, settings and the selected module are shared state,
// so a test sets the flags it depends on before it loads.
class ModuleIniTest : public app::AppFixture {
protected:
    void SetUp() override
    {
        app::AppFixture::SetUp();
        // Written before make_application so that Mod is there to be selected; the assertion below
        // stops the test if another module was chosen, since the paths used later name Mod.
        write_game_file("Modules/Mod/module.ini", "");
        make_application();
        ASSERT_STREQ(core::module_selection().current_module_name.c_str(), "Mod");
    }

    // Stage 1 and stage 2 of loading: game variables and module_config.ini,
    // then every line one by one.
    void load_module_ini(const std::string& text)
    {
        write_game_file("Modules/Mod/module.ini", text);
        config::load_game_variables();
        ModuleIni ini;
        ini.read_module_ini();
        const int32_t count = static_cast<int32_t>(ini.module_ini_lines.size());
        // With no lines the loop would make no call and the end steps would not run. Index -1
        // equals count - 1 when count is 0, so it takes the place of the last line.
        if (count == 0)
            ini.process_module_ini_line(-1);
        for (int32_t i = 0; i < count; ++i)
            ini.process_module_ini_line(i);
    }

    std::string module_config() const
    {
        // A missing file reads as an empty string, so a search for a key fails as it should, but a
        // check that a key is absent also passes when nothing was written.
        return platform::read_file(core::get_module_documents_path(core::EngineString("module_config.ini")).c_str())
            .value_or("");
    }
};

TEST(ModuleIniLinesTest, CleaningAndSplitting)
{
    const std::vector<core::EngineString> lines = {core::EngineString("load_resource = foo # comment"),
                                                   core::EngineString("   # only a comment"), core::EngineString(""),
                                                   core::EngineString("  key_only  "), core::EngineString("a = b = c")};
    const std::vector<core::EngineString> cleaned = clean_module_ini_lines(lines);
    // Five lines go in and three come out: the comment-only line and the empty one are dropped,
    // and the order of the rest is kept.
    ASSERT_EQ(cleaned.size(), 3u);
    EXPECT_STREQ(cleaned[0].c_str(), "load_resource = foo");
    core::EngineString key, value;
    split_module_ini_line(cleaned[0], key, value);
    EXPECT_STREQ(key.c_str(), "load_resource");
    EXPECT_STREQ(value.c_str(), "foo");
    // key and value still hold the parts of the line before, so a line without an equals sign must
    // empty value rather than leave "foo" in it.
    split_module_ini_line(cleaned[1], key, value);
    EXPECT_STREQ(key.c_str(), "key_only");
    EXPECT_STREQ(value.c_str(), "");
    // The split is at the first equals sign; later ones belong to the value, which matters for
    // values such as web addresses with a query.
    split_module_ini_line(cleaned[2], key, value);
    EXPECT_STREQ(value.c_str(), "b = c");
}

TEST(ModuleIniOptionsTest, EveryOptionNamesAConfigurationKeyOfItsKind)
{
    int32_t count = 0;
    const ModuleIniOption* options = module_ini_options(count);
    EXPECT_EQ(count, 136);
    for (int32_t i = 0; i < count; ++i) {
        const ModuleIniOption& option = options[i];
        // Points at a key inside the sections and is used after both loops, so the sections must
        // outlive the walk over them.
        const config::ConfigKey* found = nullptr;
        for (const config::ConfigSection& section : config::config_sections()) {
            if (std::string_view(section.name) != option.section)
                continue;
            for (const config::ConfigKey& key : section.keys) {
                if (std::string_view(key.name) == option.config_key)
                    found = &key;
            }
        }
        // Stops the test here because found is dereferenced below.
        ASSERT_NE(found, nullptr) << option.ini_key;
        // The numbers are positions of the alternatives in the key's setting, so reordering those
        // alternatives means changing them here too. No option kind maps to position 1, so an
        // option naming such a key fails the check.
        const size_t expected_kind = option.kind == ModuleIniOptionKind::Int     ? 0
                                     : option.kind == ModuleIniOptionKind::Float ? 2
                                     : option.kind == ModuleIniOptionKind::Bool  ? 3
                                                                                 : 4;
        EXPECT_EQ(found->setting.index(), expected_kind) << option.ini_key;
    }
}

TEST_F(ModuleIniTest, ResourceAndVersionLinesAndOptionsReachModuleConfig)
{
    // The length is given because the text holds zero bytes; without it the string would end at
    // the first of them and the file would have one byte instead of seven.
    write_game_file("Modules/Mod/Resource/qux.brf", std::string("\x03\0\0\0end", 7));  // a file of nothing
    // Several lines probe the reading rules: a trailing comment, a number followed by letters,
    // powers beyond both ends of their range, two spellings of one key, and a key with a capital
    // letter.
    load_module_ini("load_resource = foo # comment\n# only a comment\nload_mod_resource = bar\n"
                    "load_resource_nofast = baz\nload_module_resource = qux\n"
                    "module_version = 12abc\ncompatible_with_kaldrin = True\n"
                    "missile_damage_speed_power = 3\nmelee_damage_speed_power = 0.5\nhas_tutorial = true\n"
                    "can_crouch = 1\nbattle_size_min = 40\nmodule_download_url = http://example.test/m\n"
                    "damage_interrupt_attack_threshold = 1\ndamage_interrupt_attack_treshold = 2\n"
                    "mission_object_prune_time = 45\nnetwork_compatible = 0\nmap_min_y = -120\n"
                    "Missile_damage_speed_power = 1.5\nunknown_key = 1\n");
    // The number is read up to the first character that is not a digit, so 12abc gives 12.
    EXPECT_EQ(module_versions().module_version, 12);
    EXPECT_TRUE(module_versions().compatible_with_kaldrin);

    const std::string config = module_config();
    // The power 3 comes out as 2 and 0.5 as 1. The capitalised line's 1.5 does not replace the 2,
    // so key names are case-sensitive. The word true leaves bHasTutorial false while 1 turns
    // bCanCrouch on. Both threshold spellings write one key and the later 2 wins; one prune time
    // fills two keys; network_compatible = 0 is stored inverted; and map_min_y changes y alone,
    // leaving x at -180.
    for (const char* line :
         {"fMissileDamageSpeedPower=2.000000", "fMeleeDamageSpeedPower=1.000000", "bHasTutorial=false",
          "bCanCrouch=true", "iBattleSizeMin=40", "sModuleDownloadUrl=http://example.test/m",
          "fInterruptThreshold=2.000000", "fBrokenShieldPruneTime=45.000000", "fMissileItemPruneTime=45.000000",
          "bBreakKaldrinCompatibility=true", "vMapCameraMinPosition=-180.000000,-120.000000",
          "vStickItemToLeftHandOffset=0.000000,0.000000,0.000000"})
        EXPECT_NE(config.find(line), std::string::npos) << line << "\n" << config;
    // The configuration was read again from the file.
    EXPECT_FLOAT_EQ(config::settings::battle.fMissileDamageSpeedPower, 2.0f);
    EXPECT_TRUE(config::settings::battle.bCanCrouch);

    // Shared files come from CommonRes, the module's own from its Resource folder.
    const std::string log = log_text();
    // foo, bar and baz have no file, so each is announced and then reported as failed; qux exists
    // and goes on to being read. Both spellings of the module resource key log the same words.
    EXPECT_TRUE(appear_in_order(log, {"Loading resource foo\r\n", "Unable to load resource file foo\r\n",
                                      "Loading module resource bar\r\n", "Unable to load resource file bar\r\n",
                                      "Loading resource baz\r\n", "Unable to load resource file baz\r\n",
                                      "Loading module resource qux\r\n",
                                      "Reading resource file Modules\\Mod\\Resource\\qux.brf"}))
        << log;
    EXPECT_EQ(log.find("not compatible with Kaldrin"), std::string::npos);
}

TEST_F(ModuleIniTest, OptionsOffChangeOnlyResourcesAndVersions)
{
    // Must be off before the load, because the lines are handled during it.
    config::settings::general.bLoadModuleIniOptions = false;
    load_module_ini("compatible_with_kaldrin = 1\nload_resource = off_foo\ncompatible_multiplayer_version_no = 9\n"
                    "can_crouch = 1\n");
    EXPECT_EQ(module_versions().compatible_multiplayer_version_no, 9);
    EXPECT_EQ(module_config().find("bCanCrouch"), std::string::npos);
    // Backs up the check above, which a missing file would also satisfy: no option reached the
    // module's settings either.
    EXPECT_TRUE(config::module_settings().sections().empty());
    EXPECT_NE(log_text().find("Unable to load resource file off_foo\r\n"), std::string::npos);
}

TEST_F(ModuleIniTest, EmptyModuleIniStillRunsTheEndStepsAndLoadsCompatibilityResources)
{
    // Lies in the game folder, not in the module's, and its comment and blank line must be skipped
    // like those of module.ini.
    write_game_file("kaldrin_compatibility.ini",
                    "# compatibility\nload_resource = compat_a\n\nload_resource = compat_b\n");
    // The versions are shared and this module.ini has no line that sets the flag, so it is put to
    // false by hand.
    module_versions().compatible_with_kaldrin = false;
    load_module_ini("# nothing but a comment\n");
    // No line in this module.ini sets the number.
    EXPECT_EQ(module_versions().compatible_multiplayer_version_no, 1157);
    const std::string log = log_text();
    EXPECT_TRUE(
        appear_in_order(log,
                        {"Module is not compatible with Kaldrin, module will load all new compatibility resources.",
                         "Loading compatibility resources:", "Loading resource compat_a\r\n",
                         "Unable to load resource file compat_a\r\n", "Loading resource compat_b\r\n",
                         "Unable to load resource file compat_b\r\n"}))
        << log;
}

TEST_F(ModuleIniTest, MissingCompatibilityFileIsLoggedAndLoadingGoesOn)
{
    module_versions().compatible_with_kaldrin = false;
    // A single line is also the last one, so its call runs the end steps, with no
    // kaldrin_compatibility.ini to find.
    load_module_ini("module_version = 2\n");
    EXPECT_NE(log_text().find("Could not load compatibility resources!"), std::string::npos);
    EXPECT_NE(module_config().find("[Battle]"), std::string::npos);  // the end steps went on
}

TEST_F(ModuleIniTest, EndStepsRunWithTheLastLineOnly)
{
    // Goes through the steps by hand instead of load_module_ini, so that the state between two
    // lines can be looked at.
    write_game_file("Modules/Mod/module.ini", "compatible_with_kaldrin = 1\nload_resource = a\nload_resource = b\n");
    config::load_game_variables();
    ModuleIni ini;
    ini.read_module_ini();
    // Three lines make index 2 the last; with another count the checks below would look at the
    // wrong moment.
    ASSERT_EQ(ini.module_ini_lines.size(), 3u);
    const std::string config_path = core::get_module_documents_path(core::EngineString("module_config.ini")).c_str();
    ini.process_module_ini_line(0);
    ini.process_module_ini_line(1);
    EXPECT_FALSE(platform::file_exists(config_path));  // no end step yet
    ini.process_module_ini_line(2);
    EXPECT_TRUE(platform::file_exists(config_path));
}

TEST_F(ModuleIniTest, GameVariablesOfTheDefaultModuleAndThenTheModule)
{
    write_game_file("Modules/Vorland/game_variables.txt", "shared = vorland\nonly_default = 1\n");
    write_game_file("Modules/Mod/game_variables.txt",
                    "shared = module\nmusket_left_hand_y_dif = -0.5\ncolor = 0xFF102030\n");
    // The default module's file is read first and Mod's on top of it: shared is replaced, while
    // only_default survives because Mod does not mention it.
    config::load_game_variables();
    EXPECT_STREQ(config::game_variables().find(std::string_view("shared"))->second.c_str(), "module");
    EXPECT_EQ(config::game_variables().count(std::string_view("only_default")), 1u);
    EXPECT_EQ(config::get_game_variable_hex("color"), 0xFF102030u);
    EXPECT_EQ(config::get_game_variable_hex("missing"), 0u);
    // The fallback 9.0 must not appear, as the variable is present.
    EXPECT_FLOAT_EQ(config::get_game_variable_float("musket_left_hand_y_dif", 9.0f), -0.5f);
    // The variable also feeds a setting: -0.5 becomes the y of the offset, with x and z at zero.
    const config::ConfigEntry* offset = config::module_settings().find("Battle", "vStickItemToLeftHandOffset");
    ASSERT_NE(offset, nullptr);
    EXPECT_STREQ(offset->text.c_str(), "0.000000,-0.500000,0.000000");

    // The default module itself reads only its own file, once.
    core::module_selection().current_module_name = "Vorland";
    // Name and path are changed together, so that both describe the same module.
    core::module_selection().module_path = "Modules\\Vorland\\";
    config::load_game_variables();
    EXPECT_STREQ(config::game_variables().find(std::string_view("shared"))->second.c_str(), "vorland");
    // Two entries, shared and only_default: color and the musket variable from Mod are gone, so a
    // load starts from an empty table.
    EXPECT_EQ(config::game_variables().size(), 2u);
}

}  // namespace

}  // namespace zyn::windows
