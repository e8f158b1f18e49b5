// A flood of forged packets at a server with two joined players, over the
// in-memory link and over UDP on 127.0.0.1: packets from many addresses with the players' slots in their headers, some
// with the right keys and counters close to the real ones, some with wrong keys, some replaying the players' own
// sequences from elsewhere. The players stay connected where they are, every event of theirs arrives once, no forged
// address gets a slot that joins, and no forged address is answered with more bytes than it sent.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "network/session_world.h"
#include "platform/net/udp_socket.h"
#include "wire/bits/bit_stream.h"
#include "wire/network_clock_fixture.h"
#include "wire/packets/packet_header.h"

namespace zyn::network {
namespace {

using Kind = Told::Kind;

constexpr int32_t kFloodRounds = 60;
constexpr int32_t kDatagramsPerRound = 400;
constexpr int32_t kUdpForgers = 48;  // sockets on 127.0.0.1 the forged datagrams come from over UDP

struct SlotView {
    int32_t key = 0;
    uint32_t last_received = 0;
    uint32_t counter = 0;  // the server's sequences towards the slot
    platform::NetAddress address;
};

SlotView view_of(NetworkSession& server, int32_t slot)
{
    std::lock_guard<std::recursive_mutex> hold(server.lock());
    const wire::Peer& peer = server.peers().peer_at(slot);
    return SlotView{peer.key, peer.last_received_sequence, server.peers().sequence_counter + peer.sequence_offset,
                    peer.address};
}

// A client packet for the slot with the key, whose counters are close to the
// real ones when `plausible`, else anything.
std::vector<uint8_t> forged_packet(std::mt19937& random, const SlotView& view, int32_t slot, int32_t key,
                                   bool plausible, int32_t player_width)
{
    wire::BitStream body;
    if (plausible) {
        body.write_sequence(view.last_received + 1 + random() % 8);
        body.write_bits(1, 5);
        body.write_sequence(view.counter - random() % 4);
    } else {
        body.write_bits(random() & 0xFFFF, 16);
        body.write_bits(random() % 32, 5);
    }
    const int32_t noise = static_cast<int32_t>(random() % 40);
    for (int32_t i = 0; i < noise; ++i)
        body.write_bits(random() & 0xFF, 8);
    wire::BitStream packet;
    if (!wire::build_packet(body, key, slot, player_width, packet))
        return {};
    return std::vector<uint8_t>(packet.data(), packet.data() + packet.byte_length());
}

class ForgedFloodTest : public wire::NetworkClockTest, public ::testing::WithParamInterface<WorldTransport> {
protected:
    FixtureSites sites;
};

TEST_P(ForgedFloodTest, JoinedPlayersStayConnectedAndTheirEventsArrive)
{
    const bool udp = GetParam() == WorldTransport::udp;
    SessionWorld world(GetParam(), 11);
    world.start_server();
    world.server->set_player_limits(kWorldPlayerLimit, kWorldPlayerLimit);
    const int32_t alice = world.add_client("Alice");
    const int32_t bob = world.add_client("Bob");
    ASSERT_TRUE(world.run_until([&] { return world.client(alice).has_joined() && world.client(bob).has_joined(); }));
    world.run_until([] { return false; }, 10);
    const int32_t slots[] = {world.server_slot_of(alice), world.server_slot_of(bob)};
    const platform::NetAddress homes[] = {view_of(*world.server, slots[0]).address,
                                          view_of(*world.server, slots[1]).address};
    const int32_t width = world.server->peers().player_width();

    // Over UDP the forged datagrams come from sockets of this host, the
    // players' own, with other ports; over the link from any address.
    std::vector<std::unique_ptr<platform::UdpSocket>> forgers;
    platform::NetAddress server_address = world.server->local_address();
    if (udp) {
        server_address.ipv4 = platform::kLoopbackIpv4;
        for (int32_t i = 0; i < kUdpForgers; ++i) {
            forgers.push_back(platform::UdpSocket::open(platform::NetAddress{platform::kLoopbackIpv4, 0}));
            ASSERT_NE(forgers.back(), nullptr);
        }
    }

    std::mt19937 random(2024);
    std::map<uint64_t, int64_t> forged_bytes;  // by source address
    const auto key_of = [](const platform::NetAddress& a) { return (uint64_t{a.ipv4} << 16) | a.port; };
    int32_t sent_events = 0;
    for (int32_t round = 0; round < kFloodRounds; ++round) {
        for (int32_t i = 0; i < kDatagramsPerRound; ++i) {
            const int32_t target = static_cast<int32_t>(random() % 2);
            const SlotView view = view_of(*world.server, slots[target]);
            const uint32_t kind = random() % 4;
            const int32_t key = kind == 0 ? static_cast<int32_t>(random() % 4096) : view.key;
            const int32_t slot = kind == 3 ? 0 : slots[target];  // index 0: a new sender with the key
            // Many addresses: fresh ones, and the players' own hosts with other ports.
            platform::NetAddress from{0x0B000000u | static_cast<uint32_t>(random() & 0xFFFF),
                                      static_cast<uint16_t>(1024 + random() % 60000)};
            if (random() % 4 == 0)
                from = platform::NetAddress{homes[target].ipv4,
                                            static_cast<uint16_t>(homes[target].port + 1 + random() % 5)};
            platform::UdpSocket* forger = udp ? forgers[random() % forgers.size()].get() : nullptr;
            if (forger != nullptr)
                from = forger->local_address();
            const std::vector<uint8_t> datagram = forged_packet(random, view, slot, key, kind != 0, width);
            if (datagram.empty())
                continue;
            forged_bytes[key_of(from)] += static_cast<int64_t>(datagram.size());
            const int32_t size = static_cast<int32_t>(datagram.size());
            // A full send buffer loses the datagram, as the wire may.
            if (forger != nullptr)
                (void)forger->send_to(server_address, datagram.data(), size);
            else
                world.link()->send_from(from, server_address, datagram.data(), size);
        }
        // The players keep talking both ways.
        EventValues chat;
        chat.type = static_cast<uint16_t>(ClientEvent::chat);
        chat.text = core::EngineString::format("line%d", round);
        wire::NetworkEvent line;
        ASSERT_TRUE(
            build_event_from_values(EventDirection::client_to_server, chat, world.server->settings().events, line));
        world.client(round % 2).session->send_to_server(line);
        EventValues leap;
        leap.type = static_cast<uint16_t>(ServerEvent::agent_leap);
        leap.add_int(round);
        wire::NetworkEvent event;
        ASSERT_TRUE(
            build_event_from_values(EventDirection::server_to_client, leap, world.server->settings().events, event));
        {
            std::lock_guard<std::recursive_mutex> hold(world.server->lock());
            world.server->peers().send_event(slots[0], event);
            world.server->peers().send_event(slots[1], event);
        }
        ++sent_events;
        world.frame();
    }
    // Until every event has arrived (a datagram lost on the way is sent again).
    const auto leaps_of = [&](int32_t client) {
        const std::vector<int32_t> types = server_event_types(world.client(client).side());
        return std::count(types.begin(), types.end(), static_cast<int32_t>(ServerEvent::agent_leap));
    };
    const auto chat_lines = [&] {
        int32_t count = 0;
        for (const Told& told : world.server_side().told())
            count += told.kind == Kind::client_event && told.value == static_cast<int32_t>(ClientEvent::chat) ? 1 : 0;
        return count;
    };
    world.run_until(
        [&] { return chat_lines() >= kFloodRounds && leaps_of(alice) >= sent_events && leaps_of(bob) >= sent_events; },
        300);
    world.run_until([] { return false; }, 30);

    for (int32_t i = 0; i < 2; ++i) {
        std::lock_guard<std::recursive_mutex> hold(world.server->lock());
        const wire::Peer& peer = world.server->peers().peer_at(slots[i]);
        EXPECT_EQ(peer.state, wire::PeerState::connected) << i;
        EXPECT_TRUE(peer.joined) << i;
        EXPECT_EQ(peer.address, homes[i]) << "the slot never moved";
    }
    EXPECT_EQ(world.client(alice).session->last_status(), 0);
    EXPECT_EQ(world.client(bob).session->last_status(), 0);

    // Every line once, in each sender's order, from its sender.
    std::map<int32_t, std::vector<std::string>> lines;  // by slot
    for (const Told& told : world.server_side().told())
        if (told.kind == Kind::client_event && told.value == static_cast<int32_t>(ClientEvent::chat))
            lines[told.player].emplace_back(told.event.text.c_str());
    for (int32_t sender = 0; sender < 2; ++sender) {
        std::vector<std::string> expected;
        for (int32_t round = sender; round < kFloodRounds; round += 2)
            expected.push_back("line" + std::to_string(round));
        EXPECT_EQ(lines[slots[sender]], expected) << sender;
    }
    for (int32_t client : {alice, bob})
        EXPECT_EQ(leaps_of(client), sent_events) << client;

    // No one else joined, and no forged address got more than it sent.
    {
        std::lock_guard<std::recursive_mutex> hold(world.server->lock());
        int32_t joined = 0;
        for (int32_t slot = 0; slot < world.server->peers().slot_count(); ++slot)
            joined += world.server->peers().peer_at(slot).joined ? 1 : 0;
        EXPECT_EQ(joined, 3) << "the host and the two players";
    }
    std::map<uint64_t, int64_t> answered;
    {
        // Over UDP the server's network thread may still be sending.
        std::lock_guard<std::recursive_mutex> hold(world.server->lock());
        for (size_t i = 0; i < world.server_tap->sent.size(); ++i) {
            const platform::NetAddress& to = world.server_tap->destinations[i];
            if (to == homes[0] || to == homes[1])
                continue;
            answered[key_of(to)] += static_cast<int64_t>(world.server_tap->sent[i].size());
        }
    }
    EXPECT_FALSE(answered.empty()) << "the flood did reach the slot lookup";
    for (const auto& [address, bytes] : answered)
        EXPECT_LE(bytes, forged_bytes[address]) << std::hex << address;
}

INSTANTIATE_TEST_SUITE_P(Transports, ForgedFloodTest, ::testing::Values(WorldTransport::memory, WorldTransport::udp),
                         [](const ::testing::TestParamInfo<WorldTransport>& info) {
                             return info.param == WorldTransport::memory ? "MemoryLink" : "Udp";
                         });

}  // namespace
}  // namespace zyn::network
