#pragma once
// Engine hooks: the module scripts of fixed names through which the engine
// asks the module for decisions and texts ("game_get_join_cost" takes over
// the hire cost of troops; a module without it keeps the engine's rule).
// Every library from the mission up asks them, so they live with the script
// machine; the same binding by name gives the built-in presentations and
// particle systems (script/records) and the engine's sounds (sound).
//
// A hook answers through the script machine's globals, read at once after
// the run, since the next hook overwrites them: the trigger result (a
// number: the caller presets its default), the result string (a text: the
// caller clears it), and where a hook's contract says so string register 0,
// registers 0 and 1 and position registers 0 and 1. A run's own result says
// whether the block ran to its end; most callers take the answer only then,
// and an unbound hook does not run at all.

#include <cstdint>
#include <initializer_list>
#include <optional>

#include "core/text/engine_string.h"

namespace zyn::script {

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

// The context value every hook run hands its operations.
constexpr int32_t kHookRunContext = 0x200000;
// A hook run's parameter array: its arguments, then zeros.
constexpr int32_t kHookParamSlots = 32;

// The script name each hook binds to, by hook number ("" out of range).
[[nodiscard]] const char* get_engine_hook_name(int32_t hook);

// Binds every hook to the first script of exactly its name; a missing one
// logs "Unable to map script <name>" and binds to -1. Runs at the end of
// every reading of scripts.txt.
void bind_engine_hooks();

// The script index of a hook, or -1 when the module lacks it.
[[nodiscard]] int32_t get_engine_hook_script(int32_t hook);

// Runs a hook with two or six integer arguments (script parameters 1..N):
// true when its block ran to its end, false when a condition failed outside
// every try block and loop, or the hook is unbound (nothing runs then).
bool run_engine_script(int32_t hook, int32_t a, int32_t b);
bool run_engine_script6(int32_t hook, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f);
// Runs module script `script` with three arguments, for the hooks whose
// callers resolve the index themselves; false, and nothing runs, for an
// index outside the module's scripts.
bool run_script3(int32_t a, int32_t b, int32_t c, int32_t script);

// A hook's numeric answer: the trigger result is preset to `preset` before
// the run; the answer is what the run left there when it ran to its end,
// and nothing otherwise (the caller's own rule then applies).
[[nodiscard]] std::optional<int64_t> ask_engine_hook_answer(int32_t hook, int64_t preset,
                                                            std::initializer_list<int32_t> args);
// The same with the caller's default in place of no answer.
[[nodiscard]] int64_t ask_engine_hook_number(int32_t hook, int64_t fallback, std::initializer_list<int32_t> args);
// A hook's text: the result string is cleared before the run; true, with
// `text` the result string, when the run ended and left a text.
bool ask_engine_hook_text(int32_t hook, core::EngineString& text, std::initializer_list<int32_t> args);

}  // namespace zyn::script
