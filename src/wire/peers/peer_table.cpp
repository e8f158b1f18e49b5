/*
 * Hands out the slots of the peer table, admits players to them, queues their events and decides
 * when they end. A new sender gets a slot from allocate_peer, for which make_room_for_new_sender
 * can clear one, and add_player later turns it into a player. Closing is gradual: a final event is
 * queued, closing shuts out further events, and the slot stays in use until
 * collect_timed_out_slots lists it. That function only reports slots; free_slot is what empties
 * one and starts its rest.
 */
#include "wire/peers/peer_table.h"

#include <algorithm>
#include <array>
#include <limits>
#include <random>

#include "core/log/log.h"
#include "platform/net/system_random.h"
#include "wire/bits/bit_stream.h"
#include "wire/packets/connection_events.h"
#include "wire/packets/network_clock.h"

namespace zyn::wire {

void PeerTable::reset_peer_table(int32_t slot_count, NetworkSide side)
{
    // Clearing before the resize builds every slot anew; resize alone would keep the peers already
    // there. m_allocations is not restarted, so a serial from before the reset does not come up
    // again.
    m_peers.clear();
    m_peers.resize(static_cast<size_t>(std::max(slot_count, 0)));
    m_side = side;
    m_player_width = bits_of(static_cast<uint32_t>(std::max(slot_count, 0)) + 1);
    local_player_index = -1;
    lan_search = false;
    connection_up = false;
    sequence_counter = kSequenceStart;
}

int32_t PeerTable::in_use_count() const
{
    return static_cast<int32_t>(
        std::count_if(m_peers.begin(), m_peers.end(), [](const Peer& p) { return p.in_use(); }));
}

int32_t PeerTable::connected_count() const
{
    return static_cast<int32_t>(
        std::count_if(m_peers.begin(), m_peers.end(), [](const Peer& p) { return p.state == PeerState::connected; }));
}

// Source of connection keys and sequence offsets: the seeded stream once seed_random has run,
// otherwise the system.
uint32_t PeerTable::draw_random() { return m_seeded_random ? (*m_seeded_random)() : draw_system_random(); }

// In a seeded table connection values come from a stream of their own, so
// that admitting a player leaves the keys and offsets drawn after it as
// they were.
uint32_t PeerTable::draw_player_random()
{
    return m_seeded_player_random ? (*m_seeded_player_random)() : draw_system_random();
}

uint32_t PeerTable::draw_system_random()
{
    uint32_t bits = 0;
    if (!platform::fill_system_random(&bits, sizeof bits)) {
        core::log_warning_once(
            "The system random source failed; keys and connection values come from the fallback generator");
        std::random_device device;
        bits = device();
    }
    return bits;
}

void PeerTable::seed_random(uint32_t seed)
{
    // The complemented seed gives the player stream a different start, so the two do not repeat
    // each other's draws. Seeding again restarts both.
    m_seeded_random = std::make_unique<std::mt19937>(seed);
    m_seeded_player_random = std::make_unique<std::mt19937>(~seed);
}

// The mask covers the whole range evenly only while the key count is a power of two: with 4096
// keys, a draw of 5000 becomes 904.
int32_t PeerTable::draw_connection_key() { return static_cast<int32_t>(draw_random() & (kConnectionKeyCount - 1)); }

// A key of -1 asks for a drawn one. The first pass takes the lowest free slot whose rest is over;
// only when there is none does the second pass cut a rest short. Returns -1 when every slot is in
// use.
int32_t PeerTable::allocate_peer(int32_t key, const platform::NetAddress& address)
{
    if (key == -1)
        key = draw_connection_key();
    const double now = network_seconds();
    int32_t chosen = -1;
    double most_rested = -std::numeric_limits<double>::infinity();
    for (int32_t slot = 0; slot < slot_count() && chosen < 0; ++slot) {
        const Peer& peer = m_peers[static_cast<size_t>(slot)];
        if (peer.in_use())
            continue;
        const double rested = now - peer.reuse_after;
        if (rested >= 0.0)
            chosen = slot;
        most_rested = std::max(most_rested, rested);
    }
    for (int32_t slot = 0; slot < slot_count() && chosen < 0; ++slot) {
        const Peer& peer = m_peers[static_cast<size_t>(slot)];
        // Among slots still resting, the lowest index within 0.1 s of the most rested wins. With
        // rests of -2.0, -0.55 and -0.5 the threshold is -0.6, so the second slot is taken.
        if (!peer.in_use() && now - peer.reuse_after >= most_rested - 0.1)
            chosen = slot;
    }
    if (chosen < 0)
        return -1;
    Peer& peer = m_peers[static_cast<size_t>(chosen)];
    peer.connect_pending(key, address);
    // Drawn after connect_pending, whose reset would set the offset and the serial back to 0.
    peer.sequence_offset = draw_random() % BitStream::kSequenceWrap;
    peer.allocation_serial = ++m_allocations;
    return chosen;
}

// True means that allocate_peer can find a slot and the unproven senders stay within their share.
// A sender may be evicted even with slots free, when that share is used up. Nothing is allocated
// here.
bool PeerTable::make_room_for_new_sender()
{
    const double now = network_seconds();
    int32_t free_slots = 0;
    int32_t unproven = 0;
    // The stalest of the unanswered senders, and of the answered ones.
    std::array<int32_t, 2> stalest{-1, -1};
    for (int32_t slot = 0; slot < slot_count(); ++slot) {
        const Peer& peer = m_peers[static_cast<size_t>(slot)];
        if (!peer.in_use()) {
            ++free_slots;
            continue;
        }
        // Connected and proven peers and the local player neither count towards the share nor can
        // be evicted.
        if (peer.state != PeerState::connecting || peer.proven || slot == local_player_index)
            continue;
        ++unproven;
        const bool answered = peer.unproven_bytes_sent > 0;
        // Within its grace an answered sender cannot be chosen, though it has already been counted
        // as unproven.
        if (answered && now - peer.connecting_since < kAnsweredSenderGrace)
            continue;
        int32_t& candidate = stalest[answered ? 1 : 0];
        // On equal times the lower index stays the candidate.
        if (candidate < 0 || peer.last_receive_time < m_peers[static_cast<size_t>(candidate)].last_receive_time)
            candidate = slot;
    }
    if (free_slots > 0 && unproven < unproven_slot_limit())
        return true;
    // A sender we answered may know its slot index by now, and freeing its
    // slot would strand it: the unanswered make room first, and an answered
    // one only once its grace has passed. Forged senders whose requests were
    // large enough to be answered would otherwise hold the whole share for
    // good; a real one proves its address within a round trip and keeps
    // talking meanwhile, so the answered sender heard from least recently is
    // the one to give way.
    const int32_t making_room = stalest[0] >= 0 ? stalest[0] : stalest[1];
    // Every slot is then held by a peer that may not be evicted, or the share by answered senders
    // still in their grace.
    if (making_room < 0)
        return false;
    // reset rather than free_slot, so that the slot needs no rest and the new sender can have it
    // at once.
    m_peers[static_cast<size_t>(making_room)].reset();
    return true;
}

bool PeerTable::add_player(int32_t slot, const PlayerJoin& join)
{
    if (!is_valid_slot(slot))
        return false;
    // The joining slot is still connecting and so not counted: with a limit of 8, a join passes at
    // 7 connected and fails at 8. Players of each join type count, as do closing ones;
    // administrators skip the limits. A refusal leaves the slot untouched.
    const int32_t connected = connected_count();
    switch (join.join_type) {
    case JoinType::public_slot:
        if (connected >= public_player_limit)
            return false;
        break;
    case JoinType::private_slot:
        if (connected >= total_player_limit)
            return false;
        break;
    case JoinType::administrator:
        break;
    default:
        return false;
    }
    Peer& peer = peer_at(slot);
    peer.connect_player(join);
    // Whoever joins, the mission's own random sequence stays as it was.
    peer.connection_value = static_cast<int32_t>(draw_player_random() % kConnectionValueRange);
    // Must follow the draw above, since the shot spread has to start from the same value as on the
    // client.
    peer.random_sequence.synchronise(peer.connection_value);
    peer.connection_value_2 = static_cast<int32_t>(draw_player_random() % kConnectionValueRange);
    return true;
}

void PeerTable::close_with_event(int32_t slot, uint16_t server_event_type)
{
    if (!is_valid_slot(slot))
        return;
    Peer& peer = peer_at(slot);
    // A second close changes nothing, so it can neither queue another event nor push the closing
    // time back.
    if (peer.closing)
        return;
    if (m_side == NetworkSide::client || peer.in_use()) {
        NetworkEvent event;
        if (m_side == NetworkSide::client)
            build_leave_event(event);
        else if (server_event_type == kServerEventKick)
            build_kick_event(event);
        else
            build_leave_notice_event(event);
        // Pushed straight into the queue and before closing is set, after which queue_event would
        // refuse it.
        peer.events.push_back(event);
    }
    peer.closing = true;
    peer.close_after = network_seconds() + kCloseDelay;
}

void PeerTable::disconnect_peer(int32_t slot) { close_with_event(slot, kServerEventLeaveNotice); }

void PeerTable::kick_peer(int32_t slot) { close_with_event(slot, kServerEventKick); }

// The rest starts after the reset, which would otherwise make the slot ready at once.
void PeerTable::free_slot(int32_t slot)
{
    if (!is_valid_slot(slot))
        return;
    Peer& peer = peer_at(slot);
    peer.reset();
    peer.reuse_after = network_seconds() + kSlotReuseDelay;
}

bool PeerTable::passes_send_test(int32_t slot) const
{
    if (!is_valid_slot(slot))
        return false;
    const Peer& peer = peer_at(slot);
    if (peer.closing)
        return false;
    // On a client the test looks at the local player's own slot, not at the slot being sent to.
    if (m_side == NetworkSide::client)
        return is_valid_slot(local_player_index) && peer_at(local_player_index).joined;
    return peer.state == PeerState::connected && peer.joined;
}

void PeerTable::send_event(int32_t slot, const NetworkEvent& event)
{
    if (passes_send_test(slot))
        peer_at(slot).events.push_back(event);
}

// Looser than send_event: the peer need not have joined, so a server can also reach one that is
// still connecting. An event that is refused is dropped without notice.
void PeerTable::queue_event(int32_t slot, const NetworkEvent& event)
{
    if (!is_valid_slot(slot))
        return;
    Peer& peer = peer_at(slot);
    if (peer.closing || (m_side == NetworkSide::server && !peer.in_use()))
        return;
    peer.events.push_back(event);
}

void PeerTable::send_event_and_release(int32_t slot, const NetworkEvent& event)
{
    if (!is_valid_slot(slot))
        return;
    Peer& peer = peer_at(slot);
    peer.deferred_events.push_back(event);
    // One release time serves the whole deferred list, so each further call delays the events
    // already waiting.
    peer.deferred_release_time = network_seconds() + kReleaseDelay;
}

void PeerTable::release_deferred_events(int32_t slot, double now)
{
    if (!is_valid_slot(slot))
        return;
    Peer& peer = peer_at(slot);
    if (peer.deferred_events.empty() || now <= peer.deferred_release_time)
        return;
    std::vector<NetworkEvent> released;
    // Swapped out so that the list is empty afterwards and the events are released only once.
    released.swap(peer.deferred_events);
    for (const NetworkEvent& event : released)
        queue_event(slot, event);
    if (peer.in_use()) {
        // Set after the loop, because queue_event turns away a closing peer and the released
        // events would be lost.
        peer.closing = true;
        peer.close_after = now + kCloseDelay;
    }
}

int32_t PeerTable::count_unjoined_slots(uint32_t ipv4) const
{
    // Ports are not compared, so several senders behind one IPv4 address are counted together.
    return static_cast<int32_t>(std::count_if(m_peers.begin(), m_peers.end(), [ipv4](const Peer& p) {
        return p.in_use() && !p.joined && p.address.ipv4 == ipv4;
    }));
}

bool PeerTable::is_name_taken(const core::EngineString& name) const
{
    const core::EngineString lower = lower_ascii_name(name);
    // Only connected peers hold a name; a slot still connecting does not reserve one.
    return std::any_of(m_peers.begin(), m_peers.end(),
                       [&lower](const Peer& p) { return p.state == PeerState::connected && p.lower_name == lower; });
}

// Checks slots from first up to but not including end, clamped to the table. Each expired slot is
// appended once, whatever the number of reasons, and out is not cleared first.
void PeerTable::collect_timed_out_slots(int32_t first, int32_t end, const PeerTimeouts& timeouts, double now,
                                        std::vector<int32_t>& out) const
{
    for (int32_t slot = std::max(first, 0); slot < std::min(end, slot_count()); ++slot) {
        const Peer& peer = peer_at(slot);
        if (!peer.in_use())
            continue;
        const double silence = now - peer.last_receive_time;
        const double limit = peer.state == PeerState::connected ? timeouts.connected : timeouts.connecting;
        const bool timed_out = silence > limit;
        // A closing slot ends at whichever comes first, the silence or the close time, so a peer
        // that keeps sending cannot hold it open.
        const bool closed = peer.closing && (silence > kClosingSilence || now >= peer.close_after);
        // Measured from the start of the connection rather than the last packet, so a sender that
        // keeps talking without being admitted still runs out of time.
        const bool not_admitted = m_side == NetworkSide::server && peer.state == PeerState::connecting &&
                                  now - peer.connecting_since > kAdmissionTimeout;
        if (timed_out || closed || not_admitted)
            out.push_back(slot);
    }
}

}  // namespace zyn::wire
