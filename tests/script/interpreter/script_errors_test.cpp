/*
 * Exercises the checks on ids, file paths, the extended protocol and the network buffer. A failing
 * check returns false, or null for the buffer, and normally writes a SCRIPT ERROR line to the log
 * and the screen and sets g_script_error_flag. The fixture supplies the record counts and string
 * tables that ids are compared against, so a test that changes the counts, the network mode or the
 * sound switches changes how the same id is treated. Lines pile up in the log, which is why it is
 * cleared between cases.
 */
#include <gtest/gtest.h>

#include <functional>

#include "config/application_settings.h"
#include "core/context/game_context.h"
#include "core/files/text_file_reader.h"
#include "script/interpreter/script_errors.h"
#include "script/loading/module_strings.h"
#include "script/script_fixture.h"
#include "script/triggers/trigger_context.h"

namespace zyn::script {

namespace {

class ScriptErrorsTest : public ScriptTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, then the counts are put in place on top of it.
        ScriptTest::SetUp();
        ScriptRecordCounts& counts = script_record_counts();
        // Three of each kind makes 0 to 2 the valid ids and 3 the first one past the end.
        counts = {.sounds = 3,
                  .music_tracks = 3,
                  .map_icons = 3,
                  .party_templates = 3,
                  .item_kinds = 3,
                  .scene_prop_kinds = 3,
                  .menus = 3,
                  .tableau_materials = 3,
                  .meshes = 3,
                  .post_effects = 3,
                  .mission_templates = 3,
                  .presentations = 3,
                  .animations = 3,
                  .particle_system_kinds = 3,
                  .skins = 3,
                  .factions = 3,
                  .troops = 3,
                  .scenes = 3,
                  .quests = 3,
                  .info_pages = 3};
        core::TextFileReader reader;
        // A count followed by three pairs of words, which gives string ids 0 to 2; the quick
        // strings below use the same text.
        open_text(reader, "3 a x b y c z");
        read_module_strings(reader);
        core::TextFileReader quick;
        open_text(quick, "3 a x b y c z");
        read_quick_strings(quick);
    }
};

