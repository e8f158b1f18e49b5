/*
 * Builds and runs the notes screen, where a page is a (kind, id) pair. show_page throws the old
 * widgets away and makes the whole screen anew, so widget pointers last only until the next page
 * change. What must outlive a rebuild is kept in members: the two history stacks, newest entry at
 * the end, and the list's scroll offset. Each update asks the history buttons, then the links,
 * then the bottom row, and stops at the first that acted, since that action may have replaced the
 * widgets the later ones would ask.
 */
#include "windows/notes/notes_window.h"

#include <algorithm>
#include <memory>

#include "campaign/flow/game_flow.h"
#include "campaign/game.h"
#include "config/game_variables.h"
#include "core/text/language_table.h"
#include "graphics/graphics_manager.h"
#include "input/input_state.h"
#include "resources/materials/tableau_material.h"
#include "resources/meshes/mesh.h"
#include "resources/resource_manager.h"
#include "scene/rendering/tableau_rendering.h"
#include "ui/manager/ui_manager.h"
#include "ui/ui_flags.h"
#include "ui/widget.h"
#include "ui/widget_container.h"
#include "ui/widget_layout.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/link_text_widget.h"
#include "ui/widgets/scroll_bar.h"
#include "ui/widgets/scroll_panel.h"
#include "ui/widgets/value_widget_factories.h"
#include "ui/widgets/widget_factories.h"
#include "ui/window_stack/window_stack.h"
#include "windows/notes/note_pages.h"

