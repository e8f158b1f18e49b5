// Key tables: one line per key, naming the setting it fills and its range,
// in reading order. The static_asserts hold each section to its key count.

#include "config/campaign_settings.h"

#include <iterator>

#include "config/config_key.h"

namespace zyn::config {

namespace settings {

// These ten objects have static storage, which lets the constexpr tables below refer to them: the
// address of such an object is a constant expression even though its contents can change. If a
// member needs construction at run time, a value written before that happens would be overwritten,
// so configuration should be read only after static initialisation has finished.
BattleAiSettings battle_ai;
CampaignSettings campaign;
CampaignAiSettings campaign_ai;
FaceGeneratorSettings face_generator;
FloraSettings flora;
ItemRequirementSettings item_requirement;
ParticleSystemsSettings particle_systems;
PhysicsSettings physics;
SceneSettings scene;
TerrainGeneratorSettings terrain_generator;

}  // namespace settings

namespace {

using namespace settings;

// The unqualified section names in these tables resolve through the using directive above.
// clamped_key carries a lower and an upper limit with the key, while plain_key carries none, so
// the value of a plain key has to be checked where it is used.
constexpr ConfigKey kBattleAiKeys[] = {
    clamped_key(ZYN_KEY(battle_ai, iReduceBattleAi), 0, 2),
    plain_key(ZYN_KEY(battle_ai, iMinNumAgentsForNavMeshReuse)),
    plain_key(ZYN_KEY(battle_ai, bUseAdvancedFormation)),
    plain_key(ZYN_KEY(battle_ai, bAiDecideDirectionAccordingToDamage)),
    plain_key(ZYN_KEY(battle_ai, bConsiderWeaponLengthForWeaponQuality)),
};
// The assertion counts entries and nothing more. Dropping or adding a line stops the build, but
// listing one key twice in place of another still gives 5 and passes.
static_assert(std::size(kBattleAiKeys) == 5);

// No key in this section has a limit, and the table does not relate one key to another. Pairs such
// as fMapCameraMinZoom and fMapCameraMaxZoom, or iMinBattleAdvantage and iMaxBattleAdvantage, can
// therefore arrive in the wrong order.
constexpr ConfigKey kCampaignKeys[] = {
    plain_key(ZYN_KEY(campaign, bSkipTutorial)),
    plain_key(ZYN_KEY(campaign, fPlayerHealingFactor)),
    plain_key(ZYN_KEY(campaign, fMainPartyHeroHealingFactor)),
    plain_key(ZYN_KEY(campaign, fMainPartyRegularHealingFactor)),
    plain_key(ZYN_KEY(campaign, fHeroHealingFactor)),
    plain_key(ZYN_KEY(campaign, fRegularHealingFactor)),
    plain_key(ZYN_KEY(campaign, fPlayerExperienceMultiplier)),
    plain_key(ZYN_KEY(campaign, fHeroExperienceMultiplier)),
    plain_key(ZYN_KEY(campaign, fRegularExperienceMultiplier)),
    plain_key(ZYN_KEY(campaign, fPlayerWoundedThreshold)),
    plain_key(ZYN_KEY(campaign, fHeroWoundedThreshold)),
    plain_key(ZYN_KEY(campaign, fDayStartHour)),
    plain_key(ZYN_KEY(campaign, fDayEndHour)),
    plain_key(ZYN_KEY(campaign, vMapCameraMinPosition)),
    plain_key(ZYN_KEY(campaign, vMapCameraMaxPosition)),
    plain_key(ZYN_KEY(campaign, fMapCameraMinZoom)),
    plain_key(ZYN_KEY(campaign, fMapCameraMaxZoom)),
    plain_key(ZYN_KEY(campaign, vMapSeaSpeed)),
    plain_key(ZYN_KEY(campaign, fMapSeaDirection)),
    plain_key(ZYN_KEY(campaign, fMapSeaWaveRotation)),
    plain_key(ZYN_KEY(campaign, vMapRiverSpeed)),
    plain_key(ZYN_KEY(campaign, fMapRiverDirection)),
    plain_key(ZYN_KEY(campaign, fSpottingMultiplier)),
    plain_key(ZYN_KEY(campaign, fTrackSpottingMultiplier)),
    plain_key(ZYN_KEY(campaign, iLeadershipSkillBonus)),
    plain_key(ZYN_KEY(campaign, iPrisonerManagementSkillBonus)),
    plain_key(ZYN_KEY(campaign, iBaseCompanionLimit)),
    plain_key(ZYN_KEY(campaign, fTimeMultiplier)),
    plain_key(ZYN_KEY(campaign, bShowPartyIdsInsteadOfNames)),
    plain_key(ZYN_KEY(campaign, bDontLoadRegularTroopInventories)),
    plain_key(ZYN_KEY(campaign, bShowFactionColor)),
    plain_key(ZYN_KEY(campaign, bAutoCreateNoteIndices)),
    plain_key(ZYN_KEY(campaign, bShowTroopUpgradesButton)),
    plain_key(ZYN_KEY(campaign, fSkillPointsPerLevel)),
    plain_key(ZYN_KEY(campaign, fAttributePointsPerLevel)),
    plain_key(ZYN_KEY(campaign, fWeaponPointsPerLevel)),
    plain_key(ZYN_KEY(campaign, fLevelBoundaryMultiplier)),
    plain_key(ZYN_KEY(campaign, iAttributeRequiredPerSkillLevel)),
    plain_key(ZYN_KEY(campaign, iDisableDisbandOnTerrainType)),
    plain_key(ZYN_KEY(campaign, bDisableForceLeavingConversations)),
    plain_key(ZYN_KEY(campaign, fMapCameraMinElevation)),
    plain_key(ZYN_KEY(campaign, fMapCameraMaxElevation)),
    plain_key(ZYN_KEY(campaign, bAutoComputePartyRadius)),
    plain_key(ZYN_KEY(campaign, iMinBattleAdvantage)),
    plain_key(ZYN_KEY(campaign, iMaxBattleAdvantage)),
};
// The elevation limits are entries 41 and 42, far from the zoom limits at 16 and 17. Moving them
// together for tidiness would keep this count at 45 but change the reading order.
static_assert(std::size(kCampaignKeys) == 45);

// iReduceCampaignAi has the same limits as iReduceBattleAi but is a separate setting in a separate
// section, so a new level added to one does not widen the other.
constexpr ConfigKey kCampaignAiKeys[] = {
    clamped_key(ZYN_KEY(campaign_ai, iReduceCampaignAi), 0, 2),
    plain_key(ZYN_KEY(campaign_ai, bUseStrictPathfindingForShips)),
};
// This 2 is the number of keys and only happens to equal the upper limit of iReduceCampaignAi.
static_assert(std::size(kCampaignAiKeys) == 2);

// iNumSkinsForMultiplayerProfile is a plain key, so zero or a negative number is not stopped here.
constexpr ConfigKey kFaceGeneratorKeys[] = {
    plain_key(ZYN_KEY(face_generator, bUseLowVariationCache)),
    plain_key(ZYN_KEY(face_generator, bHasAccessoriesForFemale)),
    plain_key(ZYN_KEY(face_generator, bMoreSkinsSupportForMultiplayerProfile)),
    plain_key(ZYN_KEY(face_generator, iNumSkinsForMultiplayerProfile)),
    plain_key(ZYN_KEY(face_generator, bLimitHairColors)),
};
static_assert(std::size(kFaceGeneratorKeys) == 5);

// Entries run left to right, then down, so iGrassMagFilter is second and iGrassMipFilter third.
// The mip filter ends at 2 where the other two filters end at 3, so the limits cannot be copied
// across the three.
constexpr ConfigKey kFloraKeys[] = {
    clamped_key(ZYN_KEY(flora, iGrassMinFilter), 0, 3), clamped_key(ZYN_KEY(flora, iGrassMagFilter), 0, 3),
    clamped_key(ZYN_KEY(flora, iGrassMipFilter), 0, 2), plain_key(ZYN_KEY(flora, iGrassMaxAnisotropy)),
    plain_key(ZYN_KEY(flora, fGrassDensity)),           plain_key(ZYN_KEY(flora, fFloraDegradeDistance)),
    clamped_key(ZYN_KEY(flora, iFloraShadows), 0, 2),   clamped_key(ZYN_KEY(flora, iFloraLod), 0, 3),
};
// The count is of entries, not source lines: four rows of two make 8.
static_assert(std::size(kFloraKeys) == 8);

// Each row pairs the attribute and the skill setting of one item kind. A new kind needs both
// entries, and the matching members in ItemRequirementSettings.
constexpr ConfigKey kItemRequirementKeys[] = {
    plain_key(ZYN_KEY(item_requirement, iAttributeHorse)),     plain_key(ZYN_KEY(item_requirement, iSkillHorse)),
    plain_key(ZYN_KEY(item_requirement, iAttributeOneHanded)), plain_key(ZYN_KEY(item_requirement, iSkillOneHanded)),
    plain_key(ZYN_KEY(item_requirement, iAttributeTwoHanded)), plain_key(ZYN_KEY(item_requirement, iSkillTwoHanded)),
    plain_key(ZYN_KEY(item_requirement, iAttributePolearm)),   plain_key(ZYN_KEY(item_requirement, iSkillPolearm)),
    plain_key(ZYN_KEY(item_requirement, iAttributeShield)),    plain_key(ZYN_KEY(item_requirement, iSkillShield)),
    plain_key(ZYN_KEY(item_requirement, iAttributeBow)),       plain_key(ZYN_KEY(item_requirement, iSkillBow)),
    plain_key(ZYN_KEY(item_requirement, iAttributeCrossbow)),  plain_key(ZYN_KEY(item_requirement, iSkillCrossbow)),
    plain_key(ZYN_KEY(item_requirement, iAttributeThrown)),    plain_key(ZYN_KEY(item_requirement, iSkillThrown)),
    plain_key(ZYN_KEY(item_requirement, iAttributeHeadArmor)), plain_key(ZYN_KEY(item_requirement, iSkillHeadArmor)),
    plain_key(ZYN_KEY(item_requirement, iAttributeBodyArmor)), plain_key(ZYN_KEY(item_requirement, iSkillBodyArmor)),
    plain_key(ZYN_KEY(item_requirement, iAttributeFootArmor)), plain_key(ZYN_KEY(item_requirement, iSkillFootArmor)),
    plain_key(ZYN_KEY(item_requirement, iAttributeHandArmor)), plain_key(ZYN_KEY(item_requirement, iSkillHandArmor)),
    plain_key(ZYN_KEY(item_requirement, iAttributePistol)),    plain_key(ZYN_KEY(item_requirement, iSkillPistol)),
    plain_key(ZYN_KEY(item_requirement, iAttributeMusket)),    plain_key(ZYN_KEY(item_requirement, iSkillMusket)),
};
// Fourteen kinds with two keys each give 28. One more kind makes it 30, so an odd number means
// that half a pair is missing.
static_assert(std::size(kItemRequirementKeys) == 28);

// Two of the six keys have limits, integer ones for the vertex count and float ones for the
// degrade distance, each matching the kind of value it bounds. The distance starts at 10 rather
// than 0, while the vertex count may be 0.
constexpr ConfigKey kParticleSystemsKeys[] = {
    plain_key(ZYN_KEY(particle_systems, bParticleSystems)),
    clamped_key(ZYN_KEY(particle_systems, iParticleSystemMaxNumMeshVertices), 0, 65536),
    plain_key(ZYN_KEY(particle_systems, iParticleSystemMaxNumRenderedParticles)),
    clamped_key(ZYN_KEY(particle_systems, fParticleSystemDegradeDistance), 10.0f, 60.0f),
    plain_key(ZYN_KEY(particle_systems, fParticleSystemUpdateInterval)),
    plain_key(ZYN_KEY(particle_systems, bHasForcedParticles)),
};
static_assert(std::size(kParticleSystemsKeys) == 6);

// Nothing here limits the purge times or the two time steps. Code that divides by a step, or loops
// until a step is used up, must handle zero and negative values itself.
constexpr ConfigKey kPhysicsKeys[] = {
    plain_key(ZYN_KEY(physics, bAllBodiesAreMoveable)),       plain_key(ZYN_KEY(physics, bRagdollHeadshots)),
    plain_key(ZYN_KEY(physics, fRagdollPurgeTime)),           plain_key(ZYN_KEY(physics, fRagdollOnGroundPurgeTime)),
    plain_key(ZYN_KEY(physics, fRagdollInactivePurgeTime)),   plain_key(ZYN_KEY(physics, fMaxDeltaTimeStep)),
    plain_key(ZYN_KEY(physics, fMaxSlowMotionDeltaTimeStep)), plain_key(ZYN_KEY(physics, bRagdollSoak)),
    plain_key(ZYN_KEY(physics, bRagdollSoakApplyForce)),
};
// The last row holds a single key, so the sum is 4 x 2 + 1 = 9.
static_assert(std::size(kPhysicsKeys) == 9);

// Only fCharacterDetail is bounded, from 0 to 1. The mesh and material names pass through as
// given, so whether they name anything real has to be settled where they are looked up.
constexpr ConfigKey kSceneKeys[] = {
    plain_key(ZYN_KEY(scene, bSunFlare)),          plain_key(ZYN_KEY(scene, sSunFlareMesh)),
    plain_key(ZYN_KEY(scene, sSunFlareMaterial)),  clamped_key(ZYN_KEY(scene, fCharacterDetail), 0.0f, 1.0f),
    plain_key(ZYN_KEY(scene, bUseSceneUnloading)),
};
static_assert(std::size(kSceneKeys) == 5);

// Two outer terrain values come first, then an instance limit and a type limit for each of grass,
// trees and flora: 2 + 3 x 2 = 8. The limits are unbounded integers, so a negative one must be
// caught before it sizes an allocation.
constexpr ConfigKey kTerrainGeneratorKeys[] = {
    plain_key(ZYN_KEY(terrain_generator, fOuterTerrainMaxBlendDistance)),
    plain_key(ZYN_KEY(terrain_generator, fOuterTerrainHeightOffset)),
    plain_key(ZYN_KEY(terrain_generator, iMaxNumGrassInstances)),
    plain_key(ZYN_KEY(terrain_generator, iMaxNumGrassTypes)),
    plain_key(ZYN_KEY(terrain_generator, iMaxNumTreeInstances)),
    plain_key(ZYN_KEY(terrain_generator, iMaxNumTreeTypes)),
    plain_key(ZYN_KEY(terrain_generator, iMaxNumFloraInstances)),
    plain_key(ZYN_KEY(terrain_generator, iMaxNumFloraTypes)),
};
static_assert(std::size(kTerrainGeneratorKeys) == 8);

}  // namespace

// The tables have internal linkage, so these functions are how other source files reach them. A
// span is only a pointer and a length; it stays valid for the whole run because the arrays have
// static storage.
std::span<const ConfigKey> battle_ai_keys() { return kBattleAiKeys; }
// All ten functions share one return type, so the compiler will not notice if one returns another
// section's table.
std::span<const ConfigKey> campaign_keys() { return kCampaignKeys; }
std::span<const ConfigKey> campaign_ai_keys() { return kCampaignAiKeys; }
std::span<const ConfigKey> face_generator_keys() { return kFaceGeneratorKeys; }
std::span<const ConfigKey> flora_keys() { return kFloraKeys; }
// The length comes from the array type, so a key added to a table reaches callers with no edit
// here, and returning the span copies none of the 28 entries.
std::span<const ConfigKey> item_requirement_keys() { return kItemRequirementKeys; }
std::span<const ConfigKey> particle_systems_keys() { return kParticleSystemsKeys; }
std::span<const ConfigKey> physics_keys() { return kPhysicsKeys; }
std::span<const ConfigKey> scene_keys() { return kSceneKeys; }
// Callers get read-only entries. Reading a key changes the settings object the entry names, not
// the table itself.
std::span<const ConfigKey> terrain_generator_keys() { return kTerrainGeneratorKeys; }

}  // namespace zyn::config
