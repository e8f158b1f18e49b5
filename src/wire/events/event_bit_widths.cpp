/*
 * Derives the width of each event field from the record counts, the player limit and fixed network
 * limits. The result depends on nothing else, so two ends with equal inputs agree.
 */
#include "wire/events/event_bit_widths.h"

#include <algorithm>

#include "wire/bits/bit_stream.h"
#include "wire/network_limits.h"

namespace zyn::wire {

namespace {

// A negative count would turn into a huge unsigned number and a far too wide field, so it is taken
// as 0.
int32_t bits_of_count(int32_t count) { return bits_of(static_cast<uint32_t>(std::max(count, 0))); }

}  // namespace

EventBitWidths compute_event_bit_widths(const ModuleRecordCounts& counts, int32_t players_limit,
                                        bool break_compatibility)
{
    EventBitWidths widths;
    widths.player = bits_of_count(players_limit + 1);
    widths.team = bits_of(kTeamCount);
    widths.faction = bits_of_count(counts.factions);
    widths.troop = bits_of_count(counts.troops + 1);
    widths.item = bits_of_count(counts.item_kinds + 1);
    widths.scene_prop = bits_of_count(counts.scene_prop_kinds);
    // With 10 prop kinds and 500 item kinds this raises the width from 4 to 9.
    if (break_compatibility)
        widths.scene_prop = std::max(widths.scene_prop, widths.item);
    widths.sound = bits_of_count(counts.sounds);
    widths.skin = bits_of_count(counts.skins);
    widths.party_template = bits_of_count(counts.party_templates);
    widths.event_count = bits_of(kMaxEventsPerPacket);
    widths.ack_count = bits_of(kMaxAcknowledgementEntries);
    return widths;
}

}  // namespace zyn::wire
