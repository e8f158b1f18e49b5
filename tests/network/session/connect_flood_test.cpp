// A server of 250 slots in this process, a flooder and a player in two more,
// all on 127.0.0.1: the flooder sends 640 connection requests a second, each
// with a fresh key, and the server sees each one come from an address of its
// own (as forged sources would; the answers to them go nowhere). Tiny
// requests get no answer; padded ones are large enough to be answered.
// Once the flood has sent twice as many requests as the table has slots,
// the player starts its join and gets in while the flood goes on, and at no
// moment does the flood fill the table.

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <set>
#include <string>

#include "network/player_process.h"
#include "network/session_world.h"
#include "platform/clock/clock.h"
#include "platform/net/udp_socket.h"
#include "wire/bits/bit_stream.h"
#include "wire/packets/network_clock.h"
#include "wire/packets/packet_header.h"

namespace zyn::network {
namespace {

constexpr int32_t kSlots = 250;
constexpr int32_t kFloodSockets = 8;
constexpr int32_t kFloodBurst = 16;  // datagrams every kFloodBurstMs: 640 a second
constexpr uint32_t kFloodBurstMs = 25;
constexpr int32_t kFloodMaxBursts = 1200;  // at most 30 s of flood
constexpr double kFillSeconds = 10.0;
constexpr double kJoinSeconds = 15.0;
constexpr uint32_t kFrameMs = 5;
constexpr uint32_t kForgedBase = 0x0B000000u;

SessionSettings flood_settings(core::NetworkMode mode)
{
    SessionSettings settings = SessionWorld::settings(mode);
    settings.player_limit = kSlots;
    settings.events.widths.player = wire::bits_of(kSlots + 1);
    return settings;
}

// The server's socket: a datagram from one of the flooder's ports reads as
// coming from an address never seen before, and what is sent to such an
// address is lost, as it would be to a forged source.
class ForgedSourcesSocket final : public platform::DatagramSocket {
public:
    ForgedSourcesSocket(std::unique_ptr<platform::UdpSocket> inner, std::set<uint16_t> flood_ports)
        : m_inner(std::move(inner)), m_flood_ports(std::move(flood_ports))
    {
    }

