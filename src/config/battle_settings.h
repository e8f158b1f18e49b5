/*
 * Gathers the tunable numbers and switches of missions and combat in one plain struct that has no
 * methods and no checks of its own. Each member initialiser supplies the value in force until the
 * configuration, or other code, writes that member. The noted ranges are applied while the keys
 * are read, so a direct assignment in code bypasses them. One shared object carries the values to
 * the whole process, and the replication count declared beside it is derived from one of the
 * switches, so the two have to change together.
 */
#pragma once
// The [Battle] settings: missions and combat (corpses and ragdolls, fields of view,
// blood, banners, control modes, battle size, cooldowns, collision windows,
// damage factors, armour soak and reduction, missile friction, prune times and
// rule switches).
// One process-wide setting per configuration key, named by its section and
// key: [Battle] iMaxNumCorpses is settings::battle.iMaxNumCorpses. The
// initial values are the built-in defaults; read_config_keys replaces them
// from the configuration files, with the ranges noted here applied.

#include <cstdint>

#include "config/setting_types.h"

namespace zyn::config {

namespace settings {

// Member names double as the configuration key names, so renaming one here also means changing the
// key. A member with no range beside it carries no promise about its value: code that divides by
// it, indexes with it or sizes something from it must do its own checking.
struct BattleSettings {
    // Both limits may be 0, so code that makes room for a new corpse or ragdoll must cope with a
    // capacity of none.
    int32_t iMaxNumCorpses = 50;            // [0, 2000]
    int32_t iMaxNumRagdolls = 10;           // [0, 100]
    float fFirstPersonFieldOfView = 75.0f;  // [55, 100]
    float fThirdPersonFieldOfView = 75.0f;  // [55, 100]
    int32_t iBloodStains = 2;               // [0, 2]
    bool bBlood = true;
    float fBloodMultiplier = 2.0f;
    float fDamageToSelf = 0.5f;      // [0.1, 1]
    float fDamageToFriends = 1.0f;   // [0.1, 1]
    int32_t iBannerMode = 2;         // [0, 3]
    int32_t iBannerOutlineMode = 1;  // [0, 3]
    // The three colours each fill a different single byte and leave the top byte zero, unlike the
    // chat colours in MessagesSettings, whose top byte is 0xFF. The outline alpha is a setting of
    // its own, iFixedBannerTransparencyOutlineAlpha.
    uint32_t uBannerOutlineColorFriendly = 0x0000FF00u;
    uint32_t uBannerOutlineColorEnemy = 0x00FF0000u;
    uint32_t uBannerOutlineColorNeutral = 0x000000FFu;
    // No range is noted for the distances or alphas, and nothing in the struct keeps a minimum
    // below its maximum. The defaults span 600 - 400 = 200 in distance and 255 - 165 = 90 in
    // alpha, but configured values may be equal or reversed, so a division by either span needs a
    // guard.
    float fDynamicBannerTransparencyMinDistance = 400.0f;
    float fDynamicBannerTransparencyMaxDistance = 600.0f;
    int32_t iDynamicBannerTransparencyMinAlpha = 165;
    int32_t iDynamicBannerTransparencyMaxAlpha = 255;
    int32_t iFixedBannerTransparencyAlpha = 215;
    int32_t iFixedBannerTransparencyOutlineAlpha = 205;
    bool bDynamicBannerTransparency = true;
    bool bShowReticle = true;
    bool bShowAttackDirection = true;
    // The four attack and defend controls allow four values, 0 to 3, while iLanceControl stops at
    // 2. A table indexed by them needs four entries for the former and three for the latter.
    int32_t iAttackControl = 2;         // [0, 3]
    int32_t iMountedAttackControl = 2;  // [0, 3]
    int32_t iDefendControl = 0;         // [0, 3]
    int32_t iMountedDefendControl = 0;  // [0, 3]
    int32_t iLanceControl = 0;          // [0, 2]
    int32_t iHorseCameraMode = 2;       // [0, 3]
    int32_t iCombatSpeed = 2;           // [0, 4]
    // The range runs well past 1, so this cannot be treated as a fraction that ends at 1. The two
    // bounds that follow are separate keys with no noted order between them.
    float fBattleSize = 0.3422f;        // [0, 10]
    int32_t iBattleSizeMin = 30;
    int32_t iBattleSizeMax = 150;
    int32_t iNumWalkSamplePoints = 8;
    float fStrafeCooldown = 0.45f;
    float fMinInflictedDamageForHighDamageHit = 9.0f;
    int32_t iMinSoakedDamageForHighArmorHit = 14;
    float fKickCooldown = 1.8f;
    float fJumpCooldown = 2.0f;
    float fHorseJumpCooldown = 4.0f;
    float fToggleItemModeCooldown = 1.0f;
    float fGhostModeCameraAcceleration = 25.0f;
    float fGhostModeCameraMaxSpeed = 10.0f;
    float fGhostModeCameraDamping = 5.0f;
    int32_t iMaxNumPrunableMissionObjects = 500;
    // This has two possible writers, the configuration files and module loading, so a copy taken
    // before the module is loaded can go stale.
    core::Vec3 vStickItemToLeftHandOffset = {0.0f, -0.37f,
                                             -0.04f};  // module loading may set it from the module's game variables
    float fMinActionProgressForAllyCollision = 0.45f;
    float fMaxActionProgressForAllyCollision = 0.6f;
    // The four minimums and the four maximums list the same directions in the same order. Three
    // windows run from 0.4 to 0.8 by default; overswing closes earlier, at 0.75. A minimum set
    // above its maximum leaves an empty window.
    float fMinActionProgressForPropCollisionThrust = 0.4f;
    float fMinActionProgressForPropCollisionSwingRight = 0.4f;
    float fMinActionProgressForPropCollisionSwingLeft = 0.4f;
    float fMinActionProgressForPropCollisionOverswing = 0.4f;
    float fMaxActionProgressForPropCollisionThrust = 0.8f;
    float fMaxActionProgressForPropCollisionSwingRight = 0.8f;
    float fMaxActionProgressForPropCollisionSwingLeft = 0.8f;
    float fMaxActionProgressForPropCollisionOverswing = 0.75f;
    float fRangedDamageToPropsFactor = 0.1f;
    float fCouchedDamageToPropsFactor = 0.2f;
    float fBonusDamageToPropsFactor = 1.1f;
    float fFallDamageMultiplier = 1.0f;
    float fHorseChargeDamageMultiplier = 1.0f;
    float fCouchedLanceDamageMultiplier = 0.65f;
    float fMissileDamageSpeedPower = 1.9f;  // [1, 2]
    float fMeleeDamageSpeedPower = 2.0f;    // [1, 2]
    float fShieldPenetrationOffset = 30.0f;
    float fShieldPenetrationFactor = 3.0f;
    float fAirFrictionArrow = 0.002f;
    float fAirFrictionBullet = 0.002f;
    float fExtraSoakFactor = 1.0f;
    float fExtraReduceFactor = 1.0f;
    // Cut, blunt and pierce each have their own soak and reduce pair, so a change to one damage
    // type leaves the other two as they are. The extra factors above default to 1.0, which leaves
    // a product unchanged.
    float fCutSoakFactor = 0.8f;
    float fCutReduceFactor = 1.0f;
    float fBluntSoakFactor = 0.5f;
    float fBluntReduceFactor = 0.75f;
    float fPierceSoakFactor = 0.65f;
    float fPierceReduceFactor = 0.5f;
    float fCrushthroughThreshold = 2.4f;
    float fInterruptThreshold = 3.0f;
    float fInterruptThresholdMultiplayer = 1.0f;
    float fBrokenShieldPruneTime = 180.0f;
    float fDroppedItemPruneTime = 180.0f;
    float fMissileItemPruneTime = 180.0f;
    int32_t iMaxNumStuckMissiles = 500;  // missiles left in the ground, [0, 100000]
    int32_t iWeaponTrails = 2;
    bool bDismountHorseOnUse = true;
    bool bShowMultiplayerGold = true;
    float fFarPlaneDistance = 1250.0f;
    bool bHorsesRearWithAttack = true;
    bool bCanAdjustCameraDistance = true;
    float fLancePikeEffectSpeed = 3.0f;
    float fLancePikeEffectMinLength = 1.3f;
    // The count is worked out when this key is read, so assigning the switch later leaves the
    // count at its old value, for example 28 with crouching on, where 29 is needed.
    bool bCanCrouch = false;  // also sets agent_replicated_value_count
    float fBraceRotationLimit = 0.01f;
    bool bApplySkillForCouchingDamage = true;
    bool bPolearmStagger = true;
    bool bItemSpeedAffectSpeedBonusForDamage = true;
    bool bTakeAttackersSpeedForRangedSpeedBonus = true;
    float fKickRange = 0.16f;
    float fHorseBumpMinSpeed = 3.5f;
    bool bAllowKickDuringMeleeAttacks = true;
    bool bShowCrosshair = true;
    float fPowerDrawSkillDamageBonus = 0.14f;
    float fPowerThrowSkillDamageBonus = 0.1f;
    float fPowerStrikeSkillDamageBonus = 0.08f;
    bool bShieldSkillAffectsProtectionArea = true;
    float fSpeedPenaltyForTwoHandedAndPolearmWithShield = 0.15f;
    float fAdditionalSpeedPenaltyForTwoHandedPropertyWithShield = 0.05f;
    float fDamagePenaltyMultiplierForTwoHandedAndPolearmWithShield = 0.85f;
    float fAdditionalDamagePenaltyMultiplierForPolearmWithShield = 0.85f;
    float fAdditionalDamagePenaltyMultiplierForTwoHandedPropertyWithShield = 0.9f;
    float fDamagePenaltyMultiplierForTwoHandedAndPolearmWithMount = 0.85f;
    float fAdditionalDamagePenaltyMultiplierForPolearmWithMount = 0.85f;
    float fAdditionalDamagePenaltyMultiplierForTwoHandedPropertyWithMount = 0.9f;

