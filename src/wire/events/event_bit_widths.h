#pragma once
// The bit widths of event fields that follow the module's record counts and
// the player limit. Both ends of a connection must compute the same widths
// (the join request compares five of them), so they come from one function.

#include <cstdint>

namespace zyn::wire {

struct ModuleRecordCounts {
    int32_t factions = 0;
    int32_t troops = 0;
    int32_t item_kinds = 0;
    int32_t scene_prop_kinds = 0;
    int32_t sounds = 0;
    int32_t skins = 0;
    int32_t party_templates = 0;
};

struct EventBitWidths {
    int32_t player = 8;      // bits of (players limit + 1)
    int32_t team = 3;        // bits of 5
    int32_t faction = 1;     // bits of the faction count
    int32_t troop = 1;       // bits of (troop count + 1)
    int32_t item = 1;        // bits of (item kind count + 1)
    int32_t scene_prop = 1;  // bits of the scene prop kind count; at least the item width with the compatibility switch
    int32_t sound = 1;
    int32_t skin = 1;
    int32_t party_template = 1;
    int32_t event_count = 8;  // bits of 250
    int32_t ack_count = 5;    // bits of 30
};

[[nodiscard]] EventBitWidths compute_event_bit_widths(const ModuleRecordCounts& counts, int32_t players_limit,
                                                      bool break_compatibility);

}  // namespace zyn::wire
