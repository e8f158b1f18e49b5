#pragma once
// The program's description of itself as a server: the name the module's
// scripts gave the server (empty until they give one), the loaded module's
// name and the versions its module.ini states.

#include "network/join/server_description.h"

namespace zyn::app {

class ProgramServerDescription final : public network::ServerDescriptionSource {
public:
    [[nodiscard]] network::ServerInfo describe() const override;
};

ProgramServerDescription& program_server_description();

}  // namespace zyn::app
