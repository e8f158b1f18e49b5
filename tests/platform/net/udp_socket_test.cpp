/*
 * Runs real UDP sockets against each other on loopback, and checks the address text functions and
 * the system's random bytes. Sockets reach each other through the address each reports after
 * opening. Receives do not wait and are not retried, so a datagram is expected to be ready once
 * its send has returned.
 */
#include "platform/net/udp_socket.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/net/net_address.h"
#include "platform/net/system_random.h"

namespace zyn::platform {

namespace {

// Port 0 lets the system choose a free port, so the tests depend on no fixed one.
const platform::NetAddress kLoopbackAnyPort{platform::kLoopbackIpv4, 0};

TEST(NetAddress, ParsesAndFormatsDottedText)
{
    struct Case {
        const char* text;
        bool valid;
        uint32_t ipv4;
    };
    // Text must have exactly four parts with nothing after them, and the first part lands in the
    // highest byte. A leading zero is accepted in 01, yet 0004 is refused although its value would
    // fit a byte.
    const Case cases[] = {
        {"127.0.0.1", true, 0x7F000001}, {"0.0.0.0", true, 0},    {"255.255.255.255", true, 0xFFFFFFFF},
        {"10.1.2.300", false, 0},        {"1.2.3", false, 0},     {"1.2.3.4.5", false, 0},
        {"1.2.3.4 ", false, 0},          {"", false, 0},          {"a.b.c.d", false, 0},
        {"01.2.3.4", true, 0x01020304},  {"1.2.3.0004", false, 0}};
    for (const Case& c : cases) {
        // A value no case expects, which shows that a refused text leaves the output untouched.
        // Starting from 0 would hide a parser that clears it.
        uint32_t ipv4 = 0xDEADBEEF;
        EXPECT_EQ(platform::parse_ipv4(c.text, ipv4), c.valid) << c.text;
        EXPECT_EQ(ipv4, c.valid ? c.ipv4 : 0xDEADBEEF) << c.text;
    }
    char text[platform::kNetAddressTextSize];
    // The bytes C0, A8, 01 and 64 are 192, 168, 1 and 100, highest first.
    platform::format_net_address({0xC0A80164, 7240}, text);
    EXPECT_STREQ(text, "192.168.1.100:7240");
    EXPECT_EQ((platform::NetAddress{0xC0A80164, 1}).first_byte(), 192);
}

TEST(UdpSocket, ExchangesDatagramsOnLoopbackWithoutBlocking)
{
    auto a = platform::UdpSocket::open(kLoopbackAnyPort);
    auto b = platform::UdpSocket::open(kLoopbackAnyPort);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->local_address().port, 0);
    EXPECT_EQ(a->local_address().ipv4, platform::kLoopbackIpv4);

    uint8_t buffer[64];
    // Nothing has been sent yet, so a socket that blocked would hang here.
    EXPECT_EQ(b->receive_from(buffer, sizeof buffer).status, platform::NetStatus::would_block);

