/*
 * Runs the server list window from its opening to the start of a join. create builds the widgets,
 * loads the selected profile's choices into them and starts the first search. After that update
 * does the work on each call: it takes the widgets' activation events, copies new search answers
 * into servers, refills the table when m_rows_dirty is set, and then handles buttons, questions
 * and a running join. A change of source starts a new search, while a filter change just refills
 * the rows. The widget pointers are set to null after each reset of the ui manager, and a null
 * root makes update return at once.
 */
#include "windows/multiplayer/server_browser_window.h"

#include <ctime>

#include "config/application_settings.h"
#include "config/game_variables.h"
#include "core/text/language_table.h"
#include "network/join/server_join_request.h"
#include "network/network_manager.h"
#include "network/profiles/player_profile.h"
#include "network/profiles/profiles_file.h"
#include "network/query/network_search.h"
#include "platform/process/process.h"
#include "resources/meshes/mesh.h"
#include "ui/manager/ui_manager.h"
#include "ui/ui_flags.h"
#include "ui/widget_container.h"
#include "ui/widget_mesh_slots.h"
#include "ui/widgets/check_box.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/focus_widget.h"
#include "ui/widgets/table_widget.h"
#include "ui/widgets/value_widget_factories.h"
#include "ui/widgets/widget_factories.h"
#include "ui/window_stack/window_stack.h"

