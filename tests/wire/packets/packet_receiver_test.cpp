/*
 * Sends hand-made datagrams to a server and checks what receive_datagrams makes of them. A packet
 * without an index is matched to its sender's slot or gets a new one, and one with an index must
 * bring that slot's key. Accepted data waits in the slot's incoming_packets, while pings are
 * answered or measured during the pass itself. Sending merely places a datagram on the link, so
 * each test must receive before it looks at the table. Slot 0 belongs to the host, which is why
 * counts of used slots start at 1.
 */
#include "wire/packets/packet_receiver.h"

#include <gtest/gtest.h>

#include <vector>

#include "wire/bits/bit_stream.h"
#include "wire/packets/connection_events.h"
#include "wire/link_ends.h"
#include "wire/packets/network_clock.h"
#include "wire/packets/packet_header.h"
#include "wire/packets/packet_sender.h"
#include "wire/server_end_fixture.h"

namespace zyn::wire {

namespace {

// The raw sender writes packets by hand.
class PacketReceiverTest : public ServerEndTest {
protected:
    std::vector<uint8_t> packet_bytes(int32_t key, int32_t index, const BitStream& body)
    {
        BitStream packet;
        // A plain expectation is used because a fatal assertion cannot stand in a function that
        // returns a value.
        EXPECT_TRUE(build_packet(body, key, index, server_end.table.player_width(), packet));
        return std::vector<uint8_t>(packet.data(), packet.data() + packet.byte_length());
    }
    static BitStream data_body(uint32_t sequence)
    {
        BitStream body;
        body.write_sequence(sequence);
        body.write_bits(0, 5);  // no acknowledgements
        return body;
    }
    void send(const std::vector<uint8_t>& bytes)
    {
        // A failed assertion leaves this helper but not the test that called it.
        ASSERT_EQ(sender->send_to(kServer, bytes.data(), static_cast<int32_t>(bytes.size())), platform::NetStatus::ok);
    }
    int32_t receive() { return receive_datagrams(server_end.table, server_end.socket, ReceiveThread::main); }
};

// A request with index 0 creates the slot, keeps the key, and queues the event that tells the
// client its slot number. The client needs that number for the index in its later packets. The
// repeated request adds a packet to the same slot and leaves two slots in use, the host's and this
// one.
TEST_F(PacketReceiverTest, ANewSenderGetsASlotAndItsHeaderIndex)
{
    send(packet_bytes(77, 0, data_body(65501)));
    EXPECT_EQ(receive(), 1);
    const int32_t slot = server_end.slot_of(kSender);
    ASSERT_EQ(slot, 1);
    const Peer& peer = server_end.table.peer_at(slot);
    EXPECT_EQ(peer.state, PeerState::connecting);
    EXPECT_EQ(peer.key, 77);
    EXPECT_EQ(peer.incoming_packets.size(), 1u);
    ASSERT_EQ(peer.events.size(), 1u);
    EXPECT_EQ(peer.events[0].type, kServerEventHeaderIndex);
    BitStream payload = peer.events[0].payload_stream();
    EXPECT_EQ(read_header_index_event(payload, server_end.table.player_width()), slot);

    // The same request again finds the same slot.
    send(packet_bytes(77, 0, data_body(65502)));
    EXPECT_EQ(receive(), 1);
    EXPECT_EQ(server_end.table.in_use_count(), 2);
    EXPECT_EQ(server_end.table.peer_at(slot).incoming_packets.size(), 2u);
}

TEST_F(PacketReceiverTest, TwoPacketsInOneDatagramAreBothTaken)
{
    std::vector<uint8_t> bytes = packet_bytes(5, 0, data_body(65501));
    const std::vector<uint8_t> second = packet_bytes(5, 0, data_body(65502));
    // The receiver finds the second packet by the length in the first one's header. The first also
    // creates the slot, so the second has to find it within the same pass.
    bytes.insert(bytes.end(), second.begin(), second.end());
    send(bytes);
    receive();
    EXPECT_EQ(server_end.table.peer_at(1).incoming_packets.size(), 2u);
}

TEST_F(PacketReceiverTest, MalformedPacketsAreDroppedWithoutStalling)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const std::vector<uint8_t> valid = packet_bytes(5, 0, data_body(65501));
    std::vector<uint8_t> zero_length = valid;
    // A length of 0 would leave a reader that steps by length at the same place for ever. All 11
    // length bits are cleared, the three in byte 1 without touching the flag and key bits beside
    // them.
    zero_length[0] = 0;
    zero_length[1] &= 0xF8;
    std::vector<uint8_t> too_long = valid;
    too_long[0] = static_cast<uint8_t>(valid.size() + 1);
    // The table has slots 0 to 7, so 8 is the first index outside it.
    std::vector<uint8_t> index_past_table = packet_bytes(5, 8, data_body(65501));
    const Case cases[] = {{"zero length", zero_length},
                          {"longer than the datagram", too_long},
                          {"one byte", {0x01}},
                          {"index past the table", index_past_table},
                          {"empty", {}}};
    for (const Case& c : cases) {
        send(c.bytes);
        // The result counts datagrams taken from the socket, so a malformed or empty one still
        // gives 1. The table must go on holding the host alone.
        EXPECT_EQ(receive(), 1) << c.name;
        EXPECT_EQ(server_end.table.in_use_count(), 1) << c.name;
    }
}

TEST_F(PacketReceiverTest, OnlyTheSlotsKeyIsAccepted)
{
    send(packet_bytes(5, 0, data_body(65501)));
    receive();
    // One packet has a known slot with a wrong key, the other names a slot nobody holds. Neither
    // may be queued, and a packet that names an index must not claim a free slot.
    send(packet_bytes(6, 1, data_body(65502)));  // wrong key for slot 1
    send(packet_bytes(5, 2, data_body(65502)));  // free slot
    receive();
    EXPECT_EQ(server_end.table.peer_at(1).incoming_packets.size(), 1u);
    EXPECT_FALSE(server_end.table.peer_at(2).in_use());
}

TEST_F(PacketReceiverTest, PingsAreAnsweredAndRepliesMeasured)
{
    send(packet_bytes(5, 0, data_body(65501)));
    receive();
    Peer& peer = server_end.table.peer_at(1);
    peer.state = PeerState::connected;

    // A ping is a zero sequence followed by one bit, 1 for a request and 0 for a reply.
    BitStream ping;
    ping.write_bits(0, 16);
    ping.write_bits(1, 1);
    send(packet_bytes(5, 1, ping));
    receive();
    uint8_t buffer[64];
    const platform::ReceivedDatagram reply = sender->receive_from(buffer, sizeof buffer);
    ASSERT_EQ(reply.status, platform::NetStatus::ok);
    BitStream answer(buffer, reply.byte_count);
    skip_packet_header(answer, server_end.table.player_width());
    EXPECT_EQ(answer.read_bits(16), 0u);
    EXPECT_EQ(answer.read_bits(1), 0u) << "a ping reply";
    EXPECT_EQ(peer.last_send_time, 0.0) << "a keep-alive follows at the next pass";

    // Sending the ping records when it left. The clock then moves by a quarter of a second before
    // the reply is taken, which gives 250 milliseconds.
    ASSERT_TRUE(send_ping(server_end.table, server_end.socket, 1, network_seconds()));
    advance_network_clock(0.25);
    BitStream pong;
    pong.write_bits(0, 16);
    pong.write_bits(0, 1);
    send(packet_bytes(5, 1, pong));
    receive_datagrams(server_end.table, server_end.socket, ReceiveThread::network);
    EXPECT_EQ(peer.ping_samples, 1);
    EXPECT_NEAR(peer.ping_sum, 250, 1);
    // The thread argument decides how a reply is handled. The network thread adds the sample at
    // once, whereas the main thread sets the pending mark and leaves the sample count at 1.
    send(packet_bytes(5, 1, pong));
    receive();
    EXPECT_TRUE(peer.ping_reply_pending) << "the main thread only marks it";
    EXPECT_EQ(peer.ping_samples, 1);
}

TEST_F(PacketReceiverTest, OneAddressGetsABoundedNumberOfUnjoinedSlots)
{
    // The table is made larger than the number of requests, so its size is not what turns them
    // away. Each request has its own key and thus asks for its own slot, and the limit per address
    // has to stop them.
    server_end.start(64);
    for (int32_t key = 0; key < 40; ++key)
        send(packet_bytes(key, 0, data_body(65501)));
    receive();
    EXPECT_EQ(server_end.table.count_unjoined_slots(kSender.ipv4), kMaxUnjoinedSlotsPerAddress);
    EXPECT_EQ(server_end.table.in_use_count(), 1 + kMaxUnjoinedSlotsPerAddress);
    // The temporary packet whose data is passed lives until the end of the whole statement, so the
    // pointer holds during the call. The second one is built just for its size, which is the same.
    link.send_from(platform::NetAddress{0x0A000099, 1}, kServer, packet_bytes(1, 0, data_body(65501)).data(),
                   static_cast<int32_t>(packet_bytes(1, 0, data_body(65501)).size()));
    receive();
    EXPECT_EQ(server_end.table.count_unjoined_slots(0x0A000099), 1) << "another address still gets one";
}

// Connection requests from many addresses at a table of 8 (the host in
// slot 0): which senders hold a slot afterwards.
struct NewSenderCase {
    const char* what;
    int32_t proven_slots;          // senders that proved their address first (kept whatever comes)
    int32_t joined_slots;          // players admitted first
    bool first_keeps_talking;      // the first newcomer repeats its request between the others'
    int32_t answered;              // the first newcomers the server has answered (they may know their slot)
    double answered_wait;          // seconds that pass after the answered newcomers asked, before the rest ask
    int32_t newcomers;             // senders of one request each, one address each
    std::vector<int32_t> holding;  // which newcomers (numbered from 0) hold a slot at the end
};

class NewSendersTest : public PacketReceiverTest, public ::testing::WithParamInterface<NewSenderCase> {
protected:
    // Each newcomer has its own address, so the limit per address does not come into play and the
    // limits of the table decide alone.
    static platform::NetAddress newcomer(int32_t n) { return {0x0B000000u + static_cast<uint32_t>(n), 5000}; }
    void request_from(int32_t n)
    {
        const std::vector<uint8_t> bytes = packet_bytes(100 + n, 0, data_body(65501));
        link.send_from(newcomer(n), kServer, bytes.data(), static_cast<int32_t>(bytes.size()));
        // Each request is received before the clock moves on by 10 milliseconds. No two requests
        // share a time, which settles which sender is the stalest.
        receive();
        advance_network_clock(0.01);
    }
};

TEST_P(NewSendersTest, UnprovenSendersHoldHalfTheTableAndTheStalestMakesRoom)
{
    const NewSenderCase& c = GetParam();
    std::vector<int32_t> kept;  // slots that must stay as they are
    // These slots are filled first and in order from 1, so slot s has key 50 + s - 1. The check at
    // the end uses this to see that a kept slot was not freed and given to somebody else.
    for (int32_t i = 0; i < c.proven_slots + c.joined_slots; ++i) {
        const int32_t slot = server_end.table.allocate_peer(50 + i,
                                                            platform::NetAddress{0x0C000000u + static_cast<uint32_t>(i),
                                                                                 1});
        ASSERT_GT(slot, 0);
        server_end.table.peer_at(slot).proven = true;
        if (i >= c.proven_slots)
            server_end.admit(slot);
        kept.push_back(slot);
    }
    for (int32_t n = 0; n < c.newcomers; ++n) {
        request_from(n);
        // A count of one byte sent marks the newcomer as answered without sending anything. The
        // slot is looked up first because a newcomer may have been refused.
        if (n < c.answered && server_end.slot_of(newcomer(n)) > 0)
            server_end.table.peer_at(server_end.slot_of(newcomer(n))).unproven_bytes_sent = 1;
        if (c.first_keeps_talking && n > 0)
            request_from(0);
        // The wait comes once, after the last answered newcomer and any repeated request by the
        // first. With no answered newcomers the condition is never met.
        if (n + 1 == c.answered)
            advance_network_clock(c.answered_wait);
    }
    std::vector<int32_t> holding;
    for (int32_t n = 0; n < c.newcomers; ++n)
        if (server_end.slot_of(newcomer(n)) > 0)
            holding.push_back(n);
    EXPECT_EQ(holding, c.holding) << c.what;
    for (int32_t slot : kept) {
        EXPECT_TRUE(server_end.table.peer_at(slot).in_use()) << c.what << " slot " << slot;
        EXPECT_EQ(server_end.table.peer_at(slot).key, 50 + slot - 1) << c.what;
    }
    EXPECT_TRUE(server_end.table.peer_at(0).joined) << "the host";
}

// Half of the 8 slots, 4, may be held by unproven senders. In the case past the grace, newcomers 0
// to 3 are answered and fill that share; 4 then replaces 0, the stalest, and 5 replaces 4, because
// an unanswered sender goes before an answered one, which leaves 1, 2, 3 and 5. With 2 proven and
// 3 joined slots beside the host just two are free, so the full table decides before the share
// does, and newcomers 4 and 5 remain.
INSTANTIATE_TEST_SUITE_P(
    Cases, NewSendersTest,
    ::testing::Values(
        NewSenderCase{"under the share, everyone", 0, 0, false, 0, 0.0, 3, {0, 1, 2}},
        NewSenderCase{"past the share, the last four", 0, 0, false, 0, 0.0, 10, {6, 7, 8, 9}},
        NewSenderCase{"one that keeps talking stays", 0, 0, true, 0, 0.0, 10, {0, 7, 8, 9}},
        NewSenderCase{"answered senders stay", 0, 0, false, 2, 0.0, 10, {0, 1, 8, 9}},
        NewSenderCase{"a share of answered senders stays until its grace has passed, however many come",
                      0,
                      0,
                      false,
                      4,
                      kAnsweredSenderGrace - 0.1,
                      6,
                      {0, 1, 2, 3}},
        NewSenderCase{"a share of answered senders past its grace gives way, the stalest first, yet after the "
                      "unanswered",
                      0,
                      0,
                      false,
                      4,
                      kAnsweredSenderGrace,
                      6,
                      {1, 2, 3, 5}},
        NewSenderCase{
            "an answered sender that keeps talking stays", 0, 0, true, 4, kAnsweredSenderGrace, 6, {0, 2, 3, 5}},
        NewSenderCase{
            "proven and joined slots stay, a full table still takes newcomers", 2, 3, false, 0, 0.0, 6, {4, 5}},
        NewSenderCase{"a table of players and proven senders takes none", 3, 4, false, 0, 0.0, 2, {}}));

TEST_F(PacketReceiverTest, KeepAlivesGoToConnectedSlotsAfterHalfASecond)
{
    send(packet_bytes(5, 0, data_body(65501)));
    receive();
    Peer& peer = server_end.table.peer_at(1);
    // The queued header index event is removed, so the flush below has no event to send and the
    // packet it produces is a bare keep-alive.
    peer.events.clear();
    EXPECT_FALSE(needs_keep_alive(server_end.table, 1, network_seconds() + 1.0)) << "connecting";
    peer.state = PeerState::connected;
    peer.last_send_time = network_seconds();
    // The interval includes its end: 0.4 seconds after the last send nothing is due, at 0.5 it is.
    // The packet that follows has 5 bytes, 3 of header without an index and 2 of sequence.
    EXPECT_FALSE(needs_keep_alive(server_end.table, 1, network_seconds() + 0.4));
    EXPECT_TRUE(needs_keep_alive(server_end.table, 1, network_seconds() + 0.5));
    ASSERT_TRUE(flush_outgoing_packets(server_end.table, server_end.socket, network_seconds() + 0.5));
    uint8_t buffer[16];
    const platform::ReceivedDatagram keep_alive = sender->receive_from(buffer, sizeof buffer);
    ASSERT_EQ(keep_alive.status, platform::NetStatus::ok);
    EXPECT_EQ(keep_alive.byte_count, 5) << "header and a zero sequence";

    PeerTable client;
    // A client needs more than a connection that is up. Until it knows its own player index no
    // keep-alive is due, and a search of the local network turns keep-alives off again even when
    // the index is known.
    client.reset_peer_table(8, NetworkSide::client);
    ASSERT_EQ(client.allocate_peer(-1, kServer), 0);
    client.connection_up = true;
    EXPECT_FALSE(needs_keep_alive(client, 0, network_seconds() + 1.0)) << "own slot not known yet";
    client.local_player_index = 3;
    EXPECT_TRUE(needs_keep_alive(client, 0, network_seconds() + 1.0));
    client.lan_search = true;
    EXPECT_FALSE(needs_keep_alive(client, 0, network_seconds() + 1.0));
}

}  // namespace

}  // namespace zyn::wire