    platform::NetStatus send_to(const platform::NetAddress& to, const void* bytes, int32_t byte_count) override
    {
        if ((to.ipv4 & 0xFF000000u) == kForgedBase)
            return platform::NetStatus::ok;
        return m_inner->send_to(to, bytes, byte_count);
    }
    platform::ReceivedDatagram receive_from(void* buffer, int32_t capacity) override
    {
        platform::ReceivedDatagram datagram = m_inner->receive_from(buffer, capacity);
        if (datagram.status == platform::NetStatus::ok && m_flood_ports.count(datagram.from.port) != 0) {
            const uint32_t forged = m_forged.fetch_add(1, std::memory_order_relaxed);
            datagram.from = platform::NetAddress{kForgedBase | (forged & 0xFFFFFF),
                                                 static_cast<uint16_t>(1024 + forged % 60000)};
        }
        return datagram;
    }
    platform::NetAddress local_address() const override { return m_inner->local_address(); }
    [[nodiscard]] uint32_t forged_count() const { return m_forged.load(std::memory_order_relaxed); }

private:
    std::unique_ptr<platform::UdpSocket> m_inner;
    std::set<uint16_t> m_flood_ports;
    std::atomic<uint32_t> m_forged{0};
};

// The flooder's process: index 0, a fresh key each time, a five-byte packet
// and then `padding_bytes` zero bytes.
[[noreturn]] void run_flooder(std::vector<std::unique_ptr<platform::UdpSocket>>& sockets, uint16_t server_port,
                              int32_t padding_bytes)
{
    const platform::NetAddress server{platform::kLoopbackIpv4, server_port};
    const int32_t width = wire::bits_of(kSlots + 1);
    int32_t key = 0;
    for (int32_t burst = 0; burst < kFloodMaxBursts; ++burst) {
        for (int32_t i = 0; i < kFloodBurst; ++i) {
            wire::BitStream body;
            body.write_sequence(wire::kSequenceStart + 1);
            for (int32_t byte = 0; byte < padding_bytes; ++byte)
                body.write_bits(0, 8);
            wire::BitStream packet;
            if (!wire::build_packet(body, key, 0, width, packet))
                _exit(kPlayerNoSocket);
            key = (key + 1) % wire::kConnectionKeyCount;
            platform::UdpSocket& socket = *sockets[static_cast<size_t>(i % kFloodSockets)];
            (void)socket.send_to(server, packet.data(), packet.byte_length());
        }
        platform::sleep_milliseconds(kFloodBurstMs);
    }
    _exit(0);
}

struct FloodCase {
    const char* what;
    int32_t padding_bytes;
};

class ConnectFloodTest : public ::testing::TestWithParam<FloodCase> {};

TEST_P(ConnectFloodTest, AForgedConnectFloodNeverFillsTheTableAndAPlayerJoinsDuringIt)
{
    const int32_t padding_bytes = GetParam().padding_bytes;
    wire::release_network_clock();
    FixtureSites sites;
    std::unique_ptr<platform::UdpSocket> socket = platform::UdpSocket::open({platform::kLoopbackIpv4, 0});
    ASSERT_TRUE(socket);
    const uint16_t port = socket->local_address().port;
    std::vector<std::unique_ptr<platform::UdpSocket>> flood_sockets;
    std::set<uint16_t> flood_ports;
    for (int32_t i = 0; i < kFloodSockets; ++i) {
        flood_sockets.push_back(platform::UdpSocket::open({platform::kLoopbackIpv4, 0}));
        ASSERT_TRUE(flood_sockets.back());
        flood_ports.insert(flood_sockets.back()->local_address().port);
    }
    // The player starts before the server's threads do, and waits for the word.
    ChildProcess player = fork_child([port](int from_parent, int) -> int {
        char go = 0;
        if (read(from_parent, &go, 1) != 1)
            return kPlayerNeverJoined;
        return join_as_player(flood_settings(core::NetworkMode::client), port, "Alice", kJoinSeconds,
                              [](NetworkSession&, bool joined) { return !joined; });
    });
    ASSERT_GT(player.pid, 0);

    mission::Mission mission;
    auto forged = std::make_unique<ForgedSourcesSocket>(std::move(socket), flood_ports);
    ForgedSourcesSocket* server_socket = forged.get();
    NetworkSession server(flood_settings(core::NetworkMode::hosted_server), &mission);
    ASSERT_TRUE(server.start_server(std::move(forged), SessionWorld::profile("Host"), SessionWorld::mission(),
                                    SessionThreads::none));
    server.set_player_limits(kSlots, kSlots);
    ChildProcess flooder = fork_child(
        [&flood_sockets, port, padding_bytes](int, int) -> int { run_flooder(flood_sockets, port, padding_bytes); });
    ASSERT_GT(flooder.pid, 0);
    flood_sockets.clear();

    const auto in_use = [&server] {
        std::lock_guard<std::recursive_mutex> hold(server.lock());
        return server.peers().in_use_count();
    };
    // Twice as many requests as the table has slots, before the player comes.
    int32_t most_in_use = 0;
    const auto fill_start = std::chrono::steady_clock::now();
    while (server_socket->forged_count() < 2 * kSlots && seconds_since(fill_start) < kFillSeconds) {
        server.run_frame();
        most_in_use = std::max(most_in_use, in_use());
        platform::sleep_milliseconds(kFrameMs);
    }
    const uint32_t forged_before_join = server_socket->forged_count();
    const char go = 1;
    EXPECT_EQ(write(player.to_child, &go, 1), 1);

    int player_exit = -1;
    const auto join_start = std::chrono::steady_clock::now();
    while (player_exit == -1 && seconds_since(join_start) < kJoinSeconds + 5.0) {
        server.run_frame();
        most_in_use = std::max(most_in_use, in_use());
        platform::sleep_milliseconds(kFrameMs);
        player_exit = exit_code_if_ended(player);
    }
    const uint32_t forged_count = server_socket->forged_count();
    end_child(flooder, -1);
    end_child(player, player_exit);
    server.stop(0.0);

    ASSERT_GE(forged_before_join, static_cast<uint32_t>(2 * kSlots)) << "the flood was on before the player came";
    EXPECT_GT(forged_count, forged_before_join) << "and went on while it joined";
    EXPECT_GT(most_in_use, kSlots / 2) << "the flood took slots";
    EXPECT_LT(most_in_use, kSlots) << "a newcomer always found a free slot";
    EXPECT_EQ(player_exit, kPlayerJoined) << GetParam().what;
    EXPECT_EQ(server.mission_side().count(Told::Kind::joined), 2) << "the host and the player, no one forged";
}

INSTANTIATE_TEST_SUITE_P(Requests, ConnectFloodTest,
                         ::testing::Values(FloodCase{"tiny requests, never answered", 0},
                                           FloodCase{"padded requests, each answered", 60}),
                         [](const ::testing::TestParamInfo<FloodCase>& info) {
                             return info.param.padding_bytes == 0 ? std::string("Tiny") : std::string("Padded");
                         });

}  // namespace
}  // namespace zyn::network
