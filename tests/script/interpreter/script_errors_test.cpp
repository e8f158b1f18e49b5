#include <gtest/gtest.h>

#include <functional>

#include "config/application_settings.h"
#include "core/context/game_context.h"
#include "core/files/text_file_reader.h"
#include "script/interpreter/script_errors.h"
#include "script/loading/module_strings.h"
#include "script/script_fixture.h"
#include "script/triggers/trigger_context.h"
#include "script/triggers/trigger_targets.h"

namespace zyn::script {

namespace {

class ScriptErrorsTest : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        ScriptRecordCounts& counts = script_record_counts();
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
        m_host.parties = {0, 2};
        m_host.overlays = 3;
        m_host.agent_slots = 3;
        m_host.agents = {0, 2};
        m_host.object_slots = 3;
        m_host.objects = {0, 2};
        m_host.live_missile = 2;
        m_host.connected_players = {0, 2};
        core::TextFileReader reader;
        open_text(reader, "3 a x b y c z");
        read_module_strings(reader);
        core::TextFileReader quick;
        open_text(quick, "3 a x b y c z");
        read_quick_strings(quick);
    }
};

// Each check with a valid id and its first invalid ones (a count of 3, the
// ids 0 and 2 live where liveness counts).
TEST_F(ScriptErrorsTest, IdChecksAnswerAndReport)
{
    core::game_context().network_mode = core::NetworkMode::hosted_server;
    struct Case {
        const char* message;
        std::function<bool(int32_t)> check;
        int32_t valid;
        std::vector<int32_t> invalid;
    };
    const Case cases[] = {
        {"Invalid Script Parameter ID: %d", [](int32_t id) { return check_script_param_id(id, 3); }, 2, {3, -1}},
        {"Invalid Register ID: %d", check_register_id, 127, {128, -1}},
        {"Invalid Overlay ID: %d", check_overlay_id, 2, {3, -1}},
        {"Invalid Party ID: %d", check_party_id, 2, {1, 3, -1}},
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
        {"Invalid Quick String ID: %d", [](int32_t id) { return check_string_operand_id(id, kTagQuickString); }, 2,
         {3, -1}},
        {"Invalid String Register ID: %d", [](int32_t id) { return check_string_operand_id(id, kTagLiteral); }, 127,
         {128, -1}},
        {"Invalid Tableau ID: %d", check_tableau_id, 2, {3, -1}},
        {"Invalid Mesh ID: %d", check_mesh_id, 2, {3, -1}},
        {"Invalid Post Effect ID: %d", check_post_effect_id, 2, {3, -1}},
        {"Invalid Mission Template ID: %d", check_mission_template_id, 2, {3, -1}},
        {"Invalid Presentation ID: %d", check_presentation_id, 2, {3, -1}},
        {"Invalid Animation ID: %d", check_animation_id, 2, {3, -1}},
        {"Invalid particle_system ID: %d", check_particle_system_id, 2, {3, -1}},
        {"Invalid Scene_prop Instance ID: %d", check_scene_prop_instance_id, 2, {1, 3, -1}},
        {"Invalid Agent ID: %d", check_agent_id, 2, {1, 3, -1}},
        {"Invalid Group ID: %d", check_group_id, 250, {1, 251, 252, -1}},
        {"Invalid Player ID: %d", check_player_id, 2, {1, 250, -1}},
        {"Invalid Team ID: %d", check_team_id, 1, {2, -1}},
        {"Invalid Skin ID: %d", check_skin_id, 2, {3, -1}},
        {"Invalid Missile ID: %d", check_missile_id, 2, {1, 3}},
    };
    for (const Case& c : cases) {
        clear_log();
        EXPECT_TRUE(c.check(c.valid)) << c.message;
        EXPECT_TRUE(log_lines().empty()) << c.message;
        for (int32_t id : c.invalid) {
            clear_log();
            g_script_error_flag = false;
            EXPECT_FALSE(c.check(id)) << c.message << " " << id;
            char expected[128];
            std::snprintf(expected, sizeof expected, c.message, id);
            EXPECT_EQ(log_lines(), std::vector<std::string>{std::string("SCRIPT ERROR: ") + expected});
            EXPECT_EQ(screen_lines(), std::vector<std::string>{std::string("SCRIPT ERROR: ") + expected});
            EXPECT_TRUE(g_script_error_flag) << c.message;
        }
    }
}