namespace zyn::windows {

namespace {

constexpr int32_t kBrowserRootMeshSlot = 0;
constexpr const char* kBrowserBackground = "mp_ui_bg";
constexpr const char* kBrowserFilterPanelMesh = "mp_ui_filter_panel";
constexpr const char* kBrowserTableBackdrop = "mp_ui_table_backdrop";
constexpr const char* kBrowserTablePrefix = "multiplayer_client_servers_list";
// The table's game variable of that suffix (0 when the module has none).
// Appended in place: GCC 12 takes a literal added to a temporary string
// for a copy past its end in some inlined builds.
float table_variable(const char* suffix)
{
    // The suffix carries its own leading underscore: "_size_x" reads
    // multiplayer_client_servers_list_size_x.
    std::string name(kBrowserTablePrefix);
    name.append(suffix);
    return config::get_game_variable_float(name.c_str(), 0.0f);
}
constexpr float kBrowserPanelGap = 0.01f;
// The longest gap between two clicks on one row that still counts as a double click, measured on
// the window's own clock.
constexpr float kBrowserDoubleClickSeconds = 0.4f;
constexpr float kBrowserPasswordWidth = 0.2f;
constexpr float kBrowserPasswordScale = 0.02f;
// The order matters: the combo's index is cast straight to ServerListSource and back, so each key
// has to stand at the position of its enum value.
constexpr const char* kBrowserSourceKeys[kServerListSourceCount] = {"ui_internet", "ui_local_area_network",
                                                                    "ui_favorites"};

core::EngineString browser_name(const char* name) { return core::EngineString(name); }

core::EngineString browser_text(const char* key) { return ui::text_by_key(core::EngineString(key)); }

// Takes the event as it reads it, so one click is acted on once. A null button counts as not
// clicked.
bool browser_clicked(ui::Widget* button) { return button != nullptr && button->take_event(ui::kEventActivated); }

ui::Widget& browser_button(ui::ScreenRoot& root, const char* name, const char* text)
{
    return ui::create_medium_text_button(root, browser_name(name), core::EngineString(text), -1.0f, -1.0f, 0.0f);
}

void show_widget(ui::Widget* widget, bool shown)
{
    if (widget == nullptr)
        return;
    if (shown)
        widget->show();
    else
        widget->hide();
}

network::ServerSearchKind search_kind_of(ServerListSource source)
{
    // There is no default: internet leaves the switch for the return below it, which also serves a
    // value outside the enum.
    switch (source) {
    case ServerListSource::local_network:
        return network::ServerSearchKind::local_network;
    case ServerListSource::favourites:
        return network::ServerSearchKind::favourites;
    case ServerListSource::internet:
        break;
    }
    return network::ServerSearchKind::master_server;
}

std::string server_address_text(const network::ServerEntry& entry)
{
    // Host and port joined by a colon, the form the search options take: host "alpha" with port
    // 7000 gives "alpha:7000".
    return entry.address + ":" + std::to_string(entry.port);
}

}  // namespace

// Drops the pointers without deleting what they point to. It goes with each reset of the ui
// manager, so that nothing here keeps using widgets from before it; update relies on root being
// null while the window is closed.
void ServerBrowserWindow::forget_widgets()
{
    root = nullptr;
    back_button = connect_button = refresh_button = cancel_button = nullptr;
    add_favourite_button = remove_favourite_button = filter_button = nullptr;
    password_box = nullptr;
    source_combo = ping_limit_combo = game_type_combo = nullptr;
    filter_on_box = has_players_box = password_free_box = version_compatible_box = nullptr;
    status_text = filter_info_text = nullptr;
    servers_table = nullptr;
    filter_panel.clear();
}

void ServerBrowserWindow::close()
{
    // The search belongs to the network manager, not to this window, so it has to be stopped
    // explicitly.
    network::network_manager().server_search().stop();
    ui::ui_manager().reset();
    forget_widgets();
}

void ServerBrowserWindow::create()
{
    ui::ui_manager().reset();
    forget_widgets();
    // Both functions get a default just when empty, so one set before create stays in place, also
    // when the window is opened again.
    if (!open_page)
        open_page = [](const std::string& url) { return platform::open_url(url); };
    if (!start_search)
        start_search = [](network::ServerSearchKind kind, const network::ServerSearchOptions& options) {
            return network::network_manager().start_search(kind, options);
        };
    root = &ui::create_screen_root(core::EngineString(kRootName), false);
    root->set_mesh(kBrowserRootMeshSlot, ui::copy_ui_mesh(core::EngineString(kBrowserBackground)));
    build_controls();
    // The table's rows are dark text on a tinted board: a light backdrop under it.
    table_at = core::Vec2(table_variable("_position_x"), table_variable("_position_y"));
    // Kept as laid out because act_on_buttons narrows the table from these numbers and returns to
    // them when the filter panel closes.
    table_size = core::Vec2(table_variable("_size_x"), table_variable("_size_y"));
    ui::create_image_widget(*root, browser_name("servers_backdrop"), core::EngineString(kBrowserTableBackdrop),
                            table_at.x, table_at.y, table_size.x, table_size.y);
    build_table();
    build_filter_panel();
    // Without a selected profile the choices stay as they were in this object. They have to be
    // settled before show_choices and restart_search, which both read them.
    if (const network::PlayerProfile* profile = network::player_profiles().selected())
        choices = read_browser_choices(*profile);
    // Needs the widgets of build_controls and build_filter_panel, so it comes after both.
    show_choices();
    servers.clear();
    // The window object outlives a closing, so the join, its question and the last clicked row are
    // reset here; otherwise an answer or half a double click from the previous opening could still
    // be acted on.
    join_state = ServerJoinState::idle;
    question = ServerJoinQuestion::none;
    question_answer = kNoAnswer;
    m_joined_told = false;
    m_rows_dirty = true;
    m_clicked_row = -1;
    restart_search();
}

void ServerBrowserWindow::build_controls()
{
    back_button = &ui::create_image_button(*root, browser_name("back_button"), core::EngineString("ui_back"), -1.0f,
                                           -1.0f, 0.0f);
    connect_button = &browser_button(*root, "connect_button", "ui_connect");
    refresh_button = &browser_button(*root, "refresh_button", "ui_refresh");
    cancel_button = &browser_button(*root, "cancel_button", "ui_cancel");
    add_favourite_button = &browser_button(*root, "add_favorite_button", "ui_add_to_favorites");
    remove_favourite_button = &browser_button(*root, "remove_favorite_button", "ui_remove_from_favorites");
    ui::create_text_widget(*root, browser_name("password_label"), core::EngineString("ui_server_password"), -1.0f,
                           -1.0f, 0.0f);
    password_box = &ui::create_text_box(*root, browser_name("password_box"), core::EngineString(), -1.0f, -1.0f, 0.0f,
                                        0.0f, ui::kTextAutoOffset);
    // A box that already has a width keeps it; the fallback size is for one whose width is exactly
    // zero.
    if (password_box->extent_max.x == 0.0f)
        password_box->set_extent(core::Vec2(kBrowserPasswordWidth, kBrowserPasswordScale));
    ui::create_text_widget(*root, browser_name("source_label"), core::EngineString("ui_source"), -1.0f, -1.0f, 0.0f);
    source_combo = &ui::create_combo_box(*root, browser_name("source_combo"), -1.0f, -1.0f, 0.0f);
    for (const char* key : kBrowserSourceKeys)
        source_combo->add_item(browser_text(key));
    filter_button = &browser_button(*root, "filter_button", "ui_server_filter_button");
    status_text = &ui::create_text_widget(*root, browser_name("status_text"), core::EngineString(), -1.0f, -1.0f, 0.0f);
    filter_info_text = &ui::create_text_widget(*root, browser_name("filter_info_text"), core::EngineString(), -1.0f,
                                               -1.0f, 0.0f);
}

// The panel's frame stands where the module's layout variables put it; its
// controls are laid out by the window's own keys.
void ServerBrowserWindow::build_filter_panel()
{
    const float x = config::get_game_variable_float("server_filter_panel_pos_x", 0.0f);
    const float y = config::get_game_variable_float("server_filter_panel_pos_y", 0.0f);
    const float w = config::get_game_variable_float("server_filter_panel_size_x", 0.0f);
    const float h = config::get_game_variable_float("server_filter_panel_size_y", 0.0f);
    // The frame has to be the first entry: act_on_buttons reads the panel's position and hidden
    // state from front().
    filter_panel.push_back(&ui::create_image_widget(*root, browser_name("filter_panel"),
                                                    core::EngineString(kBrowserFilterPanelMesh), x, y, w, h));
    filter_panel.push_back(&ui::create_text_widget(*root, browser_name("filter_title"),
                                                   core::EngineString("ui_server_filter_panel"), -1.0f, -1.0f, 0.0f));
    // Puts each box into the panel's list as well as returning it, so the panel can be shown as a
    // whole while each box is still read through its own member.
    const auto check_box = [this](const char* name, const char* text) {
        ui::CheckBox* box = &ui::create_check_box(*root, browser_name(name), core::EngineString(text), -1.0f, -1.0f,
                                                  0.0f);
        filter_panel.push_back(box);
        return box;
    };
    filter_on_box = check_box("filter_on_box", "ui_server_filter");
    has_players_box = check_box("has_players_box", "ui_has_players");
    password_free_box = check_box("password_free_box", "ui_is_password_free");
    version_compatible_box = check_box("version_compatible_box", "ui_is_version_compatible");
    filter_panel.push_back(&ui::create_text_widget(*root, browser_name("ping_limit_label"),
                                                   core::EngineString("ui_ping_limit"), -1.0f, -1.0f, 0.0f));
    ping_limit_combo = &ui::create_combo_box(*root, browser_name("ping_limit_combo"), -1.0f, -1.0f, 0.0f);
    // "Off" takes index 0 and the loop starts at 1, so the combo's index equals the index in
    // kServerPingLimits. choices.filter.ping_limit stores that index, not milliseconds.
    ping_limit_combo->add_item(browser_text("ui_off2"));
    for (int32_t i = 1; i < kServerPingLimitChoices; ++i)
        ping_limit_combo->add_item(core::EngineString(network::kServerPingLimits[i]));
    filter_panel.push_back(ping_limit_combo);
    filter_panel.push_back(&ui::create_text_widget(*root, browser_name("game_type_label"),
                                                   core::EngineString("ui_game_type"), -1.0f, -1.0f, 0.0f));
    game_type_combo = &ui::create_combo_box(*root, browser_name("game_type_combo"), -1.0f, -1.0f, 0.0f);
    for (const core::EngineString& name : server_game_type_names())
        game_type_combo->add_item(name);
    filter_panel.push_back(game_type_combo);
    // The panel starts hidden, so the first click on the filter button opens it.
    for (ui::Widget* widget : filter_panel)
        widget->hide();
}

void ServerBrowserWindow::show_choices()
{
    // The combos take indices: the source's enum value, and the positions that the filter stores
    // for ping limit and game type.
    source_combo->set_int_value(static_cast<int32_t>(choices.source));
    filter_on_box->set_bool_value(choices.filter.enabled);
    has_players_box->set_bool_value(choices.filter.has_players);
    password_free_box->set_bool_value(choices.filter.password_free);
    version_compatible_box->set_bool_value(choices.filter.version_compatible);
    ping_limit_combo->set_int_value(choices.filter.ping_limit);
    game_type_combo->set_int_value(choices.filter.game_type);
    // Discards activations pending on these widgets after their values were set. Left in place,
    // update would take them for the player's own changes, store the choices again and restart the
    // search.
    for (ui::Widget* widget : {static_cast<ui::Widget*>(source_combo), static_cast<ui::Widget*>(filter_on_box),
                               static_cast<ui::Widget*>(has_players_box), static_cast<ui::Widget*>(password_free_box),
                               static_cast<ui::Widget*>(version_compatible_box),
                               static_cast<ui::Widget*>(ping_limit_combo), static_cast<ui::Widget*>(game_type_combo)})
        (void)widget->take_event(ui::kEventActivated);
    show_favourite_buttons();
}

void ServerBrowserWindow::show_favourite_buttons()
{
    // One of the two buttons is shown at a time, depending on the source: a list of favourites
    // offers removal, the other sources offer adding.
    const bool favourites_shown = choices.source == ServerListSource::favourites;
    show_widget(remove_favourite_button, favourites_shown);
    show_widget(add_favourite_button, !favourites_shown);
}

std::vector<network::ServerEntry> ServerBrowserWindow::favourites() const
{
    // Read from the profile on each call and returned by value. Callers change their copy and hand
    // it to save_favourites; without a selected profile the list is empty.
    const network::PlayerProfile* profile = network::player_profiles().selected();
    return profile != nullptr ? read_favourites(*profile) : std::vector<network::ServerEntry>();
}

void ServerBrowserWindow::save_favourites(const std::vector<network::ServerEntry>& favourites)
{
    // Replaces the profile's whole list, so the caller has to pass every favourite that should
    // remain. Without a selected profile nothing is stored or written.
    if (network::PlayerProfile* profile = network::player_profiles().selected()) {
        store_favourites(*profile, favourites);
        (void)network::write_profiles_file();
    }
}

void ServerBrowserWindow::store_choices()
{
    // Writes the profiles file on each change, so the choices don't depend on the window being
    // closed properly.
    if (network::PlayerProfile* profile = network::player_profiles().selected()) {
        store_browser_choices(*profile, choices);
        (void)network::write_profiles_file();
    }
}

void ServerBrowserWindow::restart_search()
{
    network::ServerSearchOptions options;
    const network::ServerSearchKind kind = search_kind_of(choices.source);
    network::ServerJoinRequest& request = network::server_join_request();
    // A requested server takes precedence over the chosen source. The flag stays set here; update
    // clears it when that server turns up in the list and is joined.
    if (request.join_server_on_start && !request.server_address.empty()) {
        // A server named on the command line: asked alone, joined once it answered.
        options.addresses = {request.server_address.c_str()};
        (void)start_search(network::ServerSearchKind::one, options);
    } else {
        // Only a favourites search needs addresses from the profile; for the other sources the
        // address list stays empty.
        if (kind == network::ServerSearchKind::favourites)
            for (const network::ServerEntry& favourite : favourites())
                options.addresses.push_back(server_address_text(favourite));
        (void)start_search(kind, options);
    }
    m_favourites_pending = kind == network::ServerSearchKind::favourites;
    // Read after the search was started, so that it names the new search. take_search_answers and
    // finish_favourites_search ignore a search with another serial.
    m_search_serial = network::network_manager().server_search().serial();
    // Reset together with servers: a count left from the previous search would skip the first
    // answers of the new one.
    m_taken = 0;
    servers.clear();
    m_rows_dirty = true;
}

void ServerBrowserWindow::list_servers(std::vector<network::ServerEntry> found)
{
    // m_taken is left alone, so a search still running goes on appending its later answers to this
    // list.
    servers = std::move(found);
    m_rows_dirty = true;
}

void ServerBrowserWindow::take_search_answers()
{
    network::NetworkSearch& search = network::network_manager().server_search();
    // Another search has replaced the one this list belongs to, so its answers don't belong here.
    if (search.serial() != m_search_serial)
        return;
    const std::vector<network::ServerEntry> answers = search.servers();
    // Looks just at answers that came since the last call: with 3 taken and 5 present, it checks
    // indices 3 and 4.
    for (size_t i = m_taken; i < answers.size(); ++i) {
        const network::ServerEntry& answer = answers[i];
        bool known = false;
        for (const network::ServerEntry& entry : servers)
            known = known || entry.same_server(answer);
        // A server that answers twice gets one row, and the entry already listed is kept.
        if (!known) {
            servers.push_back(answer);
            m_rows_dirty = true;
        }
    }
    // Counts answers, not rows. Duplicates are included, so it can be larger than the number of
    // servers listed.
    m_taken = answers.size();
}

void ServerBrowserWindow::finish_favourites_search()
{
    network::NetworkSearch& search = network::network_manager().server_search();
    // Goes on only when a favourites search is pending, has stopped running and is still the one
    // this window started.
    if (!m_favourites_pending || search.running() || search.serial() != m_search_serial)
        return;
    // Cleared first, so the favourites are updated once per search although update calls this each
    // time.
    m_favourites_pending = false;
    std::vector<network::ServerEntry> kept = favourites();
    const network::FavouritePurge purge{config::settings::server_list.iDeadFavoritesPurgeTries,
                                        config::settings::server_list.iDeadFavoritesPurgeTime};
    // Compares the profile's favourites with the servers that were found. update calls
    // take_search_answers just before, so servers already holds the last answers.
    network::update_favourites_after_search(kept, servers, static_cast<int64_t>(std::time(nullptr)), purge);
    save_favourites(kept);
    m_rows_dirty = true;
}

void ServerBrowserWindow::update(float seconds)
{
    if (!root)
        return;
    // Adds up the time passed to update; the double click test compares its values.
    m_seconds += seconds;
    enable_row_buttons();
    network::ServerJoinRequest& request = network::server_join_request();
    // Tried on each call until the requested server is among those listed, and just while no join
    // is running.
    if (request.join_server_on_start && join_state == ServerJoinState::idle) {
        std::string host;
        uint16_t port = 0;
        network::split_server_address(request.server_address.c_str(), 0, host, port);
        for (const network::ServerEntry& entry : servers) {
            // Port 0 stands for no port given and matches any: a request for "alpha" joins the
            // first listed server at that host, one for "alpha:7000" needs port 7000 as well.
            if (entry.address == host && (port == 0 || entry.port == port)) {
                // Cleared before the join, so the request is carried out once and a later refresh
                // searches the chosen source again.
                request.join_server_on_start = false;
                join(entry);
                break;
            }
        }
    }
    // The choice is stored before the search restarts, and restart_search takes the source from
    // choices.
    if (source_combo->take_event(ui::kEventActivated)) {
        choices.source = static_cast<ServerListSource>(source_combo->get_int_value());
        store_choices();
        show_favourite_buttons();
        restart_search();
    }
    bool filter_changed = false;
    // take_event stands left of the || so that it runs for each widget. The other way round, the
    // first change would leave the remaining events waiting for the next call.
    for (ui::Widget* widget :
         {static_cast<ui::Widget*>(filter_on_box), static_cast<ui::Widget*>(has_players_box),
          static_cast<ui::Widget*>(password_free_box), static_cast<ui::Widget*>(version_compatible_box),
          static_cast<ui::Widget*>(ping_limit_combo), static_cast<ui::Widget*>(game_type_combo)})
        filter_changed = widget->take_event(ui::kEventActivated) || filter_changed;
    // One change rereads all six widgets. No new search is needed, as the filter decides which of
    // the found servers get a row.
    if (filter_changed) {
        choices.filter.enabled = filter_on_box->get_bool_value();
        choices.filter.has_players = has_players_box->get_bool_value();
        choices.filter.password_free = password_free_box->get_bool_value();
        choices.filter.version_compatible = version_compatible_box->get_bool_value();
        choices.filter.ping_limit = ping_limit_combo->get_int_value();
        choices.filter.game_type = game_type_combo->get_int_value();
        store_choices();
        m_rows_dirty = true;
    }
    show_status();
    const bool searching = network::network_manager().server_search().running();
    // Refresh and cancel swap places: one is shown while no search runs, the other while one does.
    show_widget(refresh_button, !searching);
    show_widget(cancel_button, searching);
    // The order counts: new answers first, then the favourites update that relies on them, then
    // the rows, so that the buttons below act on a table that is up to date.
    take_search_answers();
    finish_favourites_search();
    if (m_rows_dirty)
        fill_rows();
    act_on_buttons();
    act_on_question();
    follow_join();
}

void ServerBrowserWindow::act_on_buttons()
{
    // Leaving the window ends this method at once, so another button clicked in the same call has
    // no effect.
    if (browser_clicked(back_button)) {
        ui::window_stack().switch_to(next_window);
        return;
    }
    if (browser_clicked(refresh_button))
        restart_search();
    // Just stops the search; the servers found so far stay in the list.
    if (browser_clicked(cancel_button))
        network::network_manager().server_search().stop();
    if (browser_clicked(filter_button)) {
        // The state to change to, not the current one: a hidden frame means this click opens the
        // panel.
        const bool shown = !filter_panel.empty() && (filter_panel.front()->state & ui::Widget::kHiddenState) != 0;
        for (ui::Widget* widget : filter_panel)
            show_widget(widget, shown);
        // The open panel takes the table's right side; the table narrows beside it.
        const float panel_x = filter_panel.front()->position.x;
        // The width left between the table's left edge and the panel, less the gap: a panel at
        // 0.65 and a table at 0.05 give 0.65 - 0.01 - 0.05 = 0.59. If nothing is left, or the
        // panel closes, the table gets its full width.
        const float narrowed = panel_x - kBrowserPanelGap - table_at.x;
        servers_table->set_extent(core::Vec2(shown && narrowed > 0.0f ? narrowed : table_size.x, table_size.y));
        m_rows_dirty = true;
        // update has already passed its own refill in this call, so the rows are laid out for the
        // new width here.
        fill_rows();
    }
    // Null when no row is selected; each use below checks that first.
    const network::ServerEntry* selected = selected_server();
    if (browser_clicked(add_favourite_button) && selected != nullptr) {
        // Reads the current list, adds to the copy and saves the whole of it, since
        // save_favourites replaces what is stored.
        std::vector<network::ServerEntry> kept = favourites();
        network::add_favourite(kept, *selected, static_cast<int64_t>(std::time(nullptr)));
        save_favourites(kept);
    }
    if (browser_clicked(remove_favourite_button) && selected != nullptr) {
        std::vector<network::ServerEntry> kept = favourites();
        // Gets the visible list as well as the favourites, so the rows have to be filled again
        // afterwards.
        network::remove_favourite(kept, servers, *selected);
        save_favourites(kept);
        m_rows_dirty = true;
        fill_rows();
        // The entry it pointed to may be gone from servers, so it must not be used any further; a
        // connect click in the same call then does nothing.
        selected = nullptr;
    }
    if (browser_clicked(connect_button) && selected != nullptr)
        join(*selected);
    // A second click on the same row soon after the first joins its server, as Connect does.
    if (servers_table->take_event(ui::kEventActivated)) {
        const int32_t row = servers_table->get_int_value();
        // Needs a real row, the same row as before and a short enough gap: clicks on row 2 at 10.0
        // and 10.3 seconds join, clicks at 10.0 and 10.5 don't.
        const bool twice = row >= 0 && row == m_clicked_row && m_seconds - m_clicked_at <= kBrowserDoubleClickSeconds;
        // A completed pair is forgotten, so a quick third click starts a new pair instead of
        // joining again.
        m_clicked_row = twice ? -1 : row;
        m_clicked_at = m_seconds;
        // The selection is read again, because selected may have been cleared by a removal above.
        if (twice && (selected = selected_server()) != nullptr)
            join(*selected);
    }
}

}  // namespace zyn::windows
