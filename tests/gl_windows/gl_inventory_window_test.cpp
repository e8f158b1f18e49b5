// The inventory window drawn by the renderer on the OpenGL device (EGL
// offscreen) through the real window stack, with the Sample's layout,
// English texts, troops, items and their meshes: the trade with the
// caravan master in the town (his goods on the left, the captain's
// inventory on the right, the captain's equipment between them), the
// description of an item the mouse rests on, a bought item priced in the
// total, and the equip-other mode with a swordsman's panel beside the
// player's. Each frame is saved
// as a PNG in the test's game folder, and also into the folder
// ZYN2_UI_PICTURES names when it is set, to look at.

#include <gtest/gtest.h>

#include "resources/meshes/mesh.h"
#include "resources/resource_manager.h"
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "campaign/game.h"
#include "config/game_variables.h"
#include "core/files/key_value_text.h"
#include "core/text/language_table.h"
#include "gl_ui/gl_ui_fixture.h"
#include "gl_windows/gl_window_pixels.h"
#include "gl_windows/gl_sample_screen_data.h"
#include "graphics/graphics_manager.h"
#include "input/input_state.h"
#include "platform/input/input_queue.h"
#include "resources/meshes/mesh.h"
#include "resources/resource_manager.h"
#include "script/items/item_kind.h"
#include "script/loading/module_record_files.h"
#include "script/records/troop.h"
#include "support/file_text.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget_container.h"
#include "ui/widgets/image_button.h"
#include "ui/window_stack/window_stack.h"
#include "windows/dialogs/message_window.h"
#include "windows/inventory/inventory_window.h"

namespace zyn::windows {

namespace {

constexpr uint32_t kInventoryScreenWidth = 800;
constexpr uint32_t kInventoryScreenHeight = 600;
constexpr float kInventoryFrameSeconds = 0.02f;
constexpr uint32_t kInventoryWell = 0xFF1A140E;  // the panes' background in the window's mesh

int32_t inventory_test_troop(const char* id)
{
    for (int32_t i = 0; i < script::troop_count(); ++i) {
        if (script::get_troop(i).id == core::EngineString(id))
            return i;
    }
    return -1;
}

class GlInventoryWindowTest : public ui::GlUiTest {
protected:
    GlInventoryWindowTest()
    {
        screen_width = kInventoryScreenWidth;
        screen_height = kInventoryScreenHeight;
    }
    void SetUp() override
    {
        GlUiTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(m_sample_screen.load(source_game_folder()));
        const std::string sample = source_game_folder() + "/Modules/Sample/";
        // The items' meshes, for their pictures: the Sample's boxes in their
        // vertex colours, drawn in the matte material (the module's own
        // textures are not in the test's game folder).
        // The scroll bars of the Sample's screens, too.
        for (const char* file : {"sample_props.brf", "sample_screens.brf"}) {
            const std::optional<std::string> bytes = test_support::read_file_bytes(sample + "Resource/" + file);
            ASSERT_TRUE(bytes.has_value()) << file;
            ASSERT_TRUE(read_brf(*bytes, file)) << file;
        }
        manager->bind_mesh_materials();
        manager->sort_meshes();
        resources::Material* matte = manager->get_material(core::EngineString("matte"));
        for (resources::Mesh* mesh : manager->meshes) {
            if (std::string(mesh->name.c_str()).rfind("sample_", 0) == 0)
                mesh->set_material(matte);
        }
        renew_renderer_objects();
        ui::ui_manager().build_panel_meshes();  // the tooltip's panel, as loading builds it
        draw_as_the_game_does();
        platform::main_window_input().clear();
        input::input_state().init(platform::main_window_input());
        const core::EngineString module(sample.c_str());
        ASSERT_GT(script::load_item_kinds_file(module, core::EngineString("item_kinds1.txt")), 20);
        script::load_troops_file(module, core::EngineString("troops.txt"));
        merchant = inventory_test_troop("trp_sample_caravan_master");
        companion = inventory_test_troop("trp_sample_infantry");
        ASSERT_GE(merchant, 0);
        campaign::set_game(std::make_unique<campaign::Game>());
        campaign::game()->inventory_flags = 1;  // the trade tutorial was shown
        script::get_troop(0).gold = 800;
        // The captain and the swordsman put on what their inventories hold.
        for (const int32_t troop : {0, companion})
            script::get_troop(troop).choose_equipment(1, false, false);
        script::get_troop(merchant).gold = 2500;
        ui::WindowStack& stack = ui::window_stack();
        stack.register_window(ui::WindowId::message, std::make_unique<MessageWindow>());
        stack.register_window(ui::WindowId::inventory, std::make_unique<InventoryWindow>());
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            ui::WindowStack& stack = ui::window_stack();
            while (!stack.ids().empty())
                stack.pop();
            stack.delete_game_windows();
            ui::ui_manager().release_meshes();  // the tooltip's panel goes before the resources
            input::input_state().release_devices();
            platform::main_window_input().clear();
            campaign::set_game(nullptr);
            script::clear_troops();
            script::clear_item_kinds();
            m_sample_screen.restore();
        }
        GlUiTest::TearDown();
    }

