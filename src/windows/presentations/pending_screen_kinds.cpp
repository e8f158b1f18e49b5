/*
 * Reads the kind of the newest pending request without removing it, or empties the stack; both
 * cope with no game running.
 */
#include "windows/presentations/pending_screen_kinds.h"

#include "campaign/game.h"

namespace zyn::windows {

int32_t top_pending_screen_kind()
{
    const campaign::Game* game = campaign::game();
    if (!game || game->screen_stack.empty())
        return kPendingNone;
    return game->screen_stack.back().kind;
}

void clear_pending_screens()
{
    if (campaign::Game* game = campaign::game())
        game->screen_stack.clear();
}

}  // namespace zyn::windows
