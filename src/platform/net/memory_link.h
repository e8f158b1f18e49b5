#pragma once
// An in-memory datagram network for tests: endpoints bound to addresses on
// one link exchange datagrams without the system's sockets, and the link
// loses, duplicates or reorders them, either by a script of fates for the
// next datagrams or at random rates from a seeded generator, so a test of
// the packet layer replays the same faults on every run.

#include <cstdint>
#include <initializer_list>
#include <memory>

#include "platform/net/datagram_socket.h"

namespace zyn::platform {

enum class LinkFault : uint8_t {
    deliver,
    drop,       // lost
    duplicate,  // arrives twice
    hold,       // arrives after the next datagram to the same endpoint (or at release_held)
};

struct LinkFaultRates {
    double loss = 0.0;  // each in [0, 1]; drawn in this order for every datagram
    double duplication = 0.0;
    double reordering = 0.0;
};

class MemoryLink {
public:
    static constexpr int32_t kInboxLimit =
        1024;  // waiting datagrams per endpoint; more are lost, as a full socket buffer loses them

    explicit MemoryLink(uint32_t seed = 1);
    ~MemoryLink();
    MemoryLink(const MemoryLink&) = delete;
    MemoryLink& operator=(const MemoryLink&) = delete;

    // An endpoint bound to the address (port 0 picks a free port); null when
    // the address is taken. Endpoints may outlive the link.
    [[nodiscard]] std::unique_ptr<DatagramSocket> open(const NetAddress& address);

    // Fates of the next datagrams to the address, in order, before the
    // rates apply again.
    void script(const NetAddress& to, std::initializer_list<LinkFault> fates);
    void set_fault_rates(const LinkFaultRates& rates);
    // Every held datagram goes to its endpoint now.
    void release_held();
    // A datagram that claims any sender, as a forged source address would;
    // the fates apply to it like to any other.
    void send_from(const NetAddress& from, const NetAddress& to, const void* bytes, int32_t byte_count);

    [[nodiscard]] int64_t datagrams_sent() const;
    [[nodiscard]] int64_t datagrams_dropped() const;  // lost by a fate, a full inbox or an unknown address

    struct State;

private:
    std::shared_ptr<State> m_state;
};

}  // namespace zyn::platform