TEST_F(ScriptErrorsTest, SinglePlayerHasGroupsZeroToSevenAndNoTeamsOrPlayers)
{
    core::game_context().network_mode = core::NetworkMode::single_player;
    EXPECT_TRUE(check_group_id(0));
    EXPECT_TRUE(check_group_id(7));
    EXPECT_TRUE(log_lines().empty());
    EXPECT_FALSE(check_group_id(8));
    EXPECT_FALSE(check_team_id(0));
    EXPECT_FALSE(check_team_id(1));
    EXPECT_FALSE(check_player_id(0));
    EXPECT_EQ(log_lines(), (std::vector<std::string>{"SCRIPT ERROR: Invalid Group ID: 8", "SCRIPT ERROR: Invalid Team ID: 0",
                                                     "SCRIPT ERROR: Invalid Team ID: 1",
                                                     "SCRIPT ERROR: Invalid Player ID: 0"}));
}

TEST_F(ScriptErrorsTest, PlayerAndGroupBoundsFollowThePlayerLimit)
{
    core::game_context().network_mode = core::NetworkMode::client;
    config::settings::network.iNumPlayersLimit = 4;
    m_host.connected_players = {3, 4};
    EXPECT_TRUE(check_player_id(3));
    EXPECT_FALSE(check_player_id(4));
    EXPECT_TRUE(check_group_id(4));
    EXPECT_FALSE(check_group_id(6));
}

TEST_F(ScriptErrorsTest, SoundAndTrackChecksAreQuietWhileSoundIsOff)
{
    struct Case {
        bool sound;
        bool music;
        size_t sound_lines;
        size_t track_lines;
    };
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
    EXPECT_TRUE(check_string_operand_id(100000, 5));
    EXPECT_TRUE(check_string_operand_id(-1, 17));
    EXPECT_TRUE(log_lines().empty());
}

TEST_F(ScriptErrorsTest, SuppressedErrorsStillFail)
{
    core::log_settings().suppress_script_errors = true;
    EXPECT_FALSE(check_troop_id(9));
    EXPECT_TRUE(log_lines().empty());
    EXPECT_TRUE(screen_lines().empty());
    EXPECT_FALSE(g_script_error_flag);
}

TEST_F(ScriptErrorsTest, ChecksWithoutAGameOrMissionFail)
{
    set_script_host(nullptr);
    script_record_counts() = ScriptRecordCounts();
    EXPECT_FALSE(check_party_id(0));
    EXPECT_FALSE(check_troop_id(0));
    EXPECT_FALSE(check_agent_id(0));
    EXPECT_FALSE(check_overlay_id(0));
    EXPECT_FALSE(check_scene_prop_instance_id(0));
}

TEST_F(ScriptErrorsTest, FilePaths)
{
    struct Case {
        const char* path;
        bool valid;
        const char* result;
        const char* message;
    };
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
    const bool saved = config::settings::network.bBreakKaldrinCompatibility;
    config::settings::network.bBreakKaldrinCompatibility = false;
    EXPECT_FALSE(check_extended_protocol());
    config::settings::network.bBreakKaldrinCompatibility = true;
    EXPECT_TRUE(check_extended_protocol());
    config::settings::network.bBreakKaldrinCompatibility = saved;

    EXPECT_EQ(get_network_buffer(), nullptr);
    EXPECT_EQ(log_lines(), (std::vector<std::string>{
                               "SCRIPT ERROR: Operation requires bBreakKaldrinCompatibility=true in config",
                               "SCRIPT ERROR: attempting to get data from uninitialized network buffer",
                           }));
}

