// The table: sorting by a header clicked through the UI manager's frame
// (text, unsigned 64-bit and pair cells; a second click reverses), the row
// clicked is selected, stripes and the selection plane, rows laid out
// around a hidden one, and text cut to its cell.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/log/log.h"
#include "ui/manager/ui_manager.h"
#include "ui/ui_flags.h"
#include "ui/ui_frame_fixture.h"
#include "ui/widget_container.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/scroll_bar.h"
#include "ui/widgets/scroll_panel.h"
#include "ui/widgets/table_widget.h"
#include "ui/widgets/value_widget_factories.h"

namespace zyn::ui {

namespace {

using namespace zyn::ui;

constexpr int32_t kColumns = 4;
constexpr float kColumnShare = 0.25f;
constexpr int32_t kText = 0, kCount = 1, kPair = 2, kFlag = 3;  // columns
constexpr int32_t kTextCell = 3, kCountCell = 2, kPairCell = 4, kCheckCell = 0;

struct RowValues {
    const char* text;
    uint64_t count;
    int32_t first, second;
    bool flag;
};

class TableWidgetTest : public UiFrameTest {
protected:
    // A table of four columns (text, count, pair, check) with the rows in order.
    TableWidget& add_table(const std::vector<RowValues>& values)
    {
        TableWidget& table = create_table(add_root(), core::EngineString("servers"), 0.1f, 0.1f, 0.6f, 0.4f, 0.02f,
                                          0.005f);
        for (int32_t i = 0; i < kColumns; ++i)
            table.add_column(kColumnShare, core::EngineString(("column " + std::to_string(i)).c_str()), i,
                             core::EngineString());
        table.build();
        const float cell_width = kColumnShare * (0.6f - table.bar_width - 0.01f);
        for (const RowValues& v : values) {
            TableRow& row = table.add_row();
            static_cast<TextCell&>(table.add_cell(row, 0.0f, cell_width, kTextCell))
                .set_value(core::EngineString(v.text));
            static_cast<Count64Cell&>(table.add_cell(row, cell_width, cell_width, kCountCell)).set_value(v.count);
            static_cast<PairCell&>(table.add_cell(row, 2 * cell_width, cell_width, kPairCell))
                .set_value(v.first, v.second);
            static_cast<CheckCell&>(table.add_cell(row, 3 * cell_width, cell_width, kCheckCell)).set_value(v.flag);
        }
        table.layout();
        return table;
    }
    static void click_on(const Widget& widget)
    {
        move_mouse(widget.position + (widget.extent_min + widget.extent_max) * 0.5f);
        frame();
        press();
        release();
        frame();
    }
    // The cells' texts of one column, rows in display order.
    static std::vector<std::string> column(const TableWidget& table, int32_t c)
    {
        std::vector<std::string> texts;
        for (const TableRow* row : table.rows)
            texts.emplace_back(row->cell(c)->get_text().c_str());
        return texts;
    }
};

using Texts = std::vector<std::string>;

TEST_F(TableWidgetTest, AHeaderClickSortsByItsColumnAndASecondClickReverses)
{
    TableWidget& table = add_table({
        {"b", 4294967296ull, 3, 10, true},
        {"", 4294967295ull, 3, 9, false},
        {"A", 18446744073709551615ull, 2, 50, true},
    });
    struct Step {
        int32_t header;
        int32_t column;  // shown
        Texts expected;
        bool descending;
    };
    const Step steps[] = {
        {kText, kText, {"A", "b", ""}, false},
        {kText, kText, {"", "b", "A"}, true},
        {kCount, kCount, {"4294967295", "4294967296", "18446744073709551615"}, false},
        {kCount, kCount, {"18446744073709551615", "4294967296", "4294967295"}, true},
        {kPair, kPair, {"2/50", "3/9", "3/10"}, false},
        {kFlag, kFlag, {"", "X", "X"}, false},
        {kText, kText, {"A", "b", ""}, false},  // another column first sorts upward
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.header);
        table.clear_events();
        click_on(*table.headers[step.header]);
        EXPECT_EQ(table.sort_column, step.header);
        EXPECT_EQ(table.sort_descending, step.descending);
        EXPECT_EQ(column(table, step.column), step.expected);
        ASSERT_NE(table.sort_arrow, nullptr);
        EXPECT_TRUE(table.mesh_visible[7]);  // the sort column's tint
    }
    // The rows stand from the top in their new order.
    EXPECT_GT(table.rows[0]->position.y, table.rows[1]->position.y);
    EXPECT_GT(table.rows[1]->position.y, table.rows[2]->position.y);
}

// Equal cells keep one order whichever way they sort.
TEST_F(TableWidgetTest, EqualCellsKeepTheOrderOfTheirRows)
{
    TableWidget& table = add_table({{"x", 7, 1, 1, false}, {"x", 7, 1, 1, false}, {"a", 7, 1, 1, false}});
    table.sort_and_rebuild(kCount);
    const std::vector<TableRow*> ascending = table.rows;
    table.sort_and_rebuild(kCount);
    EXPECT_EQ(std::vector<TableRow*>(table.rows.rbegin(), table.rows.rend()), ascending);
    table.sort_and_rebuild(kText);
    EXPECT_EQ(column(table, kText), (Texts{"a", "x", "x"}));
}

TEST_F(TableWidgetTest, AClickOnARowSelectsItAndShowsItsPlane)
{
    TableWidget& table = add_table({{"a", 1, 0, 0, false}, {"b", 2, 0, 0, false}, {"c", 3, 0, 0, false}});
    table.sort_and_rebuild(kText);  // a b c from the top; b striped
    EXPECT_TRUE(table.rows[1]->mesh_visible[5]);
    click_on(*table.rows[1]->cell(kCount));
    EXPECT_EQ(table.get_int_value(), 1);
    EXPECT_TRUE(table.take_event(kEventActivated));
    EXPECT_TRUE(table.rows[1]->mesh_visible[3]);
    EXPECT_FALSE(table.rows[1]->mesh_visible[5]);  // the stripe gives way to the selection
    EXPECT_FALSE(table.rows[0]->mesh_visible[3]);
    table.set_int_value(-1);
    for (const TableRow* row : table.rows)
        EXPECT_FALSE(row->mesh_visible[3]);
    EXPECT_TRUE(table.rows[1]->mesh_visible[5]);
}

// Laying out stripes every second visible row; sorting the odd positions of all rows.
TEST_F(TableWidgetTest, HiddenRowsTakeNoPlaceAndStripesFollowTheRule)
{
    TableWidget& table = add_table(
        {{"a", 1, 0, 0, false}, {"b", 2, 0, 0, false}, {"c", 3, 0, 0, false}, {"d", 4, 0, 0, false}});
    table.rows[1]->row_visible = false;
    table.layout();
    const auto stripes = [&table] {
        std::string marks;
        for (const TableRow* row : table.rows)
            marks += row->striped ? 's' : '.';
        return marks;
    };
    EXPECT_EQ(stripes(), "..s.");  // a, c, d visible: c is the second
    EXPECT_FLOAT_EQ(table.rows[1]->relative_position.x, 10.0f);
    const float row_height = 1.1f * 0.02f;
    EXPECT_NEAR(table.board->content->extent_max.y, 3.0f * row_height, 1e-5f);
    EXPECT_NEAR(table.rows[0]->relative_position.y - table.rows[2]->relative_position.y, row_height, 1e-5f);
    table.sort_and_rebuild(kCount);
    EXPECT_EQ(stripes(), ".s.s");
}

TEST_F(TableWidgetTest, ATextTooWideForItsCellIsCutWithDots)
{
    TableWidget& table = add_table({});
    TableRow& row = table.add_row();
    struct Case {
        float width;
        const char* text;
        const char* shown;
    };
    // Fixture glyphs are 0.02 wide at this scale, dots take no width; the text starts at 0.005.
    const Case cases[] = {
        {0.2f, "abcdef", "abcdef"}, {0.1f, "abcdef", "abcd..."}, {0.05f, "abcdef", "ab..."},
        {0.03f, "abcdef", "a..."},  {0.01f, "abcdef", "abcdef"},  // not even one character fits: the whole text
    };
    for (const Case& c : cases) {
        auto& cell = static_cast<TextCell&>(table.add_cell(row, 0.0f, c.width, kTextCell));
        cell.set_value(core::EngineString(c.text));
        EXPECT_EQ(std::string(cell.get_text().c_str()), c.shown) << c.width;
        EXPECT_EQ(std::string(cell.value.c_str()), c.text);
    }
}

}  // namespace

