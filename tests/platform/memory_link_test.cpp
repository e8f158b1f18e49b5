/*
 * Checks a datagram network held in memory, where sockets opened on one link exchange packets and
 * the link can lose, duplicate or delay them. Faults come from a script for a destination or from
 * seeded rates, and delayed packets can be released by hand. Most tests send numbered one-byte
 * datagrams and compare the numbers that arrive, so loss, repetition and order can be read from
 * one list.
 */
#include "platform/net/memory_link.h"

#include <gtest/gtest.h>

#include <vector>

namespace zyn::platform {

namespace {

const platform::NetAddress kA{0x0A000001, 1000};
const platform::NetAddress kB{0x0A000002, 2000};

// The first byte of every waiting datagram, in arrival order.
std::vector<int> drain(platform::DatagramSocket& socket)
{
    // Receiving removes a datagram, and would_block marks the empty inbox, so a second drain
    // returns only what arrived in between.
    std::vector<int> firsts;
    uint8_t buffer[16];
    for (;;) {
        const platform::ReceivedDatagram datagram = socket.receive_from(buffer, sizeof buffer);
        if (datagram.status == platform::NetStatus::would_block) return firsts;
        firsts.push_back(buffer[0]);
    }
}

void send_numbered(platform::DatagramSocket& from, const platform::NetAddress& to, int first, int last)
{
    for (int i = first; i <= last; ++i) {
        // The number has to fit in one byte to come back unchanged; the tests go up to 200.
        const uint8_t byte = static_cast<uint8_t>(i);
        ASSERT_EQ(from.send_to(to, &byte, 1), platform::NetStatus::ok);
    }
}

TEST(MemoryLink, ScriptedFatesLoseDuplicateAndReorder)
{
    platform::MemoryLink link;
    auto a = link.open(kA);
    auto b = link.open(kB);
    ASSERT_TRUE(a && b);
    // Traced for 1 to 6: 1 arrives, 2 is lost, 3 arrives twice, 4 waits until 5 has passed it, and
    // 6 is beyond the script and arrives normally. The copy of 3 does not count as sent, so the
    // total stays 6.
    link.script(kB, {platform::LinkFault::deliver, platform::LinkFault::drop, platform::LinkFault::duplicate,
                     platform::LinkFault::hold, platform::LinkFault::deliver});
    send_numbered(*a, kB, 1, 6);
    EXPECT_EQ(drain(*b), (std::vector<int>{1, 3, 3, 5, 4, 6}));
    EXPECT_EQ(link.datagrams_sent(), 6);
    EXPECT_EQ(link.datagrams_dropped(), 1);
    EXPECT_TRUE(drain(*a).empty()) << "scripts are per destination";
}

TEST(MemoryLink, HeldDatagramsArriveOnRelease)
{
    platform::MemoryLink link;
    auto a = link.open(kA);
    auto b = link.open(kB);
    link.script(kB, {platform::LinkFault::hold});
    send_numbered(*a, kB, 1, 1);
    EXPECT_TRUE(drain(*b).empty());
    link.release_held();
    EXPECT_EQ(drain(*b), (std::vector<int>{1}));
}

TEST(MemoryLink, RatesFollowTheSeed)
{
    std::vector<int> runs[2];
    for (std::vector<int>& run : runs) {
        platform::MemoryLink link(42);
        auto a = link.open(kA);
        auto b = link.open(kB);
        link.set_fault_rates({0.3, 0.2, 0.2});
        send_numbered(*a, kB, 1, 200);
        link.release_held();
        run = drain(*b);
    }
    // Equal seeds must give the same losses, copies and order. The size limits below are loose and
    // only catch rates that are far off.
    EXPECT_EQ(runs[0], runs[1]);
    EXPECT_LT(runs[0].size(), 200u + 60u);
    EXPECT_GT(runs[0].size(), 100u);
}

TEST(MemoryLink, AddressesAreBoundOnceAndForgedSendersArrive)
{
    platform::MemoryLink link;
    auto a = link.open(kA);
    EXPECT_FALSE(link.open(kA));
    // Port 0 asks the link to choose a port, which the socket then reports as its local address.
    auto any = link.open(platform::NetAddress{0x0A000003, 0});
    ASSERT_TRUE(any);
    EXPECT_NE(any->local_address().port, 0);
    const uint8_t byte = 9;
    link.send_from(platform::NetAddress{0x01020304, 5}, kA, &byte, 1);
    uint8_t buffer[4];
    const platform::ReceivedDatagram datagram = a->receive_from(buffer, sizeof buffer);
    EXPECT_EQ(datagram.status, platform::NetStatus::ok);
    EXPECT_EQ(datagram.from, (platform::NetAddress{0x01020304, 5}));
    // Destroying the socket is what closes the endpoint, so the address can be opened again
    // afterwards.
    a.reset();
    EXPECT_TRUE(link.open(kA)) << "a closed endpoint frees its address";
}

TEST(MemoryLink, AFullInboxLosesTheRest)
{
    platform::MemoryLink link;
    auto a = link.open(kA);
    auto b = link.open(kB);
    const uint8_t byte = 1;
    // The sender gets ok even for the ten datagrams that find the inbox full. Their loss shows
    // only in the link's count, as with a real datagram network.
    for (int i = 0; i < platform::MemoryLink::kInboxLimit + 10; ++i) ASSERT_EQ(a->send_to(kB, &byte, 1), platform::NetStatus::ok);
    EXPECT_EQ(static_cast<int>(drain(*b).size()), platform::MemoryLink::kInboxLimit);
    EXPECT_EQ(link.datagrams_dropped(), 10);
}

}  // namespace

}  // namespace zyn::platform