// Each check with a valid id and its first invalid ones (a count of 3). The
// checks of the game's objects are the operations' (tests/operations/checks/id_checks_test.cpp).
TEST_F(ScriptErrorsTest, IdChecksAnswerAndReport)
{
    // check_team_id refuses its ids in single player, so its row in the table needs a multiplayer
    // mode.
    core::game_context().network_mode = core::NetworkMode::hosted_server;
    struct Case {
        const char* message;
        // std::function lets plain check functions and the lambdas that bind a second argument
        // share one table.
        std::function<bool(int32_t)> check;
        int32_t valid;
        std::vector<int32_t> invalid;
    };
    // Most limits come from the counts of 3 in SetUp. Registers and string registers end at 127,
    // item modifiers at 42 and teams at 1, limits which those counts do not include. With the
    // literal tag, a string operand's id is the number of a string register.
    const Case cases[] = {
        {"Invalid Script Parameter ID: %d", [](int32_t id) { return check_script_param_id(id, 3); }, 2, {3, -1}},
        {"Invalid Register ID: %d", check_register_id, 127, {128, -1}},
        {"Invalid Faction ID: %d", check_faction_id, 2, {3, -1}},
        {"Invalid Troop ID: %d", check_troop_id, 2, {3, -1}},
        {"Invalid Scene ID: %d", check_scene_id, 2, {3, -1}},
        {"Invalid Quest ID: %d", check_quest_id, 2, {3, -1}},
        {"Invalid Info_page ID: %d", check_info_page_id, 2, {3, -1}},
        {"Invalid Sound ID: %d", check_sound_id, 2, {3, -1}},
        {"Invalid Track ID: %d", check_track_id, 2, {3, -1}},
        {"Invalid Map Icon ID: %d", check_map_icon_id, 2, {3, -1}},
        {"Invalid Party Template ID: %d", check_party_template_id, 2, {3, -1}},
        {"Invalid Item Kind ID: %d", check_item_kind_id, 2, {3, -1}},
        {"Invalid Item Modifier ID: %d", check_item_modifier_id, 42, {43, -1}},
        {"Invalid Scene_prop ID: %d", check_scene_prop_id, 2, {3, -1}},
        {"Invalid Menu ID: %d", check_menu_id, 2, {3, -1}},
        {"Invalid String ID: %d", [](int32_t id) { return check_string_operand_id(id, kTagModuleString); }, 2, {3, -1}},
        {"Invalid Quick String ID: %d",
         [](int32_t id) { return check_string_operand_id(id, kTagQuickString); },
         2,
         {3, -1}},
        {"Invalid String Register ID: %d",
         [](int32_t id) { return check_string_operand_id(id, kTagLiteral); },
         127,
         {128, -1}},
        {"Invalid Tableau ID: %d", check_tableau_id, 2, {3, -1}},
        {"Invalid Mesh ID: %d", check_mesh_id, 2, {3, -1}},
        {"Invalid Post Effect ID: %d", check_post_effect_id, 2, {3, -1}},
        {"Invalid Mission Template ID: %d", check_mission_template_id, 2, {3, -1}},
        {"Invalid Presentation ID: %d", check_presentation_id, 2, {3, -1}},
        {"Invalid Animation ID: %d", check_animation_id, 2, {3, -1}},
        {"Invalid particle_system ID: %d", check_particle_system_id, 2, {3, -1}},
        {"Invalid Team ID: %d", check_team_id, 1, {2, -1}},
        {"Invalid Skin ID: %d", check_skin_id, 2, {3, -1}},
    };
    for (const Case& c : cases) {
        clear_log();
        EXPECT_TRUE(c.check(c.valid)) << c.message;
        // Passing is silent: a check that returned true but still logged would fail here.
        EXPECT_TRUE(log_lines().empty()) << c.message;
        for (int32_t id : c.invalid) {
            clear_log();
            g_script_error_flag = false;
            EXPECT_FALSE(c.check(id)) << c.message << " " << id;
            char expected[128];
            // The message is the row's format filled with the bad id, so 3 against the troops
            // gives Invalid Troop ID: 3.
            std::snprintf(expected, sizeof expected, c.message, id);
            EXPECT_EQ(log_lines(), std::vector<std::string>{std::string("SCRIPT ERROR: ") + expected});
            EXPECT_EQ(screen_lines(), std::vector<std::string>{std::string("SCRIPT ERROR: ") + expected});
            EXPECT_TRUE(g_script_error_flag) << c.message;
        }
    }
}

TEST_F(ScriptErrorsTest, SinglePlayerHasNoTeams)
{
    core::game_context().network_mode = core::NetworkMode::single_player;
    // Id 1 passes on a hosted server; here the mode alone makes it fail and be reported.
    EXPECT_FALSE(check_team_id(0));
    EXPECT_FALSE(check_team_id(1));
    EXPECT_EQ(log_lines(),
              (std::vector<std::string>{"SCRIPT ERROR: Invalid Team ID: 0", "SCRIPT ERROR: Invalid Team ID: 1"}));
}

TEST_F(ScriptErrorsTest, SoundAndTrackChecksAreQuietWhileSoundIsOff)
{
    struct Case {
        bool sound;
        bool music;
        size_t sound_lines;
        size_t track_lines;
    };
    // A track report needs both switches on, a sound report the sound switch alone: with sound on
    // and music off, sound id 3 is logged and track id 3 is not. The switches affect the report,
    // never the answer, which is false in all four cases.
    const Case cases[] = {{true, true, 1, 1}, {false, true, 0, 0}, {true, false, 1, 0}, {false, false, 0, 0}};
    for (const Case& c : cases) {
        sound::sound_switches() = {.sound = c.sound, .music = c.music};
        clear_log();
        EXPECT_FALSE(check_sound_id(3));
        EXPECT_EQ(log_lines().size(), c.sound_lines);
        clear_log();
        EXPECT_FALSE(check_track_id(3));
        EXPECT_EQ(log_lines().size(), c.track_lines);
    }
}

TEST_F(ScriptErrorsTest, OtherStringTagsAlwaysPass)
{
    // With tags 5 and 17 the id is not held against a string table, so neither 100000 nor -1 is
    // refused.
    EXPECT_TRUE(check_string_operand_id(100000, 5));
    EXPECT_TRUE(check_string_operand_id(-1, 17));
    EXPECT_TRUE(log_lines().empty());
}

