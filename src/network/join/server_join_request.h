#pragma once
// A server to join once the module is loaded (the command line's --address,
// --password and --campaign), or a join a script operation asked for.
// Main thread only.

#include "core/text/engine_string.h"

namespace zyn::network {

struct ServerJoinRequest {
    bool join_server_on_start = false;   // join server_address once the module is loaded
    bool join_as_campaign = false;       // that join is a networked campaign
    bool script_join_request = false;    // a script asked; the menus and the battle window consume it
    core::EngineString server_address;   // --address
    core::EngineString server_password;  // --password
};

ServerJoinRequest& server_join_request();

}  // namespace zyn::network
