/*
 * Exercises an in-memory datagram link between sockets opened on invented addresses, with faults
 * scripted per destination or drawn from seeded rates. Several tests send numbered one-byte
 * datagrams from one socket and drain the other, so a single list shows loss, duplication and
 * order together. The rest compare whole datagrams of random length with a record of what was
 * sent, and check binding, forged senders and the inbox limit.
 */
#include "platform/net/memory_link.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace zyn::platform {

namespace {

const platform::NetAddress kA{0x0A000001, 1000};
const platform::NetAddress kB{0x0A000002, 2000};

// The first byte of every waiting datagram, in arrival order.
std::vector<int> drain(platform::DatagramSocket& socket)
{
    std::vector<int> firsts;
    uint8_t buffer[16];
    // Only would_block ends the loop, so an empty inbox gives an empty list. The first byte is
    // taken without a look at byte_count, so the datagrams drained must hold at least one byte.
    for (;;) {
        const platform::ReceivedDatagram datagram = socket.receive_from(buffer, sizeof buffer);
        if (datagram.status == platform::NetStatus::would_block)
            return firsts;
        firsts.push_back(buffer[0]);
    }
}

// Both ends of the range are sent, and the numbers must fit a byte. A send answers ok even when
// the link loses the datagram; losses show only in what arrives and in the drop counter.
void send_numbered(platform::DatagramSocket& from, const platform::NetAddress& to, int first, int last)
{
    for (int i = first; i <= last; ++i) {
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
    link.script(kB, {platform::LinkFault::deliver, platform::LinkFault::drop, platform::LinkFault::duplicate,
                     platform::LinkFault::hold, platform::LinkFault::deliver});
    send_numbered(*a, kB, 1, 6);
    // 1 arrives, 2 is dropped, 3 comes twice, and 4 is held until 5 has overtaken it. By 6 the
    // script is used up, and with no fault rates set it is simply delivered.
    EXPECT_EQ(drain(*b), (std::vector<int>{1, 3, 3, 5, 4, 6}));
    EXPECT_EQ(link.datagrams_sent(), 6);
    EXPECT_EQ(link.datagrams_dropped(), 1);
    EXPECT_TRUE(drain(*a).empty()) << "scripts are per destination";
}

TEST(MemoryLink, ScriptsAreKeptPerDestinationWhateverTheOrderOfSends)
{
    platform::MemoryLink link;
    auto a = link.open(kA);
    auto b = link.open(kB);
    const platform::NetAddress unbound{0x0A000009, 9};
    link.script(kB, {platform::LinkFault::drop, platform::LinkFault::duplicate});
    link.script(kA, {platform::LinkFault::drop});
    link.script(unbound, {platform::LinkFault::deliver, platform::LinkFault::drop});
    // A second script for an address is added behind the first instead of replacing it: 2 is
    // dropped, 6 duplicated, 7 dropped by this entry, and 8 finds the script empty.
    link.script(kB, {platform::LinkFault::drop});
    send_numbered(*b, kA, 1, 1);       // dropped by A's script
    send_numbered(*a, kB, 2, 2);       // dropped
    send_numbered(*a, unbound, 3, 4);  // lost either way, using up that address's script
    send_numbered(*b, kA, 5, 5);
    send_numbered(*a, kB, 6, 8);  // duplicated, dropped, then the rates' fate
    EXPECT_EQ(drain(*a), (std::vector<int>{5}));
    EXPECT_EQ(drain(*b), (std::vector<int>{6, 6, 8}));
    auto late = link.open(unbound);
    send_numbered(*a, unbound, 9, 9);
    EXPECT_EQ(drain(*late), (std::vector<int>{9})) << "the sends to the address while it was unbound used its script";
    // The five are 1, 2, 3, 4 and 7. Datagram 3 counts although its scripted fate was deliver,
    // because no socket was open at its destination.
    EXPECT_EQ(link.datagrams_dropped(), 5);
}

// Bursts of sends between partial drains make the inbox's ring wrap and
// grow, and its slots take datagrams longer and shorter than the ones
// they held before.
TEST(MemoryLink, DatagramsArriveWholeAndInOrderThroughEveryBurst)
{
    platform::MemoryLink link;
    auto a = link.open(kA);
    auto b = link.open(kB);
    std::mt19937 random(5);
    // Every datagram sent, in order and never erased; next is the index of the oldest one not yet
    // received, so waiting.size() - next are still in the inbox.
    std::vector<std::vector<uint8_t>> waiting;
    size_t next = 0;
    const auto receive_one = [&](int32_t capacity) {
        // The extra byte makes buffer[kept] exist even when the datagram fills the whole capacity,
        // so the check for writes past the end has a byte to look at.
        std::vector<uint8_t> buffer(static_cast<size_t>(capacity) + 1, 0xEE);
        const platform::ReceivedDatagram datagram = b->receive_from(buffer.data(), capacity);
        const std::vector<uint8_t>& expected = waiting[next++];
        const size_t kept = std::min(expected.size(), static_cast<size_t>(capacity));
        // A datagram of 1500 bytes read with a capacity of 100 keeps 100 and reports truncated.
        // The rest is gone, and the next receive must give the following datagram.
        ASSERT_EQ(datagram.status, expected.size() > kept ? platform::NetStatus::truncated : platform::NetStatus::ok);
        ASSERT_EQ(datagram.byte_count, static_cast<int32_t>(kept));
        ASSERT_EQ(datagram.from, kA);
        ASSERT_EQ(std::memcmp(buffer.data(), expected.data(), kept), 0);
        ASSERT_EQ(buffer[kept], 0xEE) << "nothing past the datagram is written";
    };
    for (int32_t burst = 0; burst < 60; ++burst) {
        // Keeps each burst within the free places of the inbox. An overflow would lose datagrams,
        // and the record would no longer match what arrives.
        const int32_t room = platform::MemoryLink::kInboxLimit - static_cast<int32_t>(waiting.size() - next);
        const int32_t sends = std::min(static_cast<int32_t>(random() % 300), room);
        for (int32_t i = 0; i < sends; ++i) {
            std::vector<uint8_t>& datagram = waiting.emplace_back(random() % 1600);
            for (uint8_t& byte : datagram)
                byte = static_cast<uint8_t>(random());
            // The cut may fall at either end, so the head or the body can be empty. Lengths run
            // from 0 to 1599, so empty datagrams are sent too.
            const size_t head = datagram.empty() ? 0 : random() % (datagram.size() + 1);
            if (i % 3 == 0) {
                ASSERT_EQ(a->send_to(kB, datagram.data(), static_cast<int32_t>(datagram.size())),
                          platform::NetStatus::ok);
            } else {
                ASSERT_EQ(a->send_parts_to(kB, {datagram.data(), head},
                                           {datagram.data() + head, datagram.size() - head}),
                          platform::NetStatus::ok);
            }
        }
        // Takes none, a third, two thirds or all of what waits: with 90 waiting, 0, 30, 60 or 90.
        // The leftovers are what later bursts pile up on.
        const size_t drains = (waiting.size() - next) * (random() % 4) / 3;
        for (size_t i = 0; i < drains && next < waiting.size(); ++i)
            receive_one(i % 7 == 0 ? 100 : 4096);
    }
    while (next < waiting.size())
        receive_one(4096);
    uint8_t buffer[4];
    EXPECT_EQ(b->receive_from(buffer, sizeof buffer).status, platform::NetStatus::would_block);
    EXPECT_EQ(link.datagrams_dropped(), 0);
}

TEST(MemoryLink, HeldDatagramsArriveOnRelease)
{
    platform::MemoryLink link;
    auto a = link.open(kA);
    auto b = link.open(kB);
    link.script(kB, {platform::LinkFault::hold});
    send_numbered(*a, kB, 1, 1);
    // Nothing is sent after the held datagram to overtake it, so it stays back until release_held.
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
        // Datagrams still held must be let go before the drain, or they would be missing from the
        // count.
        link.release_held();
        run = drain(*b);
    }
    EXPECT_EQ(runs[0], runs[1]);
    // Only duplicates can lift the count above the 200 sent, and only drops can lower it once the
    // held ones are released. The bounds are wide because the fates are drawn.
    EXPECT_LT(runs[0].size(), 200u + 60u);
    EXPECT_GT(runs[0].size(), 100u);
}

TEST(MemoryLink, AddressesAreBoundOnceAndForgedSendersArrive)
{
    platform::MemoryLink link;
    auto a = link.open(kA);
    EXPECT_FALSE(link.open(kA));
    // Port 0 asks the link to pick a port, which local_address then reports.
    auto any = link.open(platform::NetAddress{0x0A000003, 0});
    ASSERT_TRUE(any);
    EXPECT_NE(any->local_address().port, 0);
    const uint8_t byte = 9;
    // No socket is open at the sender's address; the receiver sees the address given here.
    link.send_from(platform::NetAddress{0x01020304, 5}, kA, &byte, 1);
    uint8_t buffer[4];
    const platform::ReceivedDatagram datagram = a->receive_from(buffer, sizeof buffer);
    EXPECT_EQ(datagram.status, platform::NetStatus::ok);
    EXPECT_EQ(datagram.from, (platform::NetAddress{0x01020304, 5}));
    a.reset();
    EXPECT_TRUE(link.open(kA)) << "a closed endpoint frees its address";
}

TEST(MemoryLink, AFullInboxLosesTheRest)
{
    platform::MemoryLink link;
    auto a = link.open(kA);
    auto b = link.open(kB);
    const uint8_t byte = 1;
    for (int i = 0; i < platform::MemoryLink::kInboxLimit + 10; ++i)
        ASSERT_EQ(a->send_to(kB, &byte, 1), platform::NetStatus::ok);
    // The ten sends over the limit also answered ok, so only the drop counter tells of them.
    EXPECT_EQ(static_cast<int>(drain(*b).size()), platform::MemoryLink::kInboxLimit);
    EXPECT_EQ(link.datagrams_dropped(), 10);
}

}  // namespace

}  // namespace zyn::platform
