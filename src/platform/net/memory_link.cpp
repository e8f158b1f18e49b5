/*
 * Carries datagrams between endpoints in memory, with scripted or random faults. The link and its
 * endpoints share one State, whose mutex guards the inboxes, scripts, generator and counters. A
 * send picks a fate, looks up the destination's inbox and then drops, holds or queues the
 * datagram; receive_from copies the oldest waiting one out. Opening an endpoint adds its inbox,
 * and destroying it removes the inbox with whatever still lies there.
 */
#include "platform/net/memory_link.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <random>
#include <vector>

#include "platform/net/link_inboxes.h"

namespace zyn::platform {

namespace {

uint64_t address_key(const NetAddress& address) { return (uint64_t{address.ipv4} << 16) | address.port; }

}  // namespace

// Lives until the link and the last endpoint are gone. Its methods do not lock, so their callers
// must hold the mutex.
struct MemoryLink::State {
    std::mutex mutex;
    std::mt19937 random;
    std::map<uint64_t, std::deque<LinkFault>> scripts;  // by destination
    size_t scripted_fates = 0;                          // in all scripts together: none, and no script is looked up
    LinkFaultRates rates;
    LinkInboxTable inboxes;  // by bound address
    uint16_t next_port = 49152;
    int64_t sent = 0;
    int64_t dropped = 0;

    explicit State(uint32_t seed) : random(seed) {}

    // A scripted fate comes first and draws no random number, and neither does a rate of zero.
    // Changing a script or switching a rate on therefore shifts the draws that later datagrams
    // get.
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
        if (rates.loss > 0.0 && unit(random) < rates.loss)
            return LinkFault::drop;
        // Reached only when the loss draw missed: with loss and duplication both at 0.5, about
        // half the datagrams are lost and a quarter arrive twice.
        if (rates.duplication > 0.0 && unit(random) < rates.duplication)
            return LinkFault::duplicate;
        if (rates.reordering > 0.0 && unit(random) < rates.reordering)
            return LinkFault::hold;
        return LinkFault::deliver;
    }

    void put(LinkInbox& inbox, const NetAddress& from, std::span<const uint8_t> head, std::span<const uint8_t> body)
    {
        // The limit is checked for each copy as it arrives: with 1023 waiting, the first copy of a
        // duplicate is queued and the second counts as dropped. Held datagrams do not count until
        // they come through here.
        if (inbox.waiting.size() >= kInboxLimit) {
            ++dropped;
            return;
        }
        inbox.waiting.push_back(from, head, body);
    }

    void put_held(LinkInbox& inbox)
    {
        if (inbox.held.empty())
            return;
        std::vector<LinkDatagram> held;
        held.swap(inbox.held);
        // Late datagrams go through put and not send, so they get no second fate and are not
        // counted as sent again, though a full inbox can still drop them.
        for (const LinkDatagram& late : held)
            put(inbox, late.from, late.bytes(), {});
    }

    // Caller holds the mutex.
    void send(const NetAddress& from, const NetAddress& to, std::span<const uint8_t> head,
              std::span<const uint8_t> body)
    {
        ++sent;
        // The fate is taken before the inbox is known to exist, so a datagram to an unbound
        // address still uses up its scripted fate or random draws.
        const LinkFault fate = next_fate(to);
        LinkInbox* const found = inboxes.find(to);
        if (!found || fate == LinkFault::drop) {
            ++dropped;
            return;
        }
        LinkInbox& inbox = *found;
        // Returns without releasing the ones held earlier, so they pile up: three datagrams with
        // the fates hold, hold and deliver arrive as third, first, second.
        if (fate == LinkFault::hold) {
            inbox.held.emplace_back().fill(from, head, body);
            return;
        }
        const int copies = fate == LinkFault::duplicate ? 2 : 1;
        for (int i = 0; i < copies; ++i)
            put(inbox, from, head, body);
        put_held(inbox);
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
        // Removing an inbox may move others in the table, so it needs the lock. The guard ends
        // before m_state is released, so the mutex is not destroyed while locked.
        std::lock_guard lock(m_state->mutex);
        m_state->inboxes.remove(m_address);
    }

    NetStatus send_to(const NetAddress& to, const void* bytes, int32_t byte_count) override
    {
        if (byte_count < 0)
            return NetStatus::failed;
        return send_parts_to(to, {static_cast<const uint8_t*>(bytes), static_cast<size_t>(byte_count)}, {});
    }

    NetStatus send_parts_to(const NetAddress& to, std::span<const uint8_t> head, std::span<const uint8_t> body) override
    {
        std::lock_guard lock(m_state->mutex);
        m_state->send(m_address, to, head, body);
        // The sender gets ok even when the datagram was dropped; only the link's counters show the
        // loss.
        return NetStatus::ok;
    }

    ReceivedDatagram receive_from(void* buffer, int32_t capacity) override
    {
        ReceivedDatagram result;
        std::lock_guard lock(m_state->mutex);
        LinkInbox* const inbox = m_state->inboxes.find(m_address);  // held by the link until this endpoint closes
        if (!inbox || inbox->waiting.empty())
            return result;
        LinkDatagramRing& waiting = inbox->waiting;
        const LinkDatagram& datagram = waiting.front();
        const int32_t size = static_cast<int32_t>(datagram.size);
        // A negative capacity counts as 0. Reading a 10-byte datagram into 4 bytes stores 4 and
        // reports truncated, and the pop below discards the other 6.
        result.byte_count = std::min(size, std::max(capacity, 0));
        if (result.byte_count > 0)
            std::memcpy(buffer, datagram.storage.data(), static_cast<size_t>(result.byte_count));
        result.from = datagram.from;
        result.status = size > result.byte_count ? NetStatus::truncated : NetStatus::ok;
        waiting.pop_front();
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
            if (!m_state->inboxes.find(bound))
                break;
        }
    }
    if (!m_state->inboxes.add(bound))
        return nullptr;
    return std::make_unique<MemoryEndpoint>(m_state, bound);
}

void MemoryLink::script(const NetAddress& to, std::initializer_list<LinkFault> fates)
{
    std::lock_guard lock(m_state->mutex);
    std::deque<LinkFault>& script = m_state->scripts[address_key(to)];
    // New fates queue behind those still unused for this address, which need not be open yet. The
    // total must grow with them, or next_fate would not look at the scripts.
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
    m_state->inboxes.for_each([this](LinkInbox& inbox) { m_state->put_held(inbox); });
}

void MemoryLink::send_from(const NetAddress& from, const NetAddress& to, const void* bytes, int32_t byte_count)
{
    if (byte_count < 0)
        return;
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
