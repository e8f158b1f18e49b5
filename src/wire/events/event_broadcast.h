#pragma once
// Queuing one event on several peers. Each queue stores its own copy, and
// every function goes through the peer table's send test.

#include <cstdint>

namespace zyn::core {
struct Vec3;
}

namespace zyn::wire {

struct NetworkEvent;
class PeerTable;

// Every slot from 1 up that passes the send test.
void broadcast_event(PeerTable& table, const NetworkEvent& event);
// The same without one slot.
void broadcast_event_except(PeerTable& table, const NetworkEvent& event, int32_t skipped_slot);
// The same, only to peers that reported at least this build number.
void broadcast_event_min_version(PeerTable& table, const NetworkEvent& event, int32_t version);
// Connected, joined slots other than the local player's whose player
// position lies within the radius of the point (squared distances compared).
void send_event_in_radius(PeerTable& table, const NetworkEvent& event, float radius, const core::Vec3& point);

}  // namespace zyn::wire
