#pragma once
// PacketRecord: what one data packet a server sent to a client carried, kept
// until the client acknowledges the packet (its events are then dropped from
// the queue and its replicated entries marked as known) or until it is 3 s
// old (then it counts as lost). Each peer pools its records: a record taken
// for a packet goes back to the pool, never to the heap, and keeps the room
// its entry lists grew to. Only packets to joined players carry replicated
// entries, so the records of connecting slots stay at about 1 KB.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace zyn::wire {

// The objects of one table's field whose entries a packet carried: a bit
// per object, in words of 64 objects, the first word covering objects
// first_word x 64 on.
struct ReplicatedFieldSet {
    uint8_t table = 0;  // 0 agents, 1 players, 2 campaign parties
    uint16_t field = 0;
    uint32_t first_word = 0;
    uint32_t begin = 0;  // the set's words in PacketRecord::entry_words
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
    // per field, the set of its objects, so that the acknowledgement marks
    // a field's objects one after the other.
    int32_t entry_count = 0;
    std::vector<uint64_t> entry_words;
    std::vector<ReplicatedFieldSet> entry_sets;

    void add_event(uint32_t serial);  // ignored past kMaxEvents
    // The objects set in words (word k covering objects k x 64 on) of the
    // table's field were carried: as many as the record has room for are
    // recorded, the lowest objects first. Returns how many were.
    size_t add_field_set(uint8_t table, uint16_t field, const uint64_t* words, size_t word_count);
    // Forgets the replicated entries carried (the lists keep their storage).
    void clear_entries();
    [[nodiscard]] size_t entry_room() const { return static_cast<size_t>(kMaxReplicatedEntries - entry_count); }
    // Asks the caches for the first lines of the entry lists' storage, to
    // be written: a pooled record's lists were last used frames ago.
    void prefetch_entry_lists() const;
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
