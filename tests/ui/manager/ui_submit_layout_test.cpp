// The UI manager's drawing order (the top-level widgets into the UI view,
// then the message lines, the notice and the debug overlays into the text
// view, the tooltip and the floating box into the overlay view, each later
// part nearer) and widgets placed from the module's layout variables.

#include "graphics/graphics_manager.h"
#include "ui/manager/ui_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/game_variables.h"
#include "resources/meshes/mesh.h"
#include "resources/renderer/render_view.h"
#include "resources/renderer/renderer.h"
#include "ui/ui_fixture.h"
#include "ui/widget.h"
#include "ui/widget_layout.h"

namespace zyn::ui {

namespace {

class UiSubmitLayoutTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        graphics::graphics_manager().screen.set_size(1024, 768);
        m_saved_variables = config::game_variables();
    }
    void TearDown() override
    {
        config::game_variables() = m_saved_variables;
        UiTest::TearDown();
    }

    // A top-level widget showing one quad in its background slot.
    static const resources::Mesh* add_quad_widget(core::Vec2 position)
    {
        auto widget = std::make_unique<Widget>();
        widget->set_position(position);
        widget->set_mesh(0, make_quad_mesh(0.1f, 0.1f));
        const resources::Mesh* mesh = widget->mesh(0);
        ui_manager().add_top_level(std::move(widget));
        return mesh;
    }

    core::KeyValueMap m_saved_variables;
};

TEST_F(UiSubmitLayoutTest, SubmitQueuesThePartsInOrderEachNearerThanTheLast)
{
    UiManager& ui = ui_manager();
    ui.messages_enabled = true;
    const resources::Mesh* back = add_quad_widget(core::Vec2(0.1f, 0.1f));
    const resources::Mesh* front = add_quad_widget(core::Vec2(0.2f, 0.2f));
    ui.display_message(core::EngineString("abc"), static_cast<int32_t>(0xFFFFFFFF));
    ui.show_notice(core::EngineString("fade"), static_cast<int32_t>(0xFFFFFFFF), 0.0f);
    ui.add_tooltip_line(core::EngineString("bad"), UiManager::kDefaultColor, false, 0.05f);
    ui.add_floating_text_line(0.02f, core::EngineString("cab"), static_cast<int32_t>(0xFFFFFFFF));
    ui.fps_mesh = make_quad_mesh(0.05f, 0.02f);
    ui.mouse_position_mesh = make_quad_mesh(0.2f, 0.02f);
    ui.show_mouse_position = true;

    ui.submit();
    // The UI view: the widgets in list order, the later in front.
    const std::vector<Submitted> widgets = submitted_to(ui.get_ui_view());
    ASSERT_EQ(widgets.size(), 2u);
    EXPECT_EQ(widgets[0].mesh, back);
    EXPECT_EQ(widgets[1].mesh, front);
    EXPECT_FLOAT_EQ(widgets[0].z, 1.0f);
    EXPECT_FLOAT_EQ(widgets[1].z, 2.0f);

    // The text view: the message line (its text and background) one step in
    // front of the widgets, the notice a step on, then the frame rate and the
    // mouse position after the steps of the tooltip, the floating box, the
    // cursor item and the ping graph; the last two at the top of the screen.
    const std::vector<Submitted> texts = submitted_to(ui.get_text_view());
    ASSERT_EQ(texts.size(), 5u);
    const resources::Mesh* notice = ui.notice_text_mesh.get();
    EXPECT_NE(texts[0].mesh, notice);
    EXPECT_NE(texts[1].mesh, notice);
    EXPECT_FLOAT_EQ(texts[0].z, 3.0f);
    EXPECT_FLOAT_EQ(texts[1].z, 3.0f);
    EXPECT_EQ(texts[2].mesh, notice);
    EXPECT_FLOAT_EQ(texts[2].z, 3.0f);
    EXPECT_EQ(texts[3].mesh, ui.fps_mesh.get());
    EXPECT_FLOAT_EQ(texts[3].z, 8.0f);
    EXPECT_NEAR(texts[3].y, 0.75f - 0.02f - 0.002f, 1e-5f);
    EXPECT_EQ(texts[4].mesh, ui.mouse_position_mesh.get());
    EXPECT_FLOAT_EQ(texts[4].z, 9.0f);
    EXPECT_NEAR(texts[4].x, 0.4f, 1e-5f);

    // The overlay view: the tooltip's text, then the floating box's (their
    // backgrounds and corners are copies of core meshes this fixture lacks).
    const std::vector<Submitted> overlays = submitted_to(ui.get_overlay_view());
    ASSERT_EQ(overlays.size(), 2u);
    EXPECT_EQ(overlays[0].mesh, ui.tooltip_mesh.get());
    EXPECT_EQ(overlays[1].mesh, ui.floating_text_mesh.get());

    // Overlays hidden: the widgets alone.
    resources::renderer().clear_render_lists();  // as the next frame does
    ui.hide_overlays = true;
    ui.submit();
    EXPECT_EQ(submitted_to(ui.get_ui_view()).size(), 2u);
    EXPECT_TRUE(submitted_to(ui.get_text_view()).empty());
    EXPECT_TRUE(submitted_to(ui.get_overlay_view()).empty());
}

// The keys of a prefix that exist move and colour the widget; a pair that is
// half given takes 0 for its other half.
TEST_F(UiSubmitLayoutTest, LayoutKeysPlaceTheWidget)
{
    struct Case {
        std::vector<std::pair<std::string, std::string>> keys;
        core::Vec2 position;
        core::Vec2 extent;
        uint32_t text_color;
    };
    const Case cases[] = {
        {{{"_position_y", "0.4"}}, {0.0f, 0.4f}, {0.0f, 0.0f}, 0xFFFFFFFF},
        {{{"_position_x", "0.25"}}, {0.25f, 0.0f}, {0.0f, 0.0f}, 0xFFFFFFFF},
        {{{"_position_x", "0.1"}, {"_position_y", "0.2"}, {"_size_x", "0.3"}, {"_text_color", "FF00FF00"}},
         {0.1f, 0.2f},
         {0.3f, 0.0f},
         0xFF00FF00},
        {{{"_position_y", "not a number"}}, {0.0f, 0.0f}, {0.0f, 0.0f}, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        config::game_variables().clear();
        for (const auto& [suffix, value] : c.keys)
            config::game_variables()[core::EngineString(("menu_ok" + suffix).c_str())] = core::EngineString(
                value.c_str());
        Widget widget;
        widget.set_position(core::Vec2(0.7f, 0.7f));
        widget.set_text_color(0xFFFFFFFF);
        zyn::ui::apply_widget_layout(widget, core::EngineString("menu_ok"));
        EXPECT_FLOAT_EQ(widget.position.x, c.position.x) << c.keys.front().first;
        EXPECT_FLOAT_EQ(widget.position.y, c.position.y) << c.keys.front().first;
        EXPECT_EQ(widget.color, c.text_color) << c.keys.front().first;
        EXPECT_FLOAT_EQ(widget.extent_max.x, c.extent.x) << c.keys.front().first;
    }
}

}  // namespace

}  // namespace zyn::ui
