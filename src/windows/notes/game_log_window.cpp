/*
 * Builds one scrolled page of text and its buttons from scratch whenever the window is created,
 * then polls those widgets in each update and answers mostly by switching windows. The text comes
 * first, because its measured height decides how much of it shows and where the panel sits. The
 * widget pointers own nothing: they are filled while building and nulled after a reset of the UI
 * manager, and a null one counts as not clicked. A new mode, background setting or cleared message
 * list is not patched into the open page; the update stores it and switches to this same window
 * again.
 */
#include "windows/notes/game_log_window.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "campaign/flow/game_flow.h"
#include "campaign/game.h"
#include "config/application_settings.h"
#include "config/game_variables.h"
#include "core/context/game_context.h"
#include "core/text/language_table.h"
#include "input/input_state.h"
#include "mission/mission.h"
#include "resources/files/resource_loading.h"
#include "resources/meshes/mesh.h"
#include "resources/resource_manager.h"
#include "ui/manager/ui_manager.h"
#include "ui/ui_flags.h"
#include "ui/widget_container.h"
#include "ui/widget_layout.h"
#include "ui/widgets/check_box.h"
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

constexpr int32_t kGameLogEscapeKey = 1;  // the raw key code of Escape
constexpr int32_t kGameLogFieldsPerEntry = 3;
constexpr uint32_t kGameLogTextFlags = ui::kTextWrap | ui::kTextFitExtent;
constexpr float kGameLogTextScale = 0.017f;
constexpr uint32_t kGameLogTextColour = 0xFF000000;
constexpr uint32_t kGameLogWhite = 0xFFFFFFFF;
constexpr uint32_t kGameLogBlack = 0xFF000000;  // the multiplayer page without its background
// The text runs from 0.03 to 0.03 + 0.915 = 0.945 across, just short of the scroll bar at 0.95, so
// the width, the left edge and the bar's place have to change together.
constexpr float kGameLogWidth = 0.915f;
constexpr float kGameLogViewHeight = 0.64f;  // the most of the page that shows at once
constexpr float kGameLogViewBottom = 0.08f;
constexpr float kGameLogViewLeft = 0.03f;
constexpr float kGameLogBarX = 0.95f;
constexpr float kGameLogBarWidth = 0.02f;
constexpr float kGameLogHeightMargin = 0.001f;
constexpr float kGameLogCheckCorner = 0.01f;
constexpr float kGameLogCheckSize = 0.02f;
constexpr float kGameLogClearSteps = 6.0f;  // the clear button sits this many steps along the row

float game_log_layout(const char* key) { return config::get_game_variable_float(key, 0.0f); }

core::EngineString game_log_text(const char* key) { return core::localize(core::EngineString(key)); }

// Takes null, since only one set of buttons exists at a time and the others keep the null from
// clear_widgets.
bool game_log_clicked(ui::Widget* widget) { return widget && widget->take_event(ui::kEventActivated); }

// Single player and a networked campaign's client read the campaign's own log and notes.
bool is_single_player_log()
{
    const core::NetworkMode mode = core::game_context().network_mode;
    return mode == core::NetworkMode::single_player || mode == core::NetworkMode::campaign_client;
}

// Every message ends with a line feed, the last one too; create() cuts that final one off.
core::EngineString recent_messages_text()
{
    core::EngineString text;
    for (const core::EngineString& line : ui::ui_manager().get_message_log()) {
        text.append(line);
        text.append_char('\n');
    }
    return text;
}

}  // namespace

// Reads the fields in threes and leaves out the middle one. With "d1|c1|t1|d2|c2|t2" there are 6
// fields, the start is max(6 - 300, 0) = 0, and the page is d1, a tab and t1 on one line, then d2,
// a tab and t2 on the next.
core::EngineString game_log_page_text(const core::EngineString& log)
{
    core::EngineString text;
    const std::vector<core::EngineString> fields = log.split('|', false);
    const int32_t count = static_cast<int32_t>(fields.size());
    if (count > 2) {
        // Counting back from the end drops the oldest entries: 303 fields give 303 - 300 = 3, so
        // the first entry is skipped. The start falls on a date only while the number of fields is
        // a multiple of three.
        const int32_t first = std::max(count - kGameLogShownEntries * kGameLogFieldsPerEntry, 0);
        // The bound asks for the third field of the group as well, so an incomplete group at the
        // end is left out: with 4 fields, i = 3 would need field 5 and the loop stops.
        for (int32_t i = first; i + kGameLogFieldsPerEntry - 1 < count; i += kGameLogFieldsPerEntry) {
            text.append(fields[static_cast<size_t>(i)]);
            text.append_char('\t');
            text.append(fields[static_cast<size_t>(i + 2)]);
            text.append_char('\n');
        }
    }
    // An empty page has no line feed to cut, and its length would come out as -1.
    if (!text.empty())
        text.set_length(text.get_length() - 1);
    return text;
}

