// The battle HUD's status panels over a battle of the Sample's troops and
// items, their widgets in the real UI manager with the core resources'
// status meshes and the Sample's layout: the health bars grow from the
// left with the share of hit points left, the horse's panel follows the
// mount, the ammunition shows its count in white (red at 0) and keeps its
// picture while only the count changes, the reload indicator tells loaded
// from empty, the shield shows one of five pictures, the middle bars follow
// the prop use and the aimed prop, and nothing is shown without a live
// player agent.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "config/battle_settings.h"
#include "config/game_variables.h"
#include "core/files/key_value_text.h"
#include "core/math/position.h"
#include "mission/agent/agent.h"
#include "mission/ai/ai_sample_battle_fixture.h"
#include "mission/mission.h"
#include "resources/meshes/mesh.h"
#include "resources/resource_manager.h"
#include "script/items/item_kind.h"
#include "script/loading/module_record_files.h"
#include "support/file_text.h"
#include "support/source_dir.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget_container.h"
#include "ui/widgets/progress_bar.h"
#include "windows/battle/hud/battle_status_panels.h"

namespace zyn::windows {
namespace {

// The expected right ends of the bars are worked out from these numbers, not from the loaded
// layout: a quarter of the player's bar ends at 0.19 * 0.25 = 0.0475. A change of the Sample's
// layout therefore has to be repeated here.
constexpr float kStatusPanelsBarWidth = 0.19f;  // the Sample's game_ui_player_health_size_x
constexpr float kStatusPanelsBarHeight = 0.02f;
constexpr float kStatusPanelsHorseBarWidth = 0.112f;
// An absolute allowance for each edge in expect_box; the bars are built by float products, so
// exact equality would be too strict.
constexpr float kStatusPanelsTolerance = 1.0e-5f;

// SetUp starts a battle and builds the panels once under a bare "tactical_game_ui" container. A
// test then changes the player's agent or the mission, calls update() for one HUD frame, and reads
// the result from the widgets or from shown(). Changes to the agent reach the panels only through
// that call.
class BattleStatusPanelsTest : public mission::SampleSoldierEachSideTest {
protected:
    void SetUp() override
    {
        SampleSoldierEachSideTest::SetUp();
        // A failed ASSERT in the base class returns only from the base's SetUp, so it has to be
        // asked for here; otherwise the code below would go on with a battle that was not set up.
        if (HasFatalFailure())
            return;
        for (const char* name : {"core_materials", "core_ui_meshes"}) {
            read_core_resource_file(name);
            // The same holds for the helper's own ASSERTs: they leave the helper, and this check
            // is what ends SetUp.
            ASSERT_FALSE(HasFatalFailure());
        }
        // After the loop, because it works on what both files have added to the resources.
        m_resources->bind_mesh_materials();
        // The variables are one global map. It is copied before it is emptied, so that TearDown
        // can put it back, and emptied so that only the Sample's layout values are found.
        m_saved_variables = config::game_variables();
        config::game_variables().clear();
        ASSERT_TRUE(core::load_key_value_text(
            core::EngineString((test_support::source_dir() + "/game/Modules/Sample/game_variables.txt").c_str()),
            config::game_variables()));
        // The UI manager takes ownership and hands back a reference to the base type; the cast is
        // valid because the widget was made as a WidgetContainer just here. The pointer is
        // borrowed and ends with the manager's reset in TearDown.
        m_game_ui = &static_cast<ui::WidgetContainer&>(ui::ui_manager().add_top_level(
            std::make_unique<ui::WidgetContainer>(core::EngineString("tactical_game_ui"))));
        // Comes after the resources and the layout variables, since the panels' meshes and sizes
        // are taken from them.
        m_panels.create(*m_game_ui);
        m_player = start_with_players_soldier(item("itm_hunting_bow"), 10.0f, 10.0f);
        ASSERT_NE(m_player, nullptr);
    }
    void TearDown() override
    {
        // The widgets hold copies of the resources' meshes: they go first.
        ui::ui_manager().reset();
        // Variables and settings are shared by the whole test program, so what this test loaded or
        // switched must not reach the next one.
        config::game_variables() = m_saved_variables;
        config::settings::battle.bUseCrossbowAsFirearm = false;
        SampleSoldierEachSideTest::TearDown();
    }

