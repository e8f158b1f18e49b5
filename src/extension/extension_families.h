/*
 * Declares which opcodes make up the extension set and which functions supply their handlers. Each
 * family has one constexpr opcode list and one function returning a span of entries.
 * kExtensionFamilyOpcodes gathers the lists and extension_operation_families() gathers the tables
 * under readable labels, the same 34 families in the same order. Adding a family therefore means a
 * list, a function declaration and a row at the same position in both gatherings, while adding an
 * opcode to a family means changing its list and its handler table together.
 */
#pragma once
// The families of the extension operation set, each naming its opcodes here
// once and keeping its (opcode, handler) table in the file named after what
// it acts on, tied together by static_asserts as in the base set
// (operations/operation_families.h). A family that is not built yet has no
// list: its opcodes are unrecognized.

#include <span>

#include "operations/operation_families.h"

namespace zyn::extension {

// The smallest case of the pattern: one opcode here, one entry in kConstantOperations. The array
// length comes from the initializer, here and in the lists below, so no count has to be kept in
// step.
inline constexpr script::Opcode kExtensionConstantOpcodes[] = {
    script::kOpExtensionFalse,
};
// Five operations, each as a plain opcode and a Store opcode side by side. A logical right shift
// has its own pair because it fills the top bits with zeros instead of copying the sign: in 8
// bits, -8 shifted right by 1 is 124 logically, but -4 when the sign is kept. A left shift fills
// with zeros either way and needs no such split.
inline constexpr script::Opcode kBitOpcodes[] = {
    script::kOpBitShiftRight,        script::kOpBitStoreShiftRight,
    script::kOpBitShiftRightLogical, script::kOpBitStoreShiftRightLogical,
    script::kOpBitShiftLeft,         script::kOpBitStoreShiftLeft,
    script::kOpBitExclusiveOr,       script::kOpBitStoreExclusiveOr,
    script::kOpBitComplement,        script::kOpBitStoreComplement,
};
// Three settings, each with a Store and a Set opcode. Both halves of a pair belong to the same
// list, because one table serves the whole family.
inline constexpr script::Opcode kSettingToggleOpcodes[] = {
    script::kOpStoreShowCasualties, script::kOpSetShowCasualties,     script::kOpStoreCheatMode,
    script::kOpSetCheatMode,        script::kOpStoreRagdollHeadshots, script::kOpSetRagdollHeadshots,
};
// Seeding and drawing share a family, since what an engine draws depends on how it was seeded.
// kOpSeedRuntimeRandom is a different opcode and belongs to the system family, so the two seeds
// must not be taken for each other.
inline constexpr script::Opcode kRandomEngineOpcodes[] = {
    script::kOpSeedRandomEngine,
    script::kOpStoreUniformRandom,
};
// A length and a dot product are single numbers, and their opcodes carry Store in the name; a
// cross product is itself a vector, and its opcode does not.
inline constexpr script::Opcode kPositionVectorOpcodes[] = {
    script::kOpAimPosition,     script::kOpAlignToGround, script::kOpStoreVectorLength,
    script::kOpStoreDotProduct, script::kOpCrossProduct,
};
// The longest list, with 39 opcodes: conversions in and out, a copy, five comparisons, then
// arithmetic and functions. There is no opcode for "not equal", and addition stands at the very
// end, away from subtraction. The two-argument arctangent is separate from the plain one because a
// quotient loses the quadrant: 1/1 and -1/-1 both give 45 degrees, while the arctangent of the
// pair (-1, -1) is -135 degrees.
inline constexpr script::Opcode kFloatRegisterOpcodes[] = {
    script::kOpFloatSetFromFixedPoint,
    script::kOpFloatSetFromText,
    script::kOpFloatSetFromX,
    script::kOpFloatSetFromY,
    script::kOpFloatSetFromZ,
    script::kOpFloatStoreFixedPoint,
    script::kOpFloatCopy,
    script::kOpFloatEqual,
    script::kOpFloatGreater,
    script::kOpFloatLess,
    script::kOpFloatGreaterOrEqual,
    script::kOpFloatLessOrEqual,
    script::kOpFloatSubtract,
    script::kOpFloatMultiply,
    script::kOpFloatDivide,
    script::kOpFloatMaximum,
    script::kOpFloatMinimum,
    script::kOpFloatClamp,
    script::kOpFloatSquareRoot,
    script::kOpFloatAbsolute,
    script::kOpFloatCeiling,
    script::kOpFloatFloor,
    script::kOpFloatExponential,
    script::kOpFloatPower,
    script::kOpFloatLog10,
    script::kOpFloatLogarithm,
    script::kOpFloatRemainder,
    script::kOpFloatSine,
    script::kOpFloatCosine,
    script::kOpFloatTangent,
    script::kOpFloatHyperbolicSine,
    script::kOpFloatHyperbolicCosine,
    script::kOpFloatHyperbolicTangent,
    script::kOpFloatArcSine,
    script::kOpFloatArcCosine,
    script::kOpFloatArcTangent,
    script::kOpFloatArcTangent2,
    script::kOpFloatEvaluateExpression,
    script::kOpFloatAdd,
};

// A mixed family of 17 opcodes. Four sources of time are kept apart: the system time, the
// application's milliseconds, the script timer and the campaign clock, and of these only the
// campaign clock has a Set opcode. The script timer has a start opcode besides the one that stores
// its seconds, and profiling has four opcodes of its own.
inline constexpr script::Opcode kSystemOpcodes[] = {
    script::kOpStoreRegisterByIndex,
    script::kOpSetRegisterByIndex,
    script::kOpStoreVersion,
    script::kOpStoreTriggerCode,
    script::kOpStoreSystemTime,
    script::kOpSleep,
    script::kOpStartScriptTimer,
    script::kOpStoreScriptTimerSeconds,
    script::kOpSeedRuntimeRandom,
    script::kOpStoreApplicationMilliseconds,
    script::kOpStoreCampaignClock,
    script::kOpSetCampaignClock,
    script::kOpStartProfiling,
    script::kOpStopProfiling,
    script::kOpIsProfiling,
    script::kOpProfileMark,
    script::kOpSetTriggerTargetEntityField,
};
// The game windows on top: the battle's aim marker, the map under the mouse.
inline constexpr script::Opcode kWindowStateOpcodes[] = {
    script::kOpBattleAimMarkerIsValid,
    script::kOpStoreMapMousePoint,
};
// Delivering results has an opcode of its own beside the get and post requests, so a change to how
// requests work has to consider all three. Playing a video and opening a URL share the table,
// which is why the family's label also speaks of outside programs.
inline constexpr script::Opcode kHttpOpcodes[] = {
    script::kOpHttpGet, script::kOpPlayVideo, script::kOpDeliverHttpResults, script::kOpOpenUrl, script::kOpHttpPost,
};
// Eleven slot tests, one for each kind of record, followed by seven opcodes for the player's
// party, screenshots, skills and keys. The kind of record is part of the opcode and not an
// operand, so another kind would need another opcode here and another entry in the table. Keys and
// game keys have separate release tests.
inline constexpr script::Opcode kRecordAndKeyOpcodes[] = {
    script::kOpItemKindSlotIsAbove,     script::kOpPartyTemplateSlotIsAbove,
    script::kOpTroopSlotIsAbove,        script::kOpFactionSlotIsAbove,
    script::kOpQuestSlotIsAbove,        script::kOpSceneSlotIsAbove,
    script::kOpPartySlotIsAbove,        script::kOpPlayerSlotIsAbove,
    script::kOpTeamSlotIsAbove,         script::kOpAgentSlotIsAbove,
    script::kOpPropInstanceSlotIsAbove, script::kOpSetPlayerParty,
    script::kOpStorePlayerParty,        script::kOpSaveNamedScreenshot,
    script::kOpSkillHasTestedFlag,      script::kOpStoreGameKeyBinding,
    script::kOpKeyIsReleased,           script::kOpGameKeyIsReleased,
};
// Three reloads, each for one kind of record, and one opcode for material shading. There is no
// single opcode that reloads everything.
inline constexpr script::Opcode kModuleFileOpcodes[] = {
    script::kOpCopyMaterialShading,
    script::kOpReloadItemKinds,
    script::kOpReloadTroops,
    script::kOpReloadParties,
};
// Overlay opcodes are spread over three families: six of these nine concern overlays and
// presentations, kOverlayExtensionOpcodes holds the one for an item's text, and kOpGetOverlayText
// is among the engine texts. A change to overlays should look at all three lists. Bone masks have
// a Clear opcode beside the Set one.
inline constexpr script::Opcode kSkinSkeletonOpcodes[] = {
    script::kOpStoreOverlayValue, script::kOpStoreOverlayScrollPosition, script::kOpSetOverlayScrollPosition,
    script::kOpShowOrHideOverlay, script::kOpSelectBattlePresentation,   script::kOpSetOverlayButtonFlags,
    script::kOpSetSkinValue,      script::kOpSetSkeletonBoneMasks,       script::kOpClearSkeletonBoneMasks,
};
// Undoing is split in two: one opcode clears menu items and another removes added menus, so each
// of the two adding opcodes has a counterpart.
inline constexpr script::Opcode kDynamicMenuOpcodes[] = {
    script::kOpAddMenu,
    script::kOpAddMenuItem,
    script::kOpClearMenuItems,
    script::kOpRemoveAddedMenus,
};
// Results are set by one opcode but read one at a time, and the separate count lets a script find
// out how many there are before it asks for one.
inline constexpr script::Opcode kScriptResultOpcodes[] = {
    script::kOpSetScriptResults,
    script::kOpStoreScriptResultCount,
    script::kOpStoreScriptResult,
};
// Dictionaries are named by handle and stay in the pool across games, so one that a script creates
// lives until it is freed. They have three outside forms: the plain file, the JSON file and the
// JSON of a URL. Each kind of file has its own delete opcode because a file-name operand carries
// no extension that could tell them apart. Decoding JSON adds to the entries already present and
// replaces equal keys; a refused text changes none of them, since every member is checked before
// the first is stored.
inline constexpr script::Opcode kDictionaryOpcodes[] = {
    script::kOpDictionaryCreate,      script::kOpDictionaryFree,          script::kOpDictionaryLoadFile,
    script::kOpDictionaryCopy,        script::kOpDictionarySaveFile,      script::kOpDictionaryClear,
    script::kOpDictionaryIsEmpty,     script::kOpDictionaryHasKey,        script::kOpDictionaryStoreCount,
    script::kOpDictionaryDeleteFile,  script::kOpDictionaryGetString,     script::kOpDictionaryStoreInt,
    script::kOpDictionarySetString,   script::kOpDictionarySetInt,        script::kOpDictionaryGetKey,
    script::kOpDictionaryGetPosition, script::kOpDictionarySetPosition,   script::kOpDictionaryLoadJson,
    script::kOpDictionarySaveJson,    script::kOpDictionaryImportUrlJson, script::kOpDictionaryExportUrlJson,
    script::kOpDictionaryRemoveKey,   script::kOpDictionaryDeleteJson,
};
// Most of these names are yes-or-no tests, and the Store ones produce a number. The first and last
// find differ when a text repeats: in "abcab", "ab" is first at 0 and last at 3. The digit and
// integer tests are separate too, since "-5" is an integer but not made of digits alone.
inline constexpr script::Opcode kStringTestOpcodes[] = {
    script::kOpTextEquals,       script::kOpTextContains,      script::kOpTextStartsWith, script::kOpTextEndsWith,
    script::kOpTextIsLetters,    script::kOpTextIsDigits,      script::kOpTextIsSpace,    script::kOpStoreTextLength,
    script::kOpStoreTextFind,    script::kOpStoreTextFindLast, script::kOpStoreTextUnit,  script::kOpStoreTextNumber,
    script::kOpStoreTextCompare, script::kOpTextIsInteger,
};
// Sorting and joining concern several string registers, the other edits a text. Turning spaces
// into underscores and back does not restore every text: "a b_c" becomes "a_b_c" and then "a b c".
// kOpTextNoEffect is listed like the others because an opcode without a list is unrecognized.
inline constexpr script::Opcode kStringEditOpcodes[] = {
    script::kOpStoreTextSplit,
    script::kOpSortStringRegisters,
    script::kOpTextToLower,
    script::kOpTextToUpper,
    script::kOpTextTrim,
    script::kOpTextReplace,
    script::kOpTextMd5,
    script::kOpTextSubstring,
    script::kOpTextReverse,
    script::kOpJoinStringRegisters,
    script::kOpTextSpacesToUnderscores,
    script::kOpTextUnderscoresToSpaces,
    script::kOpTextRemoveMarkupBrackets,
    script::kOpTextNoEffect,
};
// Texts that come from the engine, its profiles and its item and skill records. Two opcodes sit
// here and not where their names might suggest: formatting a float register is not in the float
// family, and URL unescaping is not among the string edits. Join passwords are read through this
// list but set through kMultiplayerPlayerExtensionOpcodes.
inline constexpr script::Opcode kEngineTextOpcodes[] = {
    script::kOpGetProfileName,        script::kOpGetConfigValue,      script::kOpGetJoinPasswordLevel3,
    script::kOpGetJoinPasswordLevel2, script::kOpGetOverlayText,      script::kOpGetPlayerAddress,
    script::kOpGetGameVariable,       script::kOpGetSkillName,        script::kOpFormatFloatRegister,
    script::kOpGetItemKindId,         script::kOpGetProfileFaceKeys,  script::kOpGetItemKindMeshName,
    script::kOpTextUrlUnescape,       script::kOpGetSkillDescription,
};
// Kept apart from the plain string families: kOpTextReplace and kOpRegexReplace are two opcodes in
// two tables, and so are kOpTextContains and kOpRegexOccurs.
inline constexpr script::Opcode kRegexOpcodes[] = {
    script::kOpRegexMatches,
    script::kOpRegexOccurs,
    script::kOpRegexCollect,
    script::kOpRegexReplace,
};
// Arrays share the handle pool with dictionaries but have their own type tag, so a dictionary's
// handle is refused where an array is expected. Like dictionaries, they live until they are freed.
// The six element comparisons form a full set, including the "not equal" that the float registers
// lack. Sorting has two opcodes, one of them leaving the order to a script.
inline constexpr script::Opcode kArrayOpcodes[] = {
    script::kOpArrayCreate,
    script::kOpArrayFree,
    script::kOpArrayCopy,
    script::kOpArraySave,
    script::kOpArrayLoad,
    script::kOpArrayDeleteFile,
    script::kOpArraySetElement,
    script::kOpArrayFill,
    script::kOpArrayGetElement,
    script::kOpArrayPush,
    script::kOpArrayPop,
    script::kOpArrayResize,
    script::kOpArrayStoreDimensionSize,
    script::kOpArrayStoreDimensionCount,
    script::kOpArrayStoreKind,
    script::kOpArraySort,
    script::kOpArraySortByScript,
    script::kOpArrayElementEqual,
    script::kOpArrayElementNotEqual,
    script::kOpArrayElementGreater,
    script::kOpArrayElementGreaterOrEqual,
    script::kOpArrayElementLess,
    script::kOpArrayElementLessOrEqual,
};
// Integers, strings and positions each have a Push and a Store opcode. In Lua, arguments are
// pushed before a call and its results are left on the stack; reading a value does not remove it,
// so popping is a step of its own, and a script that skips it lets the stack grow.
inline constexpr script::Opcode kLuaStackOpcodes[] = {
    script::kOpLuaStoreStackSize, script::kOpLuaSetStackTop,   script::kOpLuaInsert,
    script::kOpLuaRemove,         script::kOpLuaPop,           script::kOpLuaStoreInteger,
    script::kOpLuaStoreString,    script::kOpLuaStorePosition, script::kOpLuaPushInteger,
    script::kOpLuaPushString,     script::kOpLuaPushPosition,  script::kOpLuaStoreType,
    script::kOpLuaCallFunction,   script::kOpLuaTrigger,       script::kOpLuaIsTrue,
};

// Script operations on agents.
inline constexpr script::Opcode kAgentOpcodes[] = {
    script::kOpStoreHorseModifier,     script::kOpStoreItemSlotModifier,
    script::kOpStoreChannelProgress,   script::kOpStoreAgentPartyMember,
    script::kOpSetItemSlotAmmo,        script::kOpStoreItemSlotAmount,
    script::kOpSetItemSlotHitPoints,   script::kOpStoreWieldedSlot,
    script::kOpStoreAgentScale,        script::kOpStoreItemSlotData,
    script::kOpStoreAiTargetFrame,     script::kOpSetAgentMount,
    script::kOpSetAgentBehavior,       script::kOpPushAgent,
    script::kOpSetItemSlotModifier,    script::kOpCopyAgentAction,
    script::kOpStoreAgentActionSource, script::kOpResetAgentActions,
    script::kOpClearAgentChannel,      script::kOpStoreSpareFactor,
    script::kOpDelayAgentAttacks,      script::kOpSetAgentSoundOverride,
    script::kOpStoreDecayingMovement,  script::kOpStoreForwardSpeed,
    script::kOpSetMovementFactor,      script::kOpStoreMovementFactor,
    script::kOpMakeAgentJump,          script::kOpSetDroppedItemPruneTime,
    script::kOpSetMissilePruneTime,    script::kOpSetActionSpeedFactor,
    script::kOpStoreActionSpeedFactor, script::kOpSetHeadBoneChoice,
    script::kOpSetAgentExtraFlag1,     script::kOpSetAgentExtraFlag2,
};

// Script operations on battle settings, missiles and entry points.
inline constexpr script::Opcode kBattleOpcodes[] = {
    script::kOpStoreMissionTemplate, script::kOpSetAllyCollisionProgress, script::kOpStoreMissilePathFrame,
    script::kOpIsLiveMissile,        script::kOpStoreMissileFrame,        script::kOpSetPropCollisionProgress,
    script::kOpStoreCameraFrame,     script::kOpSetHorseFriendlyFire,     script::kOpSetShowCrosshair,
    script::kOpAdvanceEntryPoint,
};

// Script operations on an agent's body in the scene.
inline constexpr script::Opcode kAgentBodyOpcodes[] = {
    script::kOpStoreAgentGroundProp,
    script::kOpSetAgentEntityField,
    script::kOpSetAgentMeshAnimTime,
    script::kOpSetAgentMeshVisible,
    script::kOpStartAgentMeshAnim,
    script::kOpLoopAgentMeshAnim,
    script::kOpStoreAgentMeshAnimProgress,
    script::kOpStoreAgentMeshAnimTime,
    script::kOpSetForwardSpeed,
    script::kOpStoreAgentNavGroup,
    script::kOpFadeInAgent,
    script::kOpFadeOutAgent,
};
// Script operations on scene props, the mission's switches, rays and the navigation mesh.
inline constexpr script::Opcode kScenePropExtensionOpcodes[] = {
    script::kOpSetMissionSwitch,    script::kOpSetPropEntityField,     script::kOpSetPropScriptValue1,
    script::kOpSetPropScriptValue2, script::kOpSetCampaignCheatSwitch, script::kOpRemovePropParticles,
    script::kOpCastRayAtAgents,     script::kOpMoveNavFaceGroup,       script::kOpRemoveTargetParticles,
};
// The battle window's and the mission's values for scripts, and the contact trigger's missiles.
inline constexpr script::Opcode kBattleValueOpcodes[] = {
    script::kOpStoreBattleWindowValue,
    script::kOpStoreMissionFloatValue,
    script::kOpEndTriggerAgentMissiles,
};
// A scene prop's mesh buffers and its sound's progress.
inline constexpr script::Opcode kPropResourceOpcodes[] = {script::kOpFreePropMeshBuffers,
                                                          script::kOpStorePropSoundProgress};
// The ground ahead of an agent.
inline constexpr script::Opcode kAgentGroundOpcodes[] = {script::kOpStoreLookAheadPoint};
// Troop records and item kinds.
inline constexpr script::Opcode kTroopItemKindOpcodes[] = {
    script::kOpStoreTroopIntegerA,    script::kOpSetTroopIntegerA,      script::kOpStoreTroopIntegerB,
    script::kOpSetTroopIntegerB,      script::kOpStoreTroopIntegerC,    script::kOpSetTroopIntegerC,
    script::kOpTroopHasFlags,         script::kOpSetTroopSkillLevel,    script::kOpSetTroopAttribute,
    script::kOpSetTroopProficiency,   script::kOpSetItemThrustAmount,   script::kOpSetItemThrustType,
    script::kOpSetItemSwingAmount,    script::kOpSetItemSwingType,      script::kOpSetItemHeadArmour,
    script::kOpSetItemBodyArmour,     script::kOpSetItemLegArmour,      script::kOpSetItemSpeedRating,
    script::kOpSetItemMissileSpeed,   script::kOpSetItemBloodParticles, script::kOpSetItemBloodColour,
    script::kOpSetTriggerMeshColours, script::kOpAddTriggerMeshLevels,  script::kOpSetItemSkeleton,
};

// The stacks of campaign parties: experience, upgrades, wounds and order.
inline constexpr script::Opcode kPartyStackExtensionOpcodes[] = {
    script::kOpStorePartyStackExperience, script::kOpStorePartyStackUpgradable, script::kOpPartyHasFlags,
    script::kOpHealPartyTroops,           script::kOpSwapPartyStacks,           script::kOpUpgradePartyStack,
    script::kOpSetPartyStackUpgradable,
};

// A site's flags, water, bounds, outer terrain and terrain code; edit mode.
inline constexpr script::Opcode kSiteTerrainOpcodes[] = {
    script::kOpSetSiteFlags,        script::kOpSetSiteWaterLevel,  script::kOpSetSiteBounds,
    script::kOpSetSiteOuterTerrain, script::kOpSetSiteTerrainSeed, script::kOpSetSiteRiverSeed,
    script::kOpSetSiteFloraSeed,    script::kOpSetSiteDeepWater,   script::kOpSetSitePlaceRiver,
    script::kOpSetSiteDisableGrass, script::kOpSetSiteValley,      script::kOpSetSiteHillHeight,
    script::kOpSetSiteRuggedness,   script::kOpSetSiteVegetation,  script::kOpSetSiteSize,
    script::kOpSetSiteRegionType,   script::kOpSetSitePolygonSize, script::kOpSetEditMode,
};

// Script messages between server and clients, chat as a player, the profiles and the join.
inline constexpr script::Opcode kScriptMessageOpcodes[] = {
    script::kOpSendChatToPlayer,     script::kOpSendScriptMessageToPlayer, script::kOpSendScriptMessageToServer,
    script::kOpStoreSelectedProfile, script::kOpStoreProfileCount,         script::kOpStartScriptMessage,
    script::kOpAppendMessageString,  script::kOpAppendMessageInteger,      script::kOpAppendMessagePosition,
    script::kOpAppendMessagePoint,   script::kOpReadMessageString,         script::kOpStoreMessageInteger,
    script::kOpReadMessagePosition,  script::kOpReadMessagePoint,          script::kOpStoreProfileSkin,
    script::kOpRequestServerJoin,    script::kOpIsNetworkedCampaign,
};

// A multiplayer player's value, name, party and timed ban; the join
// passwords, the extended mission options, the server's flags and texts.
inline constexpr script::Opcode kMultiplayerPlayerExtensionOpcodes[] = {
    script::kOpSetPlayerSkin,           script::kOpDetachPlayerAgent,     script::kOpSetPlayerValue,
    script::kOpSetPlayerDisplayName,    script::kOpBanPlayerForSeconds,   script::kOpStorePlayerScriptValue,
    script::kOpStoreNetworkPlayerParty, script::kOpSetNetworkPlayerParty, script::kOpSetAdministratorJoinPassword,
    script::kOpSetPrivateJoinPassword,  script::kOpStoreServerNothing1,   script::kOpStoreServerNothing2,
    script::kOpServerNoOperation1,      script::kOpStoreServerNothing3,   script::kOpServerNoOperation2,
    script::kOpServerNoOperation3,      script::kOpStoreMissionOptionA,   script::kOpSetMissionOptionA,
    script::kOpStoreMissionOptionB,     script::kOpSetMissionOptionB,     script::kOpStoreServerListValue,
    script::kOpServerNoOperation4,      script::kOpServerNoOperation5,    script::kOpSetUniqueIdText,
    script::kOpRemoveUniqueIdText,      script::kOpClearUniqueIdTexts,    script::kOpSetServerFlags,
};

// Every family of the extension set that is built so far.
// The running presentation's overlays.
inline constexpr script::Opcode kOverlayExtensionOpcodes[] = {script::kOpSetOverlayItemText};

// One entry for each family, made from arrays of 1 to 39 opcodes. The position matters: entry 16,
// counting from zero, is kAgentOpcodes, and row 16 of extension_operation_families() is "agent
// operations". The static_assert of a family compares one table with one list and cannot see this
// order, so a row moved in only one of the two places would still compile. The order here is not
// the order in which the lists are declared above.
inline constexpr operations::OpcodeList kExtensionFamilyOpcodes[] = {
    kExtensionConstantOpcodes,
    kBitOpcodes,
    kSettingToggleOpcodes,
    kRandomEngineOpcodes,
    kPositionVectorOpcodes,
    kFloatRegisterOpcodes,
    kScriptResultOpcodes,
    kSystemOpcodes,
    kHttpOpcodes,
    kDictionaryOpcodes,
    kStringTestOpcodes,
    kStringEditOpcodes,
    kEngineTextOpcodes,
    kRegexOpcodes,
    kArrayOpcodes,
    kLuaStackOpcodes,
    kAgentOpcodes,
    kBattleOpcodes,
    kAgentBodyOpcodes,           // an agent's body in the scene
    kScenePropExtensionOpcodes,  // scene props, switches, rays, the navigation mesh
    kBattleValueOpcodes,
    kPropResourceOpcodes,
    kAgentGroundOpcodes,
    kOverlayExtensionOpcodes,
    kPartyStackExtensionOpcodes,
    kSiteTerrainOpcodes,
    kTroopItemKindOpcodes,
    kDynamicMenuOpcodes,
    kRecordAndKeyOpcodes,
    kModuleFileOpcodes,
    kSkinSkeletonOpcodes,
    kScriptMessageOpcodes,
    kMultiplayerPlayerExtensionOpcodes,
    kWindowStateOpcodes,
};

// This function and those below return views, not copies: a span owns nothing, so the table behind
// it has to outlive every caller. The constants meet this with a constexpr array at namespace
// scope, and a new family needs storage that lasts as long.
std::span<const operations::OperationEntry> extension_constant_operations();
std::span<const operations::OperationEntry> bit_operations();
std::span<const operations::OperationEntry> setting_toggle_operations();
std::span<const operations::OperationEntry> random_engine_operations();
std::span<const operations::OperationEntry> position_vector_operations();
std::span<const operations::OperationEntry> float_register_operations();
std::span<const operations::OperationEntry> script_result_operations();
std::span<const operations::OperationEntry> system_operations();
std::span<const operations::OperationEntry> http_operations();
// The declarations do not follow the family order from here on; that is harmless, because
// extension_operation_families() calls each one by name.
std::span<const operations::OperationEntry> dynamic_menu_operations();
std::span<const operations::OperationEntry> record_and_key_operations();
std::span<const operations::OperationEntry> module_file_operations();
// Serves the overlay values as well as skins and skeletons; the text of an overlay's item comes
// from overlay_extension_operations() instead.
std::span<const operations::OperationEntry> skin_skeleton_operations();
std::span<const operations::OperationEntry> dictionary_operations();
std::span<const operations::OperationEntry> string_test_operations();
std::span<const operations::OperationEntry> string_edit_operations();
std::span<const operations::OperationEntry> engine_text_operations();
std::span<const operations::OperationEntry> regex_operations();
std::span<const operations::OperationEntry> array_operations();
std::span<const operations::OperationEntry> lua_stack_operations();
// Agents are served by three families: this one, agent_body_operations() for the body in the scene
// and agent_ground_operations() for the ground ahead. An opcode belongs in the table of the list
// that names it.
std::span<const operations::OperationEntry> agent_operations();
std::span<const operations::OperationEntry> battle_operations();
std::span<const operations::OperationEntry> agent_body_operations();
std::span<const operations::OperationEntry> scene_prop_extension_operations();
// Separate from battle_operations(): this table is for kBattleValueOpcodes, with the values of the
// battle window and the mission, while the other covers settings, missiles and entry points.
std::span<const operations::OperationEntry> battle_value_operations();
std::span<const operations::OperationEntry> prop_resource_operations();
std::span<const operations::OperationEntry> agent_ground_operations();
std::span<const operations::OperationEntry> overlay_extension_operations();
std::span<const operations::OperationEntry> party_stack_extension_operations();
std::span<const operations::OperationEntry> site_terrain_operations();
std::span<const operations::OperationEntry> troop_item_kind_operations();
std::span<const operations::OperationEntry> script_message_operations();
std::span<const operations::OperationEntry> multiplayer_player_extension_operations();
// The last family in both gatherings, at index 33, although its opcode list is declared among the
// first ones.
std::span<const operations::OperationEntry> window_state_operations();

// Every family built so far, in the order of kExtensionFamilyOpcodes.
std::span<const operations::OperationFamily> extension_operation_families();

}  // namespace zyn::extension
