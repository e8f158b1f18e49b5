/*
 * Builds test events, records what each end applies and sends, and steps a server and a client
 * against each other. In a frame, datagrams land in a peer's incoming_packets, are swapped out and
 * parsed through the end's RecordingReader, and then an outgoing body is opened, filled, kept and
 * flushed through the TappedSocket. Tests look at the results in the reader's applied list, the
 * tap's copies and the per-packet outcomes. An end must be attached before it is started or asked
 * for its address, and the client connects to an address the server already has.
 */
#include "wire/link_ends.h"

#include <algorithm>

#include "platform/net/memory_link.h"
#include "platform/net/udp_socket.h"
#include "wire/bits/bit_stream.h"
#include "wire/packets/connection_events.h"
#include "wire/packets/network_clock.h"
#include "wire/packets/packet_receiver.h"
#include "wire/packets/packet_sender.h"
#include "wire/packets/server_side_packets.h"

namespace zyn::test_support {

using namespace wire;

namespace {

constexpr double kConnectingSendInterval = 0.1;
// At 1/30 s a frame this allows one second of network clock, about ten sends to a connecting slot.
constexpr int32_t kConnectFrames = 30;

}  // namespace

namespace {

// The value comes first in the payload so that the reader finds it without knowing the filler
// size. The result of set_payload is dropped, so callers must keep value and filler together
// within the event's payload room.
NetworkEvent make_test_event(uint16_t type, uint32_t value, int32_t value_bits, SendPolicy policy, ExpiryClass expiry,
                             int32_t filler_bits)
{
    NetworkEvent event;
    event.type = type;
    event.send_policy = policy;
    event.expiry_class = expiry;
    BitStream payload;
    payload.write_bits(value, value_bits);
    // Filler goes out in pieces of at most 32 bits: 70 bits become 32, 32 and 6.
    for (int32_t i = 0; i < filler_bits; i += 32)
        payload.write_bits(0, std::min(32, filler_bits - i));
    (void)event.set_payload(payload);
    return event;
}

}  // namespace

NetworkEvent make_value_event(uint32_t value, SendPolicy policy, ExpiryClass expiry)
{
    return make_test_event(kValueEvent, value, 32, policy, expiry, 0);
}

NetworkEvent make_small_event(uint8_t value, SendPolicy policy, ExpiryClass expiry, int32_t filler_bits)
{
    return make_test_event(kSmallEvent, value, 8, policy, expiry, filler_bits);
}

// The payload is consumed before the pass is looked at, so the stream ends up at the same place in
// every pass. An unknown type returns false because its length is not known here.
bool RecordingReader::read_event(const ReceivedEvent& event, BitStream& stream, ReadPass pass)
{
    uint32_t value = 0;
    switch (event.type) {
    case kValueEvent:
        value = stream.read_bits(32);
        break;
    case kSmallEvent:
        value = stream.read_bits(8);
        break;
    case kServerEventHeaderIndex:
        value = static_cast<uint32_t>(read_header_index_event(stream, m_table.player_width()));
        break;
    case kClientEventLeave:
    case kServerEventLeaveNotice:
    case kServerEventKick:
        break;
    default:
        return false;
    }
    if (pass != ReadPass::apply)
        return true;
    // Counted before the is_newer() test, so a repeated event raises apply_reads without adding to
    // applied.
    ++apply_reads;
    if (!event.is_newer())
        return true;
    // This is how the client learns its own slot on the server; connect_and_admit() waits for it.
    if (event.type == kServerEventHeaderIndex && m_table.side() == NetworkSide::client)
        m_table.peer_at(event.slot).remote_index = static_cast<int32_t>(value);
    applied.push_back({event.slot, event.type, value, event.frame});
    return true;
}

// The type test keeps connection events out: a header index of 3 is not counted as a test value of
// 3.
int32_t RecordingReader::count_applied(uint32_t value) const
{
    int32_t count = 0;
    for (const AppliedEvent& event : applied)
        if (event.value == value && (event.type == kValueEvent || event.type == kSmallEvent))
            ++count;
    return count;
}

// The copy is made before forwarding, so a datagram is recorded whatever status the inner socket
// returns. Entries of sent and destinations share an index.
platform::NetStatus TappedSocket::send_to(const platform::NetAddress& to, const void* bytes, int32_t byte_count)
{
    const auto* first = static_cast<const uint8_t*>(bytes);
    sent.emplace_back(first, first + byte_count);
    destinations.push_back(to);
    return m_inner->send_to(to, bytes, byte_count);
}

platform::NetStatus TappedSocket::send_parts_to(const platform::NetAddress& to, std::span<const uint8_t> head,
                                                std::span<const uint8_t> body)
{
    // Head and body are joined into one entry, so a tap shows one datagram whichever send call was
    // used.
    std::vector<uint8_t>& datagram = sent.emplace_back(head.begin(), head.end());
    datagram.insert(datagram.end(), body.begin(), body.end());
    destinations.push_back(to);
    return m_inner->send_parts_to(to, head, body);
}

// m_endpoint owns the socket; tap and socket.socket only borrow it, so both are set again after it
// is replaced.
void LinkEnd::attach(std::unique_ptr<platform::DatagramSocket> endpoint)
{
    m_endpoint = std::make_unique<TappedSocket>(std::move(endpoint));
    tap = m_endpoint.get();
    socket.socket = tap;
}

void TestServer::start(int32_t slot_count)
{
    table.reset_peer_table(slot_count, NetworkSide::server);
    const int32_t host = table.allocate_peer(0, address());
    PlayerJoin join;
    join.join_type = JoinType::administrator;
    join.name = "Host";
    (void)table.add_player(host, join);
    table.peer_at(host).joined = true;
    table.local_player_index = host;
}

// Reading comes before building, so each outgoing packet starts from the state the reads left. The
// loops begin at slot 1 because slot 0 is the host itself.
void TestServer::frame()
{
    const double now = network_seconds();
    (void)receive_datagrams(table, socket, ReceiveThread::main);
    for (int32_t slot = 1; slot < table.slot_count(); ++slot) {
        Peer& peer = table.peer_at(slot);
        if (!peer.in_use())
            continue;
        std::vector<BitStream> packets;
        // Swapping empties the peer's queue, so a packet is read once and the loop runs over a
        // list nothing else touches.
        packets.swap(peer.incoming_packets);
        for (BitStream& packet : packets)
            reads.push_back(read_client_packet(table, slot, packet, reader));
    }
    // One number serves all slots in a frame, so a connecting slot sees gaps, such as 4 and then
    // 7.
    ++table.sequence_counter;
    for (int32_t slot = 1; slot < table.slot_count(); ++slot) {
        Peer& peer = table.peer_at(slot);
        if (!peer.in_use())
            continue;
        // A connecting slot gets a packet every 0.1 s, a player every frame.
        if (peer.state == PeerState::connecting) {
            if (now < peer.next_send_time)
                continue;
            peer.next_send_time = now + kConnectingSendInterval;
        }
        // Must run before the packet is built, so that events released now can still go into it.
        table.release_deferred_events(slot, now);
        PacketRecord* record = peer.packet_records.take();
        BitStream& body = open_outgoing_body(peer);
        const WriteEventsResult written = begin_client_packet(peer, table.sequence_counter, body, record, now);
        // With no event written, a connecting slot sends nothing, and both the body and the record
        // taken above go back. next_send_time has already moved, so the next try waits its 0.1 s.
        // Past the connecting state, a packet goes out even without events.
        if (peer.state == PeerState::connecting && written.written == 0) {
            abandon_outgoing_body(peer);
            peer.packet_records.give_back(record);
            continue;
        }
        ++peer.packets_sent;
        peer.events_waiting = !written.all_fitted;
        peer.packet_records.send(record);
        (void)keep_outgoing_body(peer);
    }
    (void)flush_outgoing_packets(table, socket, now);
    expire_packet_records(table, now);
}

void TestServer::admit(int32_t slot)
{
    PlayerJoin join;
    join.join_type = JoinType::public_slot;
    join.name = "Client";
    table.public_player_limit = table.slot_count();
    (void)table.add_player(slot, join);
    table.peer_at(slot).joined = true;
}

int32_t TestServer::slot_of(const platform::NetAddress& client) const
{
    // Starting at 1 keeps the host from matching, and in_use() passes over addresses left in free
    // slots.
    for (int32_t slot = 1; slot < table.slot_count(); ++slot)
        if (table.peer_at(slot).in_use() && table.peer_at(slot).address == client)
            return slot;
    return -1;
}

// The server must land in slot 0, where frame() looks for it, so it is allocated right after the
// reset.
void TestClient::connect(const platform::NetAddress& server, int32_t slot_count)
{
    table.reset_peer_table(slot_count, NetworkSide::client);
    (void)table.allocate_peer(-1, server);
    table.connection_up = true;
}

void TestClient::frame()
{
    const double now = network_seconds();
    (void)receive_datagrams(table, socket, ReceiveThread::main);
    Peer& server = table.peer_at(0);
    std::vector<BitStream> packets;
    packets.swap(server.incoming_packets);
    for (BitStream& packet : packets)
        outcomes.push_back(read_server_packet(table, 0, packet, reader, true));
    ++table.sequence_counter;
    BitStream& body = open_outgoing_body(server);
    (void)begin_server_packet(server, table.sequence_counter, body, now);
    // Takes the same sequence number as the packet just begun, so it must run before the counter
    // moves again.
    record_ack_carriers(server, table.sequence_counter);
    (void)keep_outgoing_body(server);
    (void)flush_outgoing_packets(table, socket, now);
}

LinkPair::LinkPair(Transport transport, uint32_t seed)
{
    if (transport == Transport::memory) {
        m_link = std::make_unique<platform::MemoryLink>(seed);
        server.attach(m_link->open(platform::NetAddress{0x0A000001, 7240}));
        client.attach(m_link->open(platform::NetAddress{0x0A000002, 0}));
    } else {
        // Port 0 lets the system pick a free port, so the server's address is known only once its
        // socket is open.
        server.attach(platform::UdpSocket::open(platform::NetAddress{platform::kLoopbackIpv4, 0}));
        client.attach(platform::UdpSocket::open(platform::NetAddress{platform::kLoopbackIpv4, 0}));
    }
    server.start(kLinkSlotCount);
    client.connect(server.address(), kLinkSlotCount);
}

// Defined here because the header only declares MemoryLink, and unique_ptr needs the full type to
// delete it.
LinkPair::~LinkPair() = default;

void LinkPair::run_frames(int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        client.frame();
        server.frame();
        // The clock moves after both ends have run, so they share one time within a frame.
        advance_network_clock(1.0 / 30.0);
    }
}

int32_t LinkPair::connect_and_admit()
{
    // The server answers an unproven address with no more bytes than it
    // sent, so the header index may take a few of the client's packets.
    for (int32_t frame = 0; frame < kConnectFrames; ++frame) {
        run_frames(1);
        const int32_t slot = server.slot_of(client.address());
        // slot_of() gives -1 until the server knows the client, so slot > 0 has to be tested
        // before the slot is used as an index.
        if (slot > 0 && client.table.peer_at(0).remote_index == slot && server.table.peer_at(slot).proven) {
            server.admit(slot);
            return slot;
        }
    }
    return -1;
}

}  // namespace zyn::test_support
