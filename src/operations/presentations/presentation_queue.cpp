/*
 * Hands a presentation id to the running game's pending screens, and resolves a name to such an id
 * by a linear scan over the records.
 */
#include "operations/presentations/presentation_queue.h"

#include "campaign/game.h"
#include "script/records/presentation_kind.h"

namespace zyn::operations {

bool queue_presentation(int32_t id)
{
    campaign::Game* game = campaign::game();
    if (!game)
        return false;
    game->push_pending_screen(kPresentationScreenKind, id);
    return true;
}

int32_t find_presentation_by_name(const core::EngineString& name)
{
    // With no records the loop body is skipped and -1 is returned.
    for (int32_t id = 0; id < script::presentation_count(); ++id) {
        if (script::find_presentation(id)->name == name)
            return id;
    }
    return -1;
}

}  // namespace zyn::operations
