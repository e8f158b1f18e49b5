#pragma once
// TableWidget (kind 13): a sortable list of several columns (the server
// list's). Header buttons (a title or an icon) stand above a scrolling
// board of rows, whose cells hold typed values (table_cells.h); a frame,
// column separator lines, striped rows, a selected row (int_value, -1 for
// none) and the sort column with its arrow and tint. A click on a header
// sorts by its column, a second click reverses the order; a click on a row
// selects it. The table's text scale (its y written H) sets every
// proportion: rows 1.1 H high, headers 1.3 H.
//
// The owner adds the columns, builds the table, adds rows and their cells,
// sets the cells' values, then sorts or lays the rows out.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/text/engine_string.h"
#include "ui/widget_container.h"
#include "ui/widget_layout.h"
#include "ui/widgets/table_cells.h"

namespace zyn::ui {

class ImageButton;
class ScrollBar;
class ScrollPanel;

class TableRow : public WidgetContainer {
public:
    explicit TableRow(const core::EngineString& row_name) : WidgetContainer(row_name) {}

    // The cell of that column, null past the row's cells.
    [[nodiscard]] TableCell* cell(int32_t column) const;

    int32_t cell_count = 0;
    bool striped = false;
    bool row_visible = true;  // hidden rows stand at (10, 10) and take no place
};

class TableWidget : public WidgetContainer, public LayoutSizedWidget {
public:
    static constexpr int32_t kKind = 13;
    static constexpr int32_t kMaxColumns = 16;

    explicit TableWidget(const core::EngineString& table_name);
    ~TableWidget() override;

    // A visible column of that share of the board's width; past 16 columns nothing.
    void add_column(float width, const core::EngineString& title, int32_t value, const core::EngineString& icon);
    void add_hidden_column(const core::EngineString& title, int32_t value);
    // The board, its scroll bar, the rows' container, the frame, headers and lines.
    void build();
    TableRow& add_row();
    // A cell of the type (0..4) at x in the row, width wide.
    TableCell& add_cell(TableRow& row, float x, float width, int32_t type);
    // Sorts by the column (a second time: the other way; -1 keeps the
    // column and its order) and places the rows.
    void sort_and_rebuild(int32_t column);
    // Places the rows after rows were shown or hidden.
    void layout();
    void clear_rows();
    void scroll_by_wheel(int32_t amount);

    // Selects the row at that index of `rows` (-1: none).
    void set_int_value(int32_t row) override;
    // The whole table laid out again for the extent.
    void set_extent(core::Vec2 new_extent) override;
    bool on_input(uint32_t flags) override;
    [[nodiscard]] int32_t get_kind() const override { return kKind; }
    void set_frame_thickness(float thickness) override { frame_thickness = thickness; }

    ScrollPanel* board = nullptr;    // a child; null until built
    ScrollBar* board_bar = nullptr;  // a child: the board's vertical bar
    int32_t column_count = 0;
    core::EngineString column_titles[kMaxColumns];
    core::EngineString column_icons[kMaxColumns];  // empty: the header shows its title
    int32_t column_values[kMaxColumns] = {};       // the owner's
    bool column_visible[kMaxColumns] = {};
    float column_ends[kMaxColumns] = {};  // right edges, of the board's width
    std::vector<TableRow*> rows;          // display order; owned by the board's content
    int32_t sort_column = -1;
    bool sort_descending = false;
    float bar_width = 0.03f;
    float frame_thickness = 0.0f;
    ImageButton* headers[kMaxColumns] = {};
    Widget* sort_arrow = nullptr;  // made by the first sort

private:
    // Steps of the build: made on the first call, placed again on later ones.
    void place_board();
    void place_parts(bool first_time);
    void place_headers(bool first_time);
    void draw_lines();
    void fit_board_to_rows();
    // Rows placed from the top; hidden rows aside. Stripes on the odd
    // positions of all rows, or (by_visible) of the visible rows only.
    void place_rows(bool by_visible);
    void stripe_row(TableRow& row, bool on);
    void show_sort_tint();
    void place_sort_arrow();
    [[nodiscard]] float column_left(int32_t column) const;
    [[nodiscard]] float board_width() const;
    [[nodiscard]] int32_t visible_row_count() const;

    std::vector<std::unique_ptr<TableRow>> m_unplaced_rows;  // rows made before the board
};

}  // namespace zyn::ui