namespace zyn::windows {

namespace {

constexpr int32_t kNotesEscapeKey = 1;        // the raw key code of Escape
constexpr float kNotesMinimumHeight = 0.1f;   // a text's height before it is known
constexpr float kNotesHeightMargin = 0.001f;  // added to both texts' heights
constexpr float kNotesWheelSide = 0.7f;       // the wheel scrolls the page left of this x, else the list
constexpr int32_t kNotesGameLogMode = 1;      // the game log window's log page
constexpr int32_t kNotesRecentMessagesMode = 0;
constexpr float kNotesNarrowScreenAspect = 0.75f;  // a screen's width / height that needs no narrowing

float notes_layout(const char* key) { return config::get_game_variable_float(key, 0.0f); }

core::EngineString notes_text(const char* key) { return core::localize(core::EngineString(key)); }

// A null widget counts as not clicked, so the handlers can run while the widget pointers are
// cleared.
bool notes_clicked(ui::Widget* widget) { return widget && widget->take_event(ui::kEventActivated); }

ui::LinkTextWidget& add_link_text(ui::WidgetContainer& box, const char* layout)
{
    // The layout is applied while the widget is still held here; the box owns it afterwards. The
    // cast relies on add_child returning the widget it was just given.
    auto text = std::make_unique<ui::LinkTextWidget>(false);
    ui::apply_widget_layout(*text, core::EngineString(layout));
    return static_cast<ui::LinkTextWidget&>(box.add_child(std::move(text)));
}

ui::Widget& add_plain(ui::WidgetContainer& parent, const char* layout)
{
    // The zero position and size are placeholders that the named layout replaces.
    ui::Widget& widget = ui::create_plain_widget_at(parent, core::EngineString(), 0.0f, 0.0f, 0.0f, 0.0f);
    ui::apply_widget_layout(widget, core::EngineString(layout));
    return widget;
}

// The panel keeps its layout's top edge: a short content makes it shorter from below.
ui::ScrollPanel& add_scroll_panel(ui::WidgetContainer& root, std::unique_ptr<ui::WidgetContainer> box,
                                  const char* bar_layout, const char* panel_layout, float content_height)
{
    // The bar comes first because the panel is created with a pointer to it. It is a child of the
    // root, not of the panel.
    ui::ScrollBar& bar = ui::create_scroll_bar(root, core::EngineString(bar_layout));
    std::unique_ptr<ui::ScrollPanel> panel = ui::create_scroll_panel(std::move(box), core::EngineString(panel_layout),
                                                                     &bar);
    // Read before set_extent below overwrites it: this is the full height the layout allows.
    const float height = panel->extent_max.y;
    // With y growing upwards, a layout height of 0.6 and a content of 0.4 raise the panel by 0.2
    // and cut its height to 0.4, so the top edge stays where it was. A content of 0.9 gives a
    // shift of 0 and keeps the height at 0.6, and the rest is reached by scrolling.
    panel->set_position(
        core::Vec2(panel->relative_position.x, panel->relative_position.y + std::max(0.0f, height - content_height)));
    panel->set_extent(core::Vec2(panel->extent_max.x, std::min(content_height, height)));
    // Has to follow the new extent, as the bars depend on how much of the content the panel shows.
    panel->update_scroll_bars();
    return static_cast<ui::ScrollPanel&>(root.add_child(std::move(panel)));
}

// A troop's picture fills its tableau's rectangle; on a screen that is not
// laid out wide it narrows by the screen's excess width, and a square or
// tall screen leaves it as made.
void fit_troop_picture(resources::Mesh& mesh, int32_t tableau)
{
    // Without a material there is no rectangle to fit, and the mesh keeps its own size.
    const resources::TableauMaterial* material = resources::find_tableau_material(tableau);
    if (!material)
        return;
    float w = material->quad_max_x - material->quad_min_x;
    const float h = material->quad_max_y - material->quad_min_y;
    const graphics::ScreenState& screen = graphics::graphics_manager().screen;
    if (!screen.forced_wide_screen && screen.aspect_ratio > graphics::ScreenState::kWideScreenAspect) {
        // The ratio is taken from the pixel size, not from aspect_ratio. A height of zero gives 0,
        // which leaves through the return below instead of dividing by zero.
        const float r = screen.height > 0 ? static_cast<float>(screen.width) / static_cast<float>(screen.height) : 0.0f;
        if (r <= 1.0f)
            return;
        // At 1920 x 1080, r is 1.778 and the divisor 1.333, so the picture keeps three quarters of
        // its width. At 1024 x 768 the divisor is 1 and the width is unchanged.
        w /= r * kNotesNarrowScreenAspect;
    }
    // Starting at x 0 does no harm to the placing: build_panels centres the picture by its
    // bounding box.
    mesh.fit_xy_to_rect(core::Vec3(0.0f, material->quad_min_y, 0.0f), core::Vec3(w, h, 0.0f));
}

}  // namespace

// Starts a visit with no trail. The histories and the saved scroll must be reset before show_page,
// which reads them while building the buttons and panels. Without a Game the page asked for is
// (-1, -1).
void NotesWindow::create()
{
    saved_list_scroll = -1.0f;
    current_kind = current_id = -1;
    back_history.clear();
    forward_history.clear();
    const campaign::Game* game = campaign::game();
    show_page(game ? game->note_kind : -1, game ? game->note_entry : -1);
}

// Only forgets the pointers and frees nothing; the callers reset the UI manager first. The nulls
// matter because notes_clicked, list_scroll_offset and the wheel code in update test for them. A
// new widget member has to be added here too.
void NotesWindow::clear_widgets()
{
    root = nullptr;
    picture = list_title = page_title = nullptr;
    list_text = page_text = nullptr;
    list_box = page_box = nullptr;
    list_panel = page_panel = nullptr;
    game_log_button = recent_messages_button = troops_button = quests_button = info_pages_button = nullptr;
    factions_button = locations_button = return_button = back_button = forward_button = map_button = nullptr;
}

// The histories and the saved scroll are left as they are; the next create clears them.
void NotesWindow::close()
{
    ui::ui_manager().reset();
    clear_widgets();
}

// Callers must change the histories and save the list's scroll before calling this: the reset
// below discards the old panels, build_buttons reads the histories and build_panels uses up the
// saved offset. After the call, no widget pointer taken earlier may be used.
void NotesWindow::show_page(int32_t kind, int32_t id)
{
    current_kind = kind;
    current_id = id;
    ui::ui_manager().reset();
    clear_widgets();
    root = &ui::create_screen_root(core::EngineString(kRootName), false);
    // The fitting is done on a copy, so the resource manager's mesh is not altered for other
    // users. If the mesh is not found, the screen simply has no background.
    if (resources::Mesh* background = resources::resource_manager().get_mesh(core::EngineString("note_window")))
        root->set_mesh_fitted_to_widget(0, background->create_copy());

    auto list_container = std::make_unique<ui::WidgetContainer>(core::EngineString("_key_collection"));
    auto page_container = std::make_unique<ui::WidgetContainer>(core::EngineString("_data_collection"));
    ui::apply_widget_layout(*list_container, core::EngineString("note_bo_keys"));
    ui::apply_widget_layout(*page_container, core::EngineString("note_bo_data"));
    // Raw until build_panels hands each box to its scroll panel.
    list_box = list_container.release();
    // Do not add an early return between here and build_panels, or both boxes and their children
    // would be left without an owner.
    page_box = page_container.release();
    picture = &add_plain(*page_box, "note_i_picture");
    // Being hidden also tells build_panels to leave no room for a picture, so it is shown again
    // only once a mesh is in place.
    picture->hide();
    list_text = &add_link_text(*list_box, "note_t_keys");
    page_text = &add_link_text(*page_box, "note_t_data");
    list_title = &add_plain(*root, "note_t_keys_title");
    page_title = &add_plain(*root, "note_t_title");
    // Comes before the page's content because the code below may show map_button.
    build_buttons();

    const NotePage page = build_note_page(kind, id);
    // These heights stay in force where no text is set, so the panels never get a height of zero.
    float list_height = kNotesMinimumHeight;
    float page_height = kNotesMinimumHeight;
    // set_text returns the size of the laid out text, and its y becomes the content height. The
    // empty page sets its text and title but no list, so its list keeps the minimum height.
    if (kind >= kNotePageEmpty && kind <= kNotePageInfo) {
        page_height = page_text->set_text(page.text).y;
        page_title->set_text(page.title);
        if (kind != kNotePageEmpty)
            list_height = list_text->set_text(page.list).y;
        // The button leads to next_window, so it is offered only when that is the campaign map and
        // the page is a location with a title.
        if (kind == kNotePageParty && !page.title.empty() && next_window == ui::window_slot(ui::WindowId::campaign_map))
            map_button->show();
    }
    if (page.listed && page.tableau >= 0) {
        // A tableau that yields no mesh leaves the picture hidden, and the page shows its text
        // alone.
        if (std::unique_ptr<resources::Mesh> mesh = scene::create_tableau_mesh(page.tableau, id)) {
            if (kind == kNotePageTroop)
                fit_troop_picture(*mesh, page.tableau);
            picture->set_mesh(0, std::move(mesh));
            picture->show();
        }
    }
    // Runs after the texts and the picture are set, because the panels are sized from both.
    build_panels(list_height + kNotesHeightMargin, page_height + kNotesHeightMargin);
    if (const char* category = note_category_key(kind)) {
        // Indexed by kind - kNotePageTroop, so the buttons must stand in the numeric order of the
        // kinds. A new kind with a category key needs an entry here.
        ui::ImageButton* buttons[] = {troops_button, factions_button, locations_button, quests_button,
                                      info_pages_button};
        ui::ImageButton* pressed = buttons[kind - kNotePageTroop];
        // The shown category's button is switched on and disabled, which marks it in the row.
        pressed->set_int_value(1);
        pressed->disable();
        list_title->set_text(notes_text(category));
    }
}

void NotesWindow::build_buttons()
{
    const float small = notes_layout("note_button_sm_h");
    // Builds the position's variable names from the layout prefix: "note_b_back" reads
    // note_b_back_x and note_b_back_y. The height is shared by the three buttons made this way.
    const auto placed = [&](const char* text, const char* layout, bool longer) -> ui::ImageButton& {
        const core::EngineString prefix(layout);
        const float x = notes_layout(prefix.concat_cstr("_x").c_str());
        const float y = notes_layout(prefix.concat_cstr("_y").c_str());
        return longer ? ui::create_longer_button(*root, notes_text(text), x, y, small)
                      : ui::create_short_button(*root, notes_text(text), x, y, small);
    };
    back_button = &placed("ui_back", "note_b_back", false);
    forward_button = &placed("ui_forward", "note_b_forward", false);
    map_button = &placed("ui_display_on_map", "note_b_map_follow", true);
    map_button->hide();
    // The targets are remembered because serve_history_buttons pops the entry before it goes
    // there. An empty history gives (-1, -1) and a disabled button.
    back_target = back_history.empty() ? PageRef{-1, -1} : back_history.back();
    forward_target = forward_history.empty() ? PageRef{-1, -1} : forward_history.back();
    if (back_history.empty())
        back_button->disable();
    if (forward_history.empty())
        forward_button->disable();

    float x = notes_layout("note_button_x");
    const float y = notes_layout("note_button_y");
    const float h = notes_layout("note_button_h");
    const float step = notes_layout("note_button_x_a");
    // Each call places a button at x and moves x on by one step: a start of 0.10 and a step of
    // 0.12 give 0.10, 0.22, 0.34. The order of the calls below is therefore the order on screen,
    // and a button put in between shifts those after it.
    const auto row_button = [&](const char* text, bool toggle) -> ui::ImageButton* {
        ui::ImageButton& button = ui::create_short_button(*root, notes_text(text), x, y, h);
        if (toggle)
            button.toggle_flags = ui::kToggleButton;
        x += step;
        return &button;
    };
    game_log_button = row_button("ui_game_log", true);
    recent_messages_button = row_button("ui_recent_messages", true);
    quests_button = row_button("ui_quests", true);
    info_pages_button = row_button("ui_info_pages", true);
    troops_button = row_button("ui_troops2", true);
    locations_button = row_button("ui_locations", true);
    factions_button = row_button("ui_factions", true);
    // An action rather than a state, so it alone in the row is not a toggle.
    return_button = row_button("ui_return", false);
}

// Takes the heights of the texts, adds the picture's to the page, then wraps both boxes in scroll
// panels and puts back the list's scroll offset.
void NotesWindow::build_panels(float list_height, float page_height)
{
    list_box->set_extent(core::Vec2(list_box->extent_max.x, list_box->extent_max.y + list_height));
    if (!picture->is_hidden() && picture->meshes[0]) {
        core::Vec3 min, max;
        picture->meshes[0]->get_bounding_box(min, max);
        // The page grows first, so that the picture can hang from the new top. With a text of 0.5,
        // a picture from 0 to 0.3 and a border of 0.02, page_height becomes 0.82 and the picture
        // covers 0.52 to 0.82, leaving the border free above the text.
        page_height += max.y - min.y + notes_layout("note_image_border");
        // Subtracting min.x allows for a mesh that does not start at 0: in a box 0.6 wide, a mesh
        // from 0.05 to 0.25 is put at 0.15 and covers 0.2 to 0.4, the middle.
        picture->set_position(
            core::Vec2((page_box->extent_max.x - (max.x - min.x)) * 0.5f - min.x, page_height - max.y));
    }
    page_box->set_extent(core::Vec2(page_box->extent_max.x, page_box->extent_max.y + page_height));

    // The boxes move into their panels, which own them from then on.
    std::unique_ptr<ui::WidgetContainer> list_owned(list_box);
    std::unique_ptr<ui::WidgetContainer> page_owned(page_box);
    // list_box and page_box still point at the boxes after the move, and update reads page_box's
    // extent through that pointer.
    list_panel = &add_scroll_panel(*root, std::move(list_owned), "note_s_keys", "note_sc_keys", list_height);
    page_panel = &add_scroll_panel(*root, std::move(page_owned), "note_s_data", "note_sc_data", page_height);
    // The small tolerance lets an offset that rounding left just below zero count as saved, while
    // -1 still means none.
    if (saved_list_scroll >= -0.0001f && list_panel->bars[1])
        list_panel->bars[1]->set_scroll_offset(saved_list_scroll);
    // A saved offset serves one build only, so an unrelated later page does not inherit it.
    saved_list_scroll = -1.0f;
}

// Gives -1 when there is no list or no bar, which build_panels takes as nothing to restore.
float NotesWindow::list_scroll_offset() const
{
    return list_panel && list_panel->bars[1] ? list_panel->bars[1]->get_scroll_offset() : -1.0f;
}

// Going somewhere new ends the forward trail. The page left is pushed for the back button unless
// there was none or the link leads to the page already shown, which is rebuilt without a history
// entry.
void NotesWindow::follow_link(PageRef link, bool keep_scroll)
{
    forward_history.clear();
    if (current_kind >= 0 && link != PageRef{current_kind, current_id})
        back_history.push_back({current_kind, current_id});
    // Must be read before show_page, which discards the panel it comes from.
    if (keep_scroll)
        saved_list_scroll = list_scroll_offset();
    show_page(link.first, link.second);
}

// Moves one page between the two stacks. With back [A, B] and C shown, the back button leaves back
// [A] and forward [C] and shows B; the forward button then restores back [A, B] and shows C.
bool NotesWindow::serve_history_buttons()
{
    if (notes_clicked(back_button)) {
        forward_history.push_back({current_kind, current_id});
        if (!back_history.empty())
            back_history.pop_back();
        // Within one kind the list stays the same sort of list, so its scroll is kept; for another
        // kind the offset would mean nothing.
        if (back_target.first == current_kind)
            saved_list_scroll = list_scroll_offset();
        // The pair is passed by value, which matters because build_buttons overwrites back_target
        // during this call.
        show_page(back_target.first, back_target.second);
        return true;
    }
    if (notes_clicked(forward_button)) {
        back_history.push_back({current_kind, current_id});
        if (!forward_history.empty())
            forward_history.pop_back();
        if (forward_target.first == current_kind)
            saved_list_scroll = list_scroll_offset();
        show_page(forward_target.first, forward_target.second);
        return true;
    }
    return false;
}

bool NotesWindow::serve_links()
{
    for (ui::LinkTextWidget* text : {list_text, page_text}) {
        // A negative clicked_kind means the click did not land on a link.
        if (!notes_clicked(text) || text->clicked_kind < 0)
            continue;
        const PageRef link{text->clicked_kind, text->clicked_id};
        // The list keeps its scroll if the link was clicked in it or leads to the same kind. A
        // link from the page's text to another kind brings a different list. The return must
        // follow at once, as the other pointer in this loop is stale after the rebuild.
        follow_link(link, text == list_text || link.first == current_kind);
        return true;
    }
    return false;
}

bool NotesWindow::serve_bottom_row()
{
    const struct {
        ui::ImageButton* button;
        int32_t kind;
    } categories[] = {{troops_button, kNotePageTroop},
                      {factions_button, kNotePageFaction},
                      {locations_button, kNotePageParty},
                      {quests_button, kNotePageQuest},
                      {info_pages_button, kNotePageInfo}};
    for (const auto& category : categories) {
        if (notes_clicked(category.button)) {
            // Choosing a category starts a new trail, so back does not lead into the former one.
            // The category opens at id 0.
            back_history.clear();
            forward_history.clear();
            show_page(category.kind, 0);
            return true;
        }
    }
    ui::WindowStack& stack = ui::window_stack();
    // Passes this window's own next_window on to the log and sets the mode before the switch, so
    // both are in place when the log opens.
    const auto open_log = [&](int32_t log_mode) {
        if (ui::GameWindow* log = stack.window(ui::WindowId::game_log)) {
            log->next_window = next_window;
            log->mode = log_mode;
        }
        stack.switch_to(ui::WindowId::game_log);
    };
    if (notes_clicked(game_log_button)) {
        open_log(kNotesGameLogMode);
        return true;
    }
    if (notes_clicked(map_button)) {
        // show_page reveals this button only on a location's page, so current_id is that
        // location's id here.
        if (campaign::Game* game = campaign::game())
            game->map_flags = campaign::MapFollow{current_id, 1};
        stack.switch_to(next_window);
        return true;
    }
    if (notes_clicked(recent_messages_button)) {
        open_log(kNotesRecentMessagesMode);
        return true;
    }
    // Escape does the same as the return button.
    if (notes_clicked(return_button) || input::input_state().is_key_pressed(kNotesEscapeKey)) {
        // This value names no window: the game flow's next request decides where to go.
        if (next_window == ui::kNextWindowByGameFlow)
            campaign::game_flow().process_next_request();
        else
            stack.switch_to(next_window);
        return true;
    }
    return false;
}

void NotesWindow::update(float seconds)
{
    (void)seconds;
    const ui::UiManager& ui = ui::ui_manager();
    if (ui.wheel_delta != 0 && list_panel && page_panel) {
        // The page scrolls only if its box is taller than its panel. With the mouse over a page
        // that fits, such as a box of 0.5 in a panel of 0.5, the wheel moves the list instead.
        const bool page = ui.mouse_position.x < kNotesWheelSide && page_box->extent_max.y > page_panel->extent_max.y;
        (page ? page_panel : list_panel)->scroll_by_wheel(ui.wheel_delta);
    }
    if (serve_history_buttons() || serve_links())
        return;
    (void)serve_bottom_row();
}

}  // namespace zyn::windows
