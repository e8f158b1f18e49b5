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
#include <vector>

namespace zyn::wire {

// A stretch of a record's entry indices that belong to one table.
struct ReplicatedEntryRun {
    uint8_t table = 0;   // 0 agents, 1 players, 2 campaign parties
    uint32_t begin = 0;  // into PacketRecord::entry_indices
    uint32_t end = 0;
};

struct PacketRecord {
    static constexpr int32_t kMaxEvents = 250;
    static constexpr int32_t kMaxReplicatedEntries = 2048;

    uint32_t sequence = 0;
    double send_time = 0.0;  // application clock seconds
    int32_t event_count = 0;
    uint32_t event_serials[kMaxEvents];
    // The replicated entries carried, at most kMaxReplicatedEntries in all:
    // bare indices, table by table, so that the acknowledgement reads a
    // compact list and knows each stretch's table once.
    std::vector<uint32_t> entry_indices;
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
