#pragma once
// A network session's peer table with the lock that guards it, handed to
// code below the network runtime (the mission) so it reads and writes the
// players' slots itself: whether a player is connected and in the mission,
// its name, ping, score, team, agent and view, its spawn request and its
// shot draws. Both are null when there is no session.

#include <mutex>

#include "wire/peers/peer_table.h"

namespace zyn::wire {

struct SessionPeers {
    std::recursive_mutex* lock = nullptr;  // the session's network lock (nestable)
    PeerTable* table = nullptr;
};

}  // namespace zyn::wire
