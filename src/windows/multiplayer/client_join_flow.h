#pragma once
// ClientJoinFlow: the program joins a server's battle as a client. start()
// opens the network manager's client session towards the address; the
// window that shows the join (the server browser, or the game-starting
// window of a start told to join a server) calls update() once a frame and
// shows the state it returns. Once the server has accepted the join and the
// client's site matches the announced one (the session marks the player
// joined and tells the server so), the mission is prepared on the server's
// site and mission template in client mode, so that the server's full state
// lands in it; three frames later the battle window opens and plays it as a
// client: the application's loop ticks and sends the session every frame,
// the player's keys go to the server, and the battle ends when the
// connection does. A failed connection shows "ui_unable_to_connect_to_server"
// under "ui_error" and the flow goes back to idle. Main thread only.

#include <cstdint>

#include "core/text/engine_string.h"

namespace zyn::windows {

// The join states the server browser shows; the numbers are its list states'.
enum class ClientJoinState : int32_t {
    idle = 0,
    connecting = 6,   // "ui_connecting_to_server"
    requesting = 7,   // "ui_requesting_to_join_the_game"
    loading = 8,      // "ui_loading"
    downloading = 9,  // "ui_downloading_map", with downloaded_kilobytes()
    playing = 10,     // the battle window has opened
    failed = 11,      // the connection failed; the message box is up, and the next update is idle
};

class ClientJoinFlow {
public:
    // The frames between the accepted join and the battle window.
    static constexpr int32_t kFramesBeforeBattle = 3;

    // "a.b.c.d" or "a.b.c.d:port" (without a port: [Network] iServerPort).
    // False when the address cannot be read or the client's socket cannot
    // be bound; the flow has failed then and shows why.
    bool start(const core::EngineString& address, const core::EngineString& password);
    // One frame of the join; the state to show.
    ClientJoinState update();
    // Stops a join that has not reached the battle yet.
    void cancel();
    // The battle window, once a frame of a client's battle: true (once) when
    // the connection to the server has ended, which ends the battle; the
    // session stops and the flow is idle again.
    [[nodiscard]] bool take_connection_end();

    [[nodiscard]] ClientJoinState state() const { return m_state; }
    // The scene-object file's bytes received so far, in whole kilobytes.
    [[nodiscard]] int32_t downloaded_kilobytes() const { return m_downloaded_kilobytes; }
    // The language key of the state's status text; null for none.
    [[nodiscard]] static const char* status_key(ClientJoinState state);
    // The status text of the state, localised (the download with its kilobytes).
    [[nodiscard]] core::EngineString status_text() const;

private:
    void fail();
    [[nodiscard]] bool prepare_client_mission();
    void open_battle_window();

    ClientJoinState m_state = ClientJoinState::idle;
    int32_t m_frames_since_joined = 0;
    int32_t m_downloaded_kilobytes = 0;
};

// The program's one join.
ClientJoinFlow& client_join_flow();

// "a.b.c.d" or "a.b.c.d:port" (a port of 1 to 65535) into the address;
// without a port it takes `default_port`. False for anything else.
struct ClientAddress {
    uint32_t ipv4 = 0;
    uint16_t port = 0;
};
[[nodiscard]] bool parse_client_address(const core::EngineString& text, int32_t default_port, ClientAddress& address);

}  // namespace zyn::windows
