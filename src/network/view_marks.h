#pragma once
// What a client's views of the server's rows learn from the packets: the
// entries a packet's section carried are marked sent, and recorded in the
// packet's record; when the client acknowledges the packet, the recorded
// entries are marked acknowledged.
//
// The acknowledged marks are read only by the choice of what the client's
// next packet carries, and they only ever rise (each is the largest counter
// of an acknowledged packet that carried the entry). So an acknowledged
// record's entries are kept aside and marked just before that choice,
// rather than when the acknowledgement is read: by then the view's columns
// have long left the caches (a server frame reads hundreds of clients'
// packets), and the choice is about to read the very same columns. The
// marks the choice sees are the same either way.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "network/replication.h"
#include "wire/packet_record.h"

namespace zyn::network {

// The entries of one written section of the row (row indices, in writing
// order, each once) were carried by the packet: as many as the record has
// room for, the first written first, are recorded. The indices may lie at
// the record's entry_tail(), written there in place: they are then kept
// rather than copied. The writer marks them sent in the view itself.
void record_section(ReplicationRow row, const uint32_t* written, size_t count, wire::PacketRecord& record);

// The client acknowledged the packet of the counter: each entry the record
// holds is acknowledged at least up to the counter. Entries past what a view
// holds, and tables past the rows, are ignored.
void mark_acknowledged(std::array<ViewColumns, kReplicationRowCount>& views, const wire::EntryIndexList& indices,
                       const std::vector<wire::ReplicatedEntryRun>& runs, uint32_t counter);

// A client's acknowledged records whose entries its views have yet to
// learn. The entry lists are taken over from the records by swapping in
// emptied ones of earlier records, so that neither side allocates once
// they have grown.
class PendingAcknowledgements {
public:
    // The record of the counter was acknowledged; it leaves with empty
    // entry lists.
    void take(wire::PacketRecord& record, uint32_t counter);
    // Every kept acknowledgement is marked in the views, oldest first.
    void apply(std::array<ViewColumns, kReplicationRowCount>& views);
    [[nodiscard]] size_t size() const { return m_count; }
    // Asks the caches for the kept entry lists ahead of apply(): they were
    // written when their packets were built, frames ago, and by then lie
    // far out in the caches.
    void prefetch() const;

private:
    struct Pending {
        uint32_t counter = 0;
        wire::EntryIndexList indices;
        std::vector<wire::ReplicatedEntryRun> runs;
    };
    std::vector<Pending> m_pending;  // the first m_count are kept; the rest hold emptied lists
    size_t m_count = 0;
};

}  // namespace zyn::network