    // Switches and values that default to false or 0, without a range.
    bool bWeaponsCollideWithGround = false;
    // Six independent switches cover two situations, jumping while attacking and attacking while
    // jumping, for three kinds of attack. Setting one does not imply its counterpart.
    bool bNoJumpingWhileAttackingMelee = false;
    bool bNoJumpingWhileAttackingThrowing = false;
    bool bNoJumpingWhileAttackingRanged = false;
    bool bNoAttackingWhileJumpingMelee = false;
    bool bNoAttackingWhileJumpingThrowing = false;
    bool bNoAttackingWhileJumpingRanged = false;
    bool bMultiplayerWalkEnabled = false;
    bool bDropAllItemsOnDeath = false;
    bool bDisableZoom = false;
    bool bCanObjectsMakeSound = false;
    bool bApplyAllAmmoDamageModifiers = false;
    bool bUseMissileDamageType = false;
    bool bCanRunFasterWithSkills = false;
    bool bHorsesTryRunningAway = false;
    bool bSyncRagdollEffects = false;
    bool bRestrictAttacksMoreInMultiplayer = false;
    bool bNoFriendlyFireForBots = false;
    // This belongs with fLancePikeEffectSpeed and fLancePikeEffectMinLength above and sits here
    // only because its default is 0.
    float fLancePikeEffectMinDamage = 0.0f;
    bool bCanUseScenePropsInSinglePlayer = false;
    int32_t iMeekModifierSpeedBonus = 0;
    int32_t iTimidModifierSpeedBonus = 0;
    bool bShorterPistolAiming = false;
    bool bUsePhasedReload = false;
    bool bUseCrossbowAsFirearm = false;
    bool bCanReloadWhileMoving = false;
    bool bUseHorseSlopeForRiderPosition = false;
    bool bTurnAgentAsMultiplayer = false;
    bool bAdvancedTurnRateFormulaForMelee = false;
    bool bAdjustedSweetSpot = false;
    bool bAdjustedAttackHoldFactor = false;
    bool bAdjustedCrushthrough = false;
    bool bAdjustedShieldSkillDamage = false;
    bool bAdjustedStagger = false;
    bool bAdjustedKnockdown = false;
    bool bNerfHorseManeuver = false;
    bool bTweakCrushthroughDamageReduction = false;
    bool bRandomTroopEquipping = false;
    bool bReduceDamageRandomness = false;
    bool bParry = false;
    bool bCouchedLanceChambered = false;
    bool bMoreProficiencyEffectForMovingSpeedWhileReloading = false;
    bool bHorseFriendlyFire = false;
    bool bSyncBlockDirections = false;
};
// The object is neither const nor locked. Code that changes a member while another thread reads it
// must supply its own synchronisation.
extern BattleSettings battle;

// Values per agent row in the network replication tables: 29 when
// [Battle] bCanCrouch is set, else 28. Set right after bCanCrouch is read.
extern int32_t agent_replicated_value_count;

}  // namespace settings

}  // namespace zyn::config
