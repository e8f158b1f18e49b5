// The Game's parties: lookups by id and the module's parties of a new game.

#include "campaign/game.h"
#include "campaign/parties/parties_file.h"
#include "core/files/module_data_files.h"
#include "core/log/log.h"

namespace zyn::campaign {

bool Game::party_exists(int32_t id) const
{
    if (id < 0 || id >= parties.ids_issued())
        return false;
    const Party* party = parties.find_party(id);
    return party != nullptr && party->live == kPartyLive;
}

int32_t Game::load_parties()
{
    const core::EngineString& file_name = core::module_data_files().parties_file;
    if (!campaign::load_parties(module_path.concat_cstr(file_name.c_str()), parties))
        return -1;
    const int32_t count = parties.entry_count();
    core::log_message("Read %d parties from %s.", count, file_name.c_str());
    return count;
}

}  // namespace zyn::campaign
