#pragma once
// PartyTable: the Game's parties. Party records live in a block pool whose
// slots never move; an open-addressing table of 10,007 (id, slot) entries
// maps each party id to its slot. Ids are handed out 0, 1, 2, ... and never
// reused, so a script, a savegame or a client that keeps an id never
// reaches another party through it. Iteration runs in slot order:
//   for (int32_t id = table.first_id(); id < table.ids_issued(); table.next_id(id)) ...
//
// Stored form (savegame, and parties.txt after its header, in tokens):
//   i32 slot count S, i32 ids issued I,
//   S times: a live slot   i32 1, i32 slot, i32 id, the party record
//            any other     i32 0

#include <array>
#include <cstdint>
#include <vector>

#include "campaign/parties/party.h"
#include "core/containers/block_pool.h"

namespace zyn::core {
class FileStreamBase;
}

namespace zyn::campaign {

class PartyTable {
public:
    // Entries of the id table; prime, so the insertion probe visits each.
    static constexpr int32_t kEntryCount = 10007;
    // Slots a table can need: the live parties' blocks of 16.
    static constexpr int32_t kMaxSlots = (kEntryCount + 15) / 16 * 16;

    PartyTable();

    // The slot of a live or removed party's id, or -1.
    [[nodiscard]] int32_t find_index(int32_t id) const;
    // The id of the first live party in slot order, or ids_issued().
    [[nodiscard]] int32_t first_id() const;
    // Moves id to the next live party's id after its slot (ids_issued() at
    // the end) and returns it.
    int32_t next_id(int32_t& id) const;
    // One past the last id handed out: the end of iteration.
    [[nodiscard]] int32_t ids_issued() const { return m_ids_issued; }
    // A new party's id (its record as its slot last left it; the spawner
    // resets it), or -1 with one log line when all 10,007 entries are used.
    [[nodiscard]] int32_t create_party();
    // Drops the id's entry and frees its slot; nothing for an unknown id.
    void remove(int32_t id);
    // Removes every party marked removed (kPartyRemoved).
    void purge_removed();
    // No parties and no ids issued; blocks stay.
    void reset();

    // The stored form above; purge removed parties first (only live ones are written).
    void write(core::FileStreamBase& stream) const;
    // Reads the stored form into this table; `version` is the party
    // record's (<= 0 for parties.txt). False, with one log line, for a
    // count, slot or id out of range, a repeated id, a refused party record
    // or a short stream.
    [[nodiscard]] bool read(core::FileStreamBase& stream, int32_t version);

    // The removed parties still waiting in their slots for the next purge:
    // i32 count R, R x (i32 slot, i32 id, the party record). Reading puts
    // each back, removed, into a table just read (within its slots); false,
    // with one log line, for a slot or id that is taken or out of range, or
    // a short stream.
    void write_removed(core::FileStreamBase& stream) const;
    [[nodiscard]] bool read_removed(core::FileStreamBase& stream, int32_t version);

    // The pool's free slots in hand-out order (the last is next), and their
    // restoration by a savegame that goes on exactly (BlockPool::restore_free_ids).
    [[nodiscard]] const std::vector<int32_t>& free_slots() const { return m_pool.free_ids(); }
    [[nodiscard]] bool restore_free_slots(const std::vector<int32_t>& slots, int32_t capacity)
    {
        return m_pool.restore_free_ids(slots, capacity);
    }

    // The party of a slot (0 <= slot < slot_count()).
    [[nodiscard]] Party& get_slot(int32_t slot) { return m_pool.get(slot); }
    [[nodiscard]] const Party& get_slot(int32_t slot) const { return m_pool.get(slot); }
    // The party of a live or removed id, or null.
    [[nodiscard]] Party* find_party(int32_t id);
    [[nodiscard]] const Party* find_party(int32_t id) const;
    [[nodiscard]] int32_t slot_count() const { return m_pool.capacity(); }
    [[nodiscard]] int32_t entry_count() const { return m_entry_count; }

private:
    struct Entry {
        int32_t id = -1;
        int32_t slot = -1;
    };

    // The entry that holds id, by the lookup's probe; -1 when none does.
    [[nodiscard]] int32_t find_entry(int32_t id) const;
    // Stores (id, slot) in the first free entry of id's probe; false when
    // every entry is used or the probe meets the id already stored.
    [[nodiscard]] bool insert(int32_t id, int32_t slot);

    std::array<Entry, kEntryCount> m_entries{};
    int32_t m_entry_count = 0;
    int32_t m_ids_issued = 0;
    core::BlockPool<Party> m_pool;
};

}  // namespace zyn::campaign