    const char message[] = "ping";
    ASSERT_EQ(a->send_to(b->local_address(), message, 4), platform::NetStatus::ok);
    // An empty datagram is still a datagram: it must arrive as ok with a count of 0, distinct from
    // the would_block of an empty queue.
    ASSERT_EQ(a->send_to(b->local_address(), message, 0), platform::NetStatus::ok);
    const platform::ReceivedDatagram first = b->receive_from(buffer, sizeof buffer);
    ASSERT_EQ(first.status, platform::NetStatus::ok);
    EXPECT_EQ(first.byte_count, 4);
    EXPECT_EQ(std::memcmp(buffer, "ping", 4), 0);
    EXPECT_EQ(first.from, a->local_address());
    const platform::ReceivedDatagram empty = b->receive_from(buffer, sizeof buffer);
    EXPECT_EQ(empty.status, platform::NetStatus::ok);
    EXPECT_EQ(empty.byte_count, 0);
    EXPECT_EQ(b->receive_from(buffer, sizeof buffer).status, platform::NetStatus::would_block);
}

TEST(UdpSocket, ADatagramSentInPartsArrivesAsThePartsJoined)
{
    auto a = platform::UdpSocket::open(kLoopbackAnyPort);
    auto b = platform::UdpSocket::open(kLoopbackAnyPort);
    ASSERT_TRUE(a && b);
    struct Case {
        size_t head;
        size_t body;
    };
    // The largest case joins to 2047 bytes, the full length of the source vector; a longer one
    // needs a longer vector.
    const Case cases[] = {{0, 0}, {3, 0}, {0, 5}, {4, 1400}, {7, 2040}};
    std::vector<uint8_t> bytes(2047);
    // The pattern starts 5, 18, 31 and repeats only after 256 bytes, so swapped or shifted parts
    // show up in the comparison.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 13 + 5);
    for (const Case& c : cases) {
        const std::span<const uint8_t> head(bytes.data(), c.head);
        const std::span<const uint8_t> body(bytes.data() + c.head, c.body);
        ASSERT_EQ(a->send_parts_to(b->local_address(), head, body), platform::NetStatus::ok);
        uint8_t buffer[4096];
        const platform::ReceivedDatagram datagram = b->receive_from(buffer, sizeof buffer);
        ASSERT_EQ(datagram.status, platform::NetStatus::ok) << c.head << " + " << c.body;
        ASSERT_EQ(datagram.byte_count, static_cast<int32_t>(c.head + c.body));
        EXPECT_EQ(std::memcmp(buffer, bytes.data(), c.head + c.body), 0) << c.head << " + " << c.body;
        EXPECT_EQ(datagram.from, a->local_address());
    }
}

TEST(UdpSocket, ReportsATruncatedDatagram)
{
    auto a = platform::UdpSocket::open(kLoopbackAnyPort);
    auto b = platform::UdpSocket::open(kLoopbackAnyPort);
    ASSERT_TRUE(a && b);
    const std::string long_message(100, 'x');
    ASSERT_EQ(a->send_to(b->local_address(), long_message.data(), 100), platform::NetStatus::ok);
    uint8_t buffer[10];
    const platform::ReceivedDatagram datagram = b->receive_from(buffer, sizeof buffer);
    // The count is the 10 bytes kept, not the 100 sent; the status alone tells that some were cut
    // off.
    EXPECT_EQ(datagram.status, platform::NetStatus::truncated);
    EXPECT_EQ(datagram.byte_count, 10);
}

TEST(UdpSocket, ABoundPortCannotBeBoundTwiceAndOptionsApply)
{
    auto a = platform::UdpSocket::open(kLoopbackAnyPort);
    ASSERT_TRUE(a);
    // The address now carries the port the system chose, and a must stay open for the second bind
    // to clash.
    EXPECT_FALSE(platform::UdpSocket::open(a->local_address()));
    EXPECT_TRUE(a->set_broadcast(true));
    EXPECT_TRUE(a->set_receive_buffer_size(262144));
    EXPECT_TRUE(a->set_send_buffer_size(262144));
    EXPECT_FALSE(a->set_send_buffer_size(-1));
}

TEST(SystemRandom, FillsBuffersThatDiffer)
{
    uint8_t first[32] = {};
    uint8_t second[32] = {};
    ASSERT_TRUE(platform::fill_system_random(first, sizeof first));
    ASSERT_TRUE(platform::fill_system_random(second, sizeof second));
    // Both buffers start as zeros, so a fill that reports success but writes nothing fails here.
    // Two honest fills of 32 bytes matching by chance is practically impossible.
    EXPECT_NE(std::memcmp(first, second, sizeof first), 0);
    EXPECT_TRUE(platform::fill_system_random(first, 0));
}

}  // namespace

}  // namespace zyn::platform
