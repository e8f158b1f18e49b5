#pragma once
// PacketRecord: what one data packet a server sent to a client carried, kept
// until the client acknowledges the packet (its events are then dropped from
// the queue and its replicated entries marked as known) or until it is 3 s
// old (then it counts as lost). Each peer pools its records: a record taken
// for a packet goes back to the pool, never to the heap, and keeps the room
// its entry list grew to. Only packets to joined players carry replicated
// entries, so the records of connecting slots stay at about 1 KB.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace zyn::wire {

// A stretch of a record's entry indices that belong to one table.
struct ReplicatedEntryRun {
    uint8_t table = 0;   // 0 agents, 1 players, 2 campaign parties
    uint32_t begin = 0;  // into PacketRecord::entry_indices
    uint32_t end = 0;
};

// A record's replicated entry indices in a buffer of fixed room, taken from
// the heap the first time entries are added (the records of connecting
// slots never carry any) and kept while the record is pooled, so that a
// packet's writer can write a section's indices straight into it.
class EntryIndexList {
public:
    EntryIndexList() = default;
    EntryIndexList(const EntryIndexList& other);
    EntryIndexList& operator=(const EntryIndexList& other);
    EntryIndexList(EntryIndexList&& other) noexcept { swap(other); }
    EntryIndexList& operator=(EntryIndexList&& other) noexcept
    {
        swap(other);
        return *this;
    }

    [[nodiscard]] const uint32_t* begin() const { return m_storage.get(); }
    [[nodiscard]] const uint32_t* end() const { return m_storage.get() + m_size; }
    [[nodiscard]] const uint32_t* data() const { return m_storage.get(); }
    [[nodiscard]] size_t size() const { return m_size; }
    [[nodiscard]] bool empty() const { return m_size == 0; }
    [[nodiscard]] uint32_t operator[](size_t at) const { return m_storage[at]; }
    void clear() { m_size = 0; }
    // Where the next indices go: room for room_left() of them.
    [[nodiscard]] uint32_t* tail();
    [[nodiscard]] size_t room_left() const { return m_room - m_size; }
    // The first count of the indices written at tail() join the list.
    void keep(size_t count) { m_size += count; }
    void swap(EntryIndexList& other) noexcept
    {
        m_storage.swap(other.m_storage);
        std::swap(m_size, other.m_size);
        std::swap(m_room, other.m_room);
    }

private:
    std::unique_ptr<uint32_t[]> m_storage;
    size_t m_size = 0;
    size_t m_room = 0;
};

struct PacketRecord {
    static constexpr int32_t kMaxEvents = 250;
    static constexpr int32_t kMaxReplicatedEntries = 2048;
    // What the index buffer holds: the recorded entries and, past them, a
    // section a writer writes in place before it knows how many fit.
    static constexpr int32_t kEntryBufferRoom = kMaxReplicatedEntries + 512;

    uint32_t sequence = 0;
    double send_time = 0.0;  // application clock seconds
    int32_t event_count = 0;
    uint32_t event_serials[kMaxEvents];
    // The replicated entries carried, at most kMaxReplicatedEntries in all:
    // bare indices, table by table, so that the acknowledgement reads a
    // compact list and knows each stretch's table once.
    EntryIndexList entry_indices;
    std::vector<ReplicatedEntryRun> entry_runs;

    void add_event(uint32_t serial);  // ignored past kMaxEvents
    // Ignored past kMaxReplicatedEntries.
    void add_entry(uint8_t table, int32_t index)
    {
        const uint32_t bits = static_cast<uint32_t>(index);
        (void)add_entries(table, &bits, 1);
    }
    // Appends the first of the indices that fit and returns how many did.
    size_t add_entries(uint8_t table, const uint32_t* indices, size_t count);
    // Where a writer may write up to count indices of a section in place,
    // past the recorded ones; null when the buffer has not that much room.
    [[nodiscard]] uint32_t* entry_tail(size_t count);
    // The count indices written at entry_tail() belong to the table: the
    // first that fit are recorded, as add_entries records them; returns how
    // many were.
    size_t keep_entries(uint8_t table, size_t count);
    [[nodiscard]] size_t entry_room() const
    {
        return static_cast<size_t>(kMaxReplicatedEntries) - entry_indices.size();
    }
};

class PacketRecordPool {
public:
    // A cleared record: a free one, or a new one when none is free.
    [[nodiscard]] PacketRecord* take();
    // A taken record that went unused goes back to the free list.
    void give_back(PacketRecord* record);
    // A taken record whose packet was sent joins the in-flight list (in send order).
    void send(PacketRecord* record);
    // In-flight records, oldest first; the caller may remove records it gives back.
    [[nodiscard]] std::vector<PacketRecord*>& in_flight() { return m_in_flight; }
    // Every in-flight record goes back to the free list.
    void return_all();

    [[nodiscard]] int32_t allocated_count() const { return static_cast<int32_t>(m_storage.size()); }
    [[nodiscard]] int32_t free_count() const { return static_cast<int32_t>(m_free.size()); }

private:
    std::vector<std::unique_ptr<PacketRecord>> m_storage;
    std::vector<PacketRecord*> m_free;
    std::vector<PacketRecord*> m_in_flight;
};

}  // namespace zyn::wire
