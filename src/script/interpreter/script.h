#pragma once
// Scripts: the named blocks of scripts.txt that module code calls by index
// with call_script, and the engine hook table that maps the program's fixed
// entry points (game_start and 63 others) to the module's scripts by name.
//
// scripts.txt: <kind> <version> <count>
//   then per script: <name> <flags> <block> (block form in statement_block.h)

#include <cstdint>

#include "core/text/engine_string.h"
#include "script/interpreter/statement_block.h"

namespace zyn::core { class TextFileReader; }

namespace zyn::script {

struct Script {
    core::EngineString name;       // no prefix
    float flags = 0.0f;      // read and kept; the interpreter does not use it
    StatementBlock block;    // named "Script [<index>] <name>"
};

[[nodiscard]] int32_t script_count();
[[nodiscard]] Script& get_script(int32_t id);  // 0 <= id < script_count()

// Counts the times the scripts were read: a script's block stays where it is
// until they are read again, so a call may keep the block it found with the
// count it found it at.
extern uint32_t g_script_table_generation;
[[nodiscard]] inline uint32_t script_table_generation() { return g_script_table_generation; }

// Reads scripts.txt at the reader's start (header, count, scripts), replacing
// every script, then maps the engine hook table.
void read_scripts(core::TextFileReader& reader);

enum EngineHook : int32_t {
    kHookGameStart,
    kHookGameQuickStart,
    kHookGameSetMultiplayerMissionEnd,
    kHookGameGetConsoleCommand,
    kHookGameEnableCheatMenu,
    kHookGameEventPartyEncounter,
    kHookGameEventSimulateBattle,
    kHookGameGetItemBuyPriceFactor,
    kHookGameGetItemSellPriceFactor,
    kHookGameEventBuyItem,
    kHookGameEventSellItem,
    kHookGameGetTroopWage,
    kHookGameGetTotalWage,
    kHookGameGetJoinCost,
    kHookGameGetPrisonerPrice,
    kHookGameCheckPrisonerCanBeSold,
    kHookGameEventDetectParty,
    kHookGameEventUndetectParty,
    kHookGameGetStatisticsLine,
    kHookGameGetDateText,
    kHookGameGetMoneyText,
    kHookGameGetPartyCompanionLimit,
    kHookGameGetPartyPrisonerLimit,
    kHookGameGetItemExtraText,
    kHookGameOnDisembark,
    kHookGameContextMenuGetButtons,
    kHookGameEventContextMenuButtonClicked,
    kHookGameGetSkillModifierForTroop,
    kHookGameResetPlayerPartyName,
    kHookGameCheckPartySeesParty,
    kHookGameGetPartySpeedMultiplier,
    kHookGameEventBattleEnd,
    kHookGameGetTroopNote,
    kHookGameGetCenterNote,
    kHookGameGetFactionNote,
    kHookGameGetQuestNote,
    kHookGameGetInfoPageNote,
    kHookGameGetSceneName,
    kHookGameGetMissionTemplateName,
    kHookGameReceiveNetworkMessage,
    kHookGameGetMultiplayerServerOptionForMissionTemplate,
    kHookGameMultiplayerServerOptionForMissionTemplateToString,
    kHookGameGetUseString,
    kHookGameGetUpgradeXp,
    kHookGameGetUpgradeCost,
    kHookGameGetMoraleOfTroopsFromFaction,
    kHookGameMultiplayerGetGameTypeMissionTemplate,
    kHookGameGetMultiplayerGameTypeEnum,
    kHookGameReceiveUrlResponse,
    kHookGameGetCheatMode,
    kHookGameMultiplayerEventDuelOffered,
    kHookGameMissileLaunch,
    kHookGameMissileDivesIntoWater,
    kHookGameTroopUpgradesButtonClicked,
    kHookGameCharacterScreenRequested,
    kHookZynChatMessageReceived,
    kHookZynConsoleCommandReceived,
    kHookZynGameSaved,
    kHookZynMultiplayerMessageReceived,
    kHookZynGetAgentScale,
    kHookZynWindowOpened,
    kHookZynSavegameLoaded,
    kHookZynGetServerInfo,
    kHookZynInitialWindowStart,
    kEngineHookCount
};

// The script name each hook maps to, by hook number.
[[nodiscard]] const char* get_engine_hook_name(int32_t hook);

// Maps every hook to the first script of exactly its name; a missing one
// logs "Unable to map script <name>" and maps to -1.
void map_engine_hook_scripts();

// The script index of a hook, or -1 when the module lacks it (its callers then skip it).
[[nodiscard]] int32_t get_engine_hook_script(int32_t hook);

}  // namespace zyn::script
