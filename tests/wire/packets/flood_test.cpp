// 10,000 random datagrams at a server with joined players: the players stay
// joined and keep talking, the flood holds a bounded number of slots, and
// everything it got is freed again.

#include <gtest/gtest.h>

#include <random>

#include "wire/network_clock_fixture.h"
#include "wire/link_ends.h"
#include "wire/packets/network_clock.h"
#include "wire/network_limits.h"
#include "platform/net/memory_link.h"

namespace zyn::wire {

namespace {

constexpr int32_t kPlayers = 3;

// Datagrams of every shape: pure noise, and well-formed headers (any index,
// any key, any body) that reach the slot lookup and the packet readers.
std::vector<uint8_t> random_datagram(std::mt19937& random, int32_t player_width)
{
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<uint8_t> datagram(static_cast<size_t>(std::uniform_int_distribution<int>(0, 600)(random)));
    for (uint8_t& b : datagram)
        b = static_cast<uint8_t>(byte(random));
    if (datagram.size() >= 8 && random() % 2 == 0) {
        const uint32_t length = static_cast<uint32_t>(datagram.size());
        const uint32_t has_index = random() % 3 == 0 ? 1 : 0;
        const uint32_t index = has_index ? random() % (1u << player_width) : 0;
        const uint32_t key = random() % 4096;
        uint64_t header = length | (has_index << 11);
        int32_t bits = 12;
        if (has_index) {
            header |= uint64_t{index} << bits;
            bits += player_width;
        }
        header |= uint64_t{key} << bits;
        for (int32_t i = 0; i < (bits + 12 + 7) / 8; ++i)
            datagram[static_cast<size_t>(i)] = static_cast<uint8_t>(header >> (8 * i));
    }
    return datagram;
}

class FloodTest : public NetworkClockTest {};

TEST_F(FloodTest, TenThousandRandomDatagramsLeaveJoinedPlayersJoined)
{
    platform::MemoryLink link(3);
    TestServer server;
    server.attach(link.open(platform::NetAddress{0x0A000001, 7240}));
    server.start(32);
    std::vector<std::unique_ptr<TestClient>> players;
    std::vector<int32_t> slots;
    for (int32_t i = 0; i < kPlayers; ++i) {
        auto client = std::make_unique<TestClient>();
        client->attach(link.open(platform::NetAddress{0x0A000010u + static_cast<uint32_t>(i), 0}));
        client->connect(server.address(), 32);
        client->frame();
        server.frame();
        const int32_t slot = server.slot_of(client->address());
        ASSERT_GT(slot, 0);
        server.admit(slot);
        slots.push_back(slot);
        players.push_back(std::move(client));
    }
    const auto frame_all = [&] {
        for (auto& client : players)
            client->frame();
        server.frame();
        advance_network_clock(1.0 / 30.0);
    };
    for (int i = 0; i < 3; ++i)
        frame_all();

    const platform::NetAddress attacker{0x0B000001, 5000};
    std::mt19937 random(99);
    int32_t most_attacker_slots = 0;
    int32_t most_queued = 0;
    for (int32_t sent = 0; sent < 10000; ++sent) {
        const std::vector<uint8_t> datagram = random_datagram(random, server.table.player_width());
        // Half from one address, half from addresses that change every time.
        const platform::NetAddress from = sent % 2 == 0 ? attacker
                                                        : platform::NetAddress{static_cast<uint32_t>(random()), 1};
        link.send_from(from, server.address(), datagram.data(), static_cast<int32_t>(datagram.size()));
        if (sent % 250 == 249) {
            frame_all();
            most_attacker_slots = std::max(most_attacker_slots, server.table.count_unjoined_slots(attacker.ipv4));
            for (int32_t slot = 0; slot < server.table.slot_count(); ++slot) {
                const Peer& peer = server.table.peer_at(slot);
                most_queued = std::max(most_queued, static_cast<int32_t>(peer.incoming_packets.size()));
                most_queued = std::max(most_queued, static_cast<int32_t>(peer.events.size()));
            }
            std::vector<int32_t> expired;
            server.table.collect_timed_out_slots(1, server.table.slot_count(), PeerTimeouts{}, network_seconds(),
                                                 expired);
            for (int32_t slot : expired)
                server.table.free_slot(slot);
        }
    }
    EXPECT_LE(most_attacker_slots, kMaxUnjoinedSlotsPerAddress);
    EXPECT_LE(most_queued, kMaxQueuedPackets);

    // The players are where they were and still talk both ways.
    for (int32_t i = 0; i < kPlayers; ++i) {
        const Peer& peer = server.table.peer_at(slots[static_cast<size_t>(i)]);
        EXPECT_EQ(peer.state, PeerState::connected) << i;
        EXPECT_TRUE(peer.joined) << i;
        EXPECT_EQ(peer.address, players[static_cast<size_t>(i)]->address()) << i;
        players[static_cast<size_t>(i)]->table.queue_event(0, make_value_event(100 + static_cast<uint32_t>(i)));
        server.table.send_event(slots[static_cast<size_t>(i)], make_value_event(200 + static_cast<uint32_t>(i)));
    }
    for (int i = 0; i < 4; ++i)
        frame_all();
    for (int32_t i = 0; i < kPlayers; ++i) {
        EXPECT_EQ(server.reader.count_applied(100 + static_cast<uint32_t>(i)), 1) << i;
        EXPECT_EQ(players[static_cast<size_t>(i)]->reader.count_applied(200 + static_cast<uint32_t>(i)), 1) << i;
    }

    // Everything the flood got is freed by the time-outs; the packet records
    // of the flood's slots were never taken.
    for (int i = 0; i < 12 * 30; ++i) {
        frame_all();
        std::vector<int32_t> expired;
        server.table.collect_timed_out_slots(1, server.table.slot_count(), PeerTimeouts{}, network_seconds(), expired);
        for (int32_t slot : expired)
            server.table.free_slot(slot);
    }
    EXPECT_EQ(server.table.in_use_count(), 1 + kPlayers);
    // A slot holds records for the packets of the last 3 s at most: 0.1 s
    // apart while connecting, whatever the flood sent.
    for (int32_t slot = 0; slot < server.table.slot_count(); ++slot) {
        const Peer& peer = server.table.peer_at(slot);
        if (peer.joined)
            continue;
        EXPECT_LE(peer.packet_records.allocated_count(), 32) << slot;
    }
}

}  // namespace

}  // namespace zyn::wire
