/*
 * Lays out, sorts and selects the rows of a table whose parts are child widgets. The rows vector
 * holds plain pointers in display order, while the row objects belong to the board's content or,
 * before the build, to m_unplaced_rows; sorting therefore moves pointers only. Changes of order,
 * visibility or size lead to place_rows, which sets positions and stripes and then refreshes the
 * selection, and the board is fitted to the content height that this step computed. Coordinates
 * grow upwards, so the first row has the largest y. Sort and selection clicks both end in the same
 * activation event.
 */
#include "ui/widgets/table_widget.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "config/game_variables.h"
#include "core/math/position.h"
#include "resources/meshes/mesh.h"
#include "resources/resource_manager.h"
#include "ui/manager/ui_manager.h"
#include "ui/ui_flags.h"
#include "ui/widget_mesh_slots.h"
#include "ui/widget_viewport.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/scroll_bar.h"
#include "ui/widgets/scroll_panel.h"

namespace zyn::ui {
namespace {

// Proportions of the text scale's height H.
constexpr float kRowHeight = 1.1f;
constexpr float kHeaderHeight = 1.3f;
constexpr float kHeaderDrop = 1.2f;      // the headers' bottom below the top
constexpr float kHeaderLineDrop = 1.6f;  // the line under the headers below the top
constexpr float kBoardTopGap = 1.7f;     // the board's top below the table's top
constexpr float kRowLift = 0.3f;         // rows and their planes stand this far up
constexpr float kBarInset = 0.22f;
constexpr float kBarLeftOfWidth = 0.9f;  // of the bar width, from the right edge
constexpr float kBarWidthShare = 0.8f;
constexpr float kArrowWidthOfScale = 0.8f;
constexpr float kArrowHeightOfScale = 0.4f;
const core::Vec2 kHiddenRowAt{10.0f, 10.0f};

constexpr uint32_t kHeaderTextFlags = kTextVerticalCentre | kTextCentred;
constexpr uint32_t kHeaderHighlightColor = 0xFF55FF50;
constexpr uint32_t kRowTextColor = 0xFF000000;
constexpr uint32_t kBackgroundTint = 0x66000000;
constexpr uint32_t kStripeTint = 0x22000000;
constexpr uint32_t kSelectionTint = 0x55000000;
constexpr uint32_t kLineColor = 0xFF000000;

constexpr int32_t kFrameSlot = 0;
constexpr int32_t kSelectionSlot = 3;
constexpr int32_t kStripeSlot = 5;
constexpr int32_t kSortTintSlot = 7;
constexpr int32_t kLinesSlot = 9;
// The same number as kLinesSlot without a clash: the lines are a mesh of the table, the arrow a
// mesh of its own widget. The selection and stripe slots likewise belong to the rows.
constexpr int32_t kArrowSlot = 9;

// A copy of "white_plane" fitted to the rectangle; tinted by its mesh colour.
std::unique_ptr<resources::Mesh> fitted_plane(core::Vec2 min, core::Vec2 max)
{
    std::unique_ptr<resources::Mesh> plane = copy_ui_mesh(core::EngineString("white_plane"));
    if (plane)
        plane->fit_xy_to_rect(core::Vec3(min.x, min.y, 0.0f), core::Vec3(max.x, max.y, 0.0f));
    return plane;
}

std::unique_ptr<resources::Mesh> tinted_plane(uint32_t argb, core::Vec2 min, core::Vec2 max)
{
    std::unique_ptr<resources::Mesh> plane = fitted_plane(min, max);
    if (plane)
        plane->set_color(argb);
    return plane;
}

// A coordinate of the table moved onto the pixel grid of the screen.
float on_pixel(float local, float origin, float pixels)
{
    // Snapping is done in screen space and then undone: with origin 0.1, local 0.2503 and 1000
    // pixels, 350.3 is cut to 350, giving 0.35 and a local 0.25. With no pixel count the
    // coordinate stays as it is.
    return pixels > 0.0f ? std::trunc((local + origin) * pixels) / pixels - origin : local;
}

void add_line(resources::Mesh& lines, core::Vec2 at, core::Vec2 size)
{
    const float uv_origin[2] = {0.0f, 1.0f}, uv_size[2] = {1.0f, 1.0f};
    lines.add_quad(core::Vec3(at.x, at.y, 0.0f), core::Vec3(size.x, size.y, 0.0f), uv_origin, uv_size, kLineColor);
}

}  // namespace

// The column number is the child index, so a row's cells must be added in column order, with a
// cell for hidden columns too. A child that is not a TableCell gives null.
TableCell* TableRow::cell(int32_t column) const
{
    if (column < 0 || column >= static_cast<int32_t>(children.size()))
        return nullptr;
    return dynamic_cast<TableCell*>(children[static_cast<size_t>(column)].get());
}

TableWidget::TableWidget(const core::EngineString& table_name) : WidgetContainer(table_name) { int_value = -1; }

TableWidget::~TableWidget() = default;

void TableWidget::add_column(float width, const core::EngineString& title, int32_t value,
                             const core::EngineString& icon)
{
    if (column_count >= kMaxColumns)
        return;
    const int32_t i = column_count++;
    // Ends add up from the left: widths 0.2 and 0.3 give ends 0.2 and 0.5. They are shares of the
    // board's width, so a resize needs no change here.
    column_ends[i] = (i == 0 ? 0.0f : column_ends[i - 1]) + width;
    column_titles[i] = title;
    column_icons[i] = icon;
    column_values[i] = value;
    column_visible[i] = true;
}

void TableWidget::add_hidden_column(const core::EngineString& title, int32_t value)
{
    // Checked here as well, because add_column returns silently when full and the line after it
    // would then hide the last existing column.
    if (column_count >= kMaxColumns)
        return;
    // With width 0 the column ends where it starts, so the next one follows without a gap, while
    // it keeps an index that can be sorted by.
    add_column(0.0f, title, value, core::EngineString());
    column_visible[column_count - 1] = false;
}

// What is left for columns beside the scroll bar and both frame sides: extent 1.0, bar 0.03 and
// frame 0.01 give 0.95.
float TableWidget::board_width() const { return extent_max.x - bar_width - 2.0f * frame_thickness; }

float TableWidget::column_left(int32_t column) const
{
    return column == 0 ? 0.0f : column_ends[column - 1] * board_width();
}

int32_t TableWidget::visible_row_count() const
{
    return static_cast<int32_t>(
        std::count_if(rows.begin(), rows.end(), [](const TableRow* row) { return row->row_visible; }));
}

// Runs once; a later call returns at the board check. Columns belong before it, since the headers
// get their text settings during this first placing.
void TableWidget::build()
{
    if (board)
        return;
    auto owned_board = std::make_unique<ScrollPanel>(name.concat_cstr("_board"));
    board = owned_board.get();
    auto owned_bar = std::make_unique<ScrollBar>();
    owned_bar->axis = 1;
    owned_bar->set_standard_mesh_names(kBarInset);
    board_bar = static_cast<ScrollBar*>(&add_child(std::move(owned_bar)));
    board->bars[1] = board_bar;
    auto content = std::make_unique<WidgetContainer>(name.concat_cstr("_table"));
    board->content = static_cast<WidgetContainer*>(&board->add_child(std::move(content)));
    // Ownership passes to the content while the row objects stay where they are, so the pointers
    // in rows remain valid. The emptied unique_ptrs are then cleared away.
    for (std::unique_ptr<TableRow>& row : m_unplaced_rows)
        board->content->add_child(std::move(row));
    m_unplaced_rows.clear();
    // Needs the board, its content and its bar to be set already, as it places all three. The
    // board itself becomes a child only afterwards, behind the bar and the headers in child order.
    place_parts(true);
    add_child(std::move(owned_board));
    fit_board_to_rows();
}

void TableWidget::place_board()
{
    const float t = frame_thickness, h = text_scale.y;
    board->set_position(core::Vec2(t, t));
    board->set_extent(core::Vec2(board_width(), extent_max.y - kBoardTopGap * h - 2.0f * t));
}

// Used by the build and by each later change of extent. It leaves the board at full height, so
// fit_board_to_rows must follow.
void TableWidget::place_parts(bool first_time)
{
    const float t = frame_thickness, h = text_scale.y;
    place_board();
    board_bar->set_position(core::Vec2(extent_max.x - kBarLeftOfWidth * bar_width - t, t));
    board_bar->set_extent(core::Vec2(kBarWidthShare * bar_width, extent_max.y - kBoardTopGap * h - 2.0f * t));
    board->content->set_position(core::Vec2());
    place_rows(false);

    set_border_mesh(kFrameSlot, core::EngineString("mp_frame_a_h"), core::EngineString("mp_frame_a_v"), core::Vec2(),
                    extent_max, t);
    // Merged into the frame, the plane takes its tint in its vertex colours.
    if (std::unique_ptr<resources::Mesh> background = fitted_plane(core::Vec2(t, t),
                                                                   core::Vec2(extent_max.x - t, extent_max.y - t))) {
        if (resources::Mesh* frame = meshes[kFrameSlot].get()) {
            (void)frame->append_mesh(*background, core::Position(), -1, kBackgroundTint, false);
            // The appended plane has enlarged the geometry, so the bounds are computed anew.
            frame->compute_bounds();
        } else {
            set_mesh(kFrameSlot, std::move(background));
        }
    }
    place_headers(first_time);
    draw_lines();
}

void TableWidget::place_headers(bool first_time)
{
    const float t = frame_thickness, h = text_scale.y, width = board_width();
    for (int32_t i = 0; i < column_count; ++i) {
        const float left = column_left(i);
        ImageButton* header = headers[i];
        // Headers are made once and reused, so a resize only moves them and fits their content
        // again.
        if (!header) {
            header = static_cast<ImageButton*>(&add_child(std::make_unique<ImageButton>()));
            headers[i] = header;
        }
        header->set_position(core::Vec2(t + left, extent_max.y - kHeaderDrop * h - t));
        if (first_time) {
            header->text_flags = kHeaderTextFlags;
            header->set_highlight_text_color(kHeaderHighlightColor);
            header->set_text_scale(text_scale);
            header->set_text_offset(core::Vec2(0.0f, kRowLift * h));
        }
        // left is already multiplied by the board's width: with width 0.95 and ends 0.2 and 0.5,
        // the second header starts at 0.19 and is 0.475 - 0.19 = 0.285 wide.
        header->set_extent(core::Vec2(width * column_ends[i] - left, kHeaderHeight * h));
        if (!column_icons[i].empty()) {
            header->set_mesh_fitted_to_widget(0, copy_ui_mesh(column_icons[i]));
            header->set_tooltip(column_titles[i], true);
        } else {
            header->set_text(column_titles[i]);
        }
        // The button exists even for a hidden column, so headers and columns keep the same
        // indices.
        if (!column_visible[i])
            header->hide();
    }
}

// Column separators and the line under the headers, each one pixel wide on
// the pixel grid of the screen.
void TableWidget::draw_lines()
{
    const float t = frame_thickness, h = text_scale.y, width = board_width();
    const core::Vec2 pixels = back_buffer_pixels();
    // A mesh of its own geometry in the plane's material (a copy would share the plane's quad).
    auto lines = std::make_unique<resources::Mesh>();
    if (const resources::Mesh* plane = resources::resource_manager().get_mesh(core::EngineString("white_plane")))
        lines->set_material(plane->material);
    // The fallback thickness keeps the lines drawable when the back buffer reports no size, and
    // avoids a division by zero.
    const float pixel_x = pixels.x > 0.0f ? 1.0f / pixels.x : 0.001f;
    const float pixel_y = pixels.y > 0.0f ? 1.0f / pixels.y : 0.001f;
    for (int32_t i = 0; i < column_count; ++i) {
        // A hidden column ends where its left neighbour does, so its line would fall on the
        // neighbour's.
        if (!column_visible[i])
            continue;
        // Snapped for the table's position at this moment; the lines are rebuilt when the parts
        // are placed again, as on a new extent.
        const float x = on_pixel(width * column_ends[i] + t, position.x, pixels.x);
        add_line(*lines, core::Vec2(x, t), core::Vec2(pixel_x, extent_max.y - 2.0f * t));
    }
    const float y = on_pixel(extent_max.y - kHeaderLineDrop * h - t, position.y, pixels.y);
    add_line(*lines, core::Vec2(t, y), core::Vec2(extent_max.x - 2.0f * t - bar_width, pixel_y));
    lines->compute_bounds();
    set_mesh(kLinesSlot, std::move(lines));
    mesh_visible[kLinesSlot] = true;
}

// The board, placed as built, stands at the top and is no taller than its rows.
void TableWidget::fit_board_to_rows()
{
    // Restores the full height first. Measuring the board as shrunk by an earlier call would keep
    // it from growing when rows are added.
    place_board();
    const float board_height = board->extent_max.y, content_height = board->content->extent_max.y;
    // With a full height of 0.5 and 0.2 of rows, the board moves up by 0.3 and becomes 0.2 high,
    // so its top edge stays put. With 0.8 of rows it keeps its place and 0.5, and the content is
    // taller than the board.
    board->set_position(core::Vec2(board->relative_position.x,
                                   board->relative_position.y + std::max(0.0f, board_height - content_height)));
    board->set_extent(core::Vec2(board->extent_max.x, std::min(content_height, board_height)));
    board->update_scroll_bars();
}

// Hidden rows still take an index in rows but no place on the board. With A, a hidden B and C,
// counting all rows stripes B alone; by_visible stripes C, the second one shown.
void TableWidget::place_rows(bool by_visible)
{
    const float h = text_scale.y;
    const int32_t visible = visible_row_count();
    if (board)
        board->content->set_extent(core::Vec2(extent_max.x, static_cast<float>(visible) * kRowHeight * h));
    int32_t k = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        TableRow& row = *rows[i];
        bool striped = !by_visible && i % 2 == 1;
        if (row.row_visible) {
            // k counts the visible rows placed so far. With H = 0.02 and three of them, the step
            // is 0.022 and the lift 0.006, so they stand at 0.050, 0.028 and 0.006.
            row.set_position(core::Vec2(0.0f, static_cast<float>(visible - 1 - k) * kRowHeight * h + kRowLift * h));
            if (by_visible)
                striped = k % 2 == 1;
            ++k;
        } else {
            row.set_position(kHiddenRowAt);
        }
        stripe_row(row, striped);
    }
    // Repeats the current selection, because whether a stripe shows depends on both the row's new
    // striping and the selected index.
    set_int_value(int_value);
}