void GameLogWindow::clear_widgets()
{
    root = nullptr;
    log_text = nullptr;
    log_collection = nullptr;
    scroll_panel = nullptr;
    background_check = nullptr;
    return_button = clear_button = game_log_button = recent_messages_button = nullptr;
    troops_button = locations_button = factions_button = quests_button = info_pages_button = nullptr;
}

void GameLogWindow::close()
{
    ui::ui_manager().reset();
    clear_widgets();
}

void GameLogWindow::create()
{
    ui::UiManager& ui = ui::ui_manager();
    // The reset must come before anything is built. The pointers are nulled along with it because
    // build_buttons fills only one set of buttons, and update() would go on polling any pointer
    // left from the page before.
    ui.reset();
    clear_widgets();
    ui.hide_messages = true;  // the fading lines would cover the page; the reset clears it
    const bool single = is_single_player_log();
    root = &ui::create_screen_root(core::EngineString(kRootName), false);
    if (single || config::settings::general.bEnableLogWindowBackground) {
        if (resources::Mesh* background = resources::resource_manager().get_mesh(core::EngineString("game_log_window")))
            root->set_mesh_fitted_to_widget(0, background->create_copy());
    } else {
        // The copy shares the quad's geometry until it takes its own, so the quad must outlive that step.
        const std::shared_ptr<resources::Mesh> quad = resources::resource_loading().create_quad_mesh(0.0f, 0.0f, 1.0f,
                                                                                                     1.0f,
                                                                                                     kGameLogBlack);
        std::unique_ptr<resources::Mesh> copy = quad->create_copy();
        copy->unshare_geometry();
        root->set_mesh(0, std::move(copy));
    }

    auto collection = std::make_unique<ui::WidgetContainer>(core::EngineString("_log_collection"));
    // The plain pointers are taken as ownership moves on: the text goes to the collection, the
    // collection to the scroll panel and the panel to the root.
    log_collection = collection.get();
    auto text_widget = std::make_unique<ui::LinkTextWidget>(!single);
    text_widget->set_text_flags(kGameLogTextFlags);
    text_widget->set_text_scale(core::Vec2(kGameLogTextScale, kGameLogTextScale));
    text_widget->set_text_color(kGameLogTextColour);
    text_widget->set_extent(core::Vec2(kGameLogWidth, 0.1f));
    log_text = static_cast<ui::LinkTextWidget*>(&collection->add_child(std::move(text_widget)));
    log_text->set_position(core::Vec2(0.0f, 0.0f));
    core::EngineString page;
    if (mode == kGameLogMode) {
        if (const campaign::Game* game = campaign::game())
            page = game_log_page_text(game->log_text);
    } else {
        page = recent_messages_text();
        if (!page.empty())
            page.set_length(page.get_length() - 1);
    }
    // The flags, scale and width are set before this call, because the height it returns is that
    // of the laid out text and sizes both the collection and the panel.
    const float height = log_text->set_text(page).y + kGameLogHeightMargin;
    collection->set_extent(core::Vec2(kGameLogWidth, height));

    // A short page shrinks the panel and moves it to the top of the view: a height of 0.2 gives a
    // y of 0.64 - 0.2 + 0.08 = 0.52 and an end at 0.72, where a full panel of 0.64 starting at
    // 0.08 ends too. A height of 2 shows 0.64 and leaves the rest to scrolling.
    const float visible = std::min(height, kGameLogViewHeight);
    ui::ScrollBar& bar = ui::create_scroll_bar_at(*root, kGameLogBarX, kGameLogViewBottom, kGameLogBarWidth,
                                                  kGameLogViewHeight);
    std::unique_ptr<ui::ScrollPanel> panel = ui::create_scroll_panel_at(
        std::move(collection),
        core::Vec2(kGameLogViewLeft, std::max(kGameLogViewHeight - visible, 0.0f) + kGameLogViewBottom),
        core::Vec2(kGameLogWidth, visible), &bar);
    panel->update_scroll_bars();
    scroll_panel = static_cast<ui::ScrollPanel*>(&root->add_child(std::move(panel)));
    build_buttons(single);
    // The newest lines are at the end of the page.
    if (scroll_panel->bars[1])
        scroll_panel->bars[1]->set_scroll_offset(0.0f);
}

