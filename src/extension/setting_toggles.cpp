// Three engine switches that scripts read and flip while the game runs:
// only the value in use changes, never the configuration file.

#include "config/application_settings.h"
#include "config/campaign_settings.h"
#include "extension/extension_families.h"

namespace {

void store_show_casualties(OperationCall& call) { call.store_bool(settings::messages.bShowCasualties); }
void set_show_casualties(OperationCall& call) { settings::messages.bShowCasualties = call.values[0] != 0; }
void store_cheat_mode(OperationCall& call) { call.store_bool(settings::general.bCheatMode); }
void set_cheat_mode(OperationCall& call) { settings::general.bCheatMode = call.values[0] != 0; }
void store_ragdoll_headshots(OperationCall& call) { call.store_bool(settings::physics.bRagdollHeadshots); }
void set_ragdoll_headshots(OperationCall& call) { settings::physics.bRagdollHeadshots = call.values[0] != 0; }

constexpr OperationEntry kOperations[] = {
    {kOpStoreShowCasualties, store_show_casualties},
    {kOpSetShowCasualties, set_show_casualties},
    {kOpStoreCheatMode, store_cheat_mode},
    {kOpSetCheatMode, set_cheat_mode},
    {kOpStoreRagdollHeadshots, store_ragdoll_headshots},
    {kOpSetRagdollHeadshots, set_ragdoll_headshots},
};
static_assert(entries_match(kOperations, kSettingToggleOpcodes));

}  // namespace

std::span<const OperationEntry> setting_toggle_operations() { return kOperations; }