// Only records the state and makes the plane on first need; set_int_value decides whether it is
// visible. A row that loses its stripe keeps the mesh for later.
void TableWidget::stripe_row(TableRow& row, bool on)
{
    row.striped = on;
    if (on && !row.meshes[kStripeSlot]) {
        // The row stands 0.3 H up, so its plane reaches down by the same amount. Planes of
        // neighbouring rows thus meet without gap or overlap.
        const float lift = kRowLift * row.text_scale.y;
        row.set_mesh(kStripeSlot, tinted_plane(kStripeTint, core::Vec2(0.0f, -lift),
                                               core::Vec2(row.extent_max.x, row.extent_max.y - lift)));
    }
}

// The value is an index into rows, not tied to a row object. An index that matches no row, such as
// -1, leaves every row unselected.
void TableWidget::set_int_value(int32_t selected)
{
    int_value = selected;
    for (size_t i = 0; i < rows.size(); ++i) {
        TableRow& row = *rows[i];
        const bool is_selected = static_cast<int32_t>(i) == selected;
        if (is_selected && !row.meshes[kSelectionSlot]) {
            const float lift = kRowLift * row.text_scale.y;
            row.set_mesh(kSelectionSlot, tinted_plane(kSelectionTint, core::Vec2(0.0f, -lift),
                                                      core::Vec2(row.extent_max.x, row.extent_max.y - lift)));
        }
        row.mesh_visible[kSelectionSlot] = is_selected;
        // The selection replaces the stripe on its row, so the two translucent planes do not add
        // up to a darker tint.
        row.mesh_visible[kStripeSlot] = row.striped && !is_selected;
    }
}

