// Three engine switches that scripts read and flip while the game runs:
// only the value in use changes, never the configuration file. A flipped
// switch leaves its file, so the save at exit keeps what the file held.

#include "config/application_settings.h"
#include "config/campaign_settings.h"
#include "config/config_values.h"
#include "extension/extension_families.h"

namespace {

void set_switch(bool& setting, const char* section, const char* key, const OperationCall& call)
{
    setting = call.values[0] != 0;
    config_detach_setting(section, key);
}

void store_show_casualties(OperationCall& call) { call.store_bool(settings::messages.bShowCasualties); }
void set_show_casualties(OperationCall& call)
{
    set_switch(settings::messages.bShowCasualties, "Messages", "bShowCasualties", call);
}
void store_cheat_mode(OperationCall& call) { call.store_bool(settings::general.bCheatMode); }
void set_cheat_mode(OperationCall& call) { set_switch(settings::general.bCheatMode, "General", "bCheatMode", call); }
void store_ragdoll_headshots(OperationCall& call) { call.store_bool(settings::physics.bRagdollHeadshots); }
void set_ragdoll_headshots(OperationCall& call)
{
    set_switch(settings::physics.bRagdollHeadshots, "Physics", "bRagdollHeadshots", call);
}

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
