#pragma once
// The events of the connection itself, which the packet layer and the peer
// table send on their own: a client's leave, the server's leave notice and
// kick, and the slot index a server gives a new sender for its headers.

#include <cstdint>

namespace zyn::wire {

struct NetworkEvent;
class BitStream;

constexpr uint16_t kClientEventLeave = 19;        // client to server, no payload
constexpr uint16_t kServerEventHeaderIndex = 54;  // server to client, id+1(player width) slot
constexpr uint16_t kServerEventLeaveNotice = 55;  // server to client, no payload
constexpr uint16_t kServerEventKick = 61;         // server to client, no payload

void build_leave_event(NetworkEvent& event);
void build_leave_notice_event(NetworkEvent& event);
void build_kick_event(NetworkEvent& event);
void build_header_index_event(NetworkEvent& event, int32_t slot, int32_t player_width);
// The slot index of a header-index payload; -1 when the field is 0.
[[nodiscard]] int32_t read_header_index_event(BitStream& stream, int32_t player_width);

}  // namespace zyn::wire
