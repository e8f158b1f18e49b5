#pragma once
// One script slot of any kind of record, read outside the slot operations.

#include <cstdint>
#include <optional>

namespace zyn::operations {

enum class SlotRecordKind {
    troop,
    party,
    faction,
    site,
    party_template,
    agent,
    quest,
    item_kind,
    player,
    team,
    prop_instance,
};

// The slot's value (0 for one never written), or nothing when the record's
// check fails (reported as the slot operations report it; a team's 0..7 is
// tested silently) or the slot lies outside 0..1,048,575.
[[nodiscard]] std::optional<int64_t> read_record_slot(SlotRecordKind kind, int32_t id, int64_t slot);

}  // namespace zyn::operations
