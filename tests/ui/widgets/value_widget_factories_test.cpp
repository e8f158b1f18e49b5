// The factories of value, list and scrolling widgets: the geometry, meshes
// and game variables each one applies (a resource manager of the test's own
// holds the named meshes as quads of known size).

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "config/game_variables.h"
#include "core/math/vec3.h"
#include "resources/meshes/mesh.h"
#include "resources/resource_manager.h"
#include "ui/ui_factory_fixture.h"
#include "ui/ui_flags.h"
#include "ui/widget_container.h"
#include "ui/widgets/arrow_selector.h"
#include "ui/widgets/check_box.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/focus_widget.h"
#include "ui/widgets/list_box.h"
#include "ui/widgets/scroll_bar.h"
#include "ui/widgets/scroll_panel.h"
#include "ui/widgets/slider.h"
#include "ui/widgets/table_widget.h"
#include "ui/widgets/value_widget_factories.h"

namespace zyn::ui {

namespace {

using namespace zyn::ui;

// Absolute tolerance for the geometry the factories derive by float arithmetic. Names, flags,
// colours and pointers are compared exactly instead.
constexpr float kValueWidgetFactoriesTolerance = 1e-5f;

// The meshes the factories name, as quads of known size.
class ValueWidgetFactoriesTest : public UiFactoryTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, so the fixture is ready before add_mesh uses it.
        UiFactoryTest::SetUp();
        // The known sizes matter: the tests below multiply 0.25 by 0.06, and 0.1 by 0.02, by each
        // factory's factors. Changing a size here changes their expected numbers.
        for (const char* name : {"slider_hor", "handle_hor", "button_drop", "button_drop_clicked", "button_drop_hl"})
            add_mesh(name, 0.25f, 0.06f);
        for (const char* name : {"button_drop_child", "button_drop_child_clicked", "button_drop_child_hl", "track"})
            add_mesh(name, 0.1f, 0.02f);
    }
};

TEST_F(ValueWidgetFactoriesTest, SlidersTakeTheirScaleFromTheTextScaleOrTheLayout)
{
    // With a text scale of 0.02 the slider is 11 times as long, 0.22, while its size factor is 1.
    // The meshes are still shrunk: the track to 0.25 x 0.89 = 0.2225 and the handle, in slot 4, to
    // 0.25 x 0.95 = 0.2375.
    Slider& slider = create_slider(*parent, core::EngineString("volume"), 0.1f, 0.2f, 0.02f);
    EXPECT_NEAR(slider.extent_max.x, 0.22f, kValueWidgetFactoriesTolerance);
    EXPECT_NEAR(slider.size.x, 1.0f, kValueWidgetFactoriesTolerance);
    EXPECT_NEAR(mesh_size(slider.mesh(0)).x, 0.25f * 0.89f, kValueWidgetFactoriesTolerance);
    EXPECT_NEAR(mesh_size(slider.mesh(4)).x, 0.25f * 0.95f, kValueWidgetFactoriesTolerance);
    EXPECT_FLOAT_EQ(slider.float_value, 1.0f);
    EXPECT_NEAR(slider.text_offset.y, 0.0115f, kValueWidgetFactoriesTolerance);

    struct Case {
        const char* size;
        float scale;
    };
    // Only the x size is set, yet it scales both axes: "2" gives an extent of 0.5 by 0.06.
    const Case cases[] = {{"1", 1.0f}, {"2", 2.0f}};
    for (const Case& c : cases) {
        // Game variables are text and are read while the slider is being made, so the value has to
        // be stored before the factory call.
        config::game_variables()["options_speed_size_x"] = c.size;
        Slider& laid = create_slider_from_prefix(*parent, core::EngineString("options_speed"));
        EXPECT_NEAR(laid.extent_max.x, 0.25f * c.scale, kValueWidgetFactoriesTolerance);
        EXPECT_NEAR(laid.extent_max.y, 0.03f * c.scale, kValueWidgetFactoriesTolerance);
        EXPECT_NEAR(mesh_size(laid.mesh(0)).x, 0.25f * c.scale, kValueWidgetFactoriesTolerance);
    }
    // Here the scale is passed directly, and 1 gives the same 0.25 length as the variable "1" did.
    Slider& placed = create_slider_at(*parent, 0.3f, 0.4f, 1.0f);
    EXPECT_NEAR(placed.extent_max.x, 0.25f, kValueWidgetFactoriesTolerance);
    EXPECT_NEAR(placed.margin, 0.008f, kValueWidgetFactoriesTolerance);
}

