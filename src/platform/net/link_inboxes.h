#pragma once
// The inboxes of the in-memory link (memory_link.h): the datagrams waiting
// at each bound address, and the table that finds an address's inbox.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/net/net_address.h"

namespace zyn::platform {

// A datagram's bytes are the first size bytes of its storage, which only
// grows: a datagram put where a longer one lay is copied without the
// storage being cleared or allocated again.
struct LinkDatagram {
    NetAddress from;
    size_t size = 0;
    std::vector<uint8_t> storage;

    [[nodiscard]] std::span<const uint8_t> bytes() const { return {storage.data(), size}; }
    // The datagram of the parts joined.
    void fill(const NetAddress& sender, std::span<const uint8_t> head, std::span<const uint8_t> body);
};

// The datagrams waiting at an endpoint, oldest first, in a ring of slots
// that keep their storage: once the ring has seen its traffic, a datagram is
// copied into room it already has, and nothing is allocated per send.
class LinkDatagramRing {
public:
    [[nodiscard]] int32_t size() const { return m_count; }
    [[nodiscard]] bool empty() const { return m_count == 0; }
    [[nodiscard]] const LinkDatagram& front() const { return m_slots[m_head]; }
    void pop_front();
    // The datagram of the parts joined, after the others.
    void push_back(const NetAddress& from, std::span<const uint8_t> head, std::span<const uint8_t> body);

private:
    void grow();

    std::vector<LinkDatagram> m_slots;
    uint32_t m_head = 0;  // the ring holds at most MemoryLink::kInboxLimit
    int32_t m_count = 0;
};

struct LinkInbox {
    LinkDatagramRing waiting;
    std::vector<LinkDatagram> held;  // delivered after the next datagram that arrives
};

// Inboxes by bound address, held in one flat array probed from the
// address's hash: finding a destination reads the line that holds its key
// and its inbox together, rather than a chain of nodes spread over the
// heap. Adding or removing an inbox may move the others, so a pointer from
// find lasts until the next add or remove.
class LinkInboxTable {
public:
    [[nodiscard]] LinkInbox* find(const NetAddress& address);
    // A new empty inbox for the address; null when the address has one.
    [[nodiscard]] LinkInbox* add(const NetAddress& address);
    void remove(const NetAddress& address);
    [[nodiscard]] size_t size() const { return m_count; }

    template <typename Visit>
    void for_each(Visit visit)
    {
        for (Entry& entry : m_entries)
            if (entry.key != kFreeKey)
                visit(entry.inbox);
    }

private:
    static constexpr uint64_t kFreeKey = ~uint64_t{0};  // no address has it: keys take 48 bits

    struct alignas(64) Entry {
        uint64_t key = kFreeKey;
        LinkInbox inbox;
    };

    [[nodiscard]] size_t home_of(uint64_t key) const;
    [[nodiscard]] size_t index_of(
        uint64_t key) const;  // the entry holding the key, or the free one where probing stopped
    void grow();

    std::vector<Entry> m_entries;  // a power of two of them, at most half in use
    int32_t m_shift = 64;          // 64 less the log2 of the entry count
    size_t m_count = 0;
};

}  // namespace zyn::platform
