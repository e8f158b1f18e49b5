// The battle order menu drawn by the renderer on the OpenGL device (EGL
// offscreen): the lines of its pages on the eight order labels at the left
// of the screen, and the fade of the lines not chosen after a choice. Each
// frame is saved as a PNG in the test's game folder, and also into the
// folder ZYN2_UI_PICTURES names when it is set, to look at.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "config/campaign_settings.h"
#include "gl_ui/gl_ui_fixture.h"
#include "input/game_keys.h"
#include "support/settings_guard.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget_container.h"
#include "ui/widget_layout.h"
#include "ui/widgets/widget_factories.h"
#include "ui/window_stack/game_window.h"
#include "ui/window_stack/window_stack.h"
#include "windows/battle/battle_view_state.h"
#include "windows/battle/input/battle_game_keys.h"
#include "windows/battle/orders/order_menu.h"

namespace zyn::windows {

namespace {

constexpr uint32_t kOrderScreenWidth = 800;
constexpr uint32_t kOrderScreenHeight = 600;
constexpr uint32_t kOrderBackground = 0xFF506048;
constexpr uint32_t kOrderButtonColour = 0xFF202838;
constexpr float kOrderFrameSeconds = 0.02f;
constexpr int32_t kOrderF1Code = 59;

constexpr ui::UiQuad kOrderUiQuads[] = {
    {"order_test_background", 1.0f, 0.75f, kOrderBackground},
    {"mp_ui_order_button", 1.0f, 0.15f, kOrderButtonColour},
};

// The battle's HUD as far as the order menu goes: a backdrop, then the
// orders container with its eight lines, built as the battle window builds them.
class OrderMenuWindow final : public ui::GameWindow {
public:
    [[nodiscard]] bool is_top_level() const override { return true; }
    // Leaves the container and all its lines hidden, so nothing of the menu shows until a test
    // calls update_order_menu. The backdrop goes into the root before the container.
    void create() override
    {
        ui::ScreenRoot& root = ui::create_screen_root(core::EngineString("order_test"), false);
        ui::create_image_widget(root, core::EngineString("picture"), core::EngineString("order_test_background"), 0.0f,
                                0.0f, 1.0f, 0.75f);
        auto container = std::make_unique<ui::WidgetContainer>(core::EngineString("orders_container"));
        container->set_position(core::Vec2(0.02f, 0.42f));
        auto& orders = static_cast<ui::WidgetContainer&>(root.add_child(std::move(container)));
        menu.container = &orders;
        for (int32_t i = 0; i < kOrderLabelCount; ++i) {
            ui::Widget& label = ui::create_order_button(orders, core::EngineString("order_label"), core::EngineString(),
                                                        0.0f, 0.16f - 0.03f * static_cast<float>(i), 0.02f);
            label.hide();
            menu.labels[static_cast<size_t>(i)] = &label;
        }
        orders.hide();
    }
    // Raw pointers into the widget tree, which owns the widgets; they are good only as long as
    // those widgets live.
    OrderMenuWidgets menu;
};

class GlBattleOrderMenuTest : public ui::GlUiTest {
protected:
    // The size has to be set here, because GlUiTest::SetUp already builds the screen from these
    // fields.
    GlBattleOrderMenuTest()
    {
        screen_width = kOrderScreenWidth;
        screen_height = kOrderScreenHeight;
    }
    void SetUp() override
    {
        GlUiTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before anything touches the device.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The bindings are one table shared by the whole program, so all of its keys and slots are
        // copied before the loop below overwrites the first slot of each order key.
        std::memcpy(m_saved_bindings, input::game_key_bindings, sizeof(m_saved_bindings));
        for (int32_t line = 0; line < kOrderKeyCount; ++line)
            input::game_key_bindings[order_key(line)][0] = input::GameKey{kOrderF1Code + line};
        const std::string description = ui::ui_quads_description(kOrderUiQuads);
        // The meshes are loaded before the window is made, since its create asks for
        // order_test_background by name.
        load_meshes_for_drawing(description.c_str(), "order_test_ui.brf");
        draw_as_the_game_does();
        ui::window_stack().register_window(ui::WindowId::main_menu, std::make_unique<OrderMenuWindow>());
        ui::window_stack().switch_to(ui::WindowId::main_menu);
    }
    void TearDown() override
    {
        // A skipped run left SetUp before the bindings were saved, so copying them back would fill
        // the table with indeterminate values.
        if (!IsSkipped()) {
            ui::window_stack().delete_game_windows();
            ui::ui_manager().reset();
            std::memcpy(input::game_key_bindings, m_saved_bindings, sizeof(m_saved_bindings));
        }
        GlUiTest::TearDown();
    }
    // The cast is unchecked and holds because SetUp registers an OrderMenuWindow under the
    // main_menu id.
    static OrderMenuWidgets& menu()
    {
        return static_cast<OrderMenuWindow*>(ui::window_stack().window(ui::WindowId::main_menu))->menu;
    }
    // Advances the UI by one 0.02 second step and then draws. The tests ignore the returned pixels
    // and check the widgets' state; the saved picture is for the eye.
    std::vector<uint32_t> frame(const char* picture)
    {
        ui::ui_manager().update(kOrderFrameSeconds);
        return draw_ui_picture(picture);
    }
    static int32_t shown_lines()
    {
        int32_t n = 0;
        for (const ui::Widget* label : menu().labels)
            n += label->is_hidden() ? 0 : 1;
        return n;
    }

