/*
 * Checks that a socket overriding only the one-buffer send still turns a two-part send into one
 * joined datagram. The fake socket records each send, and the test compares the newest record with
 * the expected bytes, destination and status.
 */
#include "platform/net/datagram_socket.h"

#include <gtest/gtest.h>

#include <vector>

namespace zyn::platform {

namespace {

// A socket with only the one-buffer send, as a wrapper written before the
// two-part send would be: it answers would_block to a datagram of 4 bytes.
class OneBufferSocket final : public DatagramSocket {
public:
    NetStatus send_to(const NetAddress& to, const void* bytes, int32_t byte_count) override
    {
        const auto* first = static_cast<const uint8_t*>(bytes);
        // Copied, so the record outlasts whatever buffer the parts were joined in.
        sent.emplace_back(first, first + byte_count);
        destinations.push_back(to);
        return byte_count == 4 ? NetStatus::would_block : NetStatus::ok;
    }
    ReceivedDatagram receive_from(void*, int32_t) override { return {}; }
    NetAddress local_address() const override { return {}; }

    std::vector<std::vector<uint8_t>> sent;
    std::vector<NetAddress> destinations;
};

TEST(DatagramSocket, PartsGoToASocketWithoutATwoPartSendJoined)
{
    OneBufferSocket socket;
    const uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7};
    const NetAddress to{0x0A000001, 9};
    struct Case {
        size_t head;
        size_t body;
        NetStatus status;
    };
    // The last case joins 1 + 3 into the 4 bytes the fake refuses, so its would_block must come
    // back through the two-part send. In {3, 4} one part has 4 bytes, but the joined 7 are
    // accepted.
    const Case cases[] = {{3, 4, NetStatus::ok},
                          {0, 7, NetStatus::ok},
                          {7, 0, NetStatus::ok},
                          {0, 0, NetStatus::ok},
                          {1, 3, NetStatus::would_block}};
    for (const Case& c : cases) {
        EXPECT_EQ(socket.send_parts_to(to, {bytes, c.head}, {bytes + c.head, c.body}), c.status)
            << c.head << " + " << c.body;
        EXPECT_EQ(socket.sent.back(), std::vector<uint8_t>(bytes, bytes + c.head + c.body))
            << c.head << " + " << c.body;
        EXPECT_EQ(socket.destinations.back(), to);
    }
    EXPECT_EQ(socket.sent.size(), std::size(cases)) << "one datagram each";
}

}  // namespace

}  // namespace zyn::platform
