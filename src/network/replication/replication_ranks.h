#pragma once
// The ranks of one field's entries for one client packet: per object, 0 when
// the client has the entry in its newest version (no candidate), else the
// candidate's rank (candidate_rank of its priority). Priority = how stale the
// client's copy is (age factor) x the field's weight x, for agent fields,
// the object's distance factor. Every entry's rank is worked out and stored,
// several at a time, with no branch on whether it is a candidate.

#include <cstddef>
#include <cstdint>

#include "network/replication/replication.h"

namespace zyn::network {

// How stale a client's copy of an entry is: with sent sequence S, value
// version V and current counter C, min(V - S, 30)^4 when the value changed
// since it was last sent, else min(S - V, 200) x (C - S - 3 within 1..99)^2.
[[nodiscard]] float replication_age_factor(uint32_t sent, uint32_t version, uint32_t counter);

// One field's column as a packet build ranks it.
struct RankScan {
    const uint32_t* versions;      // the row's, object after object
    const uint32_t* sent;          // the client's view of them: the sent marks
    const uint16_t* acknowledged;  // and the acknowledged ones, past acknowledged_base (ViewColumns)
    uint32_t acknowledged_base;
    const float* distance_factors;  // per object; null for a row without distances
    size_t objects;
    float weight;
    uint32_t counter;
    // Objects whose entry is never a candidate for this client (its own
    // agent and that agent's horse); ~0 for none.
    size_t skipped[2];
};

struct ColumnRanks {
    size_t candidates;
    // No entry, skipped ones included, waits for the client to acknowledge
    // its newest version.
    bool up_to_date;
};

// Stores scan.objects ranks from ranks on, eight at a time where the
// processor can (eight_lanes_supported() of vector_lanes.h), else four.
ColumnRanks rank_column(const RankScan& scan, uint32_t* ranks);
// The same with the width chosen; eight only where supported.
ColumnRanks rank_column(const RankScan& scan, uint32_t* ranks, bool eight_lanes);

}  // namespace zyn::network