    BattleViewState view;
    // Held as a member so that it spans the whole test, as the test bodies write
    // bUseAdvancedFormation straight into the shared settings.
    test_support::SettingsGuard<config::settings::BattleAiSettings> battle_ai_guard{config::settings::battle_ai};

private:
    input::GameKey m_saved_bindings[input::kGameKeyCount][input::kGameKeySlots];
};

TEST_F(GlBattleOrderMenuTest, ThePagesShowTheirLinesWithTheirKeys)
{
    config::settings::battle_ai.bUseAdvancedFormation = false;
    view.order_menu_state = kOrderMenuTopPage;
    update_order_menu(false, view, menu());
    frame("battle_orders_top_page");
    EXPECT_FALSE(menu().container->is_hidden());
    EXPECT_EQ(shown_lines(), 3);
    // Searching backwards from position 0 can match only at the very start, so this checks the key
    // prefix and leaves the rest of the wording free.
    EXPECT_EQ(std::string(menu().labels[0]->get_text().c_str()).rfind("F1 - ", 0), 0u)
        << menu().labels[0]->get_text().c_str();
    view.order_menu_state = kOrderMenuFormationPage;
    update_order_menu(false, view, menu());
    frame("battle_orders_formation_page");
    EXPECT_EQ(shown_lines(), 6);
    config::settings::battle_ai.bUseAdvancedFormation = true;
    view.order_menu_state = kOrderMenuFirePage;
    update_order_menu(false, view, menu());
    frame("battle_orders_advanced_fire_page");
    EXPECT_EQ(shown_lines(), 5);
    // Page and settings are unchanged here; the first argument alone cuts the lines from five to
    // two.
    update_order_menu(true, view, menu());
    EXPECT_EQ(shown_lines(), 2);
}

TEST_F(GlBattleOrderMenuTest, AChoiceFadesTheOtherLinesAndARebuildShowsThemOpaqueAgain)
{
    config::settings::battle_ai.bUseAdvancedFormation = false;
    view.order_menu_state = kOrderMenuMovementPage;
    update_order_menu(false, view, menu());
    // The player chose line 2 (charge): the keys closed the menu and asked for a refresh.
    view.order_menu_state = kOrderMenuClosed;
    view.order_menu_chosen_line = 2;
    view.order_menu_refresh = true;
    // Starts from a value far from -0.5, so the check below shows that the refresh itself
    // restarted the timer. The fade runs on negative time, from -0.5 up to 0.
    view.order_menu_fade_timer.set_elapsed(1.0f);
    refresh_order_menu(false, view, menu());
    EXPECT_NEAR(view.order_menu_fade_timer.get_elapsed_seconds(), -0.5f, 1e-4f);
    // The timer is set by hand, so each stage of the fade is tested without waiting.
    view.order_menu_fade_timer.set_elapsed(-0.35f);
    fade_order_menu(true, false, view, menu());
    frame("battle_orders_fading");
    EXPECT_EQ(menu().labels[0]->color >> 24, 127u);
    EXPECT_EQ(menu().labels[2]->color >> 24, 255u);
    view.order_menu_fade_timer.set_elapsed(-0.1f);
    fade_order_menu(true, false, view, menu());
    frame("battle_orders_chosen_line_only");
    // With 0.1 seconds left the other lines are hidden outright, not just transparent, and at 0
    // the whole container goes.
    EXPECT_EQ(shown_lines(), 1);
    EXPECT_FALSE(menu().labels[2]->is_hidden());
    view.order_menu_fade_timer.set_elapsed(0.0f);
    fade_order_menu(true, false, view, menu());
    EXPECT_TRUE(menu().container->is_hidden());
    // Opened again, every line is opaque white.
    view.order_menu_state = kOrderMenuMovementPage;
    update_order_menu(false, view, menu());
    EXPECT_EQ(shown_lines(), 5);
    // Goes over all the labels, not just the five shown, so a faded alpha left on a hidden line
    // would fail here too.
    for (const ui::Widget* label : menu().labels)
        EXPECT_EQ(label->color, kOrderLineWhite);
}

}  // namespace

}  // namespace zyn::windows
