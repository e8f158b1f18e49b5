#include "platform/net/memory_link.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <random>
#include <vector>

namespace zyn::platform {

namespace {

struct Datagram {
    NetAddress from;
    std::vector<uint8_t> bytes;
};

struct Inbox {
    std::deque<Datagram> waiting;
    std::vector<Datagram> held;  // delivered after the next datagram that arrives
};

uint64_t address_key(const NetAddress& address) { return (uint64_t{address.ipv4} << 16) | address.port; }

}  // namespace

struct MemoryLink::State {
    std::mutex mutex;
    std::mt19937 random;
    std::map<uint64_t, std::deque<LinkFault>> scripts;  // by destination
    LinkFaultRates rates;
    std::map<uint64_t, Inbox> inboxes;  // by bound address
    uint16_t next_port = 49152;
    int64_t sent = 0;
    int64_t dropped = 0;

    explicit State(uint32_t seed) : random(seed) {}

    LinkFault next_fate(const NetAddress& to)
    {
        const auto scripted = scripts.find(address_key(to));
        if (scripted != scripts.end() && !scripted->second.empty()) {
            const LinkFault fate = scripted->second.front();
            scripted->second.pop_front();
            return fate;
        }
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        if (rates.loss > 0.0 && unit(random) < rates.loss) return LinkFault::drop;
        if (rates.duplication > 0.0 && unit(random) < rates.duplication) return LinkFault::duplicate;
        if (rates.reordering > 0.0 && unit(random) < rates.reordering) return LinkFault::hold;
        return LinkFault::deliver;
    }

    void put(Inbox& inbox, Datagram datagram)
    {
        if (static_cast<int32_t>(inbox.waiting.size()) >= kInboxLimit) {
            ++dropped;
            return;
        }
        inbox.waiting.push_back(std::move(datagram));
    }

    void deliver(Inbox& inbox, Datagram datagram, int copies)
    {
        for (int i = 1; i < copies; ++i) put(inbox, datagram);
        put(inbox, std::move(datagram));
        std::vector<Datagram> held;
        held.swap(inbox.held);
        for (Datagram& late : held) put(inbox, std::move(late));
    }

    // Caller holds the mutex.
    void send(const NetAddress& from, const NetAddress& to, const void* bytes, int32_t byte_count)
    {
        ++sent;
        const LinkFault fate = next_fate(to);
        const auto found = inboxes.find(address_key(to));
        if (found == inboxes.end() || fate == LinkFault::drop) {
            ++dropped;
            return;
        }
        Datagram datagram{from, std::vector<uint8_t>(static_cast<const uint8_t*>(bytes),
                                                     static_cast<const uint8_t*>(bytes) + byte_count)};
        if (fate == LinkFault::hold) found->second.held.push_back(std::move(datagram));
        else deliver(found->second, std::move(datagram), fate == LinkFault::duplicate ? 2 : 1);
    }
};

namespace {

class MemoryEndpoint final : public DatagramSocket {
public:
    MemoryEndpoint(std::shared_ptr<MemoryLink::State> state, const NetAddress& address)
        : m_state(std::move(state)), m_address(address)
    {
    }
    ~MemoryEndpoint() override
    {
        std::lock_guard lock(m_state->mutex);
        m_state->inboxes.erase(address_key(m_address));
    }

    NetStatus send_to(const NetAddress& to, const void* bytes, int32_t byte_count) override
    {
        if (byte_count < 0) return NetStatus::failed;
        std::lock_guard lock(m_state->mutex);
        m_state->send(m_address, to, bytes, byte_count);
        return NetStatus::ok;
    }

    ReceivedDatagram receive_from(void* buffer, int32_t capacity) override
    {
        ReceivedDatagram result;
        std::lock_guard lock(m_state->mutex);
        Inbox& inbox = m_state->inboxes[address_key(m_address)];
        if (inbox.waiting.empty()) return result;
        Datagram datagram = std::move(inbox.waiting.front());
        inbox.waiting.pop_front();
        const int32_t size = static_cast<int32_t>(datagram.bytes.size());
        result.byte_count = std::min(size, std::max(capacity, 0));
        if (result.byte_count > 0) std::memcpy(buffer, datagram.bytes.data(), static_cast<size_t>(result.byte_count));
        result.from = datagram.from;
        result.status = size > result.byte_count ? NetStatus::truncated : NetStatus::ok;
        return result;
    }

    NetAddress local_address() const override { return m_address; }

private:
    std::shared_ptr<MemoryLink::State> m_state;
    NetAddress m_address;
};

}  // namespace

MemoryLink::MemoryLink(uint32_t seed) : m_state(std::make_shared<State>(seed)) {}

MemoryLink::~MemoryLink() = default;

std::unique_ptr<DatagramSocket> MemoryLink::open(const NetAddress& address)
{
    std::lock_guard lock(m_state->mutex);
    NetAddress bound = address;
    if (bound.port == 0) {
        // Ephemeral ports, skipping the ones in use on this address.
        for (int tries = 0; tries < 16384; ++tries) {
            bound.port = m_state->next_port;
            m_state->next_port = m_state->next_port == 65535 ? 49152 : static_cast<uint16_t>(m_state->next_port + 1);
            if (!m_state->inboxes.contains(address_key(bound))) break;
        }
    }
    if (!m_state->inboxes.try_emplace(address_key(bound)).second) return nullptr;
    return std::make_unique<MemoryEndpoint>(m_state, bound);
}

void MemoryLink::script(const NetAddress& to, std::initializer_list<LinkFault> fates)
{
    std::lock_guard lock(m_state->mutex);
    std::deque<LinkFault>& script = m_state->scripts[address_key(to)];
    script.insert(script.end(), fates.begin(), fates.end());
}

void MemoryLink::set_fault_rates(const LinkFaultRates& rates)
{
    std::lock_guard lock(m_state->mutex);
    m_state->rates = rates;
}

void MemoryLink::release_held()
{
    std::lock_guard lock(m_state->mutex);
    for (auto& [key, inbox] : m_state->inboxes) {
        std::vector<Datagram> held;
        held.swap(inbox.held);
        for (Datagram& datagram : held) m_state->put(inbox, std::move(datagram));
    }
}

void MemoryLink::send_from(const NetAddress& from, const NetAddress& to, const void* bytes, int32_t byte_count)
{
    if (byte_count < 0) return;
    std::lock_guard lock(m_state->mutex);
    m_state->send(from, to, bytes, byte_count);
}

int64_t MemoryLink::datagrams_sent() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->sent;
}

int64_t MemoryLink::datagrams_dropped() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->dropped;
}

}  // namespace zyn::platform
