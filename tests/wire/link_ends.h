#pragma once
// A server and a client of the packet layer, each with its peer table and
// socket, driven frame by frame in the order the ticks of each side run:
// receive, read the queued packets, build one packet per peer, flush. They
// talk through the in-memory link (with scripted faults) or through real
// UDP sockets on 127.0.0.1.
//
// Test events in both directions: type 7 carries a u(32) value, type 9 a
// u(8) value; the connection events (19, 54, 55, 61) are read as the
// packet layer writes them.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/net/datagram_socket.h"
#include "wire/packets/client_side_packets.h"
#include "wire/events/event_reading.h"
#include "wire/packets/packet_socket.h"
#include "wire/peers/peer_table.h"
#include "wire/packets/server_side_packets.h"

namespace zyn::platform {
class MemoryLink;
}

namespace zyn::test_support {

constexpr uint16_t kValueEvent = 7;
constexpr uint16_t kSmallEvent = 9;

wire::NetworkEvent make_value_event(uint32_t value, wire::SendPolicy policy = wire::SendPolicy::until_acknowledged,
                                    wire::ExpiryClass expiry = wire::ExpiryClass::never);
// filler_bits of zeros follow the value, to make a payload of a given size.
wire::NetworkEvent make_small_event(uint8_t value, wire::SendPolicy policy = wire::SendPolicy::until_acknowledged,
                                    wire::ExpiryClass expiry = wire::ExpiryClass::never, int32_t filler_bits = 0);

struct AppliedEvent {
    int32_t slot = 0;
    int32_t type = 0;
    uint32_t value = 0;
    uint32_t frame = 0;
};

class RecordingReader final : public wire::PacketContentReader {
public:
    explicit RecordingReader(wire::PeerTable& table) : m_table(table) {}
    bool read_event(const wire::ReceivedEvent& event, wire::BitStream& stream, wire::ReadPass pass) override;

    std::vector<AppliedEvent> applied;  // in the order they were applied
    int32_t apply_reads = 0;            // events read in apply passes, applied or not

    [[nodiscard]] int32_t count_applied(uint32_t value) const;

private:
    wire::PeerTable& m_table;
};

// A socket that keeps a copy of every datagram it sends.
class TappedSocket final : public platform::DatagramSocket {
public:
    explicit TappedSocket(std::unique_ptr<platform::DatagramSocket> inner) : m_inner(std::move(inner)) {}
    platform::NetStatus send_to(const platform::NetAddress& to, const void* bytes, int32_t byte_count) override;
    platform::NetStatus send_parts_to(const platform::NetAddress& to, std::span<const uint8_t> head,
                                      std::span<const uint8_t> body) override;
    platform::ReceivedDatagram receive_from(void* buffer, int32_t capacity) override
    {
        return m_inner->receive_from(buffer, capacity);
    }
    platform::NetAddress local_address() const override { return m_inner->local_address(); }

    std::vector<std::vector<uint8_t>> sent;
    std::vector<platform::NetAddress> destinations;  // of each sent datagram

private:
    std::unique_ptr<platform::DatagramSocket> m_inner;
};

class LinkEnd {
public:
    LinkEnd() : reader(table) {}
    void attach(std::unique_ptr<platform::DatagramSocket> endpoint);
    [[nodiscard]] platform::NetAddress address() const { return tap->local_address(); }

    wire::PeerTable table;
    RecordingReader reader;
    TappedSocket* tap = nullptr;
    wire::PacketSocket socket;

private:
    std::unique_ptr<TappedSocket> m_endpoint;
};

class TestServer : public LinkEnd {
public:
    // A server table with its host in slot 0.
    void start(int32_t slot_count);
    void frame();
    // The client of the slot completes its join.
    void admit(int32_t slot);
    // The slot of the client at the address, -1 when none.
    [[nodiscard]] int32_t slot_of(const platform::NetAddress& client) const;

    std::vector<wire::ClientPacketRead> reads;  // every client packet read, in order
};

class TestClient : public LinkEnd {
public:
    // Both ends must share the player limit: slot indices travel in its width.
    void connect(const platform::NetAddress& server, int32_t slot_count);
    void frame();

    std::vector<wire::ServerPacketOutcome> outcomes;  // every server packet read, in order
};

enum class Transport : uint8_t { memory, udp };

constexpr int32_t kLinkSlotCount = 16;

// A server and a client on one transport (the test drives the network clock).
class LinkPair {
public:
    explicit LinkPair(Transport transport, uint32_t seed = 1);
    ~LinkPair();

    // One frame of each side (client first), the clock 1/30 s further.
    void run_frames(int32_t count);
    // Connects, lets the header index arrive and the client's acknowledgement
    // prove its address, and admits the client; -1 when that does not happen.
    int32_t connect_and_admit();

    platform::MemoryLink* link() { return m_link.get(); }

    TestServer server;
    TestClient client;

private:
    std::unique_ptr<platform::MemoryLink> m_link;
};

}  // namespace zyn::test_support

// The wire tests' own names for the link's two ends.
namespace zyn::wire {
using test_support::AppliedEvent;
using test_support::kLinkSlotCount;
using test_support::kSmallEvent;
using test_support::kValueEvent;
using test_support::LinkEnd;
using test_support::LinkPair;
using test_support::make_small_event;
using test_support::make_value_event;
using test_support::RecordingReader;
using test_support::TappedSocket;
using test_support::TestClient;
using test_support::TestServer;
using test_support::Transport;
}  // namespace zyn::wire
