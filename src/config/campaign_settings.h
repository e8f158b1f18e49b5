/*
 * Holds the current values of ten groups of settings as plain structs, each with one global
 * object. The key tables point at these fields, so reading a file stores straight into them and
 * saving takes its values from them; there is no change notice, and code sees a new value the next
 * time it looks. Ranges are applied during the read, so a value assigned by code is kept as it is.
 * ZYN_KEY turns a field's name into the key's name, so renaming a field also renames its key in
 * existing files.
 */
#pragma once
// The campaign, rule and world settings: [BattleAi], [Campaign], [CampaignAi],
// [FaceGenerator], [Flora], [ItemRequirement], [ParticleSystems], [Physics],
// [Scene] and [TerrainGenerator].
// One process-wide setting per configuration key, named by its section and
// key: [Battle] iMaxNumCorpses is settings::battle.iMaxNumCorpses. The
// initial values are the built-in defaults; read_config_keys replaces them
// from the configuration files, with the ranges noted here applied.

#include <cstdint>

#include "config/setting_types.h"
#include "core/math/math_constants.h"
#include "core/text/engine_string.h"

namespace zyn::config {

namespace settings {

// A new field also needs an entry in the section's key table, or it keeps its default whatever the
// files say. Its type picks the getter and setter: int32_t is read as an integer, but uint32_t as
// hexadecimal.
struct BattleAiSettings {
    // A file value outside the range is pulled to the nearer end when it is read: 5 becomes 2 and
    // -1 becomes 0.
    int32_t iReduceBattleAi = 2;  // [0, 2]
    int32_t iMinNumAgentsForNavMeshReuse = 12;
    bool bUseAdvancedFormation = false;
    bool bAiDecideDirectionAccordingToDamage = false;
    bool bConsiderWeaponLengthForWeaponQuality = false;
};
// Needs exactly one definition in a source file. The object must live for the whole run, because
// SettingRef keeps raw pointers to its fields.
extern BattleAiSettings battle_ai;

struct CampaignSettings {
    bool bSkipTutorial = false;
    float fPlayerHealingFactor = 1.0f;
    float fMainPartyHeroHealingFactor = 1.0f;
    float fMainPartyRegularHealingFactor = 1.0f;
    float fHeroHealingFactor = 1.0f;
    float fRegularHealingFactor = 1.0f;
    // A key that is absent from a later file keeps what an earlier one gave: with 4.0 in the
    // user's file and no such line in the module's file, the value stays 4.0 and does not fall
    // back to 2.0.
    float fPlayerExperienceMultiplier = 2.0f;
    float fHeroExperienceMultiplier = 2.0f;
    float fRegularExperienceMultiplier = 3.0f;
    float fPlayerWoundedThreshold = 5.0f;
    float fHeroWoundedThreshold = 15.0f;
    float fDayStartHour = 4.0f;
    float fDayEndHour = 20.0f;
    // Both floats sit under one key and are read together. The clamped_key builders exist for
    // int32_t and float only, so a Vec2 setting has no range.
    core::Vec2 vMapCameraMinPosition = {-180.0f, -145.0f};
    core::Vec2 vMapCameraMaxPosition = {180.0f, 145.0f};
    // The two ends of a minimum and maximum pair are separate keys, so a file that sets one leaves
    // the other at its current value.
    float fMapCameraMinZoom = 3.5f;
    float fMapCameraMaxZoom = 175.0f;
    core::Vec2 vMapSeaSpeed = {0.02f, -0.02f};
    float fMapSeaDirection = -40.0f;
    float fMapSeaWaveRotation = 300.0f;
    core::Vec2 vMapRiverSpeed = {0.01f, -0.01f};
    float fMapRiverDirection = 140.0f;
    float fSpottingMultiplier = 6.5f;
    float fTrackSpottingMultiplier = 0.8f;
    int32_t iLeadershipSkillBonus = 3;
    int32_t iPrisonerManagementSkillBonus = 5;
    int32_t iBaseCompanionLimit = 20;
    float fTimeMultiplier = 0.25f;
    bool bShowPartyIdsInsteadOfNames = false;
    bool bDontLoadRegularTroopInventories = false;
    bool bShowFactionColor = true;
    bool bAutoCreateNoteIndices = false;
    bool bShowTroopUpgradesButton = false;
    float fSkillPointsPerLevel = 1.0f;
    float fAttributePointsPerLevel = 1.0f;
    float fWeaponPointsPerLevel = 10.0f;
    float fLevelBoundaryMultiplier = 1.0f;
    int32_t iAttributeRequiredPerSkillLevel = 3;
    int32_t iDisableDisbandOnTerrainType = -1;
    bool bDisableForceLeavingConversations = false;
    float fMapCameraMinElevation = 0.1f;
    // Half pi, about 1.5708, which makes this a quarter turn in radians.
    float fMapCameraMaxElevation = core::kHalfPi;
    bool bAutoComputePartyRadius = false;
    // Must stay a signed type: uint32_t could not hold -32 and would switch the key to hexadecimal
    // text.
    int32_t iMinBattleAdvantage = -32;
    int32_t iMaxBattleAdvantage = 6;
};
extern CampaignSettings campaign;

struct CampaignAiSettings {
    int32_t iReduceCampaignAi = 2;  // [0, 2]
    bool bUseStrictPathfindingForShips = false;
};
extern CampaignAiSettings campaign_ai;

struct FaceGeneratorSettings {
    bool bUseLowVariationCache = false;
    bool bHasAccessoriesForFemale = false;
    bool bMoreSkinsSupportForMultiplayerProfile = false;
    int32_t iNumSkinsForMultiplayerProfile = 2;
    bool bLimitHairColors = true;
};
extern FaceGeneratorSettings face_generator;

struct FloraSettings {
    int32_t iGrassMinFilter = 3;  // [0, 3]
    int32_t iGrassMagFilter = 2;  // [0, 3]
    // The upper end is one lower than for the two filters above: a 3 in the file stays 3 for them
    // but becomes 2 here.
    int32_t iGrassMipFilter = 2;  // [0, 2]
    int32_t iGrassMaxAnisotropy = 4;
    float fGrassDensity = 0.5f;
    float fFloraDegradeDistance = 100.0f;
    int32_t iFloraShadows = 2;  // [0, 2]
    int32_t iFloraLod = 0;      // [0, 3]
};
extern FloraSettings flora;

// Each item kind has two independent keys, and in the defaults at least one of the two is -1.
// Changing a kind from one to the other therefore takes two edits, as with iAttributeBow = -1
// beside iSkillBow = 33.
struct ItemRequirementSettings {
    int32_t iAttributeHorse = -1;
    int32_t iSkillHorse = 24;
    int32_t iAttributeOneHanded = 0;
    int32_t iSkillOneHanded = -1;
    int32_t iAttributeTwoHanded = 0;
    int32_t iSkillTwoHanded = -1;
    int32_t iAttributePolearm = 0;
    int32_t iSkillPolearm = -1;
    int32_t iAttributeShield = -1;
    int32_t iSkillShield = 26;
    int32_t iAttributeBow = -1;
    int32_t iSkillBow = 33;
    int32_t iAttributeCrossbow = 0;
    int32_t iSkillCrossbow = -1;
    int32_t iAttributeThrown = -1;
    int32_t iSkillThrown = 34;
    int32_t iAttributeHeadArmor = 0;
    int32_t iSkillHeadArmor = -1;
    int32_t iAttributeBodyArmor = 0;
    int32_t iSkillBodyArmor = -1;
    int32_t iAttributeFootArmor = 0;
    int32_t iSkillFootArmor = -1;
    int32_t iAttributeHandArmor = 0;
    int32_t iSkillHandArmor = -1;
    int32_t iAttributePistol = -1;
    int32_t iSkillPistol = -1;
    int32_t iAttributeMusket = -1;
    int32_t iSkillMusket = -1;
};
extern ItemRequirementSettings item_requirement;

struct ParticleSystemsSettings {
    bool bParticleSystems = true;
    int32_t iParticleSystemMaxNumMeshVertices = 32000;  // [0, 65536]
    int32_t iParticleSystemMaxNumRenderedParticles = 5000;
    // The lower end is above zero, so a 0 in the file becomes 10, and 100 becomes 60.
    float fParticleSystemDegradeDistance = 50.0f;  // [10, 60]
    float fParticleSystemUpdateInterval = 0.02f;
    bool bHasForcedParticles = false;
};
extern ParticleSystemsSettings particle_systems;

struct PhysicsSettings {
    bool bAllBodiesAreMoveable = false;
    bool bRagdollHeadshots = false;
    float fRagdollPurgeTime = 30.0f;
    float fRagdollOnGroundPurgeTime = 10.0f;
    float fRagdollInactivePurgeTime = 1.0f;
    float fMaxDeltaTimeStep = 0.025f;
    // A separate key that does not follow fMaxDeltaTimeStep; at the defaults it is a fifth of it.
    float fMaxSlowMotionDeltaTimeStep = 0.005f;
    bool bRagdollSoak = false;
    bool bRagdollSoakApplyForce = false;
};
extern PhysicsSettings physics;

struct SceneSettings {
    bool bSunFlare = true;
    // The parser trims white space from both ends of a text value, so these names cannot rely on
    // leading or trailing blanks in the file.
    core::EngineString sSunFlareMesh = "sample_flare";
    core::EngineString sSunFlareMaterial = "flare";
    float fCharacterDetail = 0.5f;  // [0, 1]
    bool bUseSceneUnloading = false;
};
extern SceneSettings scene;

struct TerrainGeneratorSettings {
    float fOuterTerrainMaxBlendDistance = 100.0f;
    float fOuterTerrainHeightOffset = 1.5f;
    int32_t iMaxNumGrassInstances = 262144;
    int32_t iMaxNumGrassTypes = 32;
    int32_t iMaxNumTreeInstances = 2048;
    int32_t iMaxNumTreeTypes = 32;
    int32_t iMaxNumFloraInstances = 4096;
    int32_t iMaxNumFloraTypes = 32;
};
extern TerrainGeneratorSettings terrain_generator;

}  // namespace settings

}  // namespace zyn::config
