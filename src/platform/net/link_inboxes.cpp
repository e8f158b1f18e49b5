/*
 * Keeps datagrams waiting in memory and finds the inbox that belongs to an address. A ring copies
 * each datagram into a slot whose storage is reused, and a hash table with linear probing leads
 * from an address key to its inbox. Ring and table both at least double when they need room. The
 * table must keep a free entry, since a probe ends only at its key or at a gap.
 */
#include "platform/net/link_inboxes.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace zyn::platform {

namespace {

constexpr size_t kFirstEntries = 16;
constexpr uint64_t kHashFactor = 0x9E3779B97F4A7C15ull;  // 2^64 over the golden ratio: spreads neighbouring addresses

uint64_t key_of(const NetAddress& address) { return (uint64_t{address.ipv4} << 16) | address.port; }

}  // namespace

void LinkDatagram::fill(const NetAddress& sender, std::span<const uint8_t> head, std::span<const uint8_t> body)
{
    from = sender;
    size = head.size() + body.size();
    if (storage.size() < size)
        storage.resize(size);
    if (!head.empty())
        std::memcpy(storage.data(), head.data(), head.size());
    if (!body.empty())
        std::memcpy(storage.data() + head.size(), body.data(), body.size());
}

void LinkDatagramRing::pop_front()
{
    // The ring must not be empty, as nothing here checks it. The slot keeps its storage for a
    // later push.
    m_head = m_head + 1 == m_slots.size() ? 0 : m_head + 1;
    --m_count;
}

void LinkDatagramRing::push_back(const NetAddress& from, std::span<const uint8_t> head, std::span<const uint8_t> body)
{
    if (static_cast<size_t>(m_count) == m_slots.size())
        grow();
    // With 4 slots, the head at 3 and 2 waiting, at is 5 and wraps to slot 1.
    size_t at = m_head + static_cast<size_t>(m_count);
    if (at >= m_slots.size())
        at -= m_slots.size();
    m_slots[at].fill(from, head, body);
    ++m_count;
}

// Twice the slots, the waiting ones first in order; the free ones keep
// their storage too.
void LinkDatagramRing::grow()
{
    std::vector<LinkDatagram> slots(std::max<size_t>(4, m_slots.size() * 2));
    for (size_t i = 0; i < m_slots.size(); ++i) {
        size_t from = m_head + i;
        if (from >= m_slots.size())
            from -= m_slots.size();
        slots[i] = std::move(m_slots[from]);
    }
    m_slots.swap(slots);
    m_head = 0;
}

// The top bits of the product pick the entry: 16 entries give a shift of 60, which leaves 0 to 15.
// Shifting by 64 is undefined, so the table must have entries before this is called.
size_t LinkInboxTable::home_of(uint64_t key) const { return static_cast<size_t>((key * kHashFactor) >> m_shift); }

// Linear probing: the key lies between its home and the first free entry.
size_t LinkInboxTable::index_of(uint64_t key) const
{
    const size_t mask = m_entries.size() - 1;
    size_t at = home_of(key);
    while (m_entries[at].key != kFreeKey && m_entries[at].key != key)
        at = (at + 1) & mask;
    return at;
}

LinkInbox* LinkInboxTable::find(const NetAddress& address)
{
    if (m_count == 0)
        return nullptr;
    Entry& entry = m_entries[index_of(key_of(address))];
    return entry.key != kFreeKey ? &entry.inbox : nullptr;
}

LinkInbox* LinkInboxTable::add(const NetAddress& address)
{
    // Growing comes before the probe, since it moves the entries. With 16 entries, the ninth inbox
    // makes it 32.
    if (2 * (m_count + 1) > m_entries.size())
        grow();
    const uint64_t key = key_of(address);
    Entry& entry = m_entries[index_of(key)];
    if (entry.key != kFreeKey)
        return nullptr;
    entry.key = key;
    entry.inbox = LinkInbox{};
    ++m_count;
    return &entry.inbox;
}

// The entries after the freed one move back where their probe would now
// stop short of them, so that no probe meets a gap before its key.
void LinkInboxTable::remove(const NetAddress& address)
{
    if (m_count == 0)
        return;
    const size_t mask = m_entries.size() - 1;
    size_t gap = index_of(key_of(address));
    if (m_entries[gap].key == kFreeKey)
        return;
    --m_count;
    for (size_t at = (gap + 1) & mask; m_entries[at].key != kFreeKey; at = (at + 1) & mask) {
        const size_t home = home_of(m_entries[at].key);
        // The entry moves only if the gap lies on its way from home. With the gap at 5, an entry
        // at 7 with home 4 moves (3 >= 2), while one with home 6 stays (1 < 2).
        if (((at - home) & mask) >= ((at - gap) & mask)) {
            m_entries[gap] = std::move(m_entries[at]);
            gap = at;
        }
    }
    m_entries[gap].key = kFreeKey;
    // Moving an inbox out leaves its head and count behind, so the freed entry is reset whole.
    m_entries[gap].inbox = LinkInbox{};
}

void LinkInboxTable::grow()
{
    std::vector<Entry> old;
    old.swap(m_entries);
    m_entries.resize(std::max(kFirstEntries, old.size() * 2));
    // 32 entries give 59. The shift must be set before index_of places the old entries.
    m_shift = 64 - std::countr_zero(m_entries.size());
    for (Entry& entry : old)
        if (entry.key != kFreeKey)
            m_entries[index_of(entry.key)] = std::move(entry);
}

}  // namespace zyn::platform
