#pragma once
// Party operands of the campaign's operation families: the party an id
// names after the party check, which reports an id of no live party.

#include <cstdint>

#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "operations/checks/id_checks.h"

namespace zyn::operations {

// The party of a checked operand; null (after the check's report) when it is no live party.
[[nodiscard]] inline campaign::Party* checked_party(int32_t id)
{
    campaign::Game* game = campaign::game();
    return check_party_id(id) && game ? game->get_party(id) : nullptr;
}

}  // namespace zyn::operations
