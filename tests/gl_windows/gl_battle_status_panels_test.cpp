// The battle HUD's status panels drawn by the renderer on the OpenGL device
// (EGL offscreen) with the core resources' status meshes, the Sample's
// layout and the Sample's items over a plain backdrop: a mounted archer
// with a worn shield, then a crossbowman on foot with no bolts left while
// he uses a prop. The health bars end where the hit points say, the black
// back bar shows beyond, the shield shows its picture and the count its
// colour. Each frame is saved as a PNG in the test's game folder, and also
// into the folder ZYN2_UI_PICTURES names when it is set, to look at.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/game_variables.h"
#include "core/files/key_value_text.h"
#include "gl_ui/gl_ui_fixture.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "resources/resource_manager.h"
#include "script/items/item_kind.h"
#include "script/loading/module_record_files.h"
#include "support/file_text.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget_container.h"
#include "ui/widget_layout.h"
#include "ui/widgets/progress_bar.h"
#include "ui/widgets/widget_factories.h"
#include "windows/battle/hud/battle_status_panels.h"

namespace zyn::windows {
namespace {

constexpr uint32_t kStatusPictureWidth = 800;
constexpr uint32_t kStatusPictureHeight = 600;
constexpr uint32_t kStatusBackdrop = 0xFF4A6A3A;  // a grass green
constexpr uint32_t kStatusBarRed = 0xFFC83228;    // the core mesh status_health_bar
constexpr uint32_t kStatusBackBlack = 0xFF000000;
constexpr uint32_t kStatusShield40 = 0xFFB45A28;  // the face of status_shield_40
constexpr int kStatusColourSlack = 24;
constexpr float kStatusBackdropDepth = -60.0f;

constexpr ui::UiQuad kStatusQuads[] = {{"gl_status_backdrop", 1.0f, 0.75f, kStatusBackdrop}};

class GlBattleStatusPanelsTest : public ui::GlUiTest {
protected:
    GlBattleStatusPanelsTest()
    {
        screen_width = kStatusPictureWidth;
        screen_height = kStatusPictureHeight;
    }
    void SetUp() override
    {
        GlUiTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_saved_variables = config::game_variables();
        config::game_variables().clear();
        const std::string sample = source_game_folder() + "/Modules/Sample/";
        ASSERT_TRUE(core::load_key_value_text(core::EngineString((sample + "game_variables.txt").c_str()),
                                              config::game_variables()));
        ASSERT_GT(script::load_item_kinds_file(core::EngineString(sample.c_str()),
                                               core::EngineString("item_kinds1.txt")),
                  0);
        // The items' meshes, for the ammunition's picture.
        const std::optional<std::string> props = test_support::read_file_bytes(sample + "Resource/sample_props.brf");
        ASSERT_TRUE(props.has_value());
        ASSERT_TRUE(read_brf(*props, "sample_props.brf"));
        manager->bind_mesh_materials();
        manager->sort_meshes();
        const std::string description = ui::ui_quads_description(kStatusQuads);
        load_meshes_for_drawing(description.c_str(), "gl_status_quads.brf");
        renew_renderer_objects();
        draw_as_the_game_does();

        ui::ScreenRoot& root = ui::create_screen_root(core::EngineString("tactical"), false);
        // Far behind, as the battle's scene is: the HUD's item pictures sit
        // a few depth steps behind the panel they are in.
        m_backdrop = &ui::create_image_widget(root, core::EngineString("backdrop"),
                                              core::EngineString("gl_status_backdrop"), 0.0f, 0.0f, 1.0f, 0.75f);
        m_backdrop->depth_bias = kStatusBackdropDepth;
        m_game_ui = &static_cast<ui::WidgetContainer&>(
            root.add_child(std::make_unique<ui::WidgetContainer>(core::EngineString("tactical_game_ui"))));
        m_game_ui->set_extent(core::Vec2(1.0f, 0.75f));  // the battle window's HUD covers the screen
        m_panels.create(*m_game_ui);

        m_mission = std::make_unique<mission::Mission>();
        m_player = &add_agent(mission::kAgentHuman);
        m_mission->player_agent = m_player->id();
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            ui::ui_manager().reset();
            m_mission.reset();
            script::clear_item_kinds();
            config::game_variables() = m_saved_variables;
        }
        GlUiTest::TearDown();
    }