// Stand-ins for the objects the trigger targets point at; only their
// addresses matter. The current mesh and mesh set are the trigger context's.
class TargetHost final : public ScriptHost {
public:
    scene::Entity* trigger_object_entity() override { return object; }
    scene::Entity* trigger_scene_prop_entity() override { return prop; }
    scene::Entity* trigger_agent_entity() override { return agent; }
    resources::Mesh* first_mesh_of(scene::Entity* entity) override { return entity == prop ? prop_mesh : nullptr; }
    resources::MetaMesh* first_mesh_set_of(scene::Entity* entity) override { return entity == prop ? prop_mesh_set : nullptr; }
    int32_t trigger_weapon_class() override { return 6; }

    scene::Entity* object = reinterpret_cast<scene::Entity*>(0x10);
    scene::Entity* prop = reinterpret_cast<scene::Entity*>(0x20);
    scene::Entity* agent = reinterpret_cast<scene::Entity*>(0x30);
    resources::Mesh* prop_mesh = reinterpret_cast<resources::Mesh*>(0x40);
    resources::MetaMesh* prop_mesh_set = reinterpret_cast<resources::MetaMesh*>(0x50);
    resources::Mesh* mesh = reinterpret_cast<resources::Mesh*>(0x60);
    resources::MetaMesh* mesh_set = reinterpret_cast<resources::MetaMesh*>(0x70);
};

TEST_F(ScriptErrorsTest, TriggerTargetsByCode)
{
    TargetHost host;
    set_script_host(&host);
    TriggerContext& context = trigger_context();
    const TriggerContext saved = context;
    context.current_mesh = host.mesh;
    context.current_meta_mesh = host.mesh_set;
    enum Target { kNone, kObject, kProp, kAgent, kPropMesh, kPropMeshSet, kMesh, kMeshSet };
    auto entity = [&](Target t) -> scene::Entity* {
        return t == kObject ? host.object : t == kProp ? host.prop : t == kAgent ? host.agent : nullptr;
    };
    auto mesh = [&](Target t) -> resources::Mesh* { return t == kPropMesh ? host.prop_mesh : t == kMesh ? host.mesh : nullptr; };
    auto mesh_set = [&](Target t) -> resources::MetaMesh* {
        return t == kPropMeshSet ? host.prop_mesh_set : t == kMeshSet ? host.mesh_set : nullptr;
    };
    struct Case {
        int32_t code;
        Target entity;
        Target mesh;
        Target mesh_set;
        int32_t weapon_class;
    };
    const Case cases[] = {
        {-104, kObject, kNone, kMeshSet, -1}, {-101, kObject, kNone, kMeshSet, -1},
        {-100, kProp, kPropMesh, kPropMeshSet, -1}, {-76, kProp, kPropMesh, kPropMeshSet, -1},
        {-48, kProp, kPropMesh, kPropMeshSet, -1}, {-42, kProp, kPropMesh, kPropMeshSet, -1},
        {-40, kProp, kMesh, kMeshSet, -1}, {-70, kNone, kMesh, kNone, -1},
        {-51, kAgent, kNone, kMeshSet, 6}, {-50, kAgent, kMesh, kMeshSet, 6},
        {-49, kNone, kNone, kNone, -1}, {-41, kNone, kNone, kNone, -1},
        {0, kNone, kNone, kNone, -1}, {-1, kNone, kNone, kNone, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(get_trigger_target_entity(c.code), entity(c.entity)) << c.code;
        EXPECT_EQ(get_trigger_target_mesh(c.code), mesh(c.mesh)) << c.code;
        EXPECT_EQ(get_trigger_target_mesh_set(c.code), mesh_set(c.mesh_set)) << c.code;
        EXPECT_EQ(get_trigger_target_weapon_class(c.code), c.weapon_class) << c.code;
    }

    // -50 falls back to the scene prop instance when the agent is gone.
    host.agent = nullptr;
    EXPECT_EQ(get_trigger_target_entity(-50), host.prop);
    EXPECT_EQ(get_trigger_target_entity(-51), nullptr);
    // A dead scene prop instance has no meshes.
    host.prop = nullptr;
    EXPECT_EQ(get_trigger_target_mesh(-100), nullptr);
    EXPECT_EQ(get_trigger_target_mesh_set(-100), nullptr);
    set_script_host(&m_host);
    context = saved;
}

}  // namespace

}  // namespace zyn::script
