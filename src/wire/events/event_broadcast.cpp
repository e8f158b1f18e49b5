/*
 * Queues one event on many peers by walking the peer table and calling its send_event for each
 * chosen slot. The broadcasts start at slot 1, while the radius form starts at slot 0 and makes
 * its own tests first.
 */
#include "wire/events/event_broadcast.h"

#include "core/math/vec3.h"
#include "wire/peers/peer_table.h"

namespace zyn::wire {

// Slots are never negative, so -1 skips none.
void broadcast_event(PeerTable& table, const NetworkEvent& event) { broadcast_event_except(table, event, -1); }

void broadcast_event_except(PeerTable& table, const NetworkEvent& event, int32_t skipped_slot)
{
    for (int32_t slot = 1; slot < table.slot_count(); ++slot)
        if (slot != skipped_slot)
            table.send_event(slot, event);
}

void broadcast_event_min_version(PeerTable& table, const NetworkEvent& event, int32_t version)
{
    for (int32_t slot = 1; slot < table.slot_count(); ++slot)
        if (table.peer_at(slot).version >= version)
            table.send_event(slot, event);
}

void send_event_in_radius(PeerTable& table, const NetworkEvent& event, float radius, const core::Vec3& point)
{
    const float radius_squared = radius * radius;
    for (int32_t slot = 0; slot < table.slot_count(); ++slot) {
        const Peer& peer = table.peer_at(slot);
        // These tests come before the distance, so the position of a peer that has not joined is
        // never used.
        if (slot == table.local_player_index || peer.state != PeerState::connected || !peer.joined)
            continue;
        const core::Vec4& origin = peer.view_position.origin;
        const core::Vec3 offset{origin.x - point.x, origin.y - point.y, origin.z - point.z};
        // The bound is inclusive: a peer exactly at the radius gets the event.
        if (offset.length_squared() <= radius_squared)
            table.send_event(slot, event);
    }
}

}  // namespace zyn::wire