    // Reads one resource file from the source tree into the test's resources. It reports by
    // ASSERT, which a void helper can use but which does not stop its caller.
    void read_core_resource_file(const char* name)
    {
        const std::string path = test_support::source_dir() + "/game/CommonRes/" + name + ".brf";
        const std::optional<std::string> bytes = test_support::read_file_bytes(path);
        ASSERT_TRUE(bytes.has_value()) << path;
        core::EngineString error;
        ASSERT_TRUE(m_resources->read_resource_file(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(),
                                                    core::EngineString(path.c_str()), error))
            << error.c_str();
    }
    // The id is looked up at the call, so the Sample's item kinds must be loaded by then.
    static script::ItemSlot item(const char* id) { return script::ItemSlot(script::find_item_kind_by_id(id)); }
    // A quiver of field arrows with the given number left in this slot; 0 gives an empty quiver
    // that is still an item.
    static script::ItemSlot arrows(int32_t left)
    {
        script::ItemSlot quiver = item("itm_field_arrows");
        quiver.set_ammo_left(left);
        return quiver;
    }
    // The player holds these in the weapon and shield hands (slots 0 and 3).
    void hold(const script::ItemSlot& weapon, const script::ItemSlot& shield = script::ItemSlot())
    {
        m_player->items[0] = weapon;
        m_player->items[3] = shield;
        // The wielded entries are slot numbers, -1 for an empty hand: a sword alone gives {0, -1}.
        // Slots 1 and 2 are left as they were, so arrows put there survive a change of weapon.
        m_player->wielded = {weapon.is_empty() ? -1 : 0, shield.is_empty() ? -1 : 3};
    }
    // Compares the mesh's extent in x and y and leaves z out. A null mesh ends only this helper;
    // the calling test goes on.
    static void expect_box(const resources::Mesh* mesh, float x0, float y0, float x1, float y1, const char* what)
    {
        ASSERT_NE(mesh, nullptr) << what;
        core::Vec3 min, max;
        mesh->get_bounding_box(min, max);
        EXPECT_NEAR(min.x, x0, kStatusPanelsTolerance) << what;
        EXPECT_NEAR(min.y, y0, kStatusPanelsTolerance) << what;
        EXPECT_NEAR(max.x, x1, kStatusPanelsTolerance) << what;
        EXPECT_NEAR(max.y, y1, kStatusPanelsTolerance) << what;
    }
    void update() { m_panels.update(the_mission()); }

