/*
 * Finds parties by id through a probed table of entries, while the records themselves stay in pool
 * slots. The two must agree: a party gets its entry and its slot together, and remove gives both
 * back. A party marked removed is skipped by iteration but can still be found by id until
 * purge_removed drops it. To load, read fills an emptied table, and read_removed may then add
 * removed parties to its free slots.
 */
#include "campaign/parties/party_table.h"

#include <limits>

#include "core/files/file_stream.h"
#include "core/log/log.h"

namespace zyn::campaign {

namespace {

// The probe: from id mod 10,007 in steps of 79; a lookup gives up after
// this many steps.
constexpr int32_t kProbeStep = 79;
// Insertion and lookup share this bound, so whatever insert stores, find_entry can reach. It also
// caps the cost of looking for an id that is not there.
constexpr int32_t kLookupSteps = 1000;
constexpr int32_t kSavegameSlotBytes = 4;  // a slot's live flag

}  // namespace

PartyTable::PartyTable() = default;

// The probe does not stop at a free entry. That lets remove simply blank an entry: an id stored
// further along the same probe is still found.
int32_t PartyTable::find_entry(int32_t id) const
{
    if (id < 0)
        return -1;
    if (id < kEntryCount && m_entries[static_cast<size_t>(id)].id == id)
        return id;
    // Id 10,010 starts at entry 3 and goes on to 82, 161 and so on, wrapping at the table's end.
    int32_t h = id % kEntryCount;
    if (m_entries[static_cast<size_t>(h)].id == id)
        return h;
    for (int32_t step = 0; step < kLookupSteps; ++step) {
        h = (h + kProbeStep) % kEntryCount;
        if (m_entries[static_cast<size_t>(h)].id == id)
            return h;
    }
    return -1;
}

int32_t PartyTable::find_index(int32_t id) const
{
    const int32_t entry = find_entry(id);
    return entry < 0 ? -1 : m_entries[static_cast<size_t>(entry)].slot;
}

// Stores the entry only; taking the slot and setting the record's id are left to the caller. The
// id must not be negative, since a negative one marks a free entry.
bool PartyTable::insert(int32_t id, int32_t slot)
{
    // A full table has no free entry for the probe to stop at.
    if (m_entry_count >= kEntryCount)
        return false;
    // Only as far as a lookup probes: an entry beyond its reach would hold
    // a party no one could find again.
    int32_t h = id % kEntryCount;
    for (int32_t step = 0; m_entries[static_cast<size_t>(h)].id >= 0; ++step) {
        if (m_entries[static_cast<size_t>(h)].id == id || step == kLookupSteps)
            return false;  // one id, two slots; or no free entry within a lookup's reach
        h = (h + kProbeStep) % kEntryCount;
    }
    m_entries[static_cast<size_t>(h)] = Entry{id, slot};
    ++m_entry_count;
    return true;
}

Party* PartyTable::find_party(int32_t id)
{
    const int32_t slot = find_index(id);
    return slot < 0 ? nullptr : &m_pool.get(slot);
}

const Party* PartyTable::find_party(int32_t id) const
{
    const int32_t slot = find_index(id);
    return slot < 0 ? nullptr : &m_pool.get(slot);
}

// Free and removed slots are passed over. The end value is an id not handed out yet, so it cannot
// be mistaken for a party.
int32_t PartyTable::first_id() const
{
    for (int32_t slot = 0; slot < m_pool.capacity(); ++slot) {
        if (m_pool.get(slot).live == kPartyLive)
            return m_pool.get(slot).id;
    }
    return m_ids_issued;
}

// The id must still have its entry: for one already dropped, find_index gives -1 and the walk
// starts over at slot 0. Ids need not rise along the way, since a freed slot can later hold a
// newer party.
int32_t PartyTable::next_id(int32_t& id) const
{
    for (int32_t slot = find_index(id) + 1; slot < m_pool.capacity(); ++slot) {
        if (m_pool.get(slot).live == kPartyLive) {
            id = m_pool.get(slot).id;
            return id;
        }
    }
    id = m_ids_issued;
    return id;
}

int32_t PartyTable::create_party()
{
    if (m_entry_count >= kEntryCount || m_ids_issued == std::numeric_limits<int32_t>::max()) {
        core::log_warning("Unable to create a party: the party table holds its most, %d parties", m_entry_count);
        return -1;
    }
    // The slot comes first because the entry stores it, and it goes back to the pool if no entry
    // is found. The id counts as issued only on success, so a failed attempt uses up none.
    const int32_t slot = m_pool.allocate();
    const int32_t id = m_ids_issued;
    if (!insert(id, slot)) {
        (void)m_pool.free(slot);
        core::log_warning("Unable to create party %d: the party table has no free entry within a lookup's reach", id);
        return -1;
    }
    // Iteration and purge_removed go from slot to id through the record, so it must carry the same
    // id as the entry.
    m_pool.get(slot).id = id;
    ++m_ids_issued;
    return id;
}

// m_ids_issued stays as it is, so the dropped id is not handed out again.
void PartyTable::remove(int32_t id)
{
    // The lookup's own probe: after a load an id below 10,007 may sit away
    // from its own entry, and must still be found to be dropped.
    const int32_t entry = find_entry(id);
    if (entry < 0)
        return;
    const int32_t slot = m_entries[static_cast<size_t>(entry)].slot;
    m_entries[static_cast<size_t>(entry)] = Entry{};
    --m_entry_count;
    (void)m_pool.free(slot);
}

void PartyTable::purge_removed()
{
    for (int32_t slot = 0; slot < m_pool.capacity(); ++slot) {
        if (m_pool.get(slot).live == kPartyRemoved)
            remove(m_pool.get(slot).id);
    }
}

// Ids start again at 0, so an id kept from before the reset may come to mean another party.
void PartyTable::reset()
{
    m_entries.fill(Entry{});
    m_entry_count = 0;
    m_pool.clear();
    m_ids_issued = 0;
}

void PartyTable::write(core::FileStreamBase& stream) const
{
    // The capacity is written, not the number of live parties, so that every party returns to its
    // own slot.
    stream.write_int(m_pool.capacity());
    stream.write_int(m_ids_issued);
    for (int32_t slot = 0; slot < m_pool.capacity(); ++slot) {
        const Party& party = m_pool.get(slot);
        if (party.live != kPartyLive) {
            stream.write_int(0);
            continue;
        }
        stream.write_int(kPartyLive);
        stream.write_int(slot);
        stream.write_int(party.id);
        party.write(stream);
    }
}

// The number of issued ids is set only at the end. A refusal part-way leaves the slots read so far
// in place with that number still 0.
bool PartyTable::read(core::FileStreamBase& stream, int32_t version)
{
    reset();
    int32_t slots = 0;
    int32_t issued = 0;
    stream.read_int(slots);
    stream.read_int(issued);
    const char* file = stream.get_path().c_str();
    // kMaxSlots is 10,007 rounded up to blocks of 16, which is 10,016.
    if (!stream.is_ok() || slots < 0 || slots > kMaxSlots || issued < 0) {
        core::log_warning("%s: party table of %d slots and %d ids, outside 0..%d slots", file, slots, issued,
                          kMaxSlots);
        return false;
    }
    // A savegame's slot takes at least its live flag: a count the rest of
    // the file cannot hold grows no blocks (a party's block is large).
    const core::EngineString& bytes = stream.get_buffer();
    // 10,000 slots need at least 40,000 bytes. The text form is exempt because a free slot's token
    // there can be shorter than 4 bytes.
    if (version > 0 && static_cast<int64_t>(slots) * kSavegameSlotBytes >
                           static_cast<int64_t>(bytes.get_length()) - bytes.get_read_pos()) {
        core::log_warning("%s: party table of %d slots, more than the rest of the file holds", file, slots);
        return false;
    }
    while (m_pool.capacity() < slots)
        m_pool.add_block();
    for (int32_t slot = 0; slot < slots; ++slot) {
        int32_t live = 0;
        stream.read_int(live);
        // A free slot counts only while the stream is good; otherwise a short file would pass as a
        // row of free slots instead of being refused below.
        if (live == 0 && stream.is_ok())
            continue;
        int32_t stored_slot = -1;
        int32_t id = -1;
        stream.read_int(stored_slot);
        stream.read_int(id);
        // An id not below the issued count is refused because create_party would hand it out a
        // second time later.
        if (!stream.is_ok() || live != kPartyLive || stored_slot != slot || id < 0 || id >= issued) {
            core::log_warning("%s: party table slot %d: live flag %d, slot %d, id %d (of %d issued) refused", file,
                              slot, live, stored_slot, id, issued);
            return false;
        }
        if (!insert(id, slot)) {
            core::log_warning("%s: party table slot %d: id %d is already in the table or the table is full", file, slot,
                              id);
            return false;
        }
        (void)m_pool.allocate_at(slot);
        Party& party = m_pool.get(slot);
        if (version > 0)
            party.start_afresh();
        party.id = id;
        if (!party.read(stream, version))
            return false;
    }
    // The slots not read live are free, in increasing order, as the pool's
    // hand-outs above left them.
    m_ids_issued = issued;
    return true;
}

void PartyTable::write_removed(core::FileStreamBase& stream) const
{
    // The count stands before the records, so the slots are walked once to count and once to
    // write.
    int32_t count = 0;
    for (int32_t slot = 0; slot < m_pool.capacity(); ++slot)
        count += m_pool.get(slot).live == kPartyRemoved ? 1 : 0;
    stream.write_int(count);
    for (int32_t slot = 0; slot < m_pool.capacity(); ++slot) {
        const Party& party = m_pool.get(slot);
        if (party.live != kPartyRemoved)
            continue;
        stream.write_int(slot);
        stream.write_int(party.id);
        party.write(stream);
    }
}

// Needs the table as read left it: slots are checked against its capacity and ids against its
// issued count.
bool PartyTable::read_removed(core::FileStreamBase& stream, int32_t version)
{
    int32_t count = 0;
    stream.read_int(count);
    const char* file = stream.get_path().c_str();
    if (!stream.is_ok() || count < 0 || count > kMaxSlots) {
        core::log_warning("%s: %d removed parties, outside 0..%d", file, count, kMaxSlots);
        return false;
    }
    for (int32_t k = 0; k < count; ++k) {
        int32_t slot = -1;
        int32_t id = -1;
        stream.read_int(slot);
        stream.read_int(id);
        // The table just read has every slot the saved table had.
        if (!stream.is_ok() || slot < 0 || slot >= m_pool.capacity() || id < 0 || id >= m_ids_issued ||
            m_pool.get(slot).live != 0 || find_entry(id) >= 0) {
            core::log_warning("%s: removed party %d in slot %d refused", file, id, slot);
            return false;
        }
        if (!insert(id, slot)) {
            core::log_warning("%s: removed party %d finds no entry in the table", file, id);
            return false;
        }
        (void)m_pool.allocate_at(slot);
        Party& party = m_pool.get(slot);
        party.start_afresh();
        party.id = id;
        if (!party.read(stream, version))
            return false;
        // Set after the record is read, so that reading cannot undo it; the next purge_removed
        // then finds the party by this mark.
        party.live = kPartyRemoved;
    }
    return true;
}

}  // namespace zyn::campaign
