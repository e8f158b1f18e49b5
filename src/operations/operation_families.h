#pragma once
// The families of the base operation set. Each family names its opcodes here
// once, in a constexpr list, and keeps its (opcode, handler) table in the
// file named after what it acts on; a static_assert there ties the table to
// the list, and the executor checks every list against its dispatch table at
// compile time. A family that is not built yet has no list, so its opcodes
// reach the extension set, which reports them as unrecognized.

#include <array>
#include <cstdint>
#include <span>

#include "operations/operation_call.h"

namespace zyn::operations {

struct OperationFamily {
    const char* name;
    std::span<const OperationEntry> entries;
};

// A family's opcodes, by name, in the order of its handler table.
using OpcodeList = std::span<const script::Opcode>;

inline constexpr script::Opcode kValueComparisonOpcodes[] = {
    script::kOpGreaterOrEqual, script::kOpEqual, script::kOpGreater, script::kOpInRange, script::kOpAlwaysFalse,
};
inline constexpr script::Opcode kKeyInputOpcodes[] = {
    script::kOpStoreGameKeyText, script::kOpKeyIsDown,          script::kOpKeyClicked,   script::kOpGameKeyIsDown,
    script::kOpGameKeyClicked,   script::kOpStoreMousePosition, script::kOpAddScriptKey, script::kOpClearScriptKeys,
};
inline constexpr script::Opcode kGameSettingOpcodes[] = {
    script::kOpCheatModeIsOn,      script::kOpStoreUnlimited,     script::kOpSetMaxDeltaTimeStep,
    script::kOpSetResultString,    script::kOpStoreWeatherValue1, script::kOpSetWeatherValue1,
    script::kOpStoreWeatherValue2, script::kOpSetWeatherValue2,   script::kOpEditModeIsOn,
    script::kOpStoreDamageToSelf,  script::kOpSetDamageToSelf,    script::kOpStoreDamageToFriends,
    script::kOpSetDamageToFriends, script::kOpStoreBattleAi,      script::kOpSetBattleAi,
    script::kOpStoreCampaignAi,    script::kOpSetCampaignAi,      script::kOpStoreCombatSpeed,
    script::kOpSetCombatSpeed,     script::kOpStoreBattleSize,    script::kOpSetBattleSize,
};
inline constexpr script::Opcode kSoundOpcodes[] = {
    script::kOpPlaySoundAtPosition, script::kOpPlaySound,
    script::kOpRequestMusicTrack,   script::kOpRequestCueTrack,
    script::kOpSetMusicSituation,   script::kOpSetMusicCulture,
    script::kOpStopAllSounds,       script::kOpStoreLastSoundChannel,
    script::kOpStopSoundChannel,
};
inline constexpr script::Opcode kPositionRegisterOpcodes[] = {
    script::kOpCopyPosition,
    script::kOpSetPositionIdentity,
    script::kOpCopyPlayerLastFrame,
    script::kOpStoreRelativeHeading,
    script::kOpSegmentIsClear,
    script::kOpStoreDistanceCm,
    script::kOpStoreDistance,
    script::kOpStoreSquaredDistanceScaled,
    script::kOpStoreSquaredDistance,
    script::kOpIsBehindPosition,
    script::kOpStoreSquaredHeightDifference,
    script::kOpTransformToGlobal,
    script::kOpTransformToLocal,
    script::kOpCopyRotation,
    script::kOpCopyOrigin,
    script::kOpMoveX,
    script::kOpMoveY,
    script::kOpMoveZ,
    script::kOpRotateX,
    script::kOpRotateY,
    script::kOpRotateZ,
    script::kOpStorePositionX,
    script::kOpStorePositionY,
    script::kOpStorePositionZ,
    script::kOpSetPositionX,
    script::kOpSetPositionY,
    script::kOpSetPositionZ,
    script::kOpRotateZFixedPoint,
    script::kOpStoreSideX,
    script::kOpStoreForwardY,
    script::kOpStoreUpZ,
    script::kOpRotateXFixedPoint,
    script::kOpRotateYFixedPoint,
    script::kOpStoreHeading,
    script::kOpNormalizeOrigin,
    script::kOpStorePitch,
    script::kOpStoreRoll,
    script::kOpSetSideX,
    script::kOpSetForwardY,
    script::kOpSetUpZ,
    script::kOpProjectToScreen,
    script::kOpStoreMouseRay,
    script::kOpSetZToGround,
    script::kOpStoreHeightAboveTerrain,
    script::kOpStoreHeightAboveGround,
};
inline constexpr script::Opcode kMessageOpcodes[] = {
    script::kOpShowItemTooltip,         script::kOpResetTooltip,
    script::kOpShowModifiedItemTooltip, script::kOpAddContextMenuEntry,
    script::kOpDisplayLogMessage,       script::kOpDisplayMessage,
    script::kOpSetMessageDeferral,      script::kOpShowMessageBox,
    script::kOpShowQuestionBox,         script::kOpSetCentreText,
    script::kOpSetScriptPoint1,         script::kOpSetScriptPoint2,
    script::kOpSetScriptFlag,           script::kOpSetBackgroundPlaneShown,
    script::kOpSetMenuOptionTooltip,
};
inline constexpr script::Opcode kIntegerArithmeticOpcodes[] = {
    script::kOpShiftLeft,    script::kOpShiftRight,      script::kOpAdd,          script::kOpSubtract,
    script::kOpMultiply,     script::kOpDivide,          script::kOpRemainder,    script::kOpMinimum,
    script::kOpMaximum,      script::kOpClamp,           script::kOpAbsolute,     script::kOpBitwiseOr,
    script::kOpBitwiseAnd,   script::kOpStoreOr,         script::kOpStoreAnd,     script::kOpStoreRemainder,
    script::kOpStoreSum,     script::kOpStoreDifference, script::kOpStoreProduct, script::kOpStoreQuotient,
    script::kOpToFixedPoint, script::kOpFromFixedPoint,  script::kOpAssign,
};
inline constexpr script::Opcode kFixedPointOpcodes[] = {
    script::kOpSetFixedPointMultiplier, script::kOpFixedPointSquareRoot, script::kOpFixedPointPower,
    script::kOpFixedPointSine,          script::kOpFixedPointCosine,     script::kOpFixedPointTangent,
    script::kOpFixedPointArcSine,       script::kOpFixedPointArcCosine,  script::kOpFixedPointArcTangent,
    script::kOpFixedPointArcTangent2,
};
inline constexpr script::Opcode kRandomNumberOpcodes[] = {
    script::kOpShuffleRegisters,
    script::kOpStoreRandom,
    script::kOpStoreRandomInRange,
};

// Script operations on agents.
inline constexpr script::Opcode kAgentStateOpcodes[] = {
    script::kOpStorePlayerAgent,    script::kOpAgentIsAlive,        script::kOpAgentIsWounded,
    script::kOpAgentIsHuman,        script::kOpAgentIsAlly,         script::kOpAgentIsAi,
    script::kOpAgentIsOnPlayerSide, script::kOpStoreAgentLookFrame, script::kOpStoreAgentFrame,
    script::kOpSetAgentFrame,       script::kOpAgentIdIsLive,       script::kOpStoreAgentMount,
    script::kOpStoreAgentRider,     script::kOpStoreAgentParty,     script::kOpStoreAgentGroup,
    script::kOpStoreAgentTroop,     script::kOpStoreAgentHorseItem, script::kOpStoreAgentHitPoints,
    script::kOpSetAgentHitPoints,   script::kOpDealAgentHit,        script::kOpStoreAgentKillCount,
    script::kOpStoreAgentPlayer,    script::kOpSetAgentShieldProof, script::kOpStoreAgentWieldedItem,
    script::kOpStoreAgentAmmo,      script::kOpRefillAgentAmmo,     script::kOpAgentHasItem,
    script::kOpStoreAgentVelocity,  script::kOpRepairAgentShield,   script::kOpAgentLeftAtBoundary,
};
inline constexpr script::Opcode kAgentOrderOpcodes[] = {
    script::kOpSetAgentTargetAgent,
    script::kOpSetAgentScriptedTarget,
    script::kOpStoreAgentScriptedTarget,
    script::kOpClearAgentTargetAgent,
    script::kOpSetAgentNoDeath,
    script::kOpSetAgentRidingSpeed,
    script::kOpClearAgentScriptedTarget,
    script::kOpAgentHasScriptedTarget,
    script::kOpSetAgentSpeedLimit,
    script::kOpSetAgentMovementWord,
    script::kOpStoreAgentBehavior,
    script::kOpStoreAgentCombatState,
    script::kOpSetAgentAction,
    script::kOpSetAgentStandAction,
    script::kOpSetAgentWalkAction,
    script::kOpSetAgentActionProgress,
    script::kOpSetAgentTargetPoint,
    script::kOpSetAgentAttack,
    script::kOpSetAgentDefence,
    script::kOpSetAgentWieldedItem,
    script::kOpSetAgentScriptedTargetHeld,
    script::kOpMakeAgentLeave,
    script::kOpPlayAgentVoice,
    script::kOpMakeAgentRunAway,
    script::kOpMakeAgentChooseBehavior,
    script::kOpSetAgentMovementCap,
    script::kOpSetAgentMayJump,
    script::kOpKillAgent,
    script::kOpStoreAgentAttachedProp,
    script::kOpAttachPropToAgent,
    script::kOpSetAttachedPropOffsetX,
    script::kOpSetAttachedPropOffsetZ,
};
inline constexpr script::Opcode kAgentValueOpcodes[] = {
    script::kOpStoreAgentDamageFactor, script::kOpStoreAgentAccuracyFactor, script::kOpStoreAgentSpeedFactor,
    script::kOpStoreAgentReloadFactor, script::kOpStoreAgentUseTimeFactor,  script::kOpStoreTriggerParam,
    script::kOpStoreTriggerParam1,     script::kOpStoreTriggerParam2,       script::kOpStoreTriggerParam3,
    script::kOpSetTriggerResult,       script::kOpStoreAgentBoneFrame,      script::kOpSetAgentMovementFlag,
    script::kOpStoreAgentTargetAgent,  script::kOpStoreAgentCombatTarget,   script::kOpStoreAgentLookValue,
    script::kOpSetAgentCombatFlag,     script::kOpSetAgentMaxHitPoints,     script::kOpSetAgentDamageFactor,
    script::kOpSetAgentAccuracyFactor, script::kOpSetAgentSpeedFactor,      script::kOpSetAgentReloadFactor,
    script::kOpSetAgentUseTimeFactor,  script::kOpStoreAgentCrouching,      script::kOpSetAgentCrouching,
    script::kOpSetAgentSpareFactor,    script::kOpStoreNearbyAgentCount,    script::kOpStoreNearbyAgent,
};
inline constexpr script::Opcode kTeamOpcodes[] = {
    script::kOpTeamsWithAliveAgentsAtMost,
    script::kOpScheduleMissionEnd,
    script::kOpStoreAgentTeamNumber,
    script::kOpSetAgentTeamNumber,
    script::kOpStoreAgentDivision,
    script::kOpMarkAgentFor,
    script::kOpAgentHasMark,
    script::kOpStoreEntryPointFrame,
    script::kOpSetEntryPointFrame,
    script::kOpEntryPointIsDefault,
    script::kOpStoreDivisionMovementOrder,
    script::kOpStoreDivisionRidingOrder,
    script::kOpStoreDivisionWeaponOrder,
    script::kOpStoreDivisionFireOrder,
    script::kOpTeamsAreEnemies,
    script::kOpGiveDivisionOrder,
    script::kOpStoreTeamLeader,
    script::kOpSetTeamRelation,
    script::kOpStoreSceneBounds,
};
inline constexpr script::Opcode kPropOpcodes[] = {
    script::kOpStorePropCount,
    script::kOpStorePropInstance,
    script::kOpSetPropFullHitPoints,
    script::kOpStorePropHitPoints,
    script::kOpStorePropFullHitPoints,
    script::kOpStorePropTeam,
    script::kOpSetPropTeam,
    script::kOpSetPropHitPoints,
    script::kOpIsLiveMissionObject,
    script::kOpStorePropFrame,
    script::kOpStorePropStartFrame,
    script::kOpStorePropKind,
    script::kOpSetPropFrame,
    script::kOpAnimatePropTo,
    script::kOpStopPropAnimation,
    script::kOpPropIsAnimating,
    script::kOpStorePropAnimationTarget,
    script::kOpSetPropActive,
    script::kOpAnimatePropTurning,
    script::kOpRestorePropHitPoints,
    script::kOpDamageProp,
    script::kOpStorePropVisible,
    script::kOpSetPropVisible,
    script::kOpSetPropLifetime,
    script::kOpClearPropTurn,
    script::kOpPropsCollide,
};
// Items an agent carries.
inline constexpr script::Opcode kAgentItemOpcodes[] = {script::kOpRemoveAgentItem, script::kOpGiveAgentItem};
// An agent's fighting state, team record and division.
inline constexpr script::Opcode kAgentTeamStateOpcodes[] = {
    script::kOpStoreAgentLifeSeconds,   script::kOpStoreAgentAttackerCount,
    script::kOpSetAgentFreeFloating,    script::kOpStoreAgentAttackState,
    script::kOpStoreAgentDefendState,   script::kOpStoreAgentTeamRecord,
    script::kOpSetAgentTeamRecord,      script::kOpStoreAgentActionDirection,
    script::kOpStoreAgentChannelAction, script::kOpAgentIsAttackingOrDefending,
    script::kOpStoreAgentClass,         script::kOpSetAgentItemAmount,
    script::kOpSetAgentDivision,
};
// Divisions' commanders and order targets.
inline constexpr script::Opcode kDivisionCommandOpcodes[] = {
    script::kOpPlayerCommandsDivision, script::kOpSetDivisionOrderTarget,      script::kOpMakeAgentTeamCommander,
    script::kOpSetDivisionTargetPoint, script::kOpMakePlayerDivisionCommander,
};
// The mission's rain, snow and fog.
inline constexpr script::Opcode kSceneWeatherOpcodes[] = {script::kOpSetPrecipitation, script::kOpSetFog};
// Agents in the scene: their ground, sight, relations, slots and voice; the AI mesh; scripted shots.
inline constexpr script::Opcode kAgentSceneOpcodes[] = {
    script::kOpAgentStandsOnProp,    script::kOpClearAgentRelations, script::kOpSetAgentRelation,
    script::kOpStoreAgentItemSlot,   script::kOpSetFaceGroupEnabled, script::kOpAgentIsAlerted,
    script::kOpSetAgentAlerted,      script::kOpStopAgentVoice,      script::kOpSetAttachedPropOffsetY,
    script::kOpStoreAgentItemAmount, script::kOpAgentSeesPosition,   script::kOpStoreQueuedAgentHit,
    script::kOpLaunchMissile,
};
// Scene prop effects: timer, fades, variations, scale, physics, sound, stuck missiles, particles.
inline constexpr script::Opcode kPropEffectOpcodes[] = {
    script::kOpResetPropTimer,
    script::kOpFadePropIn,
    script::kOpFadePropOut,
    script::kOpStorePropVariation,
    script::kOpStorePropSecondVariation,
    script::kOpStorePropScale,
    script::kOpSetPropScale,
    script::kOpSetPropMass,
    script::kOpSetPropLinearVelocity,
    script::kOpSetPropAngularVelocity,
    script::kOpPushProp,
    script::kOpPlayPropSound,
    script::kOpStopPropSound,
    script::kOpClearPropMissiles,
    script::kOpAddPropParticles,
    script::kOpClearPropParticles,
};
// Items lying in the scene, division values, the site, group names and the kinds the mission start swaps.
inline constexpr script::Opcode kSceneItemOpcodes[] = {
    script::kOpStoreDivisionValue,    script::kOpStoreSceneItemCount, script::kOpStoreSceneItem,
    script::kOpStoreDroppedItemCount, script::kOpStoreDroppedItem,    script::kOpMissionSiteLacksFlag800,
    script::kOpSetGroupName,          script::kOpSetPropKind,         script::kOpReplacePropKind,
    script::kOpReplaceSceneItems,
};
// The colour and offset of the lights scripts make.
inline constexpr script::Opcode kEffectOpcodes[] = {script::kOpSetLightColor, script::kOpSetEffectOffset};
// The scene, template and entry point of the next mission a request starts.
inline constexpr script::Opcode kNextMissionOpcodes[] = {script::kOpSetNextMissionScene,
                                                         script::kOpSetNextMissionTemplate,
                                                         script::kOpSetNextMissionEntryPoint};
// The player's casualty tallies, and an agent's entity shown or hidden.
inline constexpr script::Opcode kPlayerTallyOpcodes[] = {script::kOpStorePlayerKillTally,
                                                         script::kOpStorePlayerFriendKillTally};
inline constexpr script::Opcode kAgentEntityOpcodes[] = {script::kOpSetAgentEntityFlag};
// The tactical window's order menu.
inline constexpr script::Opcode kOrderMenuOpcodes[] = {script::kOpRefreshOrderMenu};
// The effect frame, and the items, agents and scene props scripts spawn there.
inline constexpr script::Opcode kEffectFrameSpawnOpcodes[] = {
    script::kOpSetEffectFrame, script::kOpSpawnItem,      script::kOpSpawnTroop,
    script::kOpSpawnHorse,     script::kOpSpawnSceneProp,
};
// What a tableau's script draws: the view's shadow pass and background, the
// ambient light, the camera, lights and troop figures.
inline constexpr script::Opcode kTableauDrawingOpcodes[] = {
    script::kOpSetTableauShadowPass,    script::kOpSetTableauBackground,   script::kOpSetTableauAmbientLight,
    script::kOpSetTableauCameraFrame,   script::kOpSetTableauCameraBox,    script::kOpAddTableauPointLight,
    script::kOpAddTableauSunLight,      script::kOpAddTableauTroopFigure,  script::kOpAddTableauTableauMesh,
    script::kOpSetTargetMeshSetTableau, script::kOpSetTargetMeshTableau,   script::kOpSetTargetMeshOnlyTableau,
    script::kOpAddTableauMesh,          script::kOpAddTableauColouredMesh, script::kOpAddTableauMapIcon,
    script::kOpAddTableauHorseFigure,   script::kOpSetTableauItemMode,     script::kOpClearTableauItems,
    script::kOpAddTableauItem,          script::kOpAddTableauScaledMesh,   script::kOpSetTriggerAgentTableau,
};
// The campaign's parties: spawning, AI orders, stacks, casualties, counts by template.
inline constexpr script::Opcode kCampaignPartyOpcodes[] = {
    script::kOpSpawnAroundParty,           script::kOpSetPartyAiBehaviour,     script::kOpSetPartyAiObject,
    script::kOpStorePartyMemberStackCount, script::kOpStorePartyStackSize,     script::kOpStorePartyStackWounded,
    script::kOpInflictCasualties,          script::kOpStoreTemplatePartyCount,
};
// Presentations: queuing, the menu's, the duration, whether one runs; the
// current container, overlay positions, render order and material.
inline constexpr script::Opcode kPresentationOpcodes[] = {
    script::kOpQueuePresentation,     script::kOpSetMenuPresentation, script::kOpSetPresentationDuration,
    script::kOpPresentationIsActive,  script::kOpSetContainerOverlay, script::kOpStoreOverlayPosition,
    script::kOpSetOverlayRenderOrder, script::kOpSetOverlayMaterial,
};
// The overlays a running presentation's scripts create.
inline constexpr script::Opcode kOverlayCreatorOpcodes[] = {
    script::kOpAddTextOverlay,
    script::kOpAddMeshOverlay,
    script::kOpAddButtonOverlay,
    script::kOpAddImageButtonOverlay,
    script::kOpAddSliderOverlay,
    script::kOpAddProgressBarOverlay,
    script::kOpAddComboButtonOverlay,
    script::kOpAddSimpleTextBoxOverlay,
    script::kOpAddCheckBoxOverlay,
    script::kOpAddTextBoxOverlay,
    script::kOpAddTableauImageButtonOverlay,
    script::kOpAddTableauMeshOverlay,
    script::kOpAddMediumButtonOverlay,
    script::kOpAddInventoryButtonOverlay,
    script::kOpAddNumberBoxOverlay,
    script::kOpAddListBoxOverlay,
    script::kOpAddItemMeshOverlay,
    script::kOpAddComboLabelOverlay,
};
// What scripts change on an overlay: texts, colours, geometry, values, items, tooltips, containers.
inline constexpr script::Opcode kOverlaySetterOpcodes[] = {
    script::kOpSetOverlayText,           script::kOpSetOverlayColour,
    script::kOpSetOverlayAlpha,          script::kOpSetOverlayHighlightColour,
    script::kOpSetOverlayHighlightAlpha, script::kOpSetOverlaySize,
    script::kOpSetOverlayPosition,       script::kOpSetOverlayValue,
    script::kOpSetOverlayBounds,         script::kOpSetOverlayAreaSize,
    script::kOpSetOverlayMeshFrame,      script::kOpAddOverlayItem,
    script::kOpSetOverlayVisible,        script::kOpFocusOverlay,
    script::kOpSetOverlayTooltip,        script::kOpMoveOverlayToContainer,
};
// Timed changes of an overlay's colours and geometry.
inline constexpr script::Opcode kOverlayAnimationOpcodes[] = {
    script::kOpAnimateOverlayColour,         script::kOpAnimateOverlayAlpha, script::kOpAnimateOverlayHighlightColour,
    script::kOpAnimateOverlayHighlightAlpha, script::kOpAnimateOverlaySize,  script::kOpAnimateOverlayPosition,
};
// What campaign, menu and dialogue scripts test about the campaign, and the
// player's troop and armour.
inline constexpr script::Opcode kCampaignStateOpcodes[] = {
    script::kOpMainPartyIsPursuingParty,
    script::kOpRunsOnMapWithoutRest,
    script::kOpEncounterCameToPlayer,
    script::kOpConversationWindowIsOpen,
    script::kOpConversationIsFromEncounter,
    script::kOpSetPlayerTroop,
    script::kOpStoreRepeatObject,
    script::kOpPlayerArmourIsShown,
    script::kOpSetPlayerArmourShown,
    script::kOpPartyHasRoomForMembers,
    script::kOpPartyHasRoomForPrisoners,
    script::kOpPartnerCanJoinAsMembers,
    script::kOpPartnerCanJoinAsPrisoners,
    script::kOpMainPartyHasRoomForMembers,
    script::kOpMainPartyHasRoomForPrisoners,
    script::kOpPartyCanBeAbsorbed,
    script::kOpConcludePartyBattle,
    script::kOpMainPartyHasTroop,
    script::kOpPartyIsDoneWithTarget,
    script::kOpPartyIsDone,
    script::kOpPartyIsActive,
    script::kOpPlayerHasItem,
    script::kOpTroopHasItemEquipped,
    script::kOpTroopHasHorse,
    script::kOpTroopGuaranteesRanged,
    script::kOpTroopGuaranteesHorse,
    script::kOpQuestIsStarted,
    script::kOpQuestIsCompleted,
    script::kOpQuestSucceeded,
    script::kOpQuestFailed,
    script::kOpQuestIsConcluded,
};
// The script slots of every kind of record scripts work with.
inline constexpr script::Opcode kSlotOpcodes[] = {
    script::kOpSetTroopSlot,
    script::kOpSetPartySlot,
    script::kOpSetFactionSlot,
    script::kOpSetSceneSlot,
    script::kOpSetPartyTemplateSlot,
    script::kOpSetAgentSlot,
    script::kOpSetQuestSlot,
    script::kOpSetItemKindSlot,
    script::kOpSetPlayerSlot,
    script::kOpSetTeamSlot,
    script::kOpSetPropInstanceSlot,
    script::kOpStoreTroopSlot,
    script::kOpStorePartySlot,
    script::kOpStoreFactionSlot,
    script::kOpStoreSceneSlot,
    script::kOpStorePartyTemplateSlot,
    script::kOpStoreAgentSlot,
    script::kOpStoreQuestSlot,
    script::kOpStoreItemKindSlot,
    script::kOpStorePlayerSlot,
    script::kOpStoreTeamSlot,
    script::kOpStorePropInstanceSlot,
    script::kOpTroopSlotEquals,
    script::kOpPartySlotEquals,
    script::kOpFactionSlotEquals,
    script::kOpSceneSlotEquals,
    script::kOpPartyTemplateSlotEquals,
    script::kOpAgentSlotEquals,
    script::kOpQuestSlotEquals,
    script::kOpItemKindSlotEquals,
    script::kOpPlayerSlotEquals,
    script::kOpTeamSlotEquals,
    script::kOpPropInstanceSlotEquals,
    script::kOpTroopSlotIsAtLeast,
    script::kOpPartySlotIsAtLeast,
    script::kOpFactionSlotIsAtLeast,
    script::kOpSceneSlotIsAtLeast,
    script::kOpPartyTemplateSlotIsAtLeast,
    script::kOpAgentSlotIsAtLeast,
    script::kOpQuestSlotIsAtLeast,
    script::kOpItemKindSlotIsAtLeast,
    script::kOpPlayerSlotIsAtLeast,
    script::kOpTeamSlotIsAtLeast,
    script::kOpPropInstanceSlotIsAtLeast,
};
// String registers: texts, names, link tags, dates and player names.
inline constexpr script::Opcode kStringRegisterOpcodes[] = {
    script::kOpStringIsEmpty,         script::kOpClearString,         script::kOpStringFromString,
    script::kOpCopyStringRegister,    script::kOpStringFromTroopName, script::kOpStringFromTroopPlural,
    script::kOpStringFromTroopCount,  script::kOpStringFromItemName,  script::kOpStringFromItemPlural,
    script::kOpStringFromItemCount,   script::kOpStringFromPartyName, script::kOpStringFromAgentName,
    script::kOpStringFromFactionName, script::kOpStringFromQuestName, script::kOpStringFromDate,
    script::kOpTroopLinkString,       script::kOpPartyLinkString,     script::kOpFactionLinkString,
    script::kOpQuestLinkString,       script::kOpStringFromGroupName, script::kOpStringFromPlayerName,
    script::kOpUrlEscapeString,
};
// The game flow and campaign values: autosave, the mission's end tests, the
// map camera, conversation requests, resting, experience, template sizes,
// the spawn radius, price factors, the difficulty and the level table.
inline constexpr script::Opcode kGameFlowOpcodes[] = {
    script::kOpSetInterfaceShown,      script::kOpAutoSaveGame,           script::kOpSetCharacterOption,
    script::kOpStoreDifficultyAverage, script::kOpStoreLevelBoundary,     script::kOpEnemiesGoneFor,
    script::kOpPlayerAgentFell,        script::kOpClearBattleFlag,        script::kOpSetBattleFlag,
    script::kOpMapCameraFollowParty,   script::kOpRequestConversation,    script::kOpStartRest,
    script::kOpStartInterruptibleRest, script::kOpAddTroopExperience,     script::kOpAddPlayerExperienceVaried,
    script::kOpAddExperienceToHeroes,  script::kOpReservedTrueA,          script::kOpSetTemplateSizeRange,
    script::kOpSetSpawnRadius,         script::kOpReservedTrueB,          script::kOpResetItemPriceFactors,
    script::kOpSetItemKindPriceFactor, script::kOpSetItemTypePriceFactor,
};
// Game screen requests, the conversation panel and the game menu's picture,
// current menu and disabled item.
inline constexpr script::Opcode kScreenRequestOpcodes[] = {
    script::kOpSetConversationPanelShown,
    script::kOpSetConversationPanelBar,
    script::kOpSetConversationPanelText,
    script::kOpSetMenuTableauPicture,
    script::kOpRequestReturnFromMenus,
    script::kOpRequestTroopView,
    script::kOpRequestTroopInventory,
    script::kOpRequestPartyExchange,
    script::kOpRequestScreenKind9,
    script::kOpRequestScreenKind10,
    script::kOpRequestTroopScreenUnchecked,
    script::kOpRequestScreenKind12,
    script::kOpRequestBattle,
    script::kOpRequestTroopMission,
    script::kOpRequestPartyScreen,
    script::kOpRequestTroopTrade,
    script::kOpRequestScreenKind17,
    script::kOpRequestNotes,
    script::kOpEndRunningGame,
    script::kOpRequestPartyView,
    script::kOpRequestScreenKind19,
    script::kOpRequestScreenKind20,
    script::kOpOpenGameMenu,
    script::kOpDisableMenuItem,
};
// The notes of troops, factions, parties, quests and info pages, and their tableaux.
inline constexpr script::Opcode kNoteOpcodes[] = {
    script::kOpSetInfoPageTableau,
    script::kOpSetInfoPageNoteFromDialogue,
    script::kOpSetInfoPageNote,
    script::kOpSetTroopNotesVisible,
    script::kOpSetFactionNotesVisible,
    script::kOpSetPartyNotesVisible,
    script::kOpSetQuestNotesVisible,
    script::kOpSetTroopTableau,
    script::kOpSetFactionTableau,
    script::kOpSetPartyTableau,
    script::kOpSetQuestTableau,
    script::kOpSetQuestNoteFromDialogue,
    script::kOpSetQuestNote,
    script::kOpSetTroopNoteFromDialogue,
    script::kOpSetFactionNoteFromDialogue,
    script::kOpSetPartyNoteFromDialogue,
    script::kOpSetTroopNote,
    script::kOpSetFactionNote,
    script::kOpSetPartyNote,
};

// Party stacks and prisoners, the party's flags, words and texts.
inline constexpr script::Opcode kPartyStackOpcodes[] = {
    script::kOpStorePartyMemberCount,     script::kOpStorePartyPrisonerCount,  script::kOpSetPartyFlags,
    script::kOpSetPartyScriptWordA,       script::kOpSetPartyExtraText,        script::kOpSetPartyAggressiveness,
    script::kOpSetPartyCourage,           script::kOpStorePartyTerrain,        script::kOpStorePartyTemplate,
    script::kOpAddPartyMembers,           script::kOpAddPartyPrisoners,        script::kOpInsertPartyLeaderStack,
    script::kOpAddSeparateMemberStack,    script::kOpAddSeparatePrisonerStack, script::kOpRemovePartyMembers,
    script::kOpRemovePartyPrisoners,      script::kOpClearPartyStacks,         script::kOpWoundPartyMembers,
    script::kOpRemoveWoundedPartyMembers,
};
// A party's faction, troop counts and room, and where it stands on the world map.
inline constexpr script::Opcode kPartyPlacementOpcodes[] = {
    script::kOpSetPartyFaction,
    script::kOpPlacePartyNearParty,
    script::kOpStorePartyFrame,
    script::kOpSetPartyFrame,
    script::kOpStoreRandomMapPointNear,
    script::kOpStoreRandomLandPointNear,
    script::kOpStoreRandomWaterPointNear,
    script::kOpStorePartyTroopCount,
    script::kOpStorePartyMemberTroopCount,
    script::kOpStorePartyPrisonerTroopCount,
    script::kOpStorePartyMemberRoom,
    script::kOpStorePartyPrisonerRoom,
};

// The party AI's weights and orders, the party's name, icons, particles, flags and skills.
inline constexpr script::Opcode kPartyAiOpcodes[] = {
    script::kOpStorePartyAiFactor1,   script::kOpSetPartyAiFactor1,       script::kOpSetPartyAiTargetPoint,
    script::kOpSetPartyAiFactor4,     script::kOpDelayPartyAvoidPlayer,   script::kOpSetPartyAiFactor3,
    script::kOpStorePartyAiFactor2,   script::kOpSetPartyAiFactor2,       script::kOpSetPartyScriptWordB,
    script::kOpStorePartyScriptWordB, script::kOpStorePartyCurrentTarget, script::kOpSetPartyName,
    script::kOpStorePartyAiFactor5,   script::kOpSetPartyAiFactor5,       script::kOpSetPartyIcon,
    script::kOpSetPartySecondIcon,    script::kOpAddPartyParticleSystem,  script::kOpClearPartyParticleSystems,
    script::kOpStorePartyFlagsLow,    script::kOpSetPartyThirdIcon,       script::kOpStorePartySkillLevel,
};
// A party's stacks read by index, their seeds, experience and template troops.
inline constexpr script::Opcode kPartyStackQueryOpcodes[] = {
    script::kOpStorePartyPrisonerStackCount, script::kOpStorePartyStackTroop,
    script::kOpStorePartyStackSeed,          script::kOpStorePartyPrisonerStackTroop,
    script::kOpStorePartyPrisonerStackSize,  script::kOpStorePartyPrisonerStackSeed,
    script::kOpAddPartyStackExperience,      script::kOpGivePartyExperienceAndUpgrade,
    script::kOpSharePartyExperience,         script::kOpAddPartyTemplateTroops,
};
// Parties attached to each other and to encounters, and the battle advantage.
inline constexpr script::Opcode kPartyAttachmentOpcodes[] = {
    script::kOpAttachPartyTo,           script::kOpDetachParty,        script::kOpCopyPartyGroupTroops,
    script::kOpJoinEncounterSide,       script::kOpLeavePartyGroup,    script::kOpStorePartyBattleOpponent,
    script::kOpStoreBattleAdvantage,    script::kOpSetBattleAdvantage, script::kOpStorePartyAttachedTo,
    script::kOpStoreAttachedPartyCount, script::kOpStoreAttachedParty, script::kOpSpreadTroopsOverGroup,
};

// What scripts ask of troops, factions and item kinds.
inline constexpr script::Opcode kCampaignTroopQueryOpcodes[] = {
    script::kOpStoreTroopGold,
    script::kOpStoreTen,
    script::kOpStoreTenAgain,
    script::kOpStoreTroopItemCount,
    script::kOpStoreTroopFreeInventorySlots,
    script::kOpStoreTroopSkillLevel,
    script::kOpStoreTroopLevel,
    script::kOpStoreTroopAttribute,
    script::kOpStoreTroopFaction,
    script::kOpStoreTroopHitPoints,
    script::kOpStoreTroopProficiency,
    script::kOpStoreMainPartyWounds,
    script::kOpStoreFactionRelation,
    script::kOpStoreItemKindPrice,
    script::kOpStoreTroopJoinCost,
};
// What scripts ask of parties, the encounter, the clock and the party templates.
inline constexpr script::Opcode kCampaignPartyQueryOpcodes[] = {
    script::kOpStorePartyTroopTotal,
    script::kOpStorePartyMembers,
    script::kOpStoreMainPartyTroopCount,
    script::kOpStoreMainPartyRegularPrisoners,
    script::kOpStoreTroopMembersInParty,
    script::kOpStoreTroopPrisonersInParty,
    script::kOpStoreEncounteredParty,
    script::kOpStoreEncounterSecondParty,
    script::kOpStorePartyFaction,
    script::kOpSetEncounteredParty,
    script::kOpStoreHourCount,
    script::kOpStoreHourOfDay,
    script::kOpStoreDayCount,
    script::kOpIsNight,
    script::kOpStorePartyDistance,
    script::kOpStorePartyAiBehaviour,
    script::kOpStorePartyAiObject,
    script::kOpStorePartyAiTargetPoint,
    script::kOpStorePartyCurrentBehaviour,
    script::kOpStorePartyCurrentObject,
    script::kOpStoreTemplateCreatedCount,
    script::kOpStoreTemplateRemovedCount,
    script::kOpStoreTemplateDefeatedCount,
    script::kOpPickTemplateParty,
};

// Random picks of quests, troops up an upgrade chain and parties.
inline constexpr script::Opcode kCampaignRandomPickOpcodes[] = {
    script::kOpPickRandomQuest,       script::kOpPickTroopFromTree,       script::kOpPickTroopFromTreeAgain,
    script::kOpPickRandomParty,       script::kOpDrawTwoDifferentParties, script::kOpPickRandomHorse,
    script::kOpPickRandomMeleeWeapon, script::kOpPickRandomArmour,
};
// The main party's members, parties disabled, removed or made for a hero.
inline constexpr script::Opcode kPartyMembershipOpcodes[] = {
    script::kOpMergePartnerPartyIntoMain,
    script::kOpTakePartnerPartyPrisoner,
    script::kOpAddTroopToMainParty,
    script::kOpAddPrisonerToMainParty,
    script::kOpRemoveTroopFromParty,
    script::kOpReleaseMainPartyPrisoners,
    script::kOpRemoveTroopsFromMainParty,
    script::kOpRemovePrisonersFromMainParty,
    script::kOpHealMainParty,
    script::kOpDisableParty,
    script::kOpEnableParty,
    script::kOpRemoveParty,
    script::kOpCreatePartyForHero,
};
// Troops' sites and entries, the sites' entry lists and the mission's hour.
inline constexpr script::Opcode kSiteEntryListOpcodes[] = {
    script::kOpSetTroopSite,           script::kOpClearTroopSite,    script::kOpSetEntryListSite,
    script::kOpClearEntryLists,        script::kOpAddEntryListTroop, script::kOpAddEntryListTroops,
    script::kOpAddEntryListTeamTroops, script::kOpSetMissionHour,
};
// Faction relations, names and colours; quests.
inline constexpr script::Opcode kFactionQuestOpcodes[] = {
    script::kOpSetFactionRelation, script::kOpSetFactionName,   script::kOpSetFactionColour,
    script::kOpStoreFactionColour, script::kOpStartQuest,       script::kOpCompleteQuest,
    script::kOpSucceedQuest,       script::kOpFailQuest,        script::kOpCancelQuest,
    script::kOpSetQuestFlags,      script::kOpConcludeQuest,    script::kOpRefreshQuestTexts,
    script::kOpSetQuestExtraText,  script::kOpStoreQuestValueA, script::kOpStoreQuestValueB,
    script::kOpStoreQuestValueC,
};
// The encounter's flow, the party the party window hires from, and merchandise stocking.
inline constexpr script::Opcode kEncounterFlowOpcodes[] = {
    script::kOpStartEncounter,        script::kOpLeaveEncounter,
    script::kOpEncounterNoOperation,  script::kOpSetPlayerEncounterSide,
    script::kOpSetGameMenu,           script::kOpAllowLeavingEncounterAgain,
    script::kOpDissolveEventOnLeave,  script::kOpSetMercenarySourceParty,
    script::kOpSetMerchandiseQuality, script::kOpMerchandiseNoOperation,
    script::kOpSetAbundanceFactors,   script::kOpSetItemAbundanceFactor,
};
// A troop's record: names, skin, tests, experience, division, attributes,
// skills, proficiencies, gold, faction, age, hit points, upgrades.
inline constexpr script::Opcode kTroopRecordOpcodes[] = {
    script::kOpSetTroopName,          script::kOpSetTroopPluralName,
    script::kOpSetTroopSkin,          script::kOpStoreTroopSkin,
    script::kOpTroopIsHero,           script::kOpTroopIsWounded,
    script::kOpSetTroopScriptFlag,    script::kOpStoreTroopExperience,
    script::kOpStoreTroopDivision,    script::kOpSetTroopDivision,
    script::kOpChangeTroopAttribute,  script::kOpChangeTroopSkill,
    script::kOpRaiseTroopProficiency, script::kOpChangeTroopProficiency,
    script::kOpAddTroopWeaponPoints,  script::kOpAddTroopGold,
    script::kOpRemoveTroopGold,       script::kOpSetTroopFaction,
    script::kOpSetTroopFaceAge,       script::kOpSetTroopHitPoints,
    script::kOpStoreTroopUpgrade,
};
// A troop's items: stock, loot, items given and taken, slots by number, item kind flags.
inline constexpr script::Opcode kTroopInventoryOpcodes[] = {
    script::kOpRemoveRandomInventoryItems,
    script::kOpSortTroopInventory,
    script::kOpAddMerchandise,
    script::kOpAddFactionMerchandise,
    script::kOpGiveTroopItem,
    script::kOpRemoveTroopItem,
    script::kOpClearTroopInventory,
    script::kOpChooseTroopEquipment,
    script::kOpSetTroopSlotAmount,
    script::kOpAddTroopItems,
    script::kOpRemoveTroopItems,
    script::kOpStoreTroopSlotAmount,
    script::kOpStoreTroopSlotMaxAmount,
    script::kOpLootTroop,
    script::kOpStoreTroopSlotCount,
    script::kOpStoreTroopSlotItem,
    script::kOpStoreTroopSlotModifier,
    script::kOpSetTroopSlotItem,
    script::kOpSetTroopSlotModifier,
    script::kOpStoreItemKindFlags,
};

// The dialogue's partner, its faction and its quest; the running mission's
// site and scripted zoom.
inline constexpr script::Opcode kDialogueMissionQueryOpcodes[] = {
    script::kOpSetDialogueSpeakerTroop,
    script::kOpSetDialogueSpeakerAgent,
    script::kOpStoreDialoguePartnerAgent,
    script::kOpStoreDialoguePartnerTroop,
    script::kOpStoreDialoguePartnerFaction,
    script::kOpStoreMissionSite,
    script::kOpStoreScriptedZoom,
    script::kOpSetScriptedZoom,
    script::kOpZoomIsDisabled,
    script::kOpStoreDialoguePartnerQuest,
};

// The multiplayer players' records, the local player's and the network mode's sides.
inline constexpr script::Opcode kMultiplayerPlayerOpcodes[] = {
    script::kOpStorePlayerLimitSetting, script::kOpPlayerSlotIsActive,     script::kOpStorePlayerTeam,
    script::kOpSetPlayerTeam,           script::kOpStorePlayerTroop,       script::kOpSetNetworkPlayerTroop,
    script::kOpStoreNetworkPlayerAgent, script::kOpStorePlayerGold,        script::kOpSetPlayerGold,
    script::kOpSetPlayerChoice,         script::kOpSetPlayerItemChoice,    script::kOpStoreLocalPlayerTeam,
    script::kOpStoreLocalPlayerTroop,   script::kOpSetLocalPlayerTroop,    script::kOpStoreLocalPlayerGold,
    script::kOpStoreLocalPlayerId,      script::kOpResetMultiplayerRound,  script::kOpIsServerSide,
    script::kOpIsServerWithoutPlayer,   script::kOpIsMultiplayer,          script::kOpMakeAllTeamsHostile,
    script::kOpSetPlayerAgent,          script::kOpStorePlayerItemChoice,  script::kOpStorePlayerBanner,
    script::kOpStoreReduceCampaignAi,   script::kOpStoreSpawnEntryPoint,   script::kOpSetTeamPropKind,
    script::kOpSetListedPropInstance,   script::kOpSetPlayerAdministrator, script::kOpPlayerIsAdministrator,
    script::kOpStorePlayerScore,        script::kOpSetPlayerScore,         script::kOpStorePlayerKills,
    script::kOpSetPlayerKills,          script::kOpStorePlayerDeaths,      script::kOpSetPlayerDeaths,
    script::kOpStorePlayerPing,         script::kOpPlayerIsInMenu,         script::kOpStorePlayerMuted,
    script::kOpSetPlayerMuted,          script::kOpStorePlayerUniqueId,    script::kOpStorePlayerSkin,
};
std::span<const OperationEntry> multiplayer_player_operations();
// The team records, the removal of players and the hosted game's options.
inline constexpr script::Opcode kServerOptionOpcodes[] = {
    script::kOpStoreTeamValue1,
    script::kOpSetTeamValue1,
    script::kOpStoreTeamValue2,
    script::kOpSetTeamValue2,
    script::kOpStoreTeamValue0,
    script::kOpStoreTeamValue3,
    script::kOpSetTeamValue3,
    script::kOpSetTeamFaction,
    script::kOpStoreTeamFaction,
    script::kOpPlayerChoseItemSlot,
    script::kOpKickPlayer,
    script::kOpBanPlayer,
    script::kOpQueueBanOfPlayer,
    script::kOpCarryOutQueuedBan,
    script::kOpSetHostedMission,
    script::kOpMultiplayerNoOperation1,
    script::kOpStoreRenameSwitch,
    script::kOpStoreSwitchB,
    script::kOpMultiplayerNoOperation2,
    script::kOpStoreMissionOption3,
    script::kOpSetMissionOption3,
    script::kOpStoreHitSwitch1,
    script::kOpSetHitSwitch1,
    script::kOpStoreMissionOption1,
    script::kOpSetMissionOption1,
    script::kOpSetServerPassword,
    script::kOpStoreBanSwitch,
    script::kOpSetBanSwitch,
    script::kOpStoreMissionOption2,
    script::kOpSetMissionOption2,
    script::kOpSetServerName,
    script::kOpStorePublicPlayerLimit,
    script::kOpSetPlayerLimits,
    script::kOpSetMissionText,
    script::kOpStoreHitSwitch2,
    script::kOpSetHitSwitch2,
    script::kOpStoreHitPercentage2,
    script::kOpSetHitPercentage2,
    script::kOpStoreHitPercentage1,
    script::kOpSetHitPercentage1,
    script::kOpStoreMultiplayerZero,
};
std::span<const OperationEntry> server_option_operations();
// A player's item choice kept from the agent's equipment, and its price.
inline constexpr script::Opcode kPlayerEquipmentOpcodes[] = {
    script::kOpKeepPlayerEquipment,
    script::kOpStoreEquipmentValue,
};
std::span<const OperationEntry> player_equipment_operations();
// The mission's script camera, its second value and the screen tint.
inline constexpr script::Opcode kScriptCameraOpcodes[] = {
    script::kOpSetScriptCameraMode,
    script::kOpStoreScriptCameraValue2,
    script::kOpSetScriptCameraValue2,
    script::kOpBlendScriptCameraValue2,
    script::kOpSetScriptCameraSecondFlag,
    script::kOpSetScreenTint,
    script::kOpFadeScreenTint,
    script::kOpStoreScriptCameraFrame,
    script::kOpSetScriptCameraFrame,
    script::kOpMoveScriptCamera,
    script::kOpStoreScriptCameraFov,
    script::kOpSetScriptCameraFov,
    script::kOpBlendScriptCameraFov,
    script::kOpMoveScriptCameraWithFov,
    script::kOpSetScriptCameraLookAgent,
    script::kOpClearScriptCameraLookAgent,
    script::kOpSetScriptCameraFollowAgent,
};

// Face keys as hexadecimal text: of players, agents and troops, and their fields.
inline constexpr script::Opcode kFaceKeyOpcodes[] = {
    script::kOpStorePlayerFaceKeys,     script::kOpSetPlayerFaceKeys,      script::kOpStoreAgentFaceKeys,
    script::kOpStoreTroopFaceKeys,      script::kOpSetTroopFaceKeys,       script::kOpStoreFaceKeyHair,
    script::kOpSetFaceKeyHair,          script::kOpStoreFaceKeyBeard,      script::kOpSetFaceKeyBeard,
    script::kOpStoreFaceKeyFaceTexture, script::kOpSetFaceKeyFaceTexture,  script::kOpStoreFaceKeyHairTexture,
    script::kOpSetFaceKeyHairTexture,   script::kOpStoreFaceKeyHairColour, script::kOpSetFaceKeyHairColour,
    script::kOpStoreFaceKeyAge,         script::kOpSetFaceKeyAge,          script::kOpStoreFaceKeyValue6,
    script::kOpSetFaceKeyValue6,        script::kOpStoreFaceKeyMorph,      script::kOpSetFaceKeyMorph,
};

// What scripts read of an item kind, and tests of its flags, modifiers and factions.
inline constexpr script::Opcode kItemKindPropertyOpcodes[] = {
    script::kOpStoreItemWeight,
    script::kOpStoreItemPrice,
    script::kOpStoreItemDifficulty,
    script::kOpStoreItemHeadArmour,
    script::kOpStoreItemBodyArmour,
    script::kOpStoreItemLegArmour,
    script::kOpStoreItemHitPoints,
    script::kOpStoreItemWeaponLength,
    script::kOpStoreItemSpeedRating,
    script::kOpStoreItemMissileSpeed,
    script::kOpStoreItemMaxAmmo,
    script::kOpStoreItemLegArmourAgain,
    script::kOpStoreItemMissileSpeedScaled,
    script::kOpStoreItemLengthScaled,
    script::kOpStoreItemMissileSpeedAgain,
    script::kOpStoreItemSpeedRatingAgain,
    script::kOpStoreItemHeadArmourAgain,
    script::kOpStoreItemAbundance,
    script::kOpStoreItemThrustDamage,
    script::kOpStoreItemThrustDamageType,
    script::kOpStoreItemSwingDamage,
    script::kOpStoreItemSwingDamageType,
    script::kOpStoreItemThrustDamageAgain,
    script::kOpItemHasFlags,
    script::kOpItemHasCapabilities,
    script::kOpItemHasModifier,
    script::kOpItemHasFaction,
};

// The mission's stopwatches, its highest active team, the AI's engagement switch and the teams' strength.
inline constexpr script::Opcode kMissionTimerOpcodes[] = {
    script::kOpStoreHighestActiveTeam, script::kOpStoreMissionTimerAMs,    script::kOpStoreMissionTimerBMs,
    script::kOpStoreMissionTimerCMs,   script::kOpStoreMissionTimerA,      script::kOpStoreMissionTimerB,
    script::kOpStoreMissionTimerC,     script::kOpResetMissionTimerA,      script::kOpResetMissionTimerB,
    script::kOpResetMissionTimerC,     script::kOpSetAiEngageSwitch,       script::kOpStoreTeam1Strength,
    script::kOpStoreTeam0Strength,     script::kOpStorePlayerSideStrength, script::kOpStoreOtherSideStrength,
    script::kOpStoreTeamStrength,
};

// Post effects, the river's mud, a troop's price tooltip, the skybox and the sun and ambient colours.
inline constexpr script::Opcode kSceneLightingOpcodes[] = {
    script::kOpApplyPostEffect,
    script::kOpSetRiverMud,
    script::kOpShowTroopPriceTooltip,
    script::kOpSetSkyboxOverrides,
    script::kOpSetSunColour,
    script::kOpSetAmbientColour,
    script::kOpSetGroundAmbientColour,
    script::kOpRebuildShadowMap,
    script::kOpStoreSunColour,
    script::kOpStoreAmbientColour,
    script::kOpStoreGroundAmbientColour,
};

// Parameters of the main shader effect, set by name.
inline constexpr script::Opcode kShaderParameterOpcodes[] = {
    script::kOpSetShaderInt,
    script::kOpSetShaderFloat,
    script::kOpSetShaderVector,
    script::kOpSetShaderMatrix,
};

// A scene prop's vertex animation and the materials of its meshes.
inline constexpr script::Opcode kPropVertexAnimationOpcodes[] = {
    script::kOpSetPropVertexAnimTime,       script::kOpPlayPropVertexAnim,      script::kOpLoopPropVertexAnim,
    script::kOpStorePropVertexAnimProgress, script::kOpStorePropVertexAnimTime, script::kOpSetPropMaterial,
};

// Lights, particle systems and items scripts make, the leave block, reinforcements and template groups' equipment.
inline constexpr script::Opcode kMissionEffectOpcodes[] = {
    script::kOpSpawnItemWithAmount,
    script::kOpStoreAgentSlotAmmo,
    script::kOpAttachLight,
    script::kOpAttachEntityLight,
    script::kOpAttachParticleSystem,
    script::kOpBurstParticles,
    script::kOpBurstLocalParticles,
    script::kOpAllowTalk,
    script::kOpForbidTalk,
    script::kOpSetLeaveBlock,
    script::kOpAddReinforcements,
    script::kOpSetGroupEquipmentFlags,
    script::kOpClearGroupOverrides,
    script::kOpAddGroupOverride,
    script::kOpSetConversationEndTroop,
    script::kOpMissionGroupsAreSpawned,
    script::kOpSetParticleEmission,
};

// A ray against the mission's scene.
inline constexpr script::Opcode kSceneRayQueryOpcodes[] = {script::kOpCastSceneRay};
// Meshes and materials put on the mesh set of an item's trigger.
inline constexpr script::Opcode kTargetMeshSetOpcodes[] = {script::kOpAddMeshesToTargetSet,
                                                           script::kOpSetTargetSetMaterial};

// Every family of the base set that is built so far.
// Script events between the players and the profile number.
inline constexpr script::Opcode kScriptEventOpcodes[] = {
    script::kOpStoreProfileNumber, script::kOpSetProfileNumber,   script::kOpStoreAllBits,
    script::kOpNoEffectA,          script::kOpNoEffectB,          script::kOpSendUrlRequest,
    script::kOpSendEventToServer,  script::kOpSendEventToServer1, script::kOpSendEventToServer2,
    script::kOpSendEventToServer3, script::kOpSendEventToServer4, script::kOpSendTextEventToServer,
    script::kOpSendEventToPlayer,  script::kOpSendEventToPlayer1, script::kOpSendEventToPlayer2,
    script::kOpSendEventToPlayer3, script::kOpSendEventToPlayer4, script::kOpSendTextEventToPlayer,
};

inline constexpr OpcodeList kBaseFamilyOpcodes[] = {
    kValueComparisonOpcodes,
    kKeyInputOpcodes,
    kGameSettingOpcodes,
    kSoundOpcodes,
    kPositionRegisterOpcodes,
    kMessageOpcodes,
    kIntegerArithmeticOpcodes,
    kFixedPointOpcodes,
    kRandomNumberOpcodes,
    kAgentStateOpcodes,
    kAgentOrderOpcodes,
    kAgentValueOpcodes,
    kTeamOpcodes,
    kPropOpcodes,
    kAgentItemOpcodes,        // items an agent carries
    kAgentTeamStateOpcodes,   // an agent's fighting state, team record and division
    kDivisionCommandOpcodes,  // divisions' commanders and order targets
    kSceneWeatherOpcodes,     // the mission's rain, snow and fog
    kAgentSceneOpcodes,       // agents in the scene
    kPropEffectOpcodes,       // scene prop effects
    kSceneItemOpcodes,        // items in the scene and the mission start's kinds
    kEffectOpcodes,
    kPlayerTallyOpcodes,
    kAgentEntityOpcodes,  // the player's tallies, an agent's entity
    kOrderMenuOpcodes,
    kEffectFrameSpawnOpcodes,  // what scripts spawn at the effect frame
    kTableauDrawingOpcodes,    // what a tableau's script draws
    kCampaignPartyOpcodes,     // the campaign's parties
    kPresentationOpcodes,
    kOverlayCreatorOpcodes,
    kOverlaySetterOpcodes,
    kOverlayAnimationOpcodes,
    kCampaignStateOpcodes,   // campaign and dialogue state tests
    kSlotOpcodes,            // the records' script slots
    kStringRegisterOpcodes,  // string registers, names and link tags
    kGameFlowOpcodes,        // the game flow and campaign values
    kScreenRequestOpcodes,   // screen requests, the conversation panel and the menus
    kNoteOpcodes,            // the notes of records and their tableaux
    kPartyStackOpcodes,
    kPartyPlacementOpcodes,
    kPartyAiOpcodes,
    kPartyStackQueryOpcodes,
    kPartyAttachmentOpcodes,
    kCampaignTroopQueryOpcodes,
    kCampaignPartyQueryOpcodes,
    kCampaignRandomPickOpcodes,
    kPartyMembershipOpcodes,  // the main party's members
    kSiteEntryListOpcodes,    // the sites' entry lists
    kFactionQuestOpcodes,     // factions and quests
    kEncounterFlowOpcodes,    // the encounter's flow and merchandise
    kTroopRecordOpcodes,      // troops' records
    kTroopInventoryOpcodes,   // troops' items
    kDialogueMissionQueryOpcodes,
    kNextMissionOpcodes,  // the next mission's scene, template and entry point
    kScriptEventOpcodes,  // script events between the players, the profile number
    kMultiplayerPlayerOpcodes,
    kServerOptionOpcodes,
    kPlayerEquipmentOpcodes,      // a player's item choice kept from the agent
    kScriptCameraOpcodes,         // the mission's script camera and the screen tint
    kFaceKeyOpcodes,              // face keys as text
    kItemKindPropertyOpcodes,     // what scripts read of item kinds
    kMissionTimerOpcodes,         // the mission's stopwatches and teams' strength
    kSceneLightingOpcodes,        // the sky, the sun and ambient colours
    kShaderParameterOpcodes,      // the main effect's parameters
    kPropVertexAnimationOpcodes,  // scene props' vertex animation and materials
    kMissionEffectOpcodes,        // lights, particles and items at the effect frame; template groups
    kSceneRayQueryOpcodes,        // a ray against the mission's scene
    kTargetMeshSetOpcodes,        // meshes and materials on an item trigger's mesh set
};

std::span<const OperationEntry> value_comparison_operations();
std::span<const OperationEntry> script_event_operations();
std::span<const OperationEntry> key_input_operations();
std::span<const OperationEntry> game_setting_operations();
std::span<const OperationEntry> sound_operations();
std::span<const OperationEntry> position_register_operations();
std::span<const OperationEntry> message_operations();
std::span<const OperationEntry> integer_arithmetic_operations();
std::span<const OperationEntry> fixed_point_operations();
std::span<const OperationEntry> random_number_operations();
std::span<const OperationEntry> agent_state_operations();
std::span<const OperationEntry> agent_order_operations();
std::span<const OperationEntry> agent_value_operations();
std::span<const OperationEntry> team_operations();
std::span<const OperationEntry> prop_operations();
std::span<const OperationEntry> agent_item_operations();  // items an agent carries
std::span<const OperationEntry> agent_team_state_operations();
std::span<const OperationEntry> division_command_operations();
std::span<const OperationEntry> scene_weather_operations();
std::span<const OperationEntry> agent_scene_operations();  // agents in the scene
std::span<const OperationEntry> prop_effect_operations();  // scene prop effects
std::span<const OperationEntry> scene_item_operations();   // items in the scene and the mission start's kinds
std::span<const OperationEntry> effect_operations();
std::span<const OperationEntry> next_mission_operations();  // the next mission's scene, template and entry point
std::span<const OperationEntry> player_tally_operations();
std::span<const OperationEntry> agent_entity_operations();
std::span<const OperationEntry> order_menu_operations();
std::span<const OperationEntry> effect_frame_spawn_operations();  // what scripts spawn at the effect frame
std::span<const OperationEntry> tableau_drawing_operations();     // what a tableau's script draws
std::span<const OperationEntry> campaign_party_operations();      // the campaign's parties
std::span<const OperationEntry> presentation_operations();
std::span<const OperationEntry> overlay_creator_operations();
std::span<const OperationEntry> overlay_setter_operations();
std::span<const OperationEntry> overlay_animation_operations();
std::span<const OperationEntry> campaign_state_operations();   // campaign and dialogue state tests
std::span<const OperationEntry> slot_operations();             // the records' script slots
std::span<const OperationEntry> string_register_operations();  // string registers, names and link tags
std::span<const OperationEntry> game_flow_operations();        // the game flow and campaign values
std::span<const OperationEntry> screen_request_operations();   // screen requests and the menus
std::span<const OperationEntry> note_operations();             // the notes of records and their tableaux
std::span<const OperationEntry> party_stack_operations();
std::span<const OperationEntry> party_placement_operations();
std::span<const OperationEntry> party_ai_operations();
std::span<const OperationEntry> party_stack_query_operations();
std::span<const OperationEntry> party_attachment_operations();
std::span<const OperationEntry> campaign_troop_query_operations();
std::span<const OperationEntry> campaign_party_query_operations();
std::span<const OperationEntry> campaign_random_pick_operations();
std::span<const OperationEntry> party_membership_operations();  // the main party's members
std::span<const OperationEntry> site_entry_list_operations();   // the sites' entry lists
std::span<const OperationEntry> faction_quest_operations();     // factions and quests
std::span<const OperationEntry> encounter_flow_operations();    // the encounter's flow and merchandise
std::span<const OperationEntry> troop_record_operations();      // troops' records
std::span<const OperationEntry> troop_inventory_operations();   // troops' items
std::span<const OperationEntry> dialogue_mission_query_operations();
std::span<const OperationEntry> scene_ray_query_operations();
std::span<const OperationEntry> target_mesh_set_operations();
std::span<const OperationEntry> mission_effect_operations();
std::span<const OperationEntry> prop_vertex_animation_operations();
std::span<const OperationEntry> shader_parameter_operations();
std::span<const OperationEntry> scene_lighting_operations();
std::span<const OperationEntry> mission_timer_operations();
std::span<const OperationEntry> item_kind_property_operations();
std::span<const OperationEntry> face_key_operations();
std::span<const OperationEntry> script_camera_operations();

// The operations of the families above that have a value form.
std::span<const ValueOperationEntry> value_comparison_value_operations();
std::span<const ValueOperationEntry> integer_arithmetic_value_operations();

// Every family built so far, in the order of kBaseFamilyOpcodes.
std::span<const OperationFamily> base_operation_families();

// Compile-time checks of the tables against the lists.

// The handler table names exactly the listed opcodes, in order. Handlers are
// checked for null at run time (the registration tests): under the sanitizers
// gcc cannot compare a template instance's address in a constant expression.
template <size_t N>
consteval bool entries_match(const OperationEntry (&entries)[N], OpcodeList opcodes)
{
    if (N != opcodes.size())
        return false;
    for (size_t i = 0; i < N; ++i) {
        if (entries[i].opcode != opcodes[i])
            return false;
    }
    return true;
}

// Every value form belongs to an opcode of the family's handler table. (That
// each has a function, and that it computes what the handler computes, is
// tested at run time, for the same sanitizer reason as above.)
template <size_t V, size_t N>
consteval bool value_entries_match(const ValueOperationEntry (&values)[V], const OperationEntry (&entries)[N])
{
    for (const ValueOperationEntry& value : values) {
        bool found = false;
        for (const OperationEntry& entry : entries)
            found = found || entry.opcode == value.opcode;
        if (!found || value.form == script::ValueForm::kNone)
            return false;
    }
    return true;
}

// Every listed opcode lies in [first, last].
consteval bool opcodes_within(std::span<const OpcodeList> lists, uint32_t first, uint32_t last)
{
    for (const OpcodeList list : lists) {
        for (const script::Opcode opcode : list) {
            if (opcode < first || opcode > last)
                return false;
        }
    }
    return true;
}

// Whether the lists name the opcode.
consteval bool lists_name(std::span<const OpcodeList> lists, uint32_t opcode)
{
    for (const OpcodeList list : lists) {
        for (const script::Opcode named : list) {
            if (named == opcode)
                return true;
        }
    }
    return false;
}

// No opcode is named twice, within a list or across lists: one opcode, one
// handler. One mark per opcode, so the check grows with the opcodes named (a
// comparison of every pair outgrows the compiler's evaluation limit); an
// opcode beyond the marks fails it.
inline constexpr uint32_t kOpcodeMarks = 8192;
consteval bool opcodes_distinct(std::span<const OpcodeList> lists)
{
    std::array<bool, kOpcodeMarks> named{};
    for (const OpcodeList list : lists) {
        for (const script::Opcode opcode : list) {
            if (opcode >= kOpcodeMarks || named[opcode])
                return false;
            named[opcode] = true;
        }
    }
    return true;
}

// Whether an opcode is named both in `a` and in `b`. One mark per opcode, as
// above, so that the check grows with the opcodes named rather than with
// their pairs; an opcode beyond the marks counts as shared.
consteval bool lists_overlap(std::span<const OpcodeList> a, std::span<const OpcodeList> b)
{
    std::array<bool, kOpcodeMarks> named{};
    for (const OpcodeList list : a) {
        for (const script::Opcode opcode : list) {
            if (opcode >= kOpcodeMarks)
                return true;
            named[opcode] = true;
        }
    }
    for (const OpcodeList list : b) {
        for (const script::Opcode opcode : list) {
            if (opcode >= kOpcodeMarks || named[opcode])
                return true;
        }
    }
    return false;
}

}  // namespace zyn::operations
