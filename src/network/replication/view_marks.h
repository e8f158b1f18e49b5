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

#include "network/replication/replication.h"
#include "network/replication/replication_choice.h"
#include "wire/packets/packet_record.h"

namespace zyn::network {

// The lanes a set's marks are changed in: four; eight (AVX2), each group of
// eight read and written whole; or eight under a mask of the carried
// objects (AVX-512 with its narrower forms), which writes only those. Each
// only where the processor has it.
enum class MarkLanes : uint8_t { four, eight, eight_masked };
// The widest this processor has (asked once) under the lane ceiling.
[[nodiscard]] MarkLanes widest_mark_lanes();

// One written section of the row carried the chosen entries of the row's
// gathered fields (each chosen set holding just what the section wrote; a
// field's number is its first order past the row's base): their sent marks
// in the row's view become the packet's counter. The lanes it marks a
// field in: the widest, or those given (only where supported).
void mark_section_sent(ViewColumns& view, const RankedColumn* fields, size_t field_count, uint32_t row_base,
                       uint32_t counter);
void mark_section_sent(ViewColumns& view, const RankedColumn* fields, size_t field_count, uint32_t row_base,
                       uint32_t counter, MarkLanes lanes);

// One written section of the row carried the chosen entries of the row's
// gathered fields (each chosen set holding just what the section wrote; a
// field's number is its first order past the row's base): each field's set
// is recorded in the packet's record.
void record_section(ReplicationRow row, const RankedColumn* fields, size_t field_count, uint32_t row_base,
                    wire::PacketRecord& record);

// The client acknowledged the packet of the counter: each entry the field
// sets hold is acknowledged at least up to the counter. Objects past what
// a view holds, fields past its fields and tables past the rows are
// ignored. The rows' versions settle the marks a view's base leaves
// behind when the counter outruns its 16-bit marks, and those of a counter
// at or below the base. The lanes it raises a field's marks in: the
// widest, or those given (only where supported).
void mark_acknowledged(std::array<ViewColumns, kReplicationRowCount>& views, const OutgoingRows& rows,
                       const std::vector<uint64_t>& words, const std::vector<wire::ReplicatedFieldSet>& sets,
                       uint32_t counter);
void mark_acknowledged(std::array<ViewColumns, kReplicationRowCount>& views, const OutgoingRows& rows,
                       const std::vector<uint64_t>& words, const std::vector<wire::ReplicatedFieldSet>& sets,
                       uint32_t counter, MarkLanes lanes);

// A client's acknowledged records whose entries its views have yet to
// learn. The field sets are taken over from the records by swapping in
// emptied ones of earlier records, so that neither side allocates once
// they have grown.
class PendingAcknowledgements {
public:
    // The record of the counter was acknowledged; it leaves with no
    // entries.
    void take(wire::PacketRecord& record, uint32_t counter);
    // Every kept acknowledgement is marked in the views, oldest first.
    void apply(std::array<ViewColumns, kReplicationRowCount>& views, const OutgoingRows& rows);
    [[nodiscard]] size_t size() const { return m_count; }
    // Asks the caches for the kept field sets ahead of apply(): they were
    // written when their packets were built, frames ago, and by then lie
    // far out in the caches.
    void prefetch() const;
    // Asks the caches for the list of kept acknowledgements that
    // prefetch() reads, ahead of it.
    void prefetch_list() const;

private:
    struct Pending {
        uint32_t counter = 0;
        std::vector<uint64_t> words;
        std::vector<wire::ReplicatedFieldSet> sets;
    };
    std::vector<Pending> m_pending;  // the first m_count are kept; the rest hold emptied sets
    size_t m_count = 0;
};

}  // namespace zyn::network