TEST_F(ValueWidgetFactoriesTest, DropListsTakeTheirRowsFromTheGameVariables)
{
    config::game_variables()["combobox_button_size_x"] = "0.1";
    config::game_variables()["combobox_button_size_y"] = "0.03";
    // The button's width is the variable times the scale, 0.1 x 2 = 0.2.
    ComboBox& combo = create_combo_box_at(*parent, core::EngineString("pick"), 0.1f, 0.1f, 2.0f);
    EXPECT_NEAR(combo.extent_max.x, 0.2f, kValueWidgetFactoriesTolerance);
    // This check depends on the order of the test: the child variables are set only further down,
    // and setting them earlier would give the rows a size.
    EXPECT_EQ(combo.popup_width, 0.0f);  // no child variables: rows of no size
    EXPECT_EQ(combo.item_height, 0.0f);
    EXPECT_NEAR(combo.size.x, 2.0f, kValueWidgetFactoriesTolerance);

    config::game_variables()["combobox_child_button_size_x"] = "0.2";
    config::game_variables()["combobox_child_button_size_y"] = "0.025";
    config::game_variables()["combobox_child_button_text_size_x"] = "0.016";
    config::game_variables()["combobox_child_button_text_size_y"] = "0.015";
    ListBox& list = create_list_box(*parent, core::EngineString("pick"), 0.1f, 0.1f, 2.0f);
    // The same scale of 2 doesn't widen the list as it did the combo box: the extent is 0.1, not
    // 0.2.
    EXPECT_NEAR(list.extent_max.x, 0.1f, kValueWidgetFactoriesTolerance);
    EXPECT_EQ(std::string(list.name.c_str()), "list_box");
    EXPECT_NEAR(list.row_size.x, 0.2f, kValueWidgetFactoriesTolerance);
    // Only the x text scale is divided, 0.016 / 2 = 0.008; y keeps the variable's 0.015.
    EXPECT_NEAR(list.row_text_scale.x, 0.008f, kValueWidgetFactoriesTolerance);  // divided by a
    EXPECT_NEAR(list.row_text_scale.y, 0.015f, kValueWidgetFactoriesTolerance);
    // Stops the test before the name is read through a null pointer.
    ASSERT_NE(list.row_meshes[4], nullptr);
    EXPECT_EQ(std::string(list.row_meshes[4]->name.c_str()), "button_drop_child");

    // The factor c is the text scale over 0.02, so 0.04 gives 2. The width is again 11 text
    // scales, 0.44.
    ComboBox& scaled = create_combo_box(*parent, core::EngineString("difficulty"), 0.1f, 0.1f, 0.04f);
    EXPECT_NEAR(scaled.extent_max.x, 0.44f, kValueWidgetFactoriesTolerance);
    EXPECT_NEAR(mesh_size(scaled.mesh(4)).x, 0.5f, kValueWidgetFactoriesTolerance);   // scaled by c = 2
    EXPECT_NEAR(mesh_size(scaled.mesh(4)).y, 0.06f, kValueWidgetFactoriesTolerance);  // and 0.5 c
    // The popup takes the child variable's 0.2 as it stands, without the factor of 2.
    EXPECT_NEAR(scaled.popup_width, 0.2f, kValueWidgetFactoriesTolerance);
}

TEST_F(ValueWidgetFactoriesTest, AScrolledContainerHasItsBarAtItsRightEdge)
{
    ScrollPanel& panel = create_scrolled_container(*parent, core::EngineString("notes"), 0.1f, 0.1f, 0.5f, 0.4f);
    EXPECT_EQ(std::string(panel.name.c_str()), "screen_vs");
    ScrollBar* bar = panel.bars[1];
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->parent, &panel);
    // Positions are relative to the panel: 0.475 plus the bar's width of 0.025 reaches the panel's
    // right edge at 0.5. The bar starts 0.01 in and is 0.38 long, which leaves 0.01 at the other
    // end of the 0.4 height too.
    EXPECT_NEAR(bar->relative_position.x, 0.475f, kValueWidgetFactoriesTolerance);
    EXPECT_NEAR(bar->relative_position.y, 0.01f, kValueWidgetFactoriesTolerance);
    EXPECT_NEAR(bar->extent_max.x, 0.025f, kValueWidgetFactoriesTolerance);
    EXPECT_NEAR(bar->extent_max.y, 0.38f, kValueWidgetFactoriesTolerance);
    EXPECT_EQ(bar->axis, 1);
    EXPECT_NEAR(bar->inset, 0.2942f, kValueWidgetFactoriesTolerance);
    EXPECT_EQ(std::string(bar->mesh_names[3].c_str()), "scrollbar_new_light");
    ASSERT_NE(panel.content, nullptr);
    // The name passed in goes to the content, with a suffix, while the panel has a fixed name. The
    // content's width, 0.465, ends 0.01 short of the bar.
    EXPECT_EQ(std::string(panel.content->name.c_str()), "notes_t_c");
    EXPECT_NEAR(panel.content->extent_max.x, 0.465f, kValueWidgetFactoriesTolerance);
    EXPECT_EQ(panel.parent, parent.get());
}

