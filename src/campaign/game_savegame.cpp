#include "campaign/game.h"

#include "campaign/factions/faction.h"
#include "campaign/party_templates/party_template.h"
#include "campaign/quests/quest.h"
#include "core/files/file_stream.h"
#include "script/loading/script_savegame.h"

namespace zyn::campaign {

// The parts in the block's order: the script machine's, the quests, the
// factions, the party templates. The info pages and the sites (between the
// quests and the factions), the map tracks (before the templates) and the
// parties and what follows them join as their records gain a savegame form.
void Game::write_state(core::FileStreamBase& writer) const
{
    script::write_script_savegame(writer);
    write_quests_state(writer, quests);
    write_factions_state(writer, factions);
    write_party_templates_state(writer);
}

bool Game::read_state(core::FileStreamBase& reader)
{
    return script::read_script_savegame(reader) && read_quests_state(reader, quests) &&
           read_factions_state(reader, factions) && read_party_templates_state(reader);
}

}  // namespace zyn::campaign
