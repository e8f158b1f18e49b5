#include "network/program_network_game.h"

#include "core/context/script_registers.h"
#include "core/log/log.h"
#include "core/text/language_table.h"
#include "mission/mission.h"
#include "network/network_manager.h"
#include "script/records/mission_template.h"
#include "ui/manager/ui_manager.h"

namespace zyn::network {
namespace {

constexpr int32_t kPlayerJoinedTrigger = -15;
constexpr uint32_t kErrorColor = 0xFFFF5555u;

struct StatusMessage {
    int32_t status;
    const char* key;
};

constexpr StatusMessage kStatusMessages[] = {
    {2, "ui_error_server_full"},
    {3, "ui_error_server_full_for_non_private"},
    {4, "ui_error_server_password_incorrect"},
    {7, "ui_error_username_taken"},
    {8, "ui_unable_to_connect_to_server"},
    {9, "ui_connection_to_server_is_lost"},
    {10, "ui_unable_to_connect_to_server"},
    {11, "ui_error_banned_from_server"},
    {12, "ui_kicked_from_server"},
    {14, "ui_data_file_mismatch"},
    {15, "ui_unable_to_bind_socket"},
    {16, "ui_synchronization_error"},
};

}  // namespace

const char* connection_status_message_key(int32_t status)
{
    for (const StatusMessage& message : kStatusMessages)
        if (message.status == status) return message.key;
    return nullptr;
}

ProgramNetworkGame& program_network_game()
{
    static ProgramNetworkGame game;
    return game;
}

mission::Mission* ProgramNetworkGame::target_mission() const { return zyn::mission::mission(); }

ProgramMissionNetwork& program_mission_network()
{
    static ProgramMissionNetwork network;
    return network;
}

NetworkSession* ProgramMissionNetwork::session() const { return network_manager().session(); }
mission::Mission* ProgramMissionNetwork::target_mission() const { return zyn::mission::mission(); }

// The running mission's triggers hear of a player who joined.
void ProgramNetworkGame::player_joined(int32_t player)
{
    RecordingNetworkGame::player_joined(player);
    zyn::mission::Mission* running = zyn::mission::mission();
    if (running == nullptr || running->template_no < 0 || running->template_no >= script::mission_template_count()) return;
    core::script_registers().set_trigger_param(0, player);
    script::get_mission_template(running->template_no).triggers.process(kPlayerJoinedTrigger);
}

void ProgramNetworkGame::connection_ended(int32_t status)
{
    RecordingNetworkGame::connection_ended(status);
    const char* key = connection_status_message_key(status);
    if (key == nullptr) return;
    core::EngineString text = core::localize(core::EngineString("ui_error"));
    text.append_cstr(": ");
    text.append(core::localize(core::EngineString(key)));
    core::log_message("%s", text.c_str());
    ui::ui_manager().display_message(text, kErrorColor);
}

}  // namespace zyn::network
