#pragma once
// What the tactical window asks of a multiplayer game: the local player's
// peer, the "player is in a menu" notice, the end of a round and the start
// of the next map. The window reaches it through tactical_network(); the
// default answers as a game without a session does (no local peer, no
// round end), and a session or a test sets its own (set_tactical_network).

#include <cstdint>

#include "core/math/vec4.h"

namespace zyn::windows {

// The map the server chose for the next round.
struct NextMapValues {
    int32_t mission_template = -1;
    int32_t scene = -1;
};

class TacticalNetwork {
public:
    virtual ~TacticalNetwork() = default;
    // The local player's peer index, -1 while none is assigned.
    [[nodiscard]] virtual int32_t own_peer_index() const { return -1; }
    // A client tells its server (client event 15); a host keeps the flag in its own peer record.
    virtual void send_player_in_menu(bool in_menu) { (void)in_menu; }
    virtual void store_own_player_in_menu(bool in_menu) { (void)in_menu; }
    // A client's requests to its server: pick up an item lying in the scene
    // (client event 2), drop a wielded weapon (client event 3; the hand
    // field only for servers above version 60).
    virtual void send_pick_up(int32_t object_instance) { (void)object_instance; }
    virtual void send_drop_weapon(bool with_hand_field, int32_t hand_field)
    {
        (void)with_hand_field;
        (void)hand_field;
    }
    // A client's orders to its server: its divisions to the point where the
    // order flag stands (client event 14), the use of a scene prop by its
    // instance (client event 16).
    virtual void send_order_position(const core::Vec4& point) { (void)point; }
    virtual void send_use_prop(int32_t prop_instance) { (void)prop_instance; }
    // The connected server's version, 0 when this is no client.
    [[nodiscard]] virtual int32_t server_version() const { return 0; }
    // The server asked for the end of the mission (the round is over).
    [[nodiscard]] virtual bool mission_end_requested() const { return false; }
    virtual void roll_random_value() {}
    // The server's start-map event (server event 0) to every client.
    virtual void broadcast_start_map() {}
    // A client's join data (client event 0) to its server, with a fresh serial.
    virtual void send_join() {}
    virtual void reset_for_new_mission() {}
    virtual void mark_own_peer_present() {}
    [[nodiscard]] virtual NextMapValues next_map() const { return {}; }
    [[nodiscard]] virtual int32_t own_gold() const { return 0; }
    // Clears the network thread's run flag and returns once it has ended.
    virtual void stop_network_thread() {}
};

TacticalNetwork& tactical_network();
void set_tactical_network(TacticalNetwork* network);  // null restores the default

}  // namespace zyn::windows
