#pragma once
// ServerBrowserWindow (WindowId::multiplayer_client, root
// "multiplayer_client"): the player finds a multiplayer server and joins it.
// Opening it restores the profile's list source and filter and starts a
// search of that source; the servers that answer fill a sortable table,
// which the filter thins out (with a line telling how many servers and
// players it hides). Favourites live in the profile: a favourites search
// refreshes them and forgets the ones long dead. Joining asks first when the
// server runs another module or version. Leaving stops the search.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/math/vec2.h"
#include "core/text/engine_string.h"
#include "network/query/server_list.h"
#include "network/query/server_search.h"
#include "ui/window_stack/game_window.h"
#include "ui/window_stack/window_id.h"
#include "windows/multiplayer/server_browser_profile.h"

namespace zyn::ui {
class CheckBox;
class ComboBox;
class ScreenRoot;
class TableWidget;
class TextBox;
class Widget;
}  // namespace zyn::ui

namespace zyn::windows {

// What the status line tells while a join runs (the search's own list
// states, 3 to 5, come before them).
enum class ServerJoinState : int32_t {
    idle = 0,
    connecting = 6,
    requesting = 7,
    loading = 8,
    downloading = 9,
};

// The question a join asked, acted on once answered.
enum class ServerJoinQuestion : int32_t { none, switch_module, module_page, game_page };

// The program's own version in the questions' four digits, and the server
// version below which a server counts as older than it.
constexpr int32_t kServerBrowserOwnVersion = 1174;
constexpr int32_t kServerBrowserNewerVersion = 1175;

// The game types the filter offers: any, then the module's own (its hooks
// name them), at most kServerBrowserMaxGameTypes.
constexpr int64_t kServerBrowserMaxGameTypes = 64;
[[nodiscard]] std::vector<core::EngineString> server_game_type_names();

class ServerBrowserWindow final : public ui::GameWindow {
public:
    static constexpr const char* kRootName = "multiplayer_client";
    static constexpr int32_t kNoAnswer = -1;
    static constexpr int32_t kYes = 0;

    void create() override;
    void close() override;
    void update(float seconds) override;
    [[nodiscard]] bool is_top_level() const override { return true; }

    // Whether the filter hides the server's row.
    [[nodiscard]] bool is_filtered_out(const network::ServerEntry& entry) const;
    // Joins the server: connects at once when it runs this module in the same
    // versions, else asks whether to switch module or fetch another version.
    void join(const network::ServerEntry& entry);
    // The connection itself, once nothing is left to ask.
    void begin_join(const network::ServerEntry& entry);
    // The server of the selected row; null without a selection.
    [[nodiscard]] const network::ServerEntry* selected_server() const;

    // The found servers become the visible list (as if the search had found them).
    void list_servers(std::vector<network::ServerEntry> found);

    // Opens a download page; the desktop's handler unless a test replaces it.
    std::function<bool(const std::string&)> open_page;
    // Starts a search; the network manager's unless a test replaces it.
    std::function<bool(network::ServerSearchKind, const network::ServerSearchOptions&)> start_search;

    ui::ScreenRoot* root = nullptr;
    ui::Widget* back_button = nullptr;
    ui::Widget* connect_button = nullptr;
    ui::Widget* refresh_button = nullptr;
    ui::Widget* cancel_button = nullptr;
    ui::Widget* add_favourite_button = nullptr;
    ui::Widget* remove_favourite_button = nullptr;
    ui::TextBox* password_box = nullptr;
    ui::ComboBox* source_combo = nullptr;
    ui::Widget* filter_button = nullptr;
    std::vector<ui::Widget*> filter_panel;  // shown and hidden together
    ui::CheckBox* filter_on_box = nullptr;
    ui::CheckBox* has_players_box = nullptr;
    ui::CheckBox* password_free_box = nullptr;
    ui::CheckBox* version_compatible_box = nullptr;
    ui::ComboBox* ping_limit_combo = nullptr;
    ui::ComboBox* game_type_combo = nullptr;
    ui::Widget* status_text = nullptr;
    ui::Widget* filter_info_text = nullptr;
    ui::TableWidget* servers_table = nullptr;

    ServerBrowserChoices choices;
    // The servers the search found (the visible list), in the order they answered.
    std::vector<network::ServerEntry> servers;
    ServerJoinState join_state = ServerJoinState::idle;
    ServerJoinQuestion question = ServerJoinQuestion::none;
    int32_t question_answer = kNoAnswer;
    std::string question_module;  // the module a switch question names

private:
    void forget_widgets();
    void build_controls();
    void build_filter_panel();
    void build_table();
    void show_choices();
    void show_favourite_buttons();
    void enable_row_buttons();
    void restart_search();
    void take_search_answers();
    void finish_favourites_search();
    void fill_rows();
    void show_status();
    void follow_join();
    void act_on_question();
    void act_on_buttons();
    void store_choices();
    void save_favourites(const std::vector<network::ServerEntry>& favourites);
    [[nodiscard]] std::vector<network::ServerEntry> favourites() const;
    void ask(ServerJoinQuestion kind, const core::EngineString& text);

    core::Vec2 table_at;  // the table's place and size as laid out
    core::Vec2 table_size;
    int32_t m_search_serial = 0;        // the search whose answers `servers` holds
    size_t m_taken = 0;                 // its answers taken so far
    bool m_favourites_pending = false;  // a favourites search whose end is not yet handled
    bool m_rows_dirty = true;
    bool m_joined_told = false;
    float m_seconds = 0.0f;  // the window's own clock, for a row clicked twice
    float m_clicked_at = 0.0f;
    int32_t m_clicked_row = -1;  // the row clicked last, -1 none
};

}  // namespace zyn::windows
