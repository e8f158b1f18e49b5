// The player's casualty tallies as scripts read them: the agents the
// player's agent killed or knocked out, and the friends among them.

#include "mission/hits/player_tallies.h"
#include "operations/operation_families.h"

namespace zyn::operations {

namespace {

// Kind 0 the kills, anything else (the whole 64-bit value) the knock-outs.
template <bool Friendly>
void store_player_tally(script::OperationCall& call)
{
    const mission::PlayerTallies& tallies = mission::player_tallies();
    const bool knocked_out = call.values[1] != 0;
    if constexpr (Friendly)
        call.store_int(knocked_out ? tallies.friendly_knock_outs : tallies.friendly_kills);
    else
        call.store_int(knocked_out ? tallies.knock_outs : tallies.kills);
}

constexpr OperationEntry kPlayerTallyOperationsTable[] = {
    {script::kOpStorePlayerKillTally, store_player_tally<false>},
    {script::kOpStorePlayerFriendKillTally, store_player_tally<true>},
};
static_assert(entries_match(kPlayerTallyOperationsTable, kPlayerTallyOpcodes));

}  // namespace

std::span<const OperationEntry> player_tally_operations() { return kPlayerTallyOperationsTable; }

}  // namespace zyn::operations
