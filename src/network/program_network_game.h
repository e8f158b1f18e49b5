#pragma once
// The mission's network in the running program: the network manager's
// session for the running mission.

#include "network/session/session_mission_network.h"

namespace zyn::network {

class ProgramMissionNetwork final : public SessionMissionNetwork {
protected:
    [[nodiscard]] NetworkSession* session() const override;
    [[nodiscard]] mission::Mission* target_mission() const override;
};

ProgramMissionNetwork& program_mission_network();

}  // namespace zyn::network
