#pragma once
// A server table on the in-memory link, its host in slot 0, and a raw
// endpoint beside it that sends packets written by hand and receives what
// the server sends it.

#include <memory>

#include "platform/net/memory_link.h"
#include "wire/link_ends.h"
#include "wire/network_clock_fixture.h"

namespace zyn::wire {

class ServerEndTest : public NetworkClockTest {
protected:
    static constexpr platform::NetAddress kServer{0x0A000001, 7240};
    static constexpr platform::NetAddress kSender{0x0A000002, 4000};

    void SetUp() override
    {
        NetworkClockTest::SetUp();
        drive_network_clock(500.0);
        server_end.attach(link.open(kServer));
        server_end.start(8);
        sender = link.open(kSender);
    }

    platform::MemoryLink link;
    TestServer server_end;
    std::unique_ptr<platform::DatagramSocket> sender;
};

}  // namespace zyn::wire
