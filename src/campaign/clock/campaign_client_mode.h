#pragma once
// Whether this game is a client of a campaign server: its clock still runs,
// but healing, training and removals are the server's.

#include "core/context/game_context.h"

namespace zyn::campaign {

[[nodiscard]] inline bool is_campaign_client()
{
    return core::game_context().network_mode == core::NetworkMode::campaign_client;
}

}  // namespace zyn::campaign