    InventoryWindow& open(int32_t mode, int32_t subject)
    {
        InventoryWindow& window = *dynamic_cast<InventoryWindow*>(ui::window_stack().window(ui::WindowId::inventory));
        window.mode = mode;
        window.subject = subject;
        window.next_window = ui::window_slot(ui::WindowId::game_menu);
        ui::window_stack().switch_to(ui::WindowId::inventory);
        return window;
    }
    std::vector<uint32_t> frame(const char* picture)
    {
        ui::ui_manager().update(kInventoryFrameSeconds);
        input::input_state().poll(kInventoryFrameSeconds);
        ui::window_stack().update_top_window(kInventoryFrameSeconds);
        return draw_ui_picture(picture);
    }
    void move_to(core::Vec2 point, const char* picture)
    {
        graphics::ScreenState& screen = graphics::graphics_manager().screen;
        screen.cursor_x = static_cast<int32_t>(point.x * kInventoryScreenWidth);
        screen.cursor_y = static_cast<int32_t>((1.0f - point.y / 0.75f) * kInventoryScreenHeight);
        frame(picture);
    }
    void click(core::Vec2 point, const char* picture)
    {
        move_to(point, picture);
        platform::main_window_input().push_mouse_button(0, true);
        frame(picture);
        platform::main_window_input().push_mouse_button(0, false);
        frame(picture);
    }
    static core::Vec2 centre(const ui::Widget& widget)
    {
        return widget.position + core::Vec2(InventoryWindow::kSlotSize, InventoryWindow::kSlotSize) * 0.5f;
    }
    static uint32_t pixel(const std::vector<uint32_t>& pixels, core::Vec2 at)
    {
        return test_support::ui_pixel(pixels, kInventoryScreenWidth, kInventoryScreenHeight, at);
    }
    static int pixels_unlike(const std::vector<uint32_t>& pixels, core::Vec2 min, core::Vec2 max, uint32_t color)
    {
        return test_support::ui_pixels_unlike(pixels, kInventoryScreenWidth, kInventoryScreenHeight, min, max, color);
    }

    static int pixels_in(core::Vec2 min, core::Vec2 max)
    {
        int count = 0;
        for (float y = min.y; y < max.y; y += 0.75f / kInventoryScreenHeight) {
            for (float x = min.x; x < max.x; x += 1.0f / kInventoryScreenWidth)
                ++count;
        }
        return count;
    }
    static int32_t slot_holding(const script::Troop& troop, const char* item)
    {
        const int32_t kind = script::find_item_kind_by_id(item);
        for (int32_t i = 0; i < static_cast<int32_t>(troop.inventory.size()); ++i) {
            if (kind >= 0 && troop.inventory[i].kind == kind)
                return i;
        }
        return -1;
    }