// The row copies the table's text scale and flags and takes the board's width as they are now, so
// set these on the table first. It has no place on the board until the rows are next placed.
TableRow& TableWidget::add_row()
{
    auto row = std::make_unique<TableRow>(name.concat_cstr("_row"));
    row->text_flags = text_flags;
    row->set_text_scale(text_scale);
    row->set_text_color(kRowTextColor);
    row->set_extent(core::Vec2(board_width(), kRowHeight * text_scale.y));
    // Taken before the move below; the object itself does not move, so the reference and the
    // pointer in rows hold under either owner.
    TableRow& added = *row;
    rows.push_back(&added);
    if (board)
        board->content->add_child(std::move(row));
    else
        m_unplaced_rows.push_back(std::move(row));
    return added;
}

// The cell serves the column whose number equals its place in the row. The x and width come from
// the caller and are not checked against the column's edges.
TableCell& TableWidget::add_cell(TableRow& row, float x, float width, int32_t type)
{
    std::unique_ptr<TableCell> cell = make_table_cell(type);
    cell->text_flags = row.text_flags;
    cell->set_text_scale(row.text_scale);
    cell->set_position(core::Vec2(x, 0.0f));
    cell->set_extent(core::Vec2(width, 0.03f));
    TableCell& added = static_cast<TableCell&>(row.add_child(std::move(cell)));
    ++row.cell_count;
    return added;
}

