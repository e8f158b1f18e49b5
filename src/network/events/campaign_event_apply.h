#pragma once
// A networked-campaign client's apply of the campaign families of server
// event 24 to its Game. Every id and index the server sends is checked
// against what the client holds before anything changes: a party that does
// not exist, a troop or faction beyond the module's, or a stack index at or
// above the party's stack count makes the event do nothing (false).

#include <cstdint>

namespace zyn::campaign {
class Game;
}
namespace zyn::wire {
class BitStream;
struct SessionPeers;
}  // namespace zyn::wire

namespace zyn::network {

struct ExtendedEventValues;

// Families 0 and 1, every subtype but the two state records.
bool apply_campaign_event(campaign::Game& game, const ExtendedEventValues& values, const wire::SessionPeers& peers);

// The campaign clock set to `ticks`, and the hour, day, week, month and
// year counters recomputed from it (each stored only when it changed).
void set_campaign_clock(campaign::Game& game, uint64_t ticks);

}  // namespace zyn::network