void GameLogWindow::build_buttons(bool single_player)
{
    float x = game_log_layout("note_button_x");
    const float y = game_log_layout("note_button_y");
    const float h = game_log_layout("note_button_h");
    const float step = game_log_layout("note_button_x_a");
    // Holds x by reference and moves it one step per call, so the order of the calls is the order
    // of the buttons in the row.
    const auto row_button = [&](const char* text) -> ui::ImageButton* {
        ui::ImageButton& button = ui::create_short_button(*root, game_log_text(text), x, y, h);
        button.toggle_flags = ui::kToggleButton;
        x += step;
        return &button;
    };
    if (!single_player) {
        background_check = &ui::create_check_box(*root, core::EngineString("toggle_background_button"),
                                                 core::EngineString("ui_toggle_background"), kGameLogCheckCorner,
                                                 kGameLogCheckCorner, kGameLogCheckSize);
        background_check->set_text_color(kGameLogWhite);
        background_check->set_int_value(config::settings::general.bEnableLogWindowBackground ? 1 : 0);
        // x stays where it is, so this button stands at the start plus 6 steps, the place the
        // factions button has in the single-player row.
        clear_button = &ui::create_short_button(*root, game_log_text("ui_clear"), x + kGameLogClearSteps * step, y, h);
        clear_button->toggle_flags = ui::kToggleButton;
    } else {
        game_log_button = row_button("ui_game_log");
        recent_messages_button = row_button("ui_recent_messages");
        quests_button = row_button("ui_quests");
        info_pages_button = row_button("ui_info_pages");
        troops_button = row_button("ui_troops2");  // "ui_troops" is the party panel's "Troops: "
        locations_button = row_button("ui_locations");
        factions_button = row_button("ui_factions");
        // The button of the page on show is set as pressed and disabled, which leaves the other of
        // the pair to switch with.
        ui::ImageButton* pressed = mode == kGameLogMode ? game_log_button : recent_messages_button;
        pressed->set_int_value(1);
        pressed->disable();
    }
    // After the seven single-player buttons x is the start plus 7 steps; otherwise it is still the
    // start, so this button comes first in the row.
    return_button = &ui::create_short_button(*root, game_log_text("ui_return"), x, y, h);
}

// Hands this window's own next_window on to the notes window, so leaving the notes leads where
// leaving the log would have led. The kind and id are left in the campaign's game before the
// switch.
void GameLogWindow::open_notes(int32_t kind, int32_t id)
{
    ui::WindowStack& stack = ui::window_stack();
    if (ui::GameWindow* notes = stack.window(ui::WindowId::notes))
        notes->next_window = next_window;
    if (campaign::Game* game = campaign::game()) {
        game->note_kind = kind;
        game->note_entry = id;
    }
    stack.switch_to(ui::WindowId::notes);
}

// Handles at most one action per call: the branches form a single chain, and the first that
// applies ends it.
void GameLogWindow::update(float seconds)
{
    const bool single = is_single_player_log();
    if (!single) {
        if (mission::Mission* m = mission::mission())
            m->update(seconds, true);
    }
    ui::WindowStack& stack = ui::window_stack();
    ui::UiManager& ui = ui::ui_manager();
    if (game_log_clicked(game_log_button)) {
        // The mode is read only while the page is built, so it has to be set before the switch
        // that builds it again.
        mode = kGameLogMode;
        stack.switch_to(ui::WindowId::game_log);
    } else if (game_log_clicked(recent_messages_button)) {
        mode = 0;
        stack.switch_to(ui::WindowId::game_log);
    } else if (ui.wheel_delta != 0 && scroll_panel) {
        // A turn of the wheel takes the whole step, and the widgets further down the chain are not
        // polled until a later update.
        scroll_panel->scroll_by_wheel(ui.wheel_delta);
    } else if (game_log_clicked(background_check)) {
        config::settings::general.bEnableLogWindowBackground = background_check->get_int_value() != 0;
        stack.switch_to(ui::WindowId::game_log);
    } else if (single && game_log_clicked(log_text) && log_text->clicked_kind >= 0) {
        // Links are followed in single player only, and only when the click left a kind of 0 or
        // more.
        open_notes(log_text->clicked_kind, log_text->clicked_id);
    } else if (game_log_clicked(clear_button)) {
        ui.message_log.clear();
        stack.switch_to(ui::WindowId::game_log);
    } else {
        const struct {
            ui::ImageButton* button;
            int32_t kind;
        } categories[] = {{troops_button, kNotePageTroop},
                          {locations_button, kNotePageParty},
                          {factions_button, kNotePageFaction},
                          {quests_button, kNotePageQuest},
                          {info_pages_button, kNotePageInfo}};
        // Without the single-player row all five pointers are null and the loop finds nothing.
        for (const auto& category : categories) {
            if (game_log_clicked(category.button)) {
                open_notes(category.kind, 0);
                // Leaving here keeps the return button and Escape from switching windows a second
                // time in the same update.
                return;
            }
        }
        if (game_log_clicked(return_button) || input::input_state().is_key_pressed(kGameLogEscapeKey)) {
            if (next_window == ui::kNextWindowByGameFlow)
                campaign::game_flow().process_next_request();
            else
                stack.switch_to(next_window);
        }
    }
}

}  // namespace zyn::windows