// Rows whose cells compare neither way keep the order of the row objects
// themselves; a row lacking the column's cell sorts after those having it.
// The board is fitted to the rows as laying them out does, so that rows
// added after the build show.
void TableWidget::sort_and_rebuild(int32_t column)
{
    if (column >= 0 && column < column_count) {
        // Pressing column 2 sorts it ascending, pressing it again descending, and pressing column
        // 3 starts ascending again. A number outside the columns skips this and sorts again with
        // the current state.
        sort_descending = column == sort_column ? !sort_descending : false;
        sort_column = column;
    }
    if (sort_column >= 0) {
        const int32_t c = sort_column;
        // The cells of a column must share one type. Cells of different types compare false both
        // ways and fall through to the address order, which mixed with value order could
        // contradict itself, while std::stable_sort needs a consistent order.
        std::stable_sort(rows.begin(), rows.end(), [c](const TableRow* a, const TableRow* b) {
            const TableCell* x = a->cell(c);
            const TableCell* y = b->cell(c);
            if (x && y) {
                if (x->less(*y))
                    return true;
                if (y->less(*x))
                    return false;
            } else if (x || y) {
                return x != nullptr;
            }
            // Comparing addresses gives equal rows the same order on each sort, whatever order
            // they had before. std::less is used because plain < on unrelated pointers has no
            // guaranteed order.
            return std::less<const TableRow*>()(a, b);
        });
        // Reversing the finished list also reverses ties and brings rows without the cell to the
        // front.
        if (sort_descending)
            std::reverse(rows.begin(), rows.end());
    }
    // Must come before the fitting, which reads the content height set here.
    place_rows(false);
    if (board)
        fit_board_to_rows();
    place_sort_arrow();
    if (sort_column >= 0)
        show_sort_tint();
}

