#include "operations/campaign/campaign_operands.h"

#include "campaign/game.h"
#include "operations/checks/id_checks.h"

namespace zyn::operations {

campaign::Party* checked_party(int32_t id)
{
    campaign::Game* game = campaign::game();
    return check_party_id(id) && game ? game->get_party(id) : nullptr;
}

}  // namespace zyn::operations