TEST_F(ValueWidgetFactoriesTest, AScrollPanelAroundAContentBelongsToNoParent)
{
    auto content = std::make_unique<WidgetContainer>(core::EngineString("log"));
    // Kept before the move below, which empties the unique_ptr, so that the content can still be
    // identified inside the panel.
    WidgetContainer* inner = content.get();
    ScrollBar& bar = create_scroll_bar_at(*parent, 0.6f, 0.1f, 0.02f, 0.3f);
    // The panel comes back as a unique_ptr with no parent, so the caller owns it until it's put
    // somewhere. The bar was made under the fixture's parent and is only pointed to from here.
    std::unique_ptr<ScrollPanel> panel = create_scroll_panel_at(std::move(content), core::Vec2(0.1f, 0.1f),
                                                                core::Vec2(0.5f, 0.3f), &bar);
    EXPECT_EQ(panel->parent, nullptr);
    EXPECT_EQ(std::string(panel->name.c_str()), "log_s");
    EXPECT_EQ(panel->content, inner);
    EXPECT_EQ(inner->parent, panel.get());
    EXPECT_EQ(panel->bars[1], &bar);
    EXPECT_TRUE(bar.is_hidden());  // an empty content needs no bar
    // The prefix "window_log" plus "_position_x" names the variable. With no parent to offset it,
    // the panel's position is the variable's value itself.
    config::game_variables()["window_log_position_x"] = "0.2";
    std::unique_ptr<ScrollPanel> laid = create_scroll_panel(std::make_unique<WidgetContainer>(
                                                                core::EngineString("log2")),
                                                            core::EngineString("window_log"), nullptr);
    EXPECT_EQ(laid->parent, nullptr);
    EXPECT_NEAR(laid->position.x, 0.2f, kValueWidgetFactoriesTolerance);
}

TEST_F(ValueWidgetFactoriesTest, BoxesSelectorsAndTablesTakeTheirSettings)
{
    TextBox& text = create_text_box(*parent, core::EngineString("name"), core::EngineString("Ann"), 0.1f, 0.2f, 0.3f,
                                    0.02f, kTextCentred);
    EXPECT_EQ(text.max_length, 256);
    EXPECT_EQ(text.color, 0xFFFFFFFFu);
    // The factory adds the single-line flag to whatever alignment the caller passes.
    EXPECT_EQ(text.text_flags, kTextCentred | kTextSingleLine);
    // The width loses 0.3 of the text scale, 0.3 - 0.006 = 0.294, and the height is 1.3 text
    // scales, 0.026.
    EXPECT_NEAR(text.extent_max.x, 0.3f - 0.3f * 0.02f, kValueWidgetFactoriesTolerance);
    EXPECT_NEAR(text.extent_max.y, 1.3f * 0.02f, kValueWidgetFactoriesTolerance);
    EXPECT_EQ(std::string(text.get_text().c_str()), "Ann");

    CheckBox& check = create_check_box(*parent, core::EngineString("sound"), core::EngineString("Sound"), 0.1f, 0.2f,
                                       0.03f);
    // As with the slider, the size factor is the text scale over 0.02: 0.03 gives 1.5.
    EXPECT_NEAR(check.size.x, 1.5f, kValueWidgetFactoriesTolerance);
    EXPECT_EQ(std::string(check.get_text().c_str()), "Sound");

    ArrowSelector& selector = create_arrow_selector(*parent, core::EngineString("level"), 0.1f, 0.2f, 0.02f);
    // The selector's height is twice the text scale, 0.04, and its width is 8.2 of those heights,
    // 0.328.
    EXPECT_NEAR(selector.extent_max.x, 0.04f * 8.2f, kValueWidgetFactoriesTolerance);
    EXPECT_NEAR(selector.extent_max.y, 0.04f, kValueWidgetFactoriesTolerance);

    TableWidget& table = create_table(*parent, core::EngineString("servers"), 0.1f, 0.1f, 0.6f, 0.4f, 0.02f, 0.005f);
    EXPECT_EQ(table.text_flags, kTextSingleLine);
    EXPECT_NEAR(table.frame_thickness, 0.005f, kValueWidgetFactoriesTolerance);
    EXPECT_EQ(table.color, 0xFF000000u);
    // The variable's name is "screen_", the table's name and the setting. The table below passes
    // -1 positions and zero sizes, and its thickness comes from here, whereas the one above kept
    // the 0.005 it was given.
    config::game_variables()["screen_list_frame_thickness"] = "0.007";
    TableWidget& laid = create_table(*parent, core::EngineString("list"), -1.0f, -1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_NEAR(laid.frame_thickness, 0.007f, kValueWidgetFactoriesTolerance);
}

}  // namespace

}  // namespace zyn::ui
