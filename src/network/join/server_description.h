#pragma once
// What a server started by the program says of itself to a searching
// client: its name and the module's name and versions. They live above
// the network (the scripts' server values, the module's module.ini), so
// the program hands them over through this seam when a session starts;
// by default a server describes itself with the built-in defaults.

#include "network/join/server_info.h"

namespace zyn::core {
template <typename Interface>
class Seam;
}

namespace zyn::network {

class ServerDescriptionSource {
public:
    virtual ~ServerDescriptionSource() = default;
    // The name, multiplayer and module versions and module name; the rest
    // of the answer is the running mission's.
    [[nodiscard]] virtual ServerInfo describe() const { return ServerInfo{}; }
};

core::Seam<ServerDescriptionSource>& server_description_source_seam();
[[nodiscard]] ServerDescriptionSource& server_description_source();
void set_server_description_source(ServerDescriptionSource* source);  // null restores the default

}  // namespace zyn::network
