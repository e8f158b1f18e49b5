#include "campaign/game.h"

#include "core/files/file_stream.h"
#include "script/loading/script_savegame.h"

namespace zyn::campaign {

void Game::write_state(core::FileStreamBase& writer) const
{
    script::write_script_savegame(writer);
}

bool Game::read_state(core::FileStreamBase& reader)
{
    return script::read_script_savegame(reader);
}

}  // namespace zyn::campaign
