// The server browser's table and status: the columns (hidden keys, then
// what the player reads), the rows made again from the visible list with
// the filter's hidden rows set aside, the line that says what the filter
// hid, and the status line of the search or the join.

#include <algorithm>

#include "core/context/script_registers.h"
#include "core/text/language_table.h"
#include "network/network_manager.h"
#include "network/query/network_search.h"
#include "network/session/network_session.h"
#include "script/hooks/engine_hooks.h"
#include "ui/ui_flags.h"
#include "ui/widget_container.h"
#include "ui/widgets/table_cells.h"
#include "ui/widgets/table_widget.h"
#include "ui/widgets/value_widget_factories.h"
#include "ui/widgets/widget_factories.h"
#include "windows/loading/module_ini.h"
#include "windows/multiplayer/server_browser_window.h"

namespace zyn::windows {

namespace {

// The table's columns, in order: the keys a row is found by, then the shown ones.
enum BrowserColumn : int32_t {
    // The values are used as indexes into kBrowserColumns and as cell positions in a row, so the
    // enum and the layout table must keep the same order.
    kColumnIp = 0,
    kColumnPort,
    kColumnMultiplayerVersion,
    kColumnModuleVersion,
    kColumnMissionTemplate,
    kColumnScene,
    kColumnServerName,
    kColumnModuleName,
    kColumnGameType,
    kColumnMap,
    kColumnPlayers,
    kColumnPing,
    kColumnDedicated,
    kColumnPassword,
    kColumnBeta,
    // Sizes the layout table. A column added before it needs its own line there too, as a missing
    // one would still compile and leave a null title.
    kBrowserColumnCount,
};

struct BrowserColumnLayout {
    const char* title;  // a header's text key, or the hidden column's name
    const char* icon;   // the header's icon mesh; null for a title
    // Besides the width, a share of exactly 0 is what marks a column as hidden, both when the
    // columns are added and when the cells are made.
    float share;        // of the board's width; 0 hidden
    ui::CellType cell;
};

// The shown shares add up to 1: 0.24, 0.12, 0.12, 0.14, 0.10 and four times 0.07. A wider column
// has to take its share from another, or the row outgrows the board.
constexpr BrowserColumnLayout kBrowserColumns[kBrowserColumnCount] = {
    {"ip", nullptr, 0.0f, ui::CellType::text},
    {"port", nullptr, 0.0f, ui::CellType::integer},
    {"tv_version_no", nullptr, 0.0f, ui::CellType::integer},
    {"module_version_no", nullptr, 0.0f, ui::CellType::integer},
    {"mission_template_id", nullptr, 0.0f, ui::CellType::integer},
    {"scene_id", nullptr, 0.0f, ui::CellType::integer},
    {"ui_server_name", nullptr, 0.24f, ui::CellType::text},
    {"ui_module_name", nullptr, 0.12f, ui::CellType::text},
    {"ui_game_type", nullptr, 0.12f, ui::CellType::text},
    {"ui_map_name", nullptr, 0.14f, ui::CellType::text},
    {"ui_number_of_players", nullptr, 0.10f, ui::CellType::pair},
    {"ui_ping", nullptr, 0.07f, ui::CellType::integer},
    {"ui_dedicated", "mp_dedicated_server", 0.07f, ui::CellType::check},
    {"ui_password_protected", "mp_server_lock", 0.07f, ui::CellType::check},
    {"ui_beta", nullptr, 0.07f, ui::CellType::text},
};

constexpr int64_t kBytesPerKilobyte = 1024;

core::EngineString table_text(const char* key) { return ui::text_by_key(core::EngineString(key)); }

const char* localized_format(const char* key, const char* original)
{
    return core::language_table().find_format(core::EngineString(key), original);
}

// Gathers what the filter compares a server with: this module's name, its multiplayer version and
// a way to ask the scripts for a game type's mission template.
network::RunningModule running_module()
{
    network::RunningModule module;
    const network::ServerInfo& own = network::network_manager().server_description();
    module.name = own.module_name.c_str();
    module.multiplayer_version = own.multiplayer_version;
    module.mission_template_of_game_type = [](int32_t game_type) {
        core::ScriptRegisters& registers = core::script_registers();
        // Preset to -1 so that a script which sets no result gives no template rather than a value
        // left over from an earlier script. The register is shared, so a caller must have read its
        // own result before this runs.
        registers.registers[0] = -1;
        if (!script::run_engine_script(script::kHookGameMultiplayerGetGameTypeMissionTemplate, game_type, 0))
            return -1;
        return static_cast<int32_t>(registers.registers[0]);
    };
    return module;
}

// The casts are unchecked and rely on the cell type kBrowserColumns gives the column; changing a
// type there means changing its case here, or the cell is used as a class it is not.
void fill_cell(ui::TableCell& cell, int32_t column, const network::ServerEntry& entry)
{
    switch (column) {
    case kColumnIp:
        static_cast<ui::TextCell&>(cell).set_value(core::EngineString(entry.address.c_str()));
        break;
    case kColumnPort:
        static_cast<ui::IntegerCell&>(cell).set_value(entry.port);
        break;
    case kColumnMultiplayerVersion:
        static_cast<ui::IntegerCell&>(cell).set_value(entry.multiplayer_version);
        break;
    case kColumnModuleVersion:
        static_cast<ui::IntegerCell&>(cell).set_value(entry.module_version);
        break;
    case kColumnMissionTemplate:
        static_cast<ui::IntegerCell&>(cell).set_value(entry.mission_template_id);
        break;
    case kColumnScene:
        static_cast<ui::IntegerCell&>(cell).set_value(entry.scene_id);
        break;
    case kColumnServerName:
        static_cast<ui::TextCell&>(cell).set_value(core::EngineString(entry.server_name.c_str()));
        break;
    case kColumnModuleName:
        static_cast<ui::TextCell&>(cell).set_value(core::EngineString(entry.module_name.c_str()));
        break;
    case kColumnGameType:
        static_cast<ui::TextCell&>(cell).set_value(core::EngineString(entry.game_type_name.c_str()));
        break;
    case kColumnMap:
        static_cast<ui::TextCell&>(cell).set_value(core::EngineString(entry.map_name.c_str()));
        break;
    case kColumnPlayers:
        static_cast<ui::PairCell&>(cell).set_value(entry.player_count, entry.max_players);
        break;
    case kColumnPing:
        static_cast<ui::IntegerCell&>(cell).set_value(entry.ping);
        break;
    case kColumnDedicated:
        static_cast<ui::CheckCell&>(cell).set_value(entry.dedicated);
        break;
    case kColumnPassword:
        static_cast<ui::CheckCell&>(cell).set_value(entry.password);
        break;
    default:
        break;
    }
}

}  // namespace

std::vector<core::EngineString> server_game_type_names()
{
    // The choice for any game type takes place 0, so the first type of the scripts stands at place
    // 1. Without the enumeration script it is the only entry.
    std::vector<core::EngineString> names{table_text("ui_any")};
    core::ScriptRegisters& registers = core::script_registers();
    // Zeroed so that a script which sets nothing leaves an empty range.
    registers.registers[0] = registers.registers[1] = 0;
    if (!script::run_engine_script(script::kHookGameGetMultiplayerGameTypeEnum, 0, 0))
        return names;
    // The script leaves the first type in register 0 and the end, itself not included, in register
    // 1: 0 and 3 mean the types 0, 1 and 2 and a list of four names. Both are read before the
    // loop, which overwrites register 0.
    const int64_t first = registers.registers[0];
    // The cap bounds the loop whatever end the script gives.
    const int64_t end = std::min<int64_t>(registers.registers[1], first + kServerBrowserMaxGameTypes);
    for (int64_t type = first; type < end; ++type) {
        registers.registers[0] = -1;
        (void)script::run_engine_script(script::kHookGameMultiplayerGetGameTypeMissionTemplate,
                                        static_cast<int32_t>(type), 0);
        // Cleared for each type, or one without a name would repeat the name before it. An empty
        // name is still added, which keeps later types at their places.
        registers.string_registers[0] = core::EngineString();
        (void)script::run_engine_script(script::kHookGameGetMissionTemplateName,
                                        static_cast<int32_t>(registers.registers[0]), 0);
        names.push_back(registers.string_registers[0]);
    }
    return names;
}

// The columns are all added before build(), each with its enum value as its number. The rows come
// later from fill_rows(), which needs this table to exist.
void ServerBrowserWindow::build_table()
{
    servers_table = &ui::create_table(*root, core::EngineString("servers_list"), -1.0f, -1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    for (int32_t i = 0; i < kBrowserColumnCount; ++i) {
        const BrowserColumnLayout& column = kBrowserColumns[i];
        if (column.share == 0.0f)
            servers_table->add_hidden_column(core::EngineString(column.title), i);
        else
            servers_table->add_column(column.share, table_text(column.title), i,
                                      core::EngineString(column.icon != nullptr ? column.icon : ""));
    }
    servers_table->build();
}

bool ServerBrowserWindow::is_filtered_out(const network::ServerEntry& entry) const
{
    return network::server_is_filtered_out(entry, choices.filter, running_module());
}

// Finds the server through the address and port cells of the selected row, not through the row's
// number, because sorting gives the rows an order of their own. The result points into servers and
// holds only until that list changes.
const network::ServerEntry* ServerBrowserWindow::selected_server() const
{
    if (servers_table == nullptr)
        return nullptr;
    const int32_t row = servers_table->get_int_value();
    // The value is -1 while nothing is selected, and fill_rows() sets it so before it clears the
    // rows.
    if (row < 0 || row >= static_cast<int32_t>(servers_table->rows.size()))
        return nullptr;
    const ui::TableRow& shown = *servers_table->rows[static_cast<size_t>(row)];
    const auto* ip = dynamic_cast<const ui::TextCell*>(shown.cell(kColumnIp));
    const auto* port = dynamic_cast<const ui::IntegerCell*>(shown.cell(kColumnPort));
    // A row the filter hides does not count as selected, so the buttons cannot act on a server the
    // player does not see.
    if (ip == nullptr || port == nullptr || !shown.row_visible)
        return nullptr;
    for (const network::ServerEntry& entry : servers)
        if (entry.address == ip->value.c_str() && entry.port == port->value)
            return &entry;
    return nullptr;
}

// Keeps a usable selection: when the current one is missing or hidden, the first visible row is
// taken. The buttons then follow the result.
void ServerBrowserWindow::enable_row_buttons()
{
    if (selected_server() == nullptr && servers_table != nullptr) {
        const auto first = std::find_if(servers_table->rows.begin(), servers_table->rows.end(),
                                        [](const ui::TableRow* row) { return row->row_visible; });
        if (first != servers_table->rows.end())
            servers_table->set_int_value(static_cast<int32_t>(first - servers_table->rows.begin()));
    }
    // Asked again because the step above may have selected a row. With every row hidden there is
    // still no server, and the buttons are disabled.
    const bool selected = selected_server() != nullptr;
    for (ui::Widget* button : {connect_button, add_favourite_button, remove_favourite_button}) {
        if (button == nullptr)
            continue;
        if (selected)
            button->enable();
        else
            button->disable();
    }
}

// Makes every row again from servers and carries the selection over. The order matters: remember
// the selection, clear, add the rows, sort, and only then select again.
void ServerBrowserWindow::fill_rows()
{
    m_rows_dirty = false;
    // The selection is remembered by address and port, as its row number will not survive the
    // sort. Port -1 matches no server when nothing was selected.
    std::string kept_address;
    int32_t kept_port = -1;
    if (const network::ServerEntry* selected = selected_server()) {
        kept_address = selected->address;
        kept_port = selected->port;
    }
    // Deselected before the rows go, so that the value never names a removed row.
    servers_table->set_int_value(-1);
    servers_table->clear_rows();
    // The width left for cells, without the scroll bar and the frame on both sides: 600 with a bar
    // of 20 and a frame of 5 leaves 570, of which the server name's 0.24 takes 136.8.
    const float board = servers_table->extent_max.x - servers_table->bar_width - 2.0f * servers_table->frame_thickness;
    // Built once for the whole pass rather than once per server.
    const network::RunningModule module = running_module();
    int32_t hidden_servers = 0;
    int32_t hidden_players = 0;
    for (const network::ServerEntry& entry : servers) {
        // A filtered server gets a row as well, only an invisible one, so code that walks the rows
        // has to check row_visible.
        ui::TableRow& row = servers_table->add_row();
        float x = 0.0f;
        for (int32_t i = 0; i < kBrowserColumnCount; ++i) {
            const BrowserColumnLayout& column = kBrowserColumns[i];
            // Cells are added in enum order, which is what lets cell(kColumnIp) and
            // cell(kColumnPort) find the keys later.
            ui::TableCell& cell = servers_table->add_cell(row, x, column.share * board,
                                                          static_cast<int32_t>(column.cell));
            fill_cell(cell, i, entry);
            if (column.share == 0.0f)
                cell.hide();
            // Hidden columns add nothing here, so the first shown column starts at 0.
            x += column.share * board;
        }
        row.row_visible = !network::server_is_filtered_out(entry, choices.filter, module);
        if (!row.row_visible) {
            ++hidden_servers;
            // A negative player count adds nothing, so it cannot lower the total.
            hidden_players += std::max(entry.player_count, 0);
        }
    }
    servers_table->sort_and_rebuild(-1);
    // Runs after the sort, when the row numbers are final. If the remembered server is gone or now
    // hidden, the value stays -1 and enable_row_buttons() can pick another row.
    for (size_t i = 0; i < servers_table->rows.size(); ++i) {
        const ui::TableRow& row = *servers_table->rows[i];
        const auto* ip = dynamic_cast<const ui::TextCell*>(row.cell(kColumnIp));
        const auto* port = dynamic_cast<const ui::IntegerCell*>(row.cell(kColumnPort));
        if (row.row_visible && ip != nullptr && port != nullptr && ip->value == kept_address.c_str() &&
            port->value == kept_port)
            servers_table->set_int_value(static_cast<int32_t>(i));
    }
    filter_info_text->set_text(
        core::EngineString::format(localized_format("ui_filter_info", "The filter hides %d servers with %d players."),
                                   hidden_servers, hidden_players));
}

// A join takes precedence over a search that is still running; with neither, the text is empty and
// clears the line.
void ServerBrowserWindow::show_status()
{
    network::NetworkSearch& search = network::network_manager().server_search();
    core::EngineString text;
    if (join_state != ServerJoinState::idle) {
        switch (join_state) {
        case ServerJoinState::connecting:
            text = table_text("ui_connecting_to_server");
            break;
        case ServerJoinState::requesting:
            text = table_text("ui_requesting_to_join_the_game");
            break;
        case ServerJoinState::loading:
            text = table_text("ui_loading");
            break;
        case ServerJoinState::downloading: {
            const network::NetworkSession* session = network::network_manager().session();
            // Without a session the count is 0. The division drops a begun kilobyte, so 2047 bytes
            // show as 1.
            const int64_t bytes = session != nullptr ? session->scene_download().received_bytes() : 0;
            text = core::EngineString::format(localized_format("ui_downloading_map", "Downloading map: %d KB"),
                                              static_cast<int32_t>(bytes / kBytesPerKilobyte));
            break;
        }
        // The condition outside has already ruled this value out; it is listed so that the switch
        // names each state.
        case ServerJoinState::idle:
            break;
        }
    } else if (search.running()) {
        switch (search.state()) {
        case network::ServerListState::local_search:
            text = table_text("ui_scanning_lan");
            break;
        case network::ServerListState::asking_master:
            text = table_text("ui_retrieving_servers");
            break;
        case network::ServerListState::asking_servers:
            text = core::EngineString::format(localized_format("ui_retrieving_server_infos",
                                                               "Retrieving server information (%d)..."),
                                              std::max(search.total(), 0));
            // A negative total is shown as 0.
            break;
        case network::ServerListState::idle:
            break;
        }
    }
    // The widget is touched only when the text differs, so repeated calls in the same state do not
    // set it again.
    if (status_text->get_text() != text)
        status_text->set_text(text);
}

}  // namespace zyn::windows