    mission::Agent& add_agent(int32_t kind)
    {
        const int32_t id = m_mission->agent_pool.allocate();
        mission::Agent& agent = m_mission->get_agent(id);
        agent.kind = kind;
        agent.status = mission::kAgentAlive;
        return agent;
    }
    static script::ItemSlot item(const char* id) { return script::ItemSlot(script::find_item_kind_by_id(id)); }
    std::vector<uint32_t> draw(const std::string& name)
    {
        m_panels.update(*m_mission);
        return draw_ui_picture(name);
    }
    static uint32_t pixel(const std::vector<uint32_t>& pixels, float x, float y)
    {
        const auto px = std::min<size_t>(static_cast<size_t>(x * kStatusPictureWidth), kStatusPictureWidth - 1);
        const auto py = std::min<size_t>(static_cast<size_t>((0.75f - y) / 0.75f * kStatusPictureHeight),
                                         kStatusPictureHeight - 1);
        return pixels[py * kStatusPictureWidth + px];
    }
    static void expect_colour(const std::vector<uint32_t>& pixels, float x, float y, uint32_t colour, const char* what)
    {
        const uint32_t seen = pixel(pixels, x, y);
        EXPECT_LE(ui::channel_distance(seen, colour), kStatusColourSlack)
            << what << ": 0x" << std::hex << seen << " instead of 0x" << colour;
    }

    core::KeyValueMap m_saved_variables;
    ui::WidgetContainer* m_game_ui = nullptr;
    ui::Widget* m_backdrop = nullptr;
    BattleStatusPanels m_panels;
    std::unique_ptr<mission::Mission> m_mission;
    mission::Agent* m_player = nullptr;
};

TEST_F(GlBattleStatusPanelsTest, AMountedArchersBarsShieldAndArrowsAreDrawn)
{
    m_player->max_health = 50.0f;
    m_player->set_health(30.0f);
    m_player->items[0] = item("itm_hunting_bow");
    m_player->items[1] = item("itm_field_arrows");
    m_player->items[1].set_ammo_left(7);
    const int32_t shield_kind = script::find_item_kind_by_id("itm_round_shield");
    script::get_item_kind(shield_kind).hit_points = 100;
    m_player->items[3] = item("itm_round_shield");
    m_player->items[3].set_hit_points(21);
    m_player->wielded = {0, 3};
    mission::Agent& horse = add_agent(mission::kAgentHorse);
    horse.max_health = 80.0f;
    horse.set_health(60.0f);
    m_player->mount = horse.id();

    const std::vector<uint32_t> pixels = draw("battle_status_mounted_archer");
    // The player's bar: 0.02 + 0.19 x 30 / 50 = 0.134 of the screen's width; the horse's 0.019 + 0.112 x 0.75.
    expect_colour(pixels, 0.05f, 0.03f, kStatusBarRed, "the player's bar");
    expect_colour(pixels, 0.125f, 0.03f, kStatusBarRed, "the player's bar near its end");
    expect_colour(pixels, 0.15f, 0.03f, kStatusBackBlack, "the player's back bar beyond it");
    expect_colour(pixels, 0.09f, 0.0625f, kStatusBarRed, "the horse's bar");
    expect_colour(pixels, 0.12f, 0.0625f, kStatusBackBlack, "the horse's back bar");
    expect_colour(pixels, 0.245f, 0.04f, kStatusShield40, "the shield at 21 of 100");
    EXPECT_EQ(m_panels.ammo_text()->get_text(), core::EngineString("7"));
    expect_colour(pixels, 0.5f, 0.5f, kStatusBackdrop, "the middle of the screen");
}

TEST_F(GlBattleStatusPanelsTest, ACrossbowmanOnFootWithoutBoltsShowsARedCountAndNoHorse)
{
    m_player->max_health = 50.0f;
    m_player->set_health(50.0f);
    m_player->items[0] = item("itm_light_crossbow");
    m_player->items[1] = item("itm_crossbow_bolts");
    m_player->items[1].set_ammo_left(0);
    m_player->wielded = {0, -1};
    m_panels.update_progress_bars(true, 0.5f, -1.0f);

    const std::vector<uint32_t> pixels = draw("battle_status_crossbowman_on_foot");
    expect_colour(pixels, 0.2f, 0.03f, kStatusBarRed, "the full bar");
    expect_colour(pixels, 0.09f, 0.0625f, kStatusBackdrop, "no horse");
    expect_colour(pixels, 0.245f, 0.04f, kStatusBackdrop, "no shield");
    EXPECT_EQ(m_panels.ammo_text()->color, BattleStatusPanels::kAmmoEmptyColour);
    EXPECT_FALSE(m_panels.prop_use_bar()->is_hidden());
}

}  // namespace
}  // namespace zyn::windows