// Reuses one arrow widget for all columns. Without a header for the sort column, as before the
// build, its place and size are left alone.
void TableWidget::place_sort_arrow()
{
    if (!sort_arrow)
        sort_arrow = &add_child(std::make_unique<Widget>());
    if (sort_column >= 0 && headers[sort_column]) {
        const ImageButton& header = *headers[sort_column];
        const core::Vec2 scale = header.text_scale;
        sort_arrow->set_extent(core::Vec2(kArrowWidthOfScale * scale.x, kArrowHeightOfScale * scale.y));
        const float mx = config::get_game_variable_float("mp_server_table_icon_widget_pos_x_multiplier", 0.0f);
        const float my = config::get_game_variable_float("mp_server_table_icon_widget_pos_y_multiplier", 0.0f);
        // Measured from the middle of the header, with the offset in units of the text scale: a
        // header at 0.2, 0.1 wide, with scale 0.02 and multiplier 1 gives x = 0.27.
        sort_arrow->set_position(core::Vec2(header.relative_position.x + 0.5f * header.extent_max.x + scale.x * mx,
                                            header.relative_position.y + scale.y * my));
    }
    sort_arrow->set_mesh_fitted_to_widget(kArrowSlot,
                                          copy_ui_mesh(core::EngineString(sort_descending ? "mp_table_arrow_down"
                                                                                          : "mp_table_arrow_up")));
    sort_arrow->mesh_visible[kArrowSlot] = true;
}

