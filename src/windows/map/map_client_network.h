#pragma once
// What the map window of a networked campaign's client asks of the network:
// whether a script asked to join another server (and whether as a networked
// campaign), whether the network still runs, and the end of the network
// thread before the join starts. The default speaks to the program's network
// session and the join a script asked for; tests put their own in its place.

#include <cstdint>

namespace zyn::windows {

// How long the map waits for the network thread to end: this many polls a
// millisecond apart.
constexpr int32_t kMapNetworkThreadPolls = 5000;

class MapClientNetwork {
public:
    virtual ~MapClientNetwork() = default;
    [[nodiscard]] virtual bool connect_requested() const;
    [[nodiscard]] virtual bool connect_to_campaign() const;
    virtual void clear_connect_request();
    [[nodiscard]] virtual bool network_running() const;
    // Asks the network thread to end and returns at once.
    virtual void stop_network_thread();
    [[nodiscard]] virtual bool network_thread_active() const;
    // One wait between two polls of the thread (a millisecond).
    virtual void wait_between_polls();
};

MapClientNetwork& map_client_network();
// Null puts the default back.
void set_map_client_network(MapClientNetwork* network);

}  // namespace zyn::windows
