// Three engine switches that scripts read and flip while the game runs:
// only the value in use changes, never the configuration file. A flipped
// switch leaves its file, so the save at exit keeps what the file held.

#include "config/application_settings.h"
#include "config/campaign_settings.h"
#include "config/config_values.h"
#include "extension/extension_families.h"

namespace zyn::extension {

namespace {

void set_switch(bool& setting, const char* section, const char* key, const script::OperationCall& call)
{
    setting = call.values[0] != 0;
    config::config_detach_setting(section, key);
}

void store_show_casualties(script::OperationCall& call) { call.store_bool(config::settings::messages.bShowCasualties); }
void set_show_casualties(script::OperationCall& call)
{
    set_switch(config::settings::messages.bShowCasualties, "Messages", "bShowCasualties", call);
}
void store_cheat_mode(script::OperationCall& call) { call.store_bool(config::settings::general.bCheatMode); }
void set_cheat_mode(script::OperationCall& call)
{
    set_switch(config::settings::general.bCheatMode, "General", "bCheatMode", call);
}
void store_ragdoll_headshots(script::OperationCall& call)
{
    call.store_bool(config::settings::physics.bRagdollHeadshots);
}
void set_ragdoll_headshots(script::OperationCall& call)
{
    set_switch(config::settings::physics.bRagdollHeadshots, "Physics", "bRagdollHeadshots", call);
}

constexpr operations::OperationEntry kSettingTogglesOperations[] = {
    {script::kOpStoreShowCasualties, store_show_casualties},
    {script::kOpSetShowCasualties, set_show_casualties},
    {script::kOpStoreCheatMode, store_cheat_mode},
    {script::kOpSetCheatMode, set_cheat_mode},
    {script::kOpStoreRagdollHeadshots, store_ragdoll_headshots},
    {script::kOpSetRagdollHeadshots, set_ragdoll_headshots},
};
static_assert(operations::entries_match(kSettingTogglesOperations, kSettingToggleOpcodes));

}  // namespace

std::span<const operations::OperationEntry> setting_toggle_operations() { return kSettingTogglesOperations; }

}  // namespace zyn::extension
