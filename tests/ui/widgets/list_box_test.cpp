// The list box: its rows as they are built for drawing, a click on a row
// through the UI manager's frame, and the selection as items come and go.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "resources/renderer/renderer.h"
#include "ui/manager/ui_manager.h"
#include "ui/ui_flags.h"
#include "ui/ui_frame_fixture.h"
#include "ui/widget_container.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/list_box.h"

namespace zyn::ui {

namespace {

using namespace zyn::ui;

constexpr float kListBoxTolerance = 1e-5f;
const core::Vec2 kListAt{0.3f, 0.2f};

class ListBoxTest : public UiFrameTest {
protected:
    ListBox& add_list(int items)
    {
        auto owned = std::make_unique<ListBox>(core::EngineString("list_box"));
        ListBox& list = static_cast<ListBox&>(add_root().add_child(std::move(owned)));
        list.set_position(kListAt);
        for (int i = 0; i < items; ++i)
            list.add_item(core::EngineString(("item " + std::to_string(i)).c_str()));
        return list;
    }
    // The UI drawn once, which builds the rows.
    static void draw()
    {
        ui_manager().submit();
        resources::renderer().clear_render_lists();
    }
    static std::string pressed_rows(const ListBox& list)
    {
        std::string marks;
        for (const auto& row : list.children)
            marks += row->get_int_value() != 0 ? 'x' : '.';
        return marks;
    }
};

TEST_F(ListBoxTest, RowsStackUpwardFromTheFirstItem)
{
    ListBox& list = add_list(3);
    EXPECT_EQ(list.get_int_value(), 0);  // the first item is selected as it comes
    draw();
    ASSERT_EQ(list.row_count(), 3);
    EXPECT_NEAR(list.extent_max.y, 0.087f, kListBoxTolerance);
    EXPECT_NEAR(list.extent_max.x, 0.2265f, kListBoxTolerance);
    for (int i = 0; i < 3; ++i) {
        const Widget& row = *list.children[static_cast<size_t>(i)];
        EXPECT_NEAR(row.relative_position.y, 0.029f * static_cast<float>(i), kListBoxTolerance);
        EXPECT_EQ(std::string(row.get_text().c_str()), "item " + std::to_string(i));
    }
    EXPECT_EQ(pressed_rows(list), "x..");
    // Built again, the rows are the items' only.
    list.add_item(core::EngineString("item 3"));
    draw();
    EXPECT_EQ(list.row_count(), 4);
}

TEST_F(ListBoxTest, AClickOnARowSelectsItAndShowsItAlonePressed)
{
    ListBox& list = add_list(3);
    draw();
    list.clear_events();
    move_mouse(core::Vec2(kListAt.x + 0.1f, kListAt.y + 0.029f * 1.5f));
    frame();
    press();
    release();
    frame();
    EXPECT_EQ(list.get_int_value(), 1);
    EXPECT_TRUE(list.take_event(kEventActivated));
    EXPECT_EQ(pressed_rows(list), ".x.");
    // The same row again: still selected, still alone.
    press();
    release();
    frame();
    EXPECT_EQ(list.get_int_value(), 1);
    EXPECT_EQ(pressed_rows(list), ".x.");
}

TEST_F(ListBoxTest, TheSelectionStaysOnAnExistingItem)
{
    struct Case {
        int items;
        int selected;
        int removed;  // -1: none
        int asked;    // set_int_value after the removal; -2: not asked
        int expected;
    };
    const Case cases[] = {
        {3, 2, 2, -2, 1},                      // the selected last item goes: the new last
        {3, 0, 2, -2, 0},  {3, 1, -1, 7, 2},   // beyond the items: the last
        {3, 1, -1, -5, 0}, {1, 0, 0, -2, -1},  // the only item goes: none
        {0, 0, -1, 0, -1},                     // no items: none
        {3, 1, 9, -2, 1},                      // an index outside the items removes nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.items << " " << c.selected << " " << c.removed << " " << c.asked);
        ui_manager().reset();
        ListBox& list = add_list(c.items);
        list.set_int_value(c.selected);
        if (c.removed != -1)
            list.remove_item(c.removed);
        if (c.asked != -2)
            list.set_int_value(c.asked);
        EXPECT_EQ(list.get_int_value(), c.expected);
        draw();
        EXPECT_EQ(list.row_count(), static_cast<int>(list.items.size()));
    }
}

TEST_F(ListBoxTest, ItemsAreInsertedReplacedAndCleared)
{
    ListBox& list = add_list(2);
    list.insert_item(1, core::EngineString("between"));
    list.insert_item(-4, core::EngineString("first"));
    list.set_item_text(99, core::EngineString("last"));
    ASSERT_EQ(list.items.size(), 4u);
    EXPECT_EQ(std::string(list.items[0].c_str()), "first");
    EXPECT_EQ(std::string(list.items[2].c_str()), "between");
    EXPECT_EQ(std::string(list.items[3].c_str()), "last");
    EXPECT_EQ(list.int_max, 4);
    list.clear_items();
    EXPECT_EQ(list.int_max, 0);
    list.set_item_text(0, core::EngineString("nothing to write to"));
    EXPECT_TRUE(list.items.empty());
}

}  // namespace

}  // namespace zyn::ui