    int32_t merchant = -1;
    int32_t companion = -1;

private:
    test_support::SampleScreenData m_sample_screen;
};

TEST_F(GlInventoryWindowTest, TheTradeShowsBothSidesTheEquipmentAndAnItemsDescription)
{
    InventoryWindow& window = open(InventoryWindow::kModeTrade, merchant);
    const std::vector<uint32_t> shown = frame("inventory_trade");
    // The merchant's fifth slot holds grain, the captain's first his first
    // item: both pictures differ from an empty slot's well.
    const ui::Widget& goods = *window.slot_widget[1][4];
    const ui::Widget& empty = *window.slot_widget[1][14];
    const script::Troop& captain = script::get_troop(0);
    const int32_t first_own = static_cast<int32_t>(
        std::find_if(captain.inventory.begin(), captain.inventory.end(),
                     [](const script::ItemSlot& slot) { return slot.kind != -1; }) -
        captain.inventory.begin());
    ASSERT_LT(first_own, 18) << "an item of the captain's among the rows shown";
    const ui::Widget& own = *window.slot_widget[0][first_own];
    const ui::Widget& weapon = *window.equipment_slot_widget[0][0];
    const auto inside = [](const ui::Widget& slot) {
        return std::pair{slot.position + core::Vec2(0.01f, 0.01f),
                         slot.position +
                             core::Vec2(InventoryWindow::kSlotSize - 0.01f, InventoryWindow::kSlotSize - 0.01f)};
    };
    const uint32_t slot_well = pixel(shown, centre(empty));
    EXPECT_GT(pixels_unlike(shown, inside(goods).first, inside(goods).second, slot_well), 40)
        << "the merchant's grain shows in its slot";
    EXPECT_GT(pixels_unlike(shown, inside(own).first, inside(own).second, slot_well), 40)
        << "the captain's first item shows in its slot";
    EXPECT_LT(pixels_unlike(shown, inside(empty).first, inside(empty).second, slot_well), 10)
        << "an empty slot shows its well alone";
    EXPECT_GT(pixels_unlike(shown, inside(weapon).first, inside(weapon).second, kInventoryWell), 40)
        << "the captain's wielded weapon shows in his arms";
    EXPECT_GT(pixels_unlike(shown, core::Vec2(0.02f, 0.69f), core::Vec2(0.28f, 0.72f), pixel(shown, {0.3f, 0.745f})),
              30)
        << "the merchant's name shows above his goods";

    // The description of the book the mouse rests on, over the window.
    const ui::Widget& book = *window.slot_widget[1][8];
    move_to(core::Vec2(0.5f, 0.745f), "inventory_tooltip");
    move_to(centre(book), "inventory_tooltip");
    const std::vector<uint32_t> described = frame("inventory_tooltip");
    ASSERT_GT(ui::ui_manager().get_tooltip_line_count(), 2);
    EXPECT_EQ(std::string(ui::ui_manager().get_tooltip_line(0).c_str()), "Book of Tactics");
    EXPECT_GT(pixels_unlike(described, centre(book) + core::Vec2(0.05f, -0.1f), centre(book) + core::Vec2(0.25f, 0.0f),
                            pixel(shown, centre(book) + core::Vec2(0.15f, -0.05f))),
              100)
        << "the description's panel and lines show beside the book";

    // Bought: the book goes into the captain's first empty slot, priced in the total.
    click(centre(book), "inventory_bought");
    const int32_t free_slot = script::get_troop(0).find_free_inventory_slot();
    ASSERT_GE(free_slot, 0);
    click(centre(*window.slot_widget[0][free_slot]), "inventory_bought");
    EXPECT_EQ(script::get_troop(0).inventory[free_slot].kind, script::find_item_kind_by_id("itm_book_of_tactics"));
    EXPECT_LT(window.pending_money, 0);
    const std::vector<uint32_t> bought = frame("inventory_bought");
    const ui::Widget& total = *window.total_cost_text;
    EXPECT_GT(pixels_unlike(bought, total.position, total.position + total.extent_max,
                            pixel(bought, total.position + core::Vec2(0.01f, 0.002f))),
              30)
        << "the total shows what the player pays";
}

TEST_F(GlInventoryWindowTest, TheEquipOtherModeShowsTheCompanionsPanelBesideThePlayers)
{
    ASSERT_GE(companion, 0);
    InventoryWindow& window = open(InventoryWindow::kModeEquipOther, companion);
    const std::vector<uint32_t> shown = frame("inventory_equip_other");
    ASSERT_NE(window.equipment_panel[1], nullptr);
    const ui::Widget& their_weapon = *window.equipment_slot_widget[1][0];
    EXPECT_LT(their_weapon.position.x, window.equipment_panel[0]->position.x);
    EXPECT_GT(pixels_unlike(shown, their_weapon.position + core::Vec2(0.01f, 0.01f),
                            their_weapon.position + core::Vec2(0.078f, 0.078f), kInventoryWell),
              40)
        << "the companion's sword shows in his arms";
    EXPECT_EQ(window.grid[1], nullptr) << "no second inventory pane";
}

TEST_F(GlInventoryWindowTest, AShieldsPictureShowsItsPaintedFace)
{
    // The captain's round shield and the merchant's board shield: each
    // picture covers most of its slot, where a board seen edge-on is a
    // thin strip across it.
    InventoryWindow& window = open(InventoryWindow::kModeTrade, merchant);
    const std::vector<uint32_t> shown = frame("inventory_shields");
    const struct {
        int32_t pane;
        int32_t troop;
        const char* item;
    } shields[] = {{0, 0, "itm_round_shield"}, {1, merchant, "itm_board_shield"}};
    const uint32_t slot_well = pixel(shown, centre(*window.slot_widget[1][14]));
    for (const auto& shield : shields) {
        const int32_t slot = slot_holding(script::get_troop(shield.troop), shield.item);
        ASSERT_GE(slot, 0) << shield.item;
        ASSERT_LT(slot, 18) << shield.item << " among the rows shown";
        const ui::Widget& widget = *window.slot_widget[shield.pane][slot];
        const core::Vec2 min = widget.position + core::Vec2(0.01f, 0.01f);
        const core::Vec2 max = widget.position +
                               core::Vec2(InventoryWindow::kSlotSize - 0.01f, InventoryWindow::kSlotSize - 0.01f);
        EXPECT_GT(pixels_unlike(shown, min, max, slot_well) * 10, pixels_in(min, max) * 6)
            << shield.item << "'s face fills its slot";
    }
}

}  // namespace
}  // namespace zyn::windows
