#include "platform/net/memory_link.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <random>
#include <unordered_map>
#include <vector>

namespace zyn::platform {

namespace {

// A datagram's bytes are the first size bytes of its storage, which only
// grows: a datagram put where a longer one lay is copied without the
// storage being cleared or allocated again.
struct Datagram {
    NetAddress from;
    size_t size = 0;
    std::vector<uint8_t> storage;

    [[nodiscard]] std::span<const uint8_t> bytes() const { return {storage.data(), size}; }
    void fill(const NetAddress& sender, std::span<const uint8_t> head, std::span<const uint8_t> body)
    {
        from = sender;
        size = head.size() + body.size();
        if (storage.size() < size) storage.resize(size);
        if (!head.empty()) std::memcpy(storage.data(), head.data(), head.size());
        if (!body.empty()) std::memcpy(storage.data() + head.size(), body.data(), body.size());
    }
};

// The datagrams waiting at an endpoint, oldest first. A ring of slots that
// keep their byte storage: once the ring has seen its traffic, a datagram
// is copied into room it already has, and nothing is allocated per send.
class DatagramRing {
public:
    [[nodiscard]] int32_t size() const { return m_count; }
    [[nodiscard]] bool empty() const { return m_count == 0; }
    [[nodiscard]] const Datagram& front() const { return m_slots[m_head]; }
    void pop_front()
    {
        m_head = m_head + 1 == m_slots.size() ? 0 : m_head + 1;
        --m_count;
    }
    // The datagram of the parts joined, after the others.
    void push_back(const NetAddress& from, std::span<const uint8_t> head, std::span<const uint8_t> body)
    {
        if (static_cast<size_t>(m_count) == m_slots.size()) grow();
        size_t at = m_head + static_cast<size_t>(m_count);
        if (at >= m_slots.size()) at -= m_slots.size();
        m_slots[at].fill(from, head, body);
        ++m_count;
    }

private:
    // Twice the slots, the waiting ones first in order; the free ones keep
    // their storage too.
    void grow()
    {
        std::vector<Datagram> slots(std::max<size_t>(4, m_slots.size() * 2));
        for (size_t i = 0; i < m_slots.size(); ++i) {
            size_t from = m_head + i;
            if (from >= m_slots.size()) from -= m_slots.size();
            slots[i] = std::move(m_slots[from]);
        }
        m_slots.swap(slots);
        m_head = 0;
    }

    std::vector<Datagram> m_slots;
    size_t m_head = 0;
    int32_t m_count = 0;
};

struct Inbox {
    DatagramRing waiting;
    std::vector<Datagram> held;  // delivered after the next datagram that arrives
};

uint64_t address_key(const NetAddress& address) { return (uint64_t{address.ipv4} << 16) | address.port; }

}  // namespace

struct MemoryLink::State {
    std::mutex mutex;
    std::mt19937 random;
    std::map<uint64_t, std::deque<LinkFault>> scripts;  // by destination
    size_t scripted_fates = 0;                           // in all scripts together: none, and no script is looked up
    LinkFaultRates rates;
    // By bound address. Elements stay where they are while others come and
    // go, so an endpoint keeps a pointer to its own inbox.
    std::unordered_map<uint64_t, Inbox> inboxes;
    uint16_t next_port = 49152;
    int64_t sent = 0;
    int64_t dropped = 0;

    explicit State(uint32_t seed) : random(seed) {}

    LinkFault next_fate(const NetAddress& to)
    {
        if (scripted_fates > 0) {
            const auto scripted = scripts.find(address_key(to));
            if (scripted != scripts.end() && !scripted->second.empty()) {
                const LinkFault fate = scripted->second.front();
                scripted->second.pop_front();
                --scripted_fates;
                return fate;
            }
        }
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        if (rates.loss > 0.0 && unit(random) < rates.loss) return LinkFault::drop;
        if (rates.duplication > 0.0 && unit(random) < rates.duplication) return LinkFault::duplicate;
        if (rates.reordering > 0.0 && unit(random) < rates.reordering) return LinkFault::hold;
        return LinkFault::deliver;
    }