namespace {

// Cell types come from the engine's own code: an unknown one ends the program.
TEST(TableCellDeathTest, AnUnknownCellTypeIsFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT((void)zyn::ui::make_table_cell(7), testing::ExitedWithCode(core::kFatalErrorExitCode),
                "Unknown cell type: 7");
}

}  // namespace

namespace {

// A new extent lays the built table out again: the board, its bar and the
// headers follow; the rows keep their order.
TEST_F(TableWidgetTest, ANewExtentLaysTheTableOutAgain)
{
    TableWidget& table = add_table({{"a", 1, 0, 0, false}, {"b", 2, 0, 0, false}});
    table.sort_and_rebuild(kCount);
    ScrollBar* bar = table.board_bar;
    table.set_extent(core::Vec2(0.8f, 0.5f));
    const float t = 0.005f, h = 0.02f;
    EXPECT_NEAR(table.board->extent_max.x, 0.8f - table.bar_width - 2 * t, 1e-5f);
    EXPECT_EQ(table.board_bar, bar);  // moved, not made again
    EXPECT_NEAR(bar->relative_position.x, 0.8f - 0.9f * table.bar_width - t, 1e-5f);
    EXPECT_NEAR(table.headers[1]->relative_position.x, t + 0.25f * table.board->extent_max.x, 1e-5f);
    EXPECT_NEAR(table.headers[1]->relative_position.y, 0.5f - 1.2f * h - t, 1e-5f);
    // The board stands at the top, as high as its two rows.
    EXPECT_NEAR(table.board->extent_max.y, 2 * 1.1f * h, 1e-5f);
    EXPECT_NEAR(table.board->relative_position.y + table.board->extent_max.y, 0.5f - 1.7f * h - t, 1e-5f);
    EXPECT_EQ(column(table, kCount), (Texts{"1", "2"}));
}

}  // namespace

}  // namespace zyn::ui