void TableWidget::show_sort_tint()
{
    if (sort_column < 0)
        return;
    const float t = frame_thickness, h = text_scale.y;
    // Covers the column from the frame's inner bottom edge up to the line under the headers,
    // whatever the number of rows.
    const core::Vec2 min(column_left(sort_column) + t, t);
    const core::Vec2 max(board_width() * column_ends[sort_column] + t, extent_max.y - kHeaderLineDrop * h - t);
    set_mesh(kSortTintSlot, tinted_plane(config::get_game_variable_hex("table_sort_color"), min, max));
    mesh_visible[kSortTintSlot] = true;
}

// Keeps the order of the rows and does not sort; it is enough when only row_visible has changed.
void TableWidget::layout()
{
    place_rows(true);
    if (board)
        fit_board_to_rows();
}

// Destroys the row objects, so pointers and references from add_row or add_cell end here. The
// selected index and the sort column are kept and apply to rows added later.
void TableWidget::clear_rows()
{
    if (board)
        board->content->delete_children();
    m_unplaced_rows.clear();
    rows.clear();
}

void TableWidget::scroll_by_wheel(int32_t amount)
{
    if (board)
        board->scroll_by_wheel(amount);
}

void TableWidget::set_extent(core::Vec2 new_extent)
{
    Widget::set_extent(new_extent);
    // Before the build there are no parts to place; build() will use the extent stored above.
    if (!board)
        return;
    // Placing comes first because it resets the board to its full height for the new extent and
    // recomputes the content; the fitting then works from both.
    place_parts(false);
    fit_board_to_rows();
    show_sort_tint();
}

bool TableWidget::on_input(uint32_t flags)
{
    // The children see the input first, so a header's activation is already raised when the loop
    // below looks for it.
    const bool handled = WidgetContainer::on_input(flags);
    for (int32_t i = 0; i < column_count; ++i) {
        if (headers[i] && headers[i]->take_event(kEventActivated)) {
            sort_and_rebuild(i);
            raise_event(kEventActivated);
        }
    }
    // A press that a child has handled must not also select a row.
    if (handled || flags != kInputLeftPress)
        return handled;
    const core::Vec2 mouse = ui_manager().mouse_position;
    // Passing the current sort column again takes the reversing path, so a click on the arrow acts
    // like a second click on its header.
    if (sort_arrow && contains_point(*sort_arrow, mouse)) {
        sort_and_rebuild(sort_column);
    } else {
        const auto found = std::find_if(rows.begin(), rows.end(), [&](const TableRow* row) {
            return row->row_visible && contains_point(*row, mouse);
        });
        if (found == rows.end())
            return handled;
        // The index counts hidden rows too, as set_int_value expects. Clicking the selected row
        // again keeps it selected and still raises the event.
        set_int_value(static_cast<int32_t>(found - rows.begin()));
    }
    raise_event(kEventActivated);
    return true;
}

}  // namespace zyn::ui
