/*
 * Turns the id in a script operand into its party or troop record, running the id check first and
 * giving null when that fails.
 */
#include "operations/campaign/campaign_operands.h"

#include "campaign/game.h"
#include "operations/checks/id_checks.h"
#include "script/interpreter/script_errors.h"
#include "script/records/troop.h"

namespace zyn::operations {

campaign::Party* checked_party(int32_t id)
{
    campaign::Game* game = campaign::game();
    return check_party_id(id) && game ? game->get_party(id) : nullptr;
}

script::Troop* checked_troop(int32_t id) { return script::check_troop_id(id) ? &script::get_troop(id) : nullptr; }

}  // namespace zyn::operations
