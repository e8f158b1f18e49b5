#pragma once
// The network's game in the running program: what of the game exists is
// called directly (the mission template's triggers, the UI's messages);
// the mission's agents, missiles and objects and the campaign's parties are
// not part of the program yet, so it reports none and applies nothing of
// theirs beyond the record its base keeps.

#include "network/network_game.h"

namespace zyn::network {

class ProgramNetworkGame final : public RecordingNetworkGame {
public:
    void player_joined(int32_t player) override;
    void connection_ended(int32_t status) override;
};

ProgramNetworkGame& program_network_game();

// The language key of a connection status's message; null for a status
// that shows nothing (6 and above 16, or an unknown one).
[[nodiscard]] const char* connection_status_message_key(int32_t status);

}  // namespace zyn::network