TEST_F(ScriptErrorsTest, SuppressedErrorsStillFail)
{
    core::log_settings().suppress_script_errors = true;
    // Suppression silences the report and leaves the flag alone, but the caller still gets false
    // and can tell that the id is bad.
    EXPECT_FALSE(check_troop_id(9));
    EXPECT_TRUE(log_lines().empty());
    EXPECT_TRUE(screen_lines().empty());
    EXPECT_FALSE(g_script_error_flag);
}

TEST_F(ScriptErrorsTest, ChecksWithoutAGameFail)
{
    // Default counts stand for having no records at all, which puts even id 0 out of range.
    script_record_counts() = ScriptRecordCounts();
    EXPECT_FALSE(check_troop_id(0));
    EXPECT_FALSE(check_faction_id(0));
}

TEST_F(ScriptErrorsTest, FilePaths)
{
    struct Case {
        const char* path;
        bool valid;
        const char* result;
        const char* message;
    };
    // Surrounding spaces and leading dots are dropped, but not over and over until none is left:
    // the path space, dot, space, dot, x loses its first dot and the spaces around it and keeps
    // the second dot. A path made of dots or spaces alone ends up empty and gets its own message.
    // Separators and the other listed characters are refused, not removed.
    const Case cases[] = {
        {"save.txt", true, "save.txt", nullptr},
        {"  ..name  ", true, "name", nullptr},
        {".hidden", true, "hidden", nullptr},
        {" . .x", true, ".x", nullptr},
        {"dir\\file", false, "", "SCRIPT ERROR: invalid character in file path"},
        {"a/b", false, "", "SCRIPT ERROR: invalid character in file path"},
        {"c:", false, "", "SCRIPT ERROR: invalid character in file path"},
        {"<>|?*\"", false, "", "SCRIPT ERROR: invalid character in file path"},
        {"...", false, "", "SCRIPT ERROR: invalid empty file path"},
        {"   ", false, "", "SCRIPT ERROR: invalid empty file path"},
        {"", false, "", "SCRIPT ERROR: invalid empty file path"},
    };
    for (const Case& c : cases) {
        clear_log();
        // The check rewrites the string in place, so the case text is copied first.
        core::EngineString path(c.path);
        EXPECT_EQ(check_file_path(path), c.valid) << c.path;
        if (c.valid) {
            EXPECT_EQ(path, c.result) << c.path;
            EXPECT_TRUE(log_lines().empty()) << c.path;
        } else {
            EXPECT_EQ(log_lines(), std::vector<std::string>{c.message}) << c.path;
        }
    }
}

// The Lua stack index check is the extension's (tests/extension/lua/lua_stack_operations_test.cpp).
TEST_F(ScriptErrorsTest, ExtendedProtocolAndNetworkBuffer)
{
    // The settings are shared by the whole process, so the old value is put back below. EXPECT
    // rather than ASSERT keeps a failed comparison from leaving the test before that.
    const bool saved = config::settings::network.bBreakKaldrinCompatibility;
    config::settings::network.bBreakKaldrinCompatibility = false;
    EXPECT_FALSE(check_extended_protocol());
    config::settings::network.bBreakKaldrinCompatibility = true;
    EXPECT_TRUE(check_extended_protocol());
    config::settings::network.bBreakKaldrinCompatibility = saved;

    // Without a message in the trigger context the getter reports and returns null. The log
    // compared next holds both failures in order; the protocol check that passed added no line.
    EXPECT_EQ(get_network_buffer(), nullptr);
    EXPECT_EQ(log_lines(), (std::vector<std::string>{
                               "SCRIPT ERROR: Operation requires bBreakKaldrinCompatibility=true in config",
                               "SCRIPT ERROR: attempting to get data from uninitialized network buffer",
                           }));

    // The message the code running the script hands it.
    clear_log();
    // The address is made up and must not be dereferenced; the test compares the pointer alone.
    wire::BitStream* const message = reinterpret_cast<wire::BitStream*>(0x10);
    trigger_context().network_message = message;
    EXPECT_EQ(get_network_buffer(), message);
    // Taken out again so that the made-up pointer does not stay in the shared context.
    trigger_context().network_message = nullptr;
    EXPECT_TRUE(log_lines().empty());
}

}  // namespace

}  // namespace zyn::script