    core::KeyValueMap m_saved_variables;
    ui::WidgetContainer* m_game_ui = nullptr;
    BattleStatusPanels m_panels;
    // Borrowed from the running battle, not owned here.
    mission::Agent* m_player = nullptr;
};

TEST(BattleShieldStatus, TheLevelRoundsUpAndOnlyFullHitPointsShowTheWholeShield)
{
    struct Case {
        int32_t hit_points;
        int32_t max_hit_points;
        int32_t level;
        const char* mesh;
    };
    // The level is the share in fifths, rounded up: 21 of 100 is 1.05 fifths and gives 2, 20 of
    // 100 is exactly 1, and 99 of 100 is 4.95 and gives 5. A maximum of 0 gives level 5 without a
    // division, and levels 0 and 5 share one mesh name.
    const Case cases[] = {
        {100, 100, 5, "status_shield_100"}, {99, 100, 5, "status_shield_100"}, {80, 100, 4, "status_shield_80"},
        {21, 100, 2, "status_shield_40"},   {20, 100, 1, "status_shield_20"},  {1, 100, 1, "status_shield_20"},
        {0, 100, 0, "status_shield_100"},   {0, 0, 5, "status_shield_100"},
    };
    for (const Case& c : cases) {
        const int32_t level = shield_status_level(c.hit_points, c.max_hit_points);
        EXPECT_EQ(level, c.level) << c.hit_points << " of " << c.max_hit_points;
        // The name is asked for the level just computed, so the pair is checked as the panels
        // would use it.
        EXPECT_STREQ(shield_status_mesh_name(level), c.mesh) << c.hit_points << " of " << c.max_hit_points;
    }
}

TEST_F(BattleStatusPanelsTest, TheHealthBarGrowsFromItsLeftEndWithTheShareOfHitPoints)
{
    struct Case {
        float health;
        float max_health;
        float right;  // the bar's right end
    };
    // Only the share counts for the bar: 10 of 40 ends at 0.0475, a quarter of the width, though
    // 10 is the smaller number than in the rows above. At 0 hit points the box has no width but
    // the mesh must still exist.
    const Case cases[] = {
        {100.0f, 100.0f, kStatusPanelsBarWidth},
        {50.0f, 100.0f, kStatusPanelsBarWidth * 0.5f},
        {10.0f, 40.0f, kStatusPanelsBarWidth * 0.25f},
        {0.0f, 100.0f, 0.0f},
        {5.0f, 0.0f, 0.0f},  // no maximum: an empty bar, not a division by zero
    };
    for (const Case& c : cases) {
        m_player->max_health = c.max_health;
        m_player->set_health(c.health);
        update();
        // The recorded value is the hit points themselves and not the share; in the last row it is
        // 5 while the bar is empty.
        EXPECT_FLOAT_EQ(m_panels.shown().player_health, c.health);
        expect_box(m_panels.player_health_bar()->mesh(0), 0.0f, 0.0f, c.right, kStatusPanelsBarHeight, "player bar");
    }
}

TEST_F(BattleStatusPanelsTest, MountingAHorseShowsItsPanelAndDrawsItsBarAtOnce)
{
    update();
    for (const ui::Widget* widget : {m_panels.horse_panel(), m_panels.horse_health_bar(), m_panels.horse_health_back()})
        EXPECT_TRUE(widget->is_hidden()) << "on foot";

    core::Position frame;
    frame.set_identity();
    // The horse is spawned where the player stands.
    frame.origin = m_player->position;
    const int32_t horse = the_mission().spawn_horse_agent(frame, item("itm_pack_horse"));
    ASSERT_GE(horse, 0);
    mission::Agent& mount = the_mission().get_agent(horse);
    // 20 of 80 is a quarter, so the bar should end at 0.112 * 0.25 = 0.028.
    mount.max_health = 80.0f;
    mount.set_health(20.0f);
    // Only the rider's side of the link is set; it holds the horse's agent number, and the panels
    // need no more than that.
    m_player->mount = horse;
    update();
    for (const ui::Widget* widget : {m_panels.horse_panel(), m_panels.horse_health_bar(), m_panels.horse_health_back()})
        EXPECT_FALSE(widget->is_hidden()) << "mounted";
    // Checked after the first update with a mount: the bar must be drawn in the same frame that
    // shows it.
    expect_box(m_panels.horse_health_bar()->mesh(0), 0.0f, 0.0f, kStatusPanelsHorseBarWidth * 0.25f, 0.017f,
               "horse bar");

    // The horse is still in the mission after this. The panel has to go because the rider's number
    // is -1, not because the horse is gone.
    m_player->mount = -1;
    update();
    EXPECT_TRUE(m_panels.horse_panel()->is_hidden()) << "dismounted";
}

TEST_F(BattleStatusPanelsTest, TheAmmunitionCountIsWhiteWhileRoundsAreLeftAndRedAtNone)
{
    struct Case {
        int32_t left;
        const char* text;
        uint32_t colour;
    };
    // The count passes through 0 and comes back to 1, so the colour has to turn red and then white
    // again.
    const Case cases[] = {
        {12, "12", BattleStatusPanels::kAmmoLeftColour},
        {0, "0", BattleStatusPanels::kAmmoEmptyColour},
        {1, "1", BattleStatusPanels::kAmmoLeftColour},
    };
    for (const Case& c : cases) {
        hold(item("itm_hunting_bow"));
        m_player->items[1] = arrows(c.left);
        update();
        EXPECT_EQ(m_panels.ammo_text()->get_text(), core::EngineString(c.text)) << c.left;
        EXPECT_EQ(m_panels.ammo_text_shadow()->get_text(), core::EngineString(c.text)) << c.left;
        EXPECT_EQ(m_panels.ammo_text()->color, c.colour) << c.left;
        // With 0 arrows the panel and the text stay visible; an empty quiver is shown as "0", not
        // hidden.
        EXPECT_FALSE(m_panels.ammo_panel()->is_hidden()) << c.left;
        EXPECT_FALSE(m_panels.ammo_text()->is_hidden()) << c.left;
    }
}

TEST_F(BattleStatusPanelsTest, AnotherQuiverOfTheSameArrowsChangesTheCountAndKeepsThePicture)
{
    hold(item("itm_hunting_bow"));
    m_player->items[1] = arrows(12);
    update();
    // With a bow in hand the panel stands for the arrows, not for the bow.
    EXPECT_EQ(m_panels.shown().ammo_item.kind, script::find_item_kind_by_id("itm_field_arrows"));
    // Mesh 1 holds the item's picture. Its address is kept as a mark: a picture built again would
    // be expected at another one.
    const resources::Mesh* picture = m_panels.ammo_panel()->mesh(1);
    ASSERT_NE(picture, nullptr) << "the arrows' picture";
    EXPECT_TRUE(m_panels.ammo_panel()->mesh_visible[1]);

    // The first quiver is empty and the second holds 5. The kind shown is the same, so only the
    // number may change.
    m_player->items[1] = arrows(0);
    m_player->items[2] = arrows(5);
    update();
    EXPECT_EQ(m_panels.ammo_text()->get_text(), core::EngineString("5"));
    EXPECT_EQ(m_panels.ammo_panel()->mesh(1), picture) << "the picture is not built again";

    // A sword: its own picture, upright, without a count.
    hold(item("itm_arming_sword"));
    // The arrows are still in slots 1 and 2, so it is the weapon in hand that decides whether a
    // count is shown.
    update();
    EXPECT_EQ(m_panels.shown().ammo_item.kind, script::find_item_kind_by_id("itm_arming_sword"));
    EXPECT_FALSE(m_panels.ammo_panel()->is_hidden());
    EXPECT_TRUE(m_panels.ammo_text()->is_hidden());
    EXPECT_TRUE(m_panels.ammo_text_shadow()->is_hidden());

    // Sheathed: nothing to show.
    hold(script::ItemSlot());
    update();
    EXPECT_TRUE(m_panels.ammo_panel()->is_hidden());
}

TEST_F(BattleStatusPanelsTest, TheReloadIndicatorTellsALoadedWeaponOrACouchedLanceFromAnUnreadyOne)
{
    const int32_t spear = script::find_item_kind_by_id("itm_ash_spear");
    // The bit is set on the item kind, which the spears in the cases below share, so it has to be
    // there before the loop.
    script::get_item_kind(spear).flags |= 0x80000000u;  // a lance that can be couched
    struct Case {
        const char* weapon;
        int32_t used;  // the crossbow's loads used
        int32_t couching;
        float readiness;
        bool shown;
        uint32_t colour;
    };
    // A crossbow is ready with 0 loads used and unready with 1. A spear is unready at readiness
    // 0.5 and ready at 1.0, and couching makes it ready even at 0.5. A sword or an empty hand
    // hides the icon.
    const Case cases[] = {
        {"itm_light_crossbow", 0, 0, 1.0f, true, BattleStatusPanels::kReadyColour},
        {"itm_light_crossbow", 1, 0, 1.0f, true, BattleStatusPanels::kNotReadyColour},
        {"itm_ash_spear", 0, 0, 0.5f, true, BattleStatusPanels::kNotReadyColour},
        {"itm_ash_spear", 0, 0, 1.0f, true, BattleStatusPanels::kReadyColour},
        {"itm_ash_spear", 0, 1, 0.5f, true, BattleStatusPanels::kReadyColour},
        {"itm_arming_sword", 0, 0, 1.0f, false, 0},
        {nullptr, 0, 0, 1.0f, false, 0},
    };
    for (const Case& c : cases) {
        script::ItemSlot weapon = c.weapon ? item(c.weapon) : script::ItemSlot();
        if (c.weapon)
            weapon.set_amount_byte(c.used);
        hold(weapon);
        m_player->couching_lance = c.couching;
        m_player->lance_readiness = c.readiness;
        update();
        const std::string what = std::string(c.weapon ? c.weapon : "nothing") + " used " + std::to_string(c.used) +
                                 " couching " + std::to_string(c.couching);
        EXPECT_EQ(m_panels.ammo_ready_icon()->is_hidden(), !c.shown) << what;
        // A hidden icon's colour is not compared; the 0 in those rows is only a filler.
        if (c.shown) {
            ASSERT_NE(m_panels.ammo_ready_icon()->mesh(0), nullptr) << what;
            EXPECT_EQ(m_panels.ammo_ready_icon()->mesh(0)->color, c.colour) << what;
        }
    }
}

TEST_F(BattleStatusPanelsTest, TheShieldShowsOneOfFivePicturesAndGoesWhenDropped)
{
    const int32_t shield_kind = script::find_item_kind_by_id("itm_round_shield");
    // The maximum belongs to the kind and the hit points left to the slot. With 100 here, 21 left
    // is level 2.
    script::get_item_kind(shield_kind).hit_points = 100;
    struct Case {
        int32_t hit_points;
        int32_t level;
        const char* mesh;
    };
    // The last two rows share level 1 and its picture, yet the recorded hit points must still move
    // from 20 to 1.
    const Case cases[] = {
        {100, 5, "status_shield_100"},
        {21, 2, "status_shield_40"},
        {20, 1, "status_shield_20"},
        {1, 1, "status_shield_20"},
    };
    for (const Case& c : cases) {
        script::ItemSlot shield = item("itm_round_shield");
        shield.set_hit_points(c.hit_points);
        hold(item("itm_arming_sword"), shield);
        update();
        EXPECT_EQ(m_panels.shown().shield_hit_points, c.hit_points);
        EXPECT_EQ(m_panels.shown().shield_level, c.level) << c.hit_points;
        EXPECT_FALSE(m_panels.shield_panel()->is_hidden()) << c.hit_points;
        ASSERT_NE(m_panels.shield_panel()->mesh(0), nullptr) << c.hit_points;
        EXPECT_EQ(m_panels.shield_panel()->mesh(0)->name, core::EngineString(c.mesh)) << c.hit_points;
    }

    hold(item("itm_arming_sword"));
    update();
    // -1 means no shield in hand, which keeps it apart from a shield with 0 hit points left.
    EXPECT_EQ(m_panels.shown().shield_hit_points, -1);
    EXPECT_EQ(m_panels.shown().shield_level, -1);
    EXPECT_TRUE(m_panels.shield_panel()->is_hidden());
}

// The panels draw nothing again while what they show stays: marks left on
// the widgets survive an update, and go once the value changes.
TEST_F(BattleStatusPanelsTest, TheWidgetsChangeOnlyWhenTheirValuesChange)
{
    const int32_t shield_kind = script::find_item_kind_by_id("itm_round_shield");
    script::get_item_kind(shield_kind).hit_points = 100;
    script::ItemSlot shield = item("itm_round_shield");
    shield.set_hit_points(50);
    hold(item("itm_hunting_bow"), shield);
    m_player->items[1] = arrows(9);
    m_player->max_health = 40.0f;
    m_player->set_health(20.0f);
    update();
    // An emptied mesh serves as the mark: a redraw would fill it with vertices again.
    m_panels.player_health_bar()->mesh(0)->clear_geometry();
    m_panels.ammo_text()->set_text(core::EngineString("mark"));
    const resources::Mesh* shield_picture = m_panels.shield_panel()->mesh(0);
    for (int32_t frame = 0; frame < 3; ++frame)
        update();
    EXPECT_TRUE(m_panels.player_health_bar()->mesh(0)->get_vertices().empty()) << "the bar is not drawn again";
    EXPECT_EQ(m_panels.ammo_text()->get_text(), core::EngineString("mark")) << "the count is not written again";
    EXPECT_EQ(m_panels.shield_panel()->mesh(0), shield_picture) << "the shield's picture stays";

    // 10 of 40 puts the bar's end at a quarter. Both marks must now be gone, which also shows that
    // the updates before had reached the panels' comparison and not been skipped for good.
    m_player->set_health(10.0f);
    m_player->items[1].set_ammo_left(8);
    update();
    expect_box(m_panels.player_health_bar()->mesh(0), 0.0f, 0.0f, kStatusPanelsBarWidth * 0.25f, kStatusPanelsBarHeight,
               "the bar after a wound");
    EXPECT_EQ(m_panels.ammo_text()->get_text(), core::EngineString("8"));
}

TEST_F(BattleStatusPanelsTest, WithoutALivePlayerAgentTheStatusIsHidden)
{
    // The container is seen shown first, so the later check proves a change and not a state it
    // began in.
    update();
    EXPECT_FALSE(m_panels.status_container()->is_hidden());
    // Only the mission's number for the player is cleared; the agent itself stays in the battle.
    the_mission().player_agent = -1;
    update();
    EXPECT_TRUE(m_panels.status_container()->is_hidden());
}

TEST_F(BattleStatusPanelsTest, TheMiddleBarsShowThePropUseBeforeTheAimedPropsHitPoints)
{
    struct Case {
        bool has_player;
        float prop_use;
        float target_health;
        bool prop_bar;
        bool target_bar;
    };
    // A negative value means nothing to show, while 0 still shows a bar. The prop use wins over
    // the target when both are given, but without a player it is dropped, whereas the target's bar
    // needs no player.
    const Case cases[] = {
        {true, 0.5f, 0.3f, true, false},    {true, -1.0f, 0.3f, false, true},  {true, -1.0f, -1.0f, false, false},
        {false, 0.5f, -1.0f, false, false}, {false, -1.0f, 0.0f, false, true}, {true, 0.0f, -1.0f, true, false},
    };
    for (const Case& c : cases) {
        // Called directly with the values, so no prop has to be used or aimed at in the mission.
        m_panels.update_progress_bars(c.has_player, c.prop_use, c.target_health);
        EXPECT_EQ(!m_panels.prop_use_bar()->is_hidden(), c.prop_bar) << c.has_player << " " << c.prop_use;
        EXPECT_EQ(!m_panels.target_health_bar()->is_hidden(), c.target_bar) << c.has_player << " " << c.prop_use;
        if (c.prop_bar) {
            // A shown bar is kept at 0.01 or more: a prop use of 0.0 is expected as 0.01, and 0.5
            // stays 0.5.
            EXPECT_FLOAT_EQ(m_panels.prop_use_bar()->get_float_value(), std::max(c.prop_use, 0.01f));
        }
        if (c.target_bar) {
            EXPECT_FLOAT_EQ(m_panels.target_health_bar()->get_float_value(), std::max(c.target_health, 0.01f));
        }
    }
}

}  // namespace
}  // namespace zyn::windows