    void put(Inbox& inbox, const NetAddress& from, std::span<const uint8_t> head, std::span<const uint8_t> body)
    {
        if (inbox.waiting.size() >= kInboxLimit) {
            ++dropped;
            return;
        }
        inbox.waiting.push_back(from, head, body);
    }

    void put_held(Inbox& inbox)
    {
        if (inbox.held.empty()) return;
        std::vector<Datagram> held;
        held.swap(inbox.held);
        for (const Datagram& late : held) put(inbox, late.from, late.bytes(), {});
    }

    // Caller holds the mutex.
    void send(const NetAddress& from, const NetAddress& to, std::span<const uint8_t> head, std::span<const uint8_t> body)
    {
        ++sent;
        const LinkFault fate = next_fate(to);
        const auto found = inboxes.find(address_key(to));
        if (found == inboxes.end() || fate == LinkFault::drop) {
            ++dropped;
            return;
        }
        Inbox& inbox = found->second;
        if (fate == LinkFault::hold) {
            inbox.held.emplace_back().fill(from, head, body);
            return;
        }
        const int copies = fate == LinkFault::duplicate ? 2 : 1;
        for (int i = 0; i < copies; ++i) put(inbox, from, head, body);
        put_held(inbox);
    }
};

namespace {

class MemoryEndpoint final : public DatagramSocket {
public:
    MemoryEndpoint(std::shared_ptr<MemoryLink::State> state, const NetAddress& address, Inbox& inbox)
        : m_state(std::move(state)), m_address(address), m_inbox(inbox)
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
        return send_parts_to(to, {static_cast<const uint8_t*>(bytes), static_cast<size_t>(byte_count)}, {});
    }

    NetStatus send_parts_to(const NetAddress& to, std::span<const uint8_t> head, std::span<const uint8_t> body) override
    {
        std::lock_guard lock(m_state->mutex);
        m_state->send(m_address, to, head, body);
        return NetStatus::ok;
    }

    ReceivedDatagram receive_from(void* buffer, int32_t capacity) override
    {
        ReceivedDatagram result;
        std::lock_guard lock(m_state->mutex);
        DatagramRing& waiting = m_inbox.waiting;
        if (waiting.empty()) return result;
        const Datagram& datagram = waiting.front();
        const int32_t size = static_cast<int32_t>(datagram.size);
        result.byte_count = std::min(size, std::max(capacity, 0));
        if (result.byte_count > 0) std::memcpy(buffer, datagram.storage.data(), static_cast<size_t>(result.byte_count));
        result.from = datagram.from;
        result.status = size > result.byte_count ? NetStatus::truncated : NetStatus::ok;
        waiting.pop_front();
        return result;
    }

    NetAddress local_address() const override { return m_address; }

private:
    std::shared_ptr<MemoryLink::State> m_state;
    NetAddress m_address;
    Inbox& m_inbox;  // in m_state->inboxes, which holds it until this endpoint closes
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
    const auto [inbox, added] = m_state->inboxes.try_emplace(address_key(bound));
    if (!added) return nullptr;
    return std::make_unique<MemoryEndpoint>(m_state, bound, inbox->second);
}

void MemoryLink::script(const NetAddress& to, std::initializer_list<LinkFault> fates)
{
    std::lock_guard lock(m_state->mutex);
    std::deque<LinkFault>& script = m_state->scripts[address_key(to)];
    script.insert(script.end(), fates.begin(), fates.end());
    m_state->scripted_fates += fates.size();
}

void MemoryLink::set_fault_rates(const LinkFaultRates& rates)
{
    std::lock_guard lock(m_state->mutex);
    m_state->rates = rates;
}

void MemoryLink::release_held()
{
    std::lock_guard lock(m_state->mutex);
    for (auto& [key, inbox] : m_state->inboxes) m_state->put_held(inbox);
}

void MemoryLink::send_from(const NetAddress& from, const NetAddress& to, const void* bytes, int32_t byte_count)
{
    if (byte_count < 0) return;
    std::lock_guard lock(m_state->mutex);
    m_state->send(from, to, {static_cast<const uint8_t*>(bytes), static_cast<size_t>(byte_count)}, {});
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
