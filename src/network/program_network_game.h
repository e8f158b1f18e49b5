#pragma once
// The network's game in the running program: what of the game exists is
// called directly (the mission template's triggers, the UI's messages, the
// running mission's spawned agents, missiles and objects); the campaign's
// parties are not part of the program yet, so it applies nothing of theirs
// beyond the record its base keeps. And the mission's network: the network
// manager's session for the running mission.

#include "network/session_mission_network.h"

namespace zyn::network {

class ProgramNetworkGame final : public MissionNetworkGame {
public:
    void player_joined(int32_t player) override;
    void connection_ended(int32_t status) override;

protected:
    [[nodiscard]] mission::Mission* target_mission() const override;
};

ProgramNetworkGame& program_network_game();

class ProgramMissionNetwork final : public SessionMissionNetwork {
protected:
    [[nodiscard]] NetworkSession* session() const override;
    [[nodiscard]] mission::Mission* target_mission() const override;
};

ProgramMissionNetwork& program_mission_network();

// The language key of a connection status's message; null for a status
// that shows nothing (6 and above 16, or an unknown one).
[[nodiscard]] const char* connection_status_message_key(int32_t status);

}  // namespace zyn::network
