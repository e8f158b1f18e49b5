#pragma once
// The families of the base operation set. Each family names its opcodes here
// once, in a constexpr list, and keeps its (opcode, handler) table in the
// file named after what it acts on; a static_assert there ties the table to
// the list, and the executor checks every list against its dispatch table at
// compile time. A family that is not built yet has no list, so its opcodes
// reach the extension set, which reports them as unrecognized.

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
    script::kOpDisplayMessage,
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
};
inline constexpr script::Opcode kAgentOrderOpcodes[] = {
    script::kOpSetAgentTargetAgent,
    script::kOpSetAgentScriptedTarget,
    script::kOpStoreAgentScriptedTarget,
    script::kOpClearAgentTargetAgent,
    script::kOpSetAgentNoDeath,
    script::kOpSetAgentRidingSpeed,
    script::kOpClearAgentScriptedTarget,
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
// The campaign's parties: spawning, AI orders, stacks, casualties, counts by template.
inline constexpr script::Opcode kCampaignPartyOpcodes[] = {
    script::kOpSpawnAroundParty,           script::kOpSetPartyAiBehaviour,     script::kOpSetPartyAiObject,
    script::kOpStorePartyMemberStackCount, script::kOpStorePartyStackSize,     script::kOpStorePartyStackWounded,
    script::kOpInflictCasualties,          script::kOpStoreTemplatePartyCount,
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
    script::kOpSetFactionRelation, script::kOpSetFactionName, script::kOpSetFactionColour,
    script::kOpStoreFactionColour, script::kOpStartQuest,     script::kOpCompleteQuest,
    script::kOpSucceedQuest,       script::kOpFailQuest,      script::kOpCancelQuest,
    script::kOpSetQuestFlags,      script::kOpConcludeQuest,  script::kOpRefreshQuestTexts,
    script::kOpSetQuestExtraText,
};
// The encounter's flow, the party the party window hires from, and merchandise stocking.
inline constexpr script::Opcode kEncounterFlowOpcodes[] = {
    script::kOpStartEncounter,        script::kOpLeaveEncounter,
    script::kOpEncounterNoOperation,  script::kOpJoinEncounterSide,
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

// Every family of the base set that is built so far.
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
    kCampaignPartyOpcodes,     // the campaign's parties
    kPartyMembershipOpcodes,   // the main party's members
    kSiteEntryListOpcodes,     // the sites' entry lists
    kFactionQuestOpcodes,      // factions and quests
    kEncounterFlowOpcodes,     // the encounter's flow and merchandise
    kTroopRecordOpcodes,       // troops' records
    kTroopInventoryOpcodes,    // troops' items
};

std::span<const OperationEntry> value_comparison_operations();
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
std::span<const OperationEntry> player_tally_operations();
std::span<const OperationEntry> agent_entity_operations();
std::span<const OperationEntry> order_menu_operations();
std::span<const OperationEntry> effect_frame_spawn_operations();  // what scripts spawn at the effect frame
std::span<const OperationEntry> campaign_party_operations();      // the campaign's parties
std::span<const OperationEntry> party_membership_operations();    // the main party's members
std::span<const OperationEntry> site_entry_list_operations();     // the sites' entry lists
std::span<const OperationEntry> faction_quest_operations();       // factions and quests
std::span<const OperationEntry> encounter_flow_operations();      // the encounter's flow and merchandise
std::span<const OperationEntry> troop_record_operations();        // troops' records
std::span<const OperationEntry> troop_inventory_operations();     // troops' items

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

// No opcode is named twice, within a list or across lists: one opcode, one handler.
consteval bool opcodes_distinct(std::span<const OpcodeList> lists)
{
    for (size_t a = 0; a < lists.size(); ++a) {
        for (size_t i = 0; i < lists[a].size(); ++i) {
            for (size_t b = a; b < lists.size(); ++b) {
                for (size_t j = a == b ? i + 1 : 0; j < lists[b].size(); ++j) {
                    if (lists[a][i] == lists[b][j])
                        return false;
                }
            }
        }
    }
    return true;
}

}  // namespace zyn::operations
