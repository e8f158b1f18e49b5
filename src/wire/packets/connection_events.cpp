/*
 * Fills in the caller's event for each connection message: the type is set, then either the bit
 * count is zeroed or a short payload is packed through a stream.
 */
#include "wire/packets/connection_events.h"

#include "wire/bits/bit_stream.h"
#include "wire/events/event_fields.h"
#include "wire/events/network_event.h"

namespace zyn::wire {

void build_leave_event(NetworkEvent& event)
{
    event.type = kClientEventLeave;
    event.bit_count = 0;
}

void build_leave_notice_event(NetworkEvent& event)
{
    event.type = kServerEventLeaveNotice;
    event.bit_count = 0;
}

void build_kick_event(NetworkEvent& event)
{
    event.type = kServerEventKick;
    event.bit_count = 0;
}

// The slot travels plus one: slot 0 is sent as 1, which leaves 0 to mean none.
void build_header_index_event(NetworkEvent& event, int32_t slot, int32_t player_width)
{
    event.type = kServerEventHeaderIndex;
    BitStream stream;
    write_id_plus_one(stream, slot, player_width);
    (void)event.set_payload(stream);  // a few bits always fit
}

int32_t read_header_index_event(BitStream& stream, int32_t player_width)
{
    return read_id_plus_one(stream, player_width);
}

}  // namespace zyn::wire
