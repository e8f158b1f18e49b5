// The searching client: slot 0 stands for the searching side, and every
// server asked has a slot of its own, from which the information request
// goes and in which the answer is read. A request to a broadcast address
// asks the servers there to answer as new senders (header index 0): each
// answer then takes a slot of its own for its sender's address.

#include <mutex>

#include "core/log/log.h"
#include "network/session/network_session_parts.h"
#include "wire/events/event_fields.h"
#include "wire/packets/client_side_packets.h"
#include "wire/packets/network_clock.h"
#include "wire/packets/packet_receiver.h"
#include "wire/packets/packet_sender.h"
#include "wire/packets/server_side_packets.h"

namespace zyn::network {
namespace {

constexpr int32_t kSearchSideSlot = 0;
constexpr int32_t kSearchLookBits = 96;     // the look vector of a client packet
constexpr int32_t kSearchControlBits = 32;  // its control flags
constexpr int32_t kSearchMillisecondsBits = 10;

}  // namespace

bool NetworkSession::start_search(std::unique_ptr<platform::DatagramSocket> socket)
{
    if (!core::is_client_mode(m_settings.mode) || m_started)
        return false;
    if (!socket) {
        m_status.store(kStatusUnableToBind, std::memory_order_release);
        return false;
    }
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    take_socket(std::move(socket), wire::NetworkSide::client);
    if (m_table.allocate_peer(-1, m_socket->local_address()) != kSearchSideSlot)
        return false;
    wire::Peer& own = m_table.peer_at(kSearchSideSlot);
    own.state = wire::PeerState::connected;
    own.connect_time = wire::network_seconds();
    m_table.lan_search = true;
    m_server_list.clear();
    m_running.store(true, std::memory_order_release);
    m_started = true;
    return true;
}

bool NetworkSession::is_searching()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return m_started && m_table.lan_search;
}

int32_t NetworkSession::request_server_info(const platform::NetAddress& address, bool broadcast)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!m_started || !m_table.lan_search)
        return -1;
    const int32_t slot = m_table.allocate_peer(-1, address);
    if (slot < 0)
        return -1;
    wire::Peer& peer = m_table.peer_at(slot);
    peer.connecting_since = wire::network_seconds();
    EventValues values;
    values.type = static_cast<uint16_t>(ClientEvent::server_info_request);
    // The index the server writes into its answer's header: 0 makes each
    // answering server a new sender, which a broadcast needs.
    values.add_int(broadcast ? 0 : slot);
    wire::NetworkEvent event;
    if (!build_event_from_values(EventDirection::client_to_server, values, event_context(m_settings.server_version),
                                 event)) {
        m_table.free_slot(slot);
        return -1;
    }
    m_table.queue_event(slot, event);
    return slot;
}

int32_t NetworkSession::search_slots_in_use()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return m_started ? m_table.in_use_count() : 0;
}

void NetworkSession::poll_search()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (m_started && m_table.lan_search)
        (void)wire::receive_datagrams(m_table, m_packet_socket, wire::ReceiveThread::network);
}

void NetworkSession::end_search()
{
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        if (!m_started)
            return;
        for (int32_t slot = 0; slot < m_table.slot_count(); ++slot)
            if (m_table.peer_at(slot).in_use())
                m_table.free_slot(slot);
        m_table.lan_search = false;
    }
    stop(0.0);
}

void NetworkSession::search_tick(bool apply)
{
    const double now = wire::network_seconds();
    std::vector<int32_t> expired;
    m_table.collect_timed_out_slots(kSearchSideSlot + 1, m_table.slot_count(), m_settings.timeouts, now, expired);
    for (int32_t slot : expired)
        m_table.free_slot(slot);
    ClientReader reader(*this);
    for (int32_t slot = kSearchSideSlot + 1; slot < m_table.slot_count(); ++slot) {
        wire::Peer& peer = m_table.peer_at(slot);
        if (!peer.in_use() || peer.incoming_packets.empty())
            continue;
        std::vector<wire::BitStream> packets;
        packets.swap(peer.incoming_packets);
        for (wire::BitStream& packet : packets) {
            (void)wire::read_server_packet(m_table, slot, packet, reader, apply);
            if (!m_table.peer_at(slot).in_use())
                break;
        }
    }
}

void NetworkSession::search_send()
{
    const double now = wire::network_seconds();
    ++m_table.sequence_counter;
    bool built = false;
    for (int32_t slot = kSearchSideSlot + 1; slot < m_table.slot_count(); ++slot)
        if (m_table.peer_at(slot).in_use())
            built = build_search_packet(slot, now) || built;
    if (!built)
        --m_table.sequence_counter;
    if (!wire::flush_outgoing_packets(m_table, m_packet_socket, now))
        core::log_message("Error sending the server search's requests");
}

// A client packet without a player: the slot's events, no mission clock,
// no look, no controls, no camera.
bool NetworkSession::build_search_packet(int32_t slot, double now)
{
    wire::Peer& peer = m_table.peer_at(slot);
    m_table.release_deferred_events(slot, now);
    if (peer.events.empty())
        return false;
    wire::BitStream& body = wire::open_outgoing_body(peer);
    const wire::WriteEventsResult written = wire::begin_server_packet(peer, m_table.sequence_counter, body, now);
    if (written.written == 0) {
        wire::abandon_outgoing_body(peer);
        return false;
    }
    wire::record_ack_carriers(peer, m_table.sequence_counter);
    body.write_varint64(0);
    for (int32_t bits = 0; bits < kSearchLookBits; bits += kSearchControlBits)
        body.write_bits(0, kSearchControlBits);
    body.write_bits(0, kSearchControlBits);
    wire::write_flag(body, false);
    body.write_quantized_float(0.0f, kSearchMillisecondsBits, 0.0f, 1.0f);
    (void)wire::keep_outgoing_body(peer);
    return true;
}

}  // namespace zyn::network
