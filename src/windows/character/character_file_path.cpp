// Where the player's character file lies: the characters folder of the
// user's documents, named after the player troop's display name. The name
// is the player's own text, so it is made into one file name first: no
// name leads out of that folder.

#include "campaign/game.h"
#include "core/user/user_paths.h"
#include "script/records/troop.h"
#include "windows/character/character_file.h"

namespace zyn::windows {

core::EngineString get_character_file_path()
{
    const campaign::Game* game = campaign::game();
    const script::Troop* player = game ? script::find_troop(game->player_troop) : nullptr;
    if (!player)
        return core::EngineString();
    const core::EngineString file = character_file_name(player->get_name());
    return core::get_characters_path().concat(core::EngineString::format("%s.txt", file.c_str()));
}

}  // namespace zyn::windows
